#pragma once

#include "gamelog/LogSource.h"

#include <QHash>
#include <QString>

#include <optional>

class PasswordProtector;

// Where each saved server's game log is read from, in a file of its own
// beside the settings file (private, 0600). Keyed by the game server's
// "address:port". The password is kept protected as the rcon passwords are
// (PasswordProtector): never in the clear in the file.
class LogSourceStore
{
public:
    static constexpr QStringView kFileName = u"logsources.ini";

    LogSourceStore(QString filePath, PasswordProtector& protector);

    // Reads the file; a missing file is an empty store. False (see error())
    // when it cannot be read.
    bool load();
    // The server's source with its password opened; nullopt when it has none.
    std::optional<LogSource> find(const QString& server) const;
    // Keeps the source (its password protected) and writes the file at once.
    // False (see error()) when the file could not be written, or when the
    // password could not be protected and was left out.
    bool save(const QString& server, const LogSource& source);
    bool remove(const QString& server);

    // How often every log is read, in seconds (a preference of the Events
    // tab, kept in the same file).
    static constexpr int kDefaultPollSeconds = 1;
    int pollSeconds() const { return m_pollSeconds; }
    bool setPollSeconds(int seconds);
    const QString& error() const { return m_error; }
    const QString& filePath() const { return m_path; }

    // The key of a game server: "address:port".
    static QString key(const QString& address, const QString& port);

private:
    bool write();

    QString m_path;
    PasswordProtector& m_protector;
    // As stored: the password field holds the protected form.
    QHash<QString, LogSource> m_sources;
    QString m_error;
    int m_pollSeconds = kDefaultPollSeconds;
};
