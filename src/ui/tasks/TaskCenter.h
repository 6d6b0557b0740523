#pragma once

#include "tasks/TaskRunner.h"
#include "tasks/TaskScheduler.h"

#include <QHash>
#include <QObject>
#include <QPointer>

class IniFile;
class SavedServerList;
class TasksWindow;
class QWidget;

// The scheduled tasks of the window: read from the settings file at load, timed,
// run on their servers when due, written back whenever one changes or runs, and
// shown in the Tasks window.
class TaskCenter : public QObject
{
    Q_OBJECT

public:
    struct Services
    {
        RconLink& link;
        SharedState& state;
        DialogService& dialogs;
        const Clock& clock;
        Outputs& outputs;
        IniFile& ini;
    };

    // `windowParent` is the Tasks window's parent (the main window); the window
    // goes with this object.
    TaskCenter(const Services& services, SavedServerList& saved, QWidget* windowParent,
               QObject* parent = nullptr);
    ~TaskCenter() override;

    // Reads [tasks], tells what was missed while the program was closed, starts
    // the timing. Once; later calls do nothing.
    void start();

    TaskScheduler& scheduler() { return m_scheduler; }
    const TaskScheduler& scheduler() const { return m_scheduler; }
    TaskRunner& runner() { return m_runner; }
    const Services& services() const { return m_services; }
    QList<FleetTarget> savedTargets() const;
    // What the task's last run (or missed run) came to; empty before any.
    QString lastOutcome(const QString& task) const { return m_last.value(task); }

    // Opens the Tasks window, or raises it.
    void showWindow();
    TasksWindow* window() const;

Q_SIGNALS:
    // A task was added, changed, removed, run or missed: what the window shows moved.
    void changed();

private:
    void save();

    Services m_services;
    SavedServerList& m_saved;
    QWidget* m_windowParent;
    TaskScheduler m_scheduler;
    TaskRunner m_runner;
    QHash<QString, QString> m_last;
    QPointer<TasksWindow> m_window;
    int m_written = 0;
};
