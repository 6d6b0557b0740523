#include "messages/Placeholders.h"

#include "common/SettingValues.h"

using namespace Qt::StringLiterals;

namespace Placeholders {

bool contains(QStringView message, QStringView placeholder)
{
    return message.contains(placeholder, Qt::CaseInsensitive);
}

QString fillFirst(const QString& message, QStringView placeholder, QStringView value)
{
    const qsizetype at = message.indexOf(placeholder, 0, Qt::CaseInsensitive);
    if (at < 0) {
        return message;
    }
    QString filled = message;
    filled.replace(at, placeholder.size(), value.toString());
    return filled;
}

QString addressText(QStringView server, QStringView port)
{
    return server.toString() + u':' + port.toString();
}

QString friendlyFireWord(const std::optional<QString>& value)
{
    if (!value) {
        return QString();
    }
    switch (SettingValues::wholeNumberIn(*value, 0, 3).value_or(-1)) {
    case 0:
        return u"Off"_s;
    case 1:
        return u"On"_s;
    case 2:
        return u"Reflective"_s;
    case 3:
        return u"Shared"_s;
    default:
        return QString();
    }
}

} // namespace Placeholders
