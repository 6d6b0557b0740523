#pragma once

#include "tasks/Task.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QTimer>

#include <optional>

class Clock;

// Tells when each scheduled task is due, on the program's clock and its time of
// day, so that a test runs a week of them on the fast clock.
//
// A task is due at its minute and fires once for it: each firing moves the
// task's handledUpTo to that minute. A due time that passed while the program
// was closed (or while the machine slept, more than kLateMs ago) is not run
// late: start() finds those of each task and tells them once as missed.
class TaskScheduler : public QObject
{
    Q_OBJECT

public:
    // A due time found later than this after it passed is missed, not run.
    static constexpr qint64 kLateMs = 60'000;
    // The timer looks at least this often (clock ms), so that a change of the
    // time of day (a clock set, a daylight-saving change) is seen within it.
    static constexpr qint64 kLookMs = 60'000;
    // Missed due times of one task are counted up to this many.
    static constexpr int kMissedCountLimit = 10'000;

    explicit TaskScheduler(const Clock& clock, QObject* parent = nullptr);

    // The tasks as read from the settings file; start() looks at them.
    void setTasks(const QList<ScheduledTask>& tasks);
    const QList<ScheduledTask>& tasks() const { return m_tasks; }

    // Adds, replaces or removes a task (the Tasks window): the task's times
    // count from now, so nothing of it is missed.
    void addTask(ScheduledTask task);
    void replaceTask(int index, ScheduledTask task);
    void removeTask(int index);
    void setEnabled(int index, bool enabled);

    // Tells the due times missed since each task was last handled (once, with
    // how many), marks them handled and begins timing.
    void start();
    bool started() const { return m_started; }
    // Looks again now at every task (the clock moved, a task changed).
    void rearm();

    // The next time this task is due; nullopt when it is disabled or none comes.
    std::optional<QDateTime> nextRun(int index) const;
    // The earliest next run of any task.
    std::optional<QDateTime> nextDue() const;

Q_SIGNALS:
    // Task `index` is due now, for its minute `at`.
    void due(int index, const QDateTime& at);
    // Task `index` was due `count` times while nobody ran it, first at `first`.
    void missed(int index, const QDateTime& first, int count);
    // A task's handled time moved, or a task was added, changed or removed:
    // the settings file is to be written.
    void tasksChanged();

private:
    void look();
    QDateTime now() const;

    const Clock& m_clock;
    QList<ScheduledTask> m_tasks;
    QTimer m_timer;
    bool m_started = false;
};
