/*
 * Finds and fills the placeholders of a cycled message by plain text search, one placeholder for
 * each call.
 */
#include "messages/Placeholders.h"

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
    // The inserted value is not searched again in this call, so a server name that itself contains
    // "%SN%" cannot cause a loop.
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
    // -1 stands for a text without a readable value.
    return FriendlyFire::word(FriendlyFire::valueOf(*value).value_or(-1));
}

} // namespace Placeholders
