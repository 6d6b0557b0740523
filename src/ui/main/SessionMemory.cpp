/*
 * Reads and writes the last run's values in the lastRun group of an INI file; with an empty file
 * name read() returns the defaults and write() does nothing.
 */
#include "ui/main/SessionMemory.h"

#include "link/SecretMask.h"

#include <QSettings>

using namespace Qt::StringLiterals;

SessionMemory SessionMemory::read(const QString& file)
{
    SessionMemory memory;
    if (file.isEmpty()) {
        return memory;
    }
    QSettings stored(file, QSettings::IniFormat);
    stored.beginGroup(u"lastRun"_s);
    memory.server = stored.value(u"server"_s).toString();
    memory.port = stored.value(u"port"_s).toString();
    memory.history = stored.value(u"rconDirect"_s).toStringList();
    if (memory.history.size() > kHistoryKept) {
        // Of 60 stored commands the first 10 are dropped, leaving the newest 50.
        memory.history = memory.history.mid(memory.history.size() - kHistoryKept);
    }
    memory.interval = stored.value(u"messageInterval"_s).toString();
    bool ok = false;
    memory.sort = stored.value(u"playerSort"_s, -1).toInt(&ok);
    // Text that is no number converts to 0, which would pass for a real entry, so it is turned
    // back into -1.
    if (!ok) {
        memory.sort = -1;
    }
    return memory;
}

void SessionMemory::write(const QString& file, const QString& password) const
{
    if (file.isEmpty()) {
        return;
    }
    QStringList kept;
    // A history of 10 would start at -40, hence the floor of 0.
    for (const QString& command : history.mid(qMax<qsizetype>(0, history.size() - kHistoryKept))) {
        const QString masked = SecretMask::mask(command, password);
        // Compared after masking, since commands that differed only in a password can become
        // equal; the oldest of them keeps its place.
        if (!masked.isEmpty() && !kept.contains(masked)) {
            kept.append(masked);
        }
    }
    QSettings stored(file, QSettings::IniFormat);
    stored.beginGroup(u"lastRun"_s);
    stored.setValue(u"server"_s, server);
    stored.setValue(u"port"_s, port);
    stored.setValue(u"rconDirect"_s, kept);
    stored.setValue(u"messageInterval"_s, interval);
    stored.setValue(u"playerSort"_s, sort);
}
