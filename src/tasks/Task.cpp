/*
 * Works out when a task is next due and turns its schedule into text and back. nextAfter() depends
 * on nothing but the schedule and the time passed in, so callers step through successive due times
 * by feeding each result back. stored() and fromStored() share one format and must change
 * together, while describe() makes text for display that is not parsed here. Each of them branches
 * on the kind and uses just the fields belonging to it.
 */
#include "tasks/Task.h"

#include <QLocale>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

constexpr int kMinutesADay = 24 * 60;

// Drops seconds and milliseconds, so due times fall on whole minutes and compare exactly.
QDateTime minuteAt(QDate date, QTime time)
{
    return QDateTime(date, QTime(time.hour(), time.minute()));
}

} // namespace

std::optional<QDateTime> TaskWhen::nextAfter(const QDateTime& after) const
{
    switch (kind) {
    case Kind::Once: {
        const QDateTime due = minuteAt(once.date(), once.time());
        // A due time equal to `after` counts as past; otherwise feeding a result back would return
        // it again.
        if (!once.isValid() || due <= after) {
            return std::nullopt;
        }
        return due;
    }
    case Kind::Daily:
    case Kind::Weekdays: {
        if (!at.isValid() || (kind == Kind::Weekdays && days.isEmpty())) {
            return std::nullopt;
        }
        // Eight days cover every weekday whatever the start.
        for (int d = 0; d <= 8; ++d) {
            const QDate date = after.date().addDays(d);
            if (kind == Kind::Weekdays && !days.contains(date.dayOfWeek())) {
                continue;
            }
            // With Monday at 12:00 and `after` on a Monday at 12:00, day 0 is not later, so day 7,
            // the next Monday, is returned.
            const QDateTime due = minuteAt(date, at);
            if (due > after) {
                return due;
            }
        }
        return std::nullopt;
    }
    case Kind::Every: {
        if (minutes < 1) {
            return std::nullopt;
        }
        const QTime time = after.time();
        // Slots are multiples of `minutes` since midnight. For 15 at 10:07: 607 / 15 is 40, and 41
        // * 15 is 615, so 10:15. For 50 at 23:30 the next multiple is 1450, past the day's 1440,
        // so the count restarts at midnight.
        const int minuteOfDay = time.hour() * 60 + time.minute();
        // The next slot of today past `after`, else midnight.
        const int next = (minuteOfDay / minutes + 1) * minutes;
        if (next < kMinutesADay) {
            return minuteAt(after.date(), QTime(next / 60, next % 60));
        }
        return minuteAt(after.date().addDays(1), QTime(0, 0));
    }
    }
    return std::nullopt;
}

QString TaskWhen::stored() const
{
    const QString time = at.toString(u"HH:mm"_s);
    switch (kind) {
    case Kind::Once:
        return u"once "_s + once.toString(u"yyyy-MM-ddTHH:mm"_s);
    case Kind::Daily:
        return u"daily "_s + time;
    case Kind::Weekdays: {
        QStringList numbers;
        for (const int d : days) {
            numbers.append(QString::number(d));
        }
        return u"weekdays "_s + numbers.join(u',') + u' ' + time;
    }
    case Kind::Every:
        return u"every "_s + QString::number(minutes);
    }
    return {};
}

std::optional<TaskWhen> TaskWhen::fromStored(QStringView text)
{
    // Runs of blanks collapse to one, so the word counts below hold however the text is spaced.
    const QStringList words = text.toString().simplified().split(u' ');
    TaskWhen when;
    const auto time = [](const QString& word) { return QTime::fromString(word, u"HH:mm"_s); };
    if (words.size() == 2 && words.at(0) == u"once") {
        when.kind = Kind::Once;
        when.once = QDateTime::fromString(words.at(1), u"yyyy-MM-ddTHH:mm"_s);
        return when.once.isValid() ? std::optional(when) : std::nullopt;
    }
    if (words.size() == 2 && words.at(0) == u"daily") {
        when.kind = Kind::Daily;
        when.at = time(words.at(1));
        return when.at.isValid() ? std::optional(when) : std::nullopt;
    }
    if (words.size() == 3 && words.at(0) == u"weekdays") {
        when.kind = Kind::Weekdays;
        for (const QString& d : words.at(1).split(u',')) {
            bool ok = false;
            const int day = d.toInt(&ok);
            // One bad day rejects the whole schedule, an empty item as in "1,,3" included.
            if (!ok || day < 1 || day > 7) {
                return std::nullopt;
            }
            if (!when.days.contains(day)) {
                when.days.append(day);
            }
        }
        // Sorted and without duplicates, "3,1,3" and "1,3" give equal values and the same stored
        // text.
        std::sort(when.days.begin(), when.days.end());
        when.at = time(words.at(2));
        return when.at.isValid() ? std::optional(when) : std::nullopt;
    }
    if (words.size() == 2 && words.at(0) == u"every") {
        bool ok = false;
        when.kind = Kind::Every;
        when.minutes = words.at(1).toInt(&ok);
        // The upper limit of 1440 still works in nextAfter(): it is due once a day, at midnight.
        return ok && when.minutes >= 1 && when.minutes <= kMinutesADay ? std::optional(when)
                                                                       : std::nullopt;
    }
    return std::nullopt;
}

QString TaskWhen::describe() const
{
    const QString time = at.toString(u"HH:mm"_s);
    switch (kind) {
    case Kind::Once:
        return u"Once at "_s + once.toString(u"yyyy-MM-dd HH:mm"_s);
    case Kind::Daily:
        return u"Daily at "_s + time;
    case Kind::Weekdays: {
        // The C locale keeps the day names in English, like the words around them, whatever the
        // system's language.
        const QLocale c = QLocale::c();
        QStringList names;
        for (const int d : days) {
            names.append(c.dayName(d, QLocale::ShortFormat));
        }
        return names.join(u", "_s) + u" at "_s + time;
    }
    case Kind::Every:
        return minutes == 1 ? u"Every minute"_s : u"Every %1 minutes"_s.arg(minutes);
    }
    return {};
}
