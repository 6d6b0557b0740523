/*
 * Translates between a TeamOptions value and its keys in the settings file. Reading falls back to
 * a default where an engine, port or SSL mode is not recognised, so a damaged entry still gives
 * usable settings. The password goes through the protector both ways. The two file paths are
 * derived from the history file on reading and are not written back.
 */
#include "settings/TeamOptions.h"

#include "settings/IniFile.h"
#include "settings/PasswordProtector.h"

using namespace Qt::StringLiterals;

namespace TeamOptionsIni {

namespace {

constexpr qsizetype kLimit = 255;

} // namespace

TeamOptions read(const IniFile& ini, PasswordProtector& protector, const QString& historyFile)
{
    TeamOptions o;
    const auto value = [&ini](QStringView key, const QString& fallback = QString()) {
        return ini.read(kSection, key, kLimit, fallback);
    };
    o.admin = value(u"admin").trimmed();
    // Any value that begins with 1 turns this on; a missing key counts as 0.
    o.askBeforeKick = value(u"askbeforekick", u"0"_s).startsWith(u'1');
    TeamDbSettings& db = o.database;
    db.engine = value(u"engine") == u"postgres"_s ? TeamDbSettings::Engine::Postgres
                                                  : TeamDbSettings::Engine::Sqlite;
    db.sqliteFile = historyFile;
    db.host = value(u"host");
    bool ok = false;
    const int port = value(u"port", u"5432"_s).toInt(&ok);
    // Text that is not a number, and numbers outside 1 to 65535, give the default: "70000" becomes
    // 5432.
    db.port = ok && port > 0 && port < 65536 ? port : 5432;
    db.database = value(u"database");
    db.user = value(u"user");
    const QString stored = value(u"password");
    db.password = stored.isEmpty() ? QString() : protector.reveal(stored);
    const QString mode = value(u"sslmode", u"verify-full"_s);
    static const QStringList modes = {u"disable"_s, u"allow"_s,     u"prefer"_s,
                                      u"require"_s, u"verify-ca"_s, u"verify-full"_s};
    // The comparison is case-sensitive, and an unknown mode falls back to the strictest one:
    // "Require" becomes verify-full.
    db.sslMode = modes.contains(mode) ? mode : u"verify-full"_s;
    db.outboxFile = historyFile.isEmpty() ? QString() : historyFile + u".outbox"_s;
    return o;
}

IniResult write(IniFile& ini, PasswordProtector& protector, const TeamOptions& o)
{
    const TeamDbSettings& db = o.database;
    QString stored;
    if (!db.password.isEmpty()) {
        const PasswordProtector::Protected sealed = protector.protect(db.password);
        if (!sealed.result.ok()) {
            // Returns before anything is written, so a failed protection leaves the stored
            // settings as they were.
            return sealed.result;
        }
        stored = sealed.stored;
    }
    const QString section = kSection.toString();
    return ini.write(QList<IniChange>{
        {section, u"admin"_s, o.admin},
        {section, u"askbeforekick"_s, o.askBeforeKick ? u"1"_s : u"0"_s},
        {section, u"engine"_s,
         db.engine == TeamDbSettings::Engine::Postgres ? u"postgres"_s : u"sqlite"_s},
        {section, u"host"_s, db.host},
        {section, u"port"_s, QString::number(db.port)},
        {section, u"database"_s, db.database},
        {section, u"user"_s, db.user},
        {section, u"password"_s, stored},
        {section, u"sslmode"_s, db.sslMode},
    });
}

} // namespace TeamOptionsIni
