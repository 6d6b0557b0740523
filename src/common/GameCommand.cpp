/*
 * Builds command lines and checks or adapts the text that goes into them; build() inserts its
 * value unchanged, so callers clean or refuse it beforehand.
 */
#include "common/GameCommand.h"

namespace GameCommand {

QString build(Form form, QStringView name, QStringView value)
{
    QString command;
    command.reserve(name.size() + value.size() + 2);
    command.append(name);
    if (form == Form::Spaced) {
        command.append(u' ');
        command.append(value);
    } else {
        command.append(u'"');
        command.append(value);
        command.append(u'"');
    }
    return command;
}

QString commandSafe(QStringView text)
{
    QString out;
    out.reserve(text.size());
    for (QChar c : text) {
        if (c != u'\n' && c != u'\r' && c != QChar(0)) {
            out.append(c);
        }
    }
    return out;
}

std::optional<QChar> unsendableIn(QStringView value, bool quoted)
{
    for (const QChar c : value) {
        if (c == kPercent || (quoted && c == u'"')) {
            return c;
        }
    }
    return std::nullopt;
}

bool hasUnquotedComment(QStringView text)
{
    bool inQuotes = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == u'"') {
            // A quote left open hides the rest of the text, so "//" after it does not count.
            inQuotes = !inQuotes;
        } else if (!inQuotes && c == u'/' && i + 1 < text.size() &&
                   (text.at(i + 1) == u'/' || text.at(i + 1) == u'*')) {
            return true;
        }
    }
    return false;
}

QString chatText(QStringView text)
{
    if (!hasUnquotedComment(text)) {
        return text.toString();
    }
    // For example, see "a" //b becomes "see 'a' //b", where the outer quotes now cover the
    // slashes. Text without an unquoted comment start keeps its double quotes.
    QString inner = text.toString();
    inner.replace(u'"', u'\'');
    return u'"' + inner + u'"';
}

} // namespace GameCommand
