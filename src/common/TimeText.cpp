#include "common/TimeText.h"

#include <QLocale>
#include <QRegularExpression>

namespace TimeText {

QString timeOfDay(const QTime& time)
{
    static const QString format = [] {
        QString f = QLocale::system().timeFormat(QLocale::LongFormat);
        // The long form may name the zone ("t", "tttt"); the log has no use for it.
        f.remove(QRegularExpression(QStringLiteral("\\s*\\(?t+\\)?")));
        if (!f.contains(u's')) {
            f = QStringLiteral("HH:mm:ss");
        }
        return f.trimmed();
    }();
    return QLocale::system().toString(time, format);
}

QString ddmmyy(const QDate& date)
{
    return date.toString(QStringLiteral("ddMMyy"));
}

} // namespace TimeText
