#pragma once

#include "link/CommandRunner.h"

#include <QStringList>

// One line per step, so a table row can spell out a whole operation:
// "command | quiet fire wait:1 | log line | after:1" (flags only when set).
inline QStringList stepText(const QList<CommandStep>& steps)
{
    using namespace Qt::StringLiterals;
    QStringList lines;
    for (const CommandStep& s : steps) {
        QStringList flags;
        if (s.quiet) {
            flags.append(u"quiet"_s);
        }
        if (s.fireAndForget) {
            flags.append(u"fire"_s);
        }
        if (s.waitBeforeLog > 0) {
            flags.append(u"wait:"_s + QString::number(s.waitBeforeLog));
        }
        QString line = s.command + u" | "_s + flags.join(u' ') + u" | "_s + s.logLine;
        if (s.waitAfterLog > 0) {
            line += u" | after:"_s + QString::number(s.waitAfterLog);
        }
        lines.append(line);
    }
    return lines;
}
