#pragma once

#include "common/ProgressMode.h"

#include <QString>
#include <QWidget>

#include <memory>

namespace Ui {
class ProgressWindow;
}

// The small window that shows the steps of a longer operation. It stays on top
// of the main window and never takes the focus from it.
class ProgressWindow : public QWidget
{
    Q_OBJECT

public:
    explicit ProgressWindow(QWidget* parent = nullptr);
    ~ProgressWindow() override;

    // Replaces the text or appends a line; an empty text hides the window.
    void ShowProgress(const QString& text, ProgressMode mode);
    QString text() const;
    // The line under the steps: which command of how many runs, a map load,
    // what waits its turn. Empty hides it.
    void showStep(const QString& text);
    // "Waiting: Maps Populate": the operations that wait their turn.
    void showWaiting(const QString& text);
    QString stepText() const;

private:
    void showNotes();

    std::unique_ptr<Ui::ProgressWindow> m_ui;
    QString m_step;
    QString m_waiting;
};
