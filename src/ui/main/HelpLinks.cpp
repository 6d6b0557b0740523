#include "ui/main/HelpLinks.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QUrl>

using namespace Qt::StringLiterals;

namespace {

// The manual under share/doc/tallowmere beside the program's folder: one level
// up where it is installed (bin/), two or three in a build tree, where the build
// puts a copy at its top.
QString manual(const QString& fragment)
{
    const QString appDir = QCoreApplication::applicationDirPath();
    for (const QString& up : {u".."_s, u"../.."_s, u"../../.."_s}) {
        const QString path = QDir(appDir).filePath(up + u"/share/doc/tallowmere/manual.html"_s);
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
