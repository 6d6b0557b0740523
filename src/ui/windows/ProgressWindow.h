#pragma once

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

    // mode "REP" replaces the text, "ADD" appends a line; an empty text hides the window.
    void ShowProgress(const QString& text, const QString& mode);
    QString text() const;

private:
    std::unique_ptr<Ui::ProgressWindow> m_ui;
};
