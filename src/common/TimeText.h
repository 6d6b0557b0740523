#pragma once

#include <QDateTime>
#include <QString>

// Dates and times as the system formats them, for log lines and file names.
namespace TimeText {

// Hours, minutes and seconds in the system's time format, without a time zone.
QString timeOfDay(const QTime& time = QTime::currentTime());
// Two-digit day, month and year: the date part of the log file names.
QString ddmmyy(const QDate& date = QDate::currentDate());

} // namespace TimeText
