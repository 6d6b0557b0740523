#pragma once

#include "fleet/FleetAction.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTime>

#include <optional>

// When a task is due, to the minute, in local time.
struct TaskWhen
{
    enum class Kind
    {
        Once,     // once, at `once`
        Daily,    // every day at `at`
        Weekdays, // on the chosen days at `at`
        Every,    // every `minutes` minutes, counted from midnight (at :00, :15, ...)
    };

    Kind kind = Kind::Daily;
    QDateTime once;
    QTime at = QTime(3, 30);
    // Qt::Monday (1) .. Qt::Sunday (7)
    QList<int> days;
    int minutes = 60;

    bool operator==(const TaskWhen&) const = default;

    // The first due time strictly after `after`; nullopt when none comes (a once
    // task that is past, a weekday task without days).
    std::optional<QDateTime> nextAfter(const QDateTime& after) const;
    // "daily 03:30", "weekdays 1,3,5 12:00", "every 15", "once 2027-01-05T03:30":
    // how the settings file keeps it.
    QString stored() const;
    static std::optional<TaskWhen> fromStored(QStringView text);
    // "Daily at 03:30", "Mon, Wed, Fri at 12:00", "Every 15 minutes", "Once at ..."
    QString describe() const;
};

// A scheduled task: the same action on one or more servers of the Saved List
// (named by address), at set times.
struct ScheduledTask
{
    QString name;
    // "host:port" of each server.
    QStringList servers;
    FleetAction action;
    TaskWhen when;
    bool enabled = true;
    // Every due time up to this one has been handled (run, or logged as missed);
    // invalid for a task that has never been looked at.
    QDateTime handledUpTo;

    bool operator==(const ScheduledTask&) const = default;
};
