/*
 * Turns a log source's settings into the address libcurl is given, and protocol names to and from
 * text. url() relies on effectivePort(), so the port is written out even when it is the default.
 */
#include "gamelog/LogSource.h"

#include <QStringList>
#include <QUrl>

int LogSource::effectivePort() const
{
    if (port > 0) {
        return port;
    }
    return protocol == Protocol::Sftp ? 22 : 21;
}

QString LogSource::url() const
{
    QStringList segments;
    // Encoding each part by itself keeps the slashes as separators and drops doubled ones.
    for (const QString& part : path.split(u'/', Qt::SkipEmptyParts)) {
        segments.append(QString::fromLatin1(QUrl::toPercentEncoding(part)));
    }
    // A leading slash chooses the root: over FTP "/main/a.log" ends in ":21/%2Fmain/a.log", over
    // SFTP "main/a.log" ends in ":22/~/main/a.log".
    const bool absolute = path.startsWith(u'/');
    QString tail = segments.join(u'/');
    if (protocol == Protocol::Sftp) {
        // sftp:// paths are absolute; "~/" starts in the login's home.
        tail = (absolute ? QStringLiteral("/") : QStringLiteral("/~/")) + tail;
    } else {
        // ftp:// paths start in the login's folder; "%2F" is the top of its tree.
        tail = (absolute ? QStringLiteral("/%2F") : QStringLiteral("/")) + tail;
    }
    const QString scheme =
        protocol == Protocol::Sftp ? QStringLiteral("sftp") : QStringLiteral("ftp");
    QString hostPart = host;
    // A colon in the host means an IPv6 address, which needs brackets to keep it apart from the
    // port.
    if (hostPart.contains(u':')) {
        hostPart = u'[' + hostPart + u']';
    }
    return scheme + QStringLiteral("://") + hostPart + u':' + QString::number(effectivePort()) +
           tail;
}

QString LogSource::protocolName(Protocol protocol)
{
    switch (protocol) {
    case Protocol::Ftp:
        return QStringLiteral("FTP");
    case Protocol::Ftps:
        return QStringLiteral("FTPS");
    case Protocol::Sftp:
        return QStringLiteral("SFTP");
    }
    return QStringLiteral("FTP");
}

LogSource::Protocol LogSource::protocolFromName(const QString& name)
{
    if (name.compare(u"FTPS", Qt::CaseInsensitive) == 0) {
        return Protocol::Ftps;
    }
    if (name.compare(u"SFTP", Qt::CaseInsensitive) == 0) {
        return Protocol::Sftp;
    }
    // Unknown or empty names fall back to plain FTP.
    return Protocol::Ftp;
}
