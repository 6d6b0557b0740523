#include "ui/main/HelpLinks.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QUrl>

using namespace Qt::StringLiterals;

namespace {

// The installed manual beside the program, else the one in the source tree.
QString manual(const QString& fragment)
{
    const QString appDir = QCoreApplication::applicationDirPath();
    const QStringList candidates = {
        QDir(appDir).filePath(u"../share/doc/tallowmere/manual.html"_s),
        QStringLiteral(TALLOWMERE_SOURCE_DIR "/docs/manual.html"),
    };
    for (const QString& path : candidates) {
        if (QFileInfo::exists(path)) {
            QUrl url = QUrl::fromLocalFile(QFileInfo(path).canonicalFilePath());
            url.setFragment(fragment);
            return url.toString();
        }
    }
    return QString();
}

} // namespace

namespace HelpLinks {

QString helpSite()
{
    return manual(QString());
}

QString forum()
{
    return manual(u"community"_s);
}

QString rconPassword()
{
    return manual(u"rcon-password"_s);
}

} // namespace HelpLinks
