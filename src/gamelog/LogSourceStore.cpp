/*
 * Keeps log sources in a small ini file, one section a game server and one "[reading]" section for
 * the poll interval. load() fills the map in memory, and each change goes to the map first and
 * then rewrites the whole file through write(). Passwords stay in their protected form in the map
 * and the file; save() seals them on the way in and find() opens them on the way out.
 */
#include "gamelog/LogSourceStore.h"

#include "common/PrivateFiles.h"
#include "settings/PasswordProtector.h"

#include <QFile>
#include <QSaveFile>
#include <QStringList>

#include <algorithm>

namespace {

// One value a line: line breaks would start another entry.
QString oneLine(QString value)
{
    value.remove(u'\r');
    value.remove(u'\n');
    return value;
}

} // namespace

LogSourceStore::LogSourceStore(QString filePath, PasswordProtector& protector)
    : m_path(std::move(filePath)), m_protector(protector)
{}

QString LogSourceStore::key(const QString& address, const QString& port)
{
    return address.trimmed() + u':' + port.trimmed();
}

bool LogSourceStore::load()
{
    // Everything starts from the defaults, so a load that fails leaves an empty store and not the
    // entries of an earlier one.
    m_sources.clear();
    m_error.clear();
    m_pollSeconds = kDefaultPollSeconds;
    if (PrivateFiles::isLink(m_path)) {
        m_error = PrivateFiles::linkRefusal(m_path);
        return false;
    }
    QFile f(m_path);
    if (!f.exists()) {
        return true;
    }
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text)) {
        m_error = QStringLiteral("Cannot read %1: %2").arg(m_path, f.errorString());
        return false;
    }
    QString section;
    LogSource source;
    // Stores the section read so far. It does nothing before the first header, nor for "reading",
    // which is no server.
    const auto keep = [&] {
        if (!section.isEmpty() && section != u"reading") {
            m_sources.insert(section, source);
        }
    };
    const QStringList lines = QString::fromUtf8(f.readAll()).split(u'\n');
    for (const QString& raw : lines) {
        const QString line = raw.trimmed();
        if (line.startsWith(u'[') && line.endsWith(u']')) {
            // A new header is what ends the section before it; the last section has no header
            // after it and is kept after the loop. A header that comes twice keeps its later
            // entry.
            keep();
            section = line.mid(1, line.size() - 2);
            source = LogSource();
            continue;
        }
        // Splitting at the first '=' leaves later ones in the value: "certificatePin=sha256//ab="
        // keeps its trailing '='. Lines without a name, or ahead of the first header, are passed
        // over.
        const qsizetype eq = line.indexOf(u'=');
        if (eq <= 0 || section.isEmpty()) {
            continue;
        }
        const QString name = line.left(eq);
        const QString value = line.mid(eq + 1);
        if (section == u"reading") {
            // Not a server: the tab's own preference.
            if (name == u"pollSeconds") {
                // Text that is no number reads as 0 and so becomes 1; 5000 becomes 3600.
                m_pollSeconds = qBound(1, value.toInt(), 3600);
            }
            continue;
        }
        if (name == u"protocol") {
            source.protocol = LogSource::protocolFromName(value);
        } else if (name == u"host") {
            source.host = value;
        } else if (name == u"port") {
            source.port = value.toInt();
        } else if (name == u"user") {
            source.user = value;
        } else if (name == u"password") {
            source.password = value;
        } else if (name == u"path") {
            source.path = value;
        } else if (name == u"certificatePin") {
            source.certificatePin = value;
        } else if (name == u"hostKeyPin") {
            source.hostKeyPin = value;
        } else if (name == u"keyFile") {
            source.keyFile = value;
        }
    }
    keep();
    return true;
}

std::optional<LogSource> LogSourceStore::find(const QString& server) const
{
    const auto it = m_sources.constFind(server);
    if (it == m_sources.cend()) {
        return std::nullopt;
    }
    // The password is opened in a copy, so the map goes on holding the protected form that write()
    // puts in the file.
    LogSource source = *it;
    source.password = m_protector.reveal(source.password);
    return source;
}

bool LogSourceStore::save(const QString& server, const LogSource& source)
{
    LogSource stored = source;
    bool sealedAll = true;
    if (!source.password.isEmpty()) {
        const PasswordProtector::Protected sealed = m_protector.protect(source.password);
        // An empty result means that protecting failed. The rest of the source is still stored and
        // written, without its password, and the caller gets false.
        if (sealed.stored.isEmpty()) {
            // Never written in the clear: without the key the password is not kept.
            m_error = QStringLiteral("The password of the log source could not be protected, so it "
                                     "was not saved.");
            stored.password.clear();
            sealedAll = false;
        } else {
            stored.password = sealed.stored;
        }
    }
    m_sources.insert(server, stored);
    // write() stands first so that it runs even when the password was left out.
    return write() && sealedAll;
}

bool LogSourceStore::setPollSeconds(int seconds)
{
    // The new interval holds in memory even when writing it to the file fails.
    m_pollSeconds = qBound(1, seconds, 3600);
    return write();
}

bool LogSourceStore::remove(const QString& server)
{
    m_sources.remove(server);
    return write();
}

bool LogSourceStore::write()
{
    if (PrivateFiles::isLink(m_path)) {
        m_error = PrivateFiles::linkRefusal(m_path);
        return false;
    }
    QStringList keys = m_sources.keys();
    // A QHash has no fixed order; sorting gives the same file for the same entries.
    std::sort(keys.begin(), keys.end());
    QString text = QStringLiteral("[reading]\npollSeconds=") + QString::number(m_pollSeconds) +
                   QStringLiteral("\n\n");
    for (const QString& k : keys) {
        const LogSource& s = m_sources[k];
        // Line breaks are stripped from free text here because load() splits on them: a user name
        // holding one could otherwise open a section or set another field.
        text += u'[' + oneLine(k) + QStringLiteral("]\n");
        text += QStringLiteral("protocol=") + LogSource::protocolName(s.protocol) + u'\n';
        text += QStringLiteral("host=") + oneLine(s.host) + u'\n';
        text += QStringLiteral("port=") + QString::number(s.port) + u'\n';
        text += QStringLiteral("user=") + oneLine(s.user) + u'\n';
        text += QStringLiteral("password=") + oneLine(s.password) + u'\n';
        text += QStringLiteral("path=") + oneLine(s.path) + u'\n';
        text += QStringLiteral("certificatePin=") + oneLine(s.certificatePin) + u'\n';
        text += QStringLiteral("hostKeyPin=") + oneLine(s.hostKeyPin) + u'\n';
        text += QStringLiteral("keyFile=") + oneLine(s.keyFile) + QStringLiteral("\n\n");
    }
    // QSaveFile writes a temporary file and puts it in place at commit(), so a write that fails
    // leaves the old file whole.
    QSaveFile f(m_path);
    if (!f.open(QIODevice::WriteOnly)) {
        m_error = QStringLiteral("Cannot write %1: %2").arg(m_path, f.errorString());
        return false;
    }
    // The permissions are narrowed before the first byte is written, so the contents are not
    // readable by others in the meantime.
    f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    f.write(text.toUtf8());
    if (!f.commit()) {
        m_error = QStringLiteral("Cannot write %1: %2").arg(m_path, f.errorString());
        return false;
    }
    PrivateFiles::restrict(m_path);
    return true;
}
