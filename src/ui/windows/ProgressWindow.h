#pragma once

#include "common/ProgressMode.h"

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

private:
    std::unique_ptr<Ui::ProgressWindow> m_ui;
};
