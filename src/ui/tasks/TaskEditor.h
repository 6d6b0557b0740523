#pragma once

#include "fleet/FleetRun.h"
#include "tasks/Task.h"

#include <QDialog>

#include <memory>

namespace Ui {
class TaskEditor;
}

class Clock;
class DialogService;

// One task, new or changed: its name, the saved servers it acts on, the action
// and when it runs. OK checks it (a box says what is missing) and hands it on.
class TaskEditor : public QDialog
{
    Q_OBJECT

public:
    TaskEditor(DialogService& dialogs, const Clock& clock, const QList<FleetTarget>& saved,
               QWidget* parent = nullptr);
    ~TaskEditor() override;

    void setTask(const ScheduledTask& task);
    // The task as the controls hold it.
    ScheduledTask task() const;

    void cmdtaskok_Click();

    static QString title(); // "Task"

Q_SIGNALS:
    void taskChosen(const ScheduledTask& task);

private:
    void showFields();
    void addServer(const QString& address, const QString& text, bool checked);

    std::unique_ptr<Ui::TaskEditor> m_ui;
    DialogService& m_dialogs;
    const Clock& m_clock;
};
