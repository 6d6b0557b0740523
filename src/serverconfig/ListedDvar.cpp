#include "serverconfig/ListedDvar.h"

namespace {

bool isBlank(QChar c)
{
    return c == u' ' || c == u'\t';
}

bool isLineEnd(QChar c)
{
    return c == u'\n' || c == u'\r';
}

} // namespace

std::optional<QString> listedDvar(QStringView reply, QStringView name)
{
    if (name.isEmpty()) {
        return QString();
    }
    for (qsizetype at = reply.indexOf(name, 0, Qt::CaseInsensitive); at >= 0;
         at = reply.indexOf(name, at + 1, Qt::CaseInsensitive)) {
        // The flag columns and one blank stand before the name on its line.
        if (at > 0 && !isBlank(reply[at - 1]) && !isLineEnd(reply[at - 1])) {
            continue;
        }
        qsizetype i = at + name.size();
        if (i < reply.size() && !isBlank(reply[i]) && reply[i] != u'"') {
            continue;
        }
        while (i < reply.size() && isBlank(reply[i])) {
            ++i;
        }
        // The listing line of this dvar, cut before its value: not readable.
        if (i >= reply.size() || isLineEnd(reply[i])) {
            return std::nullopt;
        }
        if (reply[i] != u'"') {
            continue;
        }
        // The value ends at its closing quote, on the same line.
        qsizetype close = i + 1;
        while (close < reply.size() && reply[close] != u'"' && !isLineEnd(reply[close])) {
            ++close;
        }
        if (close >= reply.size() || reply[close] != u'"') {
            return std::nullopt;
        }
        return reply.sliced(i + 1, close - i - 1).toString();
    }
    return QString();
}
