#pragma once

#include <QDialog>
#include <QPointer>

#include <memory>

namespace Ui {
class TasksWindow;
}

class TaskCenter;
class TaskEditor;

// The scheduled tasks, each with its servers, action, time, next run and last
// outcome; Add, Change, Remove, Pause; and the log of runs and missed runs.
class TasksWindow : public QDialog
{
    Q_OBJECT

public:
    TasksWindow(TaskCenter& center, QWidget* parent = nullptr);
    ~TasksWindow() override;

    void cmdtaskadd_Click();
    void cmdtaskedit_Click();
    void cmdtaskremove_Click();
    void cmdtasktoggle_Click();

    // The task editor open now; nullptr when none is.
    TaskEditor* editor() const;

    static QString removeTitle(); // "Remove task"

private:
    void refresh();
    void showLog();
    int selectedRow() const;
    TaskEditor* openEditor();

    std::unique_ptr<Ui::TasksWindow> m_ui;
    TaskCenter& m_center;
    QPointer<TaskEditor> m_editor;
};
