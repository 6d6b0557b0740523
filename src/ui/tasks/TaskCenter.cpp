/*
 * Joins the scheduler, the runner and the settings file: a due task goes to the runner, whose log
 * entry becomes the task's last outcome, and each change the scheduler signals is written to the
 * file. `changed` is sent after the new state is stored, so a listener that redraws at once reads
 * the new values.
 */
#include "ui/tasks/TaskCenter.h"

#include "link/Outputs.h"
#include "settings/IniFile.h"
#include "tasks/TaskStore.h"
#include "ui/main/SavedServerList.h"
#include "ui/tasks/TasksWindow.h"

using namespace Qt::StringLiterals;

TaskCenter::TaskCenter(const Services& services, SavedServerList& saved, QWidget* windowParent,
                       QObject* parent)
    : QObject(parent), m_services(services), m_saved(saved), m_windowParent(windowParent),
      m_scheduler(services.clock),
      m_runner({services.link, services.state, services.dialogs, services.clock, services.outputs},
               [this] { return savedTargets(); })
{
    connect(&m_scheduler, &TaskScheduler::tasksChanged, this, [this] {
        save();
        Q_EMIT changed();
    });
    connect(&m_scheduler, &TaskScheduler::due, this, [this](int index, const QDateTime& at) {
        m_runner.run(m_scheduler.tasks().at(index), at);
    });
    connect(&m_scheduler, &TaskScheduler::missed, this,
            [this](int index, const QDateTime& first, int count) {
                m_runner.logMissed(m_scheduler.tasks().at(index), first, count);
            });
    connect(&m_runner, &TaskRunner::logged, this, [this](const TaskRunner::Entry& entry) {
        // Kept by task name: a newer entry replaces the older one, and a renamed task has no
        // outcome until it is logged again.
        m_last.insert(entry.task, entry.text);
        Q_EMIT changed();
    });
}

TaskCenter::~TaskCenter()
{
    // The window holds a reference to this object, so it must go first. If its parent has already
    // deleted it, the pointer is null and this does nothing.
    delete m_window;
}

QList<FleetTarget> TaskCenter::savedTargets() const
{
    // The `::` is needed: without it the name would find this member, which takes no argument.
    return ::savedTargets(m_saved.servers());
}

void TaskCenter::start()
{
    if (m_scheduler.started()) {
        return;
    }
    m_written = TaskStore::storedCount(m_services.ini);
    m_scheduler.setTasks(TaskStore::read(m_services.ini));
    m_scheduler.start();
}

void TaskCenter::save()
{
    const IniResult result = TaskStore::write(m_services.ini, m_scheduler.tasks(), m_written);
    // On failure m_written keeps the count of the last good read or write, which the next write is
    // given.
    if (!result.ok()) {
        m_services.outputs.AddMessageLog(u"The tasks could not be saved to the settings file: "_s +
                                         result.errorLine());
        return;
    }
    m_written = static_cast<int>(m_scheduler.tasks().size());
}

void TaskCenter::showWindow()
{
    if (!m_window) {
        m_window = new TasksWindow(*this, m_windowParent);
    }
    m_window->show();
    m_window->raise();
    m_window->activateWindow();
}

TasksWindow* TaskCenter::window() const
{
    return m_window;
}
