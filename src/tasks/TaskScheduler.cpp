/*
 * Keeps the task list and a single-shot timer, and signals when tasks fall due. Tasks are set
 * first; start() then reports what was missed and begins timing, and until then rearm() does
 * nothing. Each look() compares the tasks with the clock, moves handledUpTo forward, emits its
 * signals and sets the timer for the next look. Edits to the list emit tasksChanged() and then
 * look again at once.
 */
#include "tasks/TaskScheduler.h"

#include "common/Clock.h"

#include <algorithm>

TaskScheduler::TaskScheduler(const Clock& clock, QObject* parent) : QObject(parent), m_clock(clock)
{
    m_timer.setSingleShot(true);
    // A coarse timer may fire 5 % late: an hour's wait would miss its minute.
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, &TaskScheduler::look);
}

QDateTime TaskScheduler::now() const
{
    return m_clock.wallTime();
}

void TaskScheduler::setTasks(const QList<ScheduledTask>& tasks)
{
    m_tasks = tasks;
    if (m_started) {
        rearm();
    }
}

void TaskScheduler::addTask(ScheduledTask task)
{
    task.handledUpTo = now();
    m_tasks.append(std::move(task));
    Q_EMIT tasksChanged();
    rearm();
}

void TaskScheduler::replaceTask(int index, ScheduledTask task)
{
    if (index < 0 || index >= m_tasks.size()) {
        return;
    }
    task.handledUpTo = now();
    m_tasks[index] = std::move(task);
    Q_EMIT tasksChanged();
    rearm();
}

void TaskScheduler::removeTask(int index)
{
    if (index < 0 || index >= m_tasks.size()) {
        return;
    }
    m_tasks.removeAt(index);
    Q_EMIT tasksChanged();
    rearm();
}

void TaskScheduler::setEnabled(int index, bool enabled)
{
    // An unchanged state returns early, so handledUpTo does not move and no pending due time is
    // lost.
    if (index < 0 || index >= m_tasks.size() || m_tasks.at(index).enabled == enabled) {
        return;
    }
    m_tasks[index].enabled = enabled;
    // Turned on again: it counts from now, as a new task does.
    m_tasks[index].handledUpTo = now();
    Q_EMIT tasksChanged();
    rearm();
}

void TaskScheduler::start()
{
    const QDateTime at = now();
    bool changed = false;
    for (int i = 0; i < m_tasks.size(); ++i) {
        ScheduledTask& task = m_tasks[i];
        if (!task.handledUpTo.isValid()) {
            // Never looked at: it counts from now.
            task.handledUpTo = at;
            changed = true;
            continue;
        }
        if (!task.enabled) {
            continue;
        }
        std::optional<QDateTime> due = task.when.nextAfter(task.handledUpTo);
        // Kept apart because `due` moves on while counting.
        const std::optional<QDateTime> first = due;
        int count = 0;
        // An hourly task handled at 09:00 and started at 12:30 passes 10:00, 11:00 and 12:00: it
        // is reported as missed 3 times, first at 10:00.
        while (due && *due <= at && count < kMissedCountLimit) {
            ++count;
            due = task.when.nextAfter(*due);
        }
        if (count > 0) {
            // Set to the present, not to the last time counted, so that nothing older is left over
            // when the count stops at its limit.
            task.handledUpTo = at;
            changed = true;
            Q_EMIT missed(i, *first, count);
        }
    }
    // Set after the loop, so a rearm() from a handler of missed() does not start a look in the
    // middle of it.
    m_started = true;
    if (changed) {
        Q_EMIT tasksChanged();
    }
    rearm();
}

std::optional<QDateTime> TaskScheduler::nextRun(int index) const
{
    if (index < 0 || index >= m_tasks.size() || !m_tasks.at(index).enabled) {
        return std::nullopt;
    }
    const ScheduledTask& task = m_tasks.at(index);
    return task.when.nextAfter(task.handledUpTo.isValid() ? task.handledUpTo : now());
}

std::optional<QDateTime> TaskScheduler::nextDue() const
{
    std::optional<QDateTime> earliest;
    for (int i = 0; i < m_tasks.size(); ++i) {
        const std::optional<QDateTime> next = nextRun(i);
        if (next && (!earliest || *next < *earliest)) {
            earliest = next;
        }
    }
    return earliest;
}

void TaskScheduler::rearm()
{
    if (!m_started) {
        return;
    }
    look();
}

void TaskScheduler::look()
{
    // A look may also come from rearm() while the timer is still running.
    m_timer.stop();
    const QDateTime at = now();
    bool changed = false;
    // The tasks due now, in their order; a handler may change the list (a
    // removal from the window): each is found again by its place and name.
    QList<std::pair<int, QDateTime>> dueNow;
    for (int i = 0; i < m_tasks.size(); ++i) {
        ScheduledTask& task = m_tasks[i];
        if (!task.enabled) {
            continue;
        }
        std::optional<QDateTime> due = task.when.nextAfter(task.handledUpTo);
        if (!due || *due > at) {
            continue;
        }
        // The latest of the due times passed; any before it were slept through.
        QDateTime latest = *due;
        int count = 1;
        while (true) {
            const std::optional<QDateTime> later = task.when.nextAfter(latest);
            if (!later || *later > at || count >= kMissedCountLimit) {
                break;
            }
            latest = *later;
            ++count;
        }
        // Moved before any signal goes out: a handler that changes the list causes another look(),
        // which must not find this minute again.
        task.handledUpTo = latest;
        changed = true;
        // Every 15 minutes, handled at 10:00 and woken at 11:05: four times have passed, so three
        // are reported from 10:15 on. The latest, 11:00, is five minutes old and is reported as
        // missed too.
        if (count > 1) {
            Q_EMIT missed(i, *due, count - 1);
        }
        // Exactly kLateMs late still runs.
        if (latest.msecsTo(at) > kLateMs) {
            Q_EMIT missed(i, latest, 1);
        } else {
            dueNow.append({i, latest});
        }
    }
    // Emitted before due(), so listeners hear of the new handled times before any task is run.
    if (changed) {
        Q_EMIT tasksChanged();
    }
    for (const auto& [index, time] : dueNow) {
        Q_EMIT due(index, time);
    }
    // The next look: at the earliest due time, or within kLookMs.
    qint64 waitMs = kLookMs;
    if (const std::optional<QDateTime> next = nextDue()) {
        // The clock is read again because the handlers above may have taken time. A due time
        // already past gives 0 and so an immediate look.
        waitMs = std::clamp<qint64>(now().msecsTo(*next), 0, kLookMs);
    }
    m_timer.start(static_cast<int>(m_clock.toRealMs(waitMs)));
}
