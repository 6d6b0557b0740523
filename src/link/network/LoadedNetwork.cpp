// The program's network: the loadable part, from the program's own folder (a
// build) or from its library folder (an installation), loaded on first use.
#include "link/Network.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibrary>
#include <QStringList>

using namespace Qt::StringLiterals;

namespace {

struct Loaded
{
    NetworkAccess* access = nullptr;
    QString reason;
};

Loaded load()
{
    using Entry = NetworkAccess* (*)(int);
    const QString name = QStringLiteral(TALLOWMERE_NETWORK_MODULE);
    const QDir programDir(QCoreApplication::applicationDirPath());
    QStringList tried;
    for (const QString& folder : {u"."_s, QStringLiteral(TALLOWMERE_NETWORK_MODULE_DIR)}) {
        const QString path = QDir::cleanPath(programDir.absoluteFilePath(folder + u'/' + name));
        if (!QFileInfo::exists(path)) {
            tried.append(path);
            continue;
        }
        // Never unloaded: its sockets and lookups live as long as the program.
        QLibrary library(path);
        if (!library.load()) {
            return {nullptr, library.errorString()};
        }
        const auto entry = reinterpret_cast<Entry>(library.resolve("tallowmereNetworkAccess"));
        if (!entry) {
            return {nullptr, library.errorString()};
        }
        if (NetworkAccess* access = entry(kNetworkInterfaceVersion)) {
            return {access, QString()};
        }
        return {nullptr, u"%1 belongs to another version of the program."_s.arg(path)};
    }
    return {nullptr, u"%1 is missing (looked for %2)."_s.arg(name, tried.join(u", "_s))};
}

const Loaded& loaded()
{
    static const Loaded once = load();
    return once;
}

} // namespace

NetworkAccess* NetworkAccess::instance()
{
    return loaded().access;
}

QString NetworkAccess::unavailableReason()
{
    return loaded().reason;
}
