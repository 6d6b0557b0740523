/*
 * Stores a few values of the last run in an INI file under the group lastRun and reads them back.
 * Reading starts from the defaults and limits what it accepts, so a missing file or key gives a
 * usable result. Writing first readies the file through prepareFile, then masks and thins the
 * history, and reports a problem as text, with an empty string for success.
 */
#include "ui/main/SessionMemory.h"

#include "common/PrivateFiles.h"
#include "link/SecretMask.h"

#include <QDir>
#include <QFileInfo>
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
        // Of 53 stored commands the first 3 are dropped and the newest 50 stay.
        memory.history = memory.history.mid(memory.history.size() - kHistoryKept);
    }
    memory.interval = stored.value(u"messageInterval"_s).toString();
    bool ok = false;
    memory.sort = stored.value(u"playerSort"_s, -1).toInt(&ok);
    // A missing key gives the default -1; text that is no number, such as "abc", would give 0, a
    // real entry, so it is set to -1 here.
    if (!ok) {
        memory.sort = -1;
    }
    return memory;
}

QString SessionMemory::prepareFile(const QString& file)
{
    // Tested before anything is made, so a refusal leaves no folder or file behind.
    if (PrivateFiles::isLink(file)) {
        return PrivateFiles::linkRefusal(file);
    }
    const QString folder = QFileInfo(file).absolutePath();
    if (!PrivateFiles::makeFolder(folder)) {
        return u"The folder %1 cannot be made"_s.arg(QDir::toNativeSeparators(folder));
    }
    // Made 0600 before QSettings replaces it, so that the replacement is too.
    PrivateFiles::createEmpty(file);
    PrivateFiles::restrict(file);
    return {};
}

QString SessionMemory::write(const QString& file, const QString& password) const
{
    if (file.isEmpty()) {
        return {};
    }
    if (QString problem = prepareFile(file); !problem.isEmpty()) {
        return problem;
    }
    QStringList kept;
    for (const QString& command : history.mid(qMax<qsizetype>(0, history.size() - kHistoryKept))) {
        const QString masked = SecretMask::mask(command, password);
        // Compared after masking: two commands that differ only in a masked password become the
        // same text and are kept once, at the place of the older. The cut to the newest comes
        // first, so fewer than 50 may remain.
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
    stored.endGroup();
    // setValue only changes values in memory; sync writes them out now, so that the status below
    // tells whether the file was written.
    stored.sync();
    if (stored.status() != QSettings::NoError) {
        return u"The file %1 cannot be written"_s.arg(QDir::toNativeSeparators(file));
    }
    return {};
}
