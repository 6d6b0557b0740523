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

} // namespace GameCommand
