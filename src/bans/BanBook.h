#pragma once

#include "bans/Penalty.h"
#include "bans/PenaltyStore.h"

#include <QHash>
#include <QJsonObject>
#include <QObject>
#include <QPointer>

class TeamDatabase;

// The penalties of the team as this window works with them: each new one
// written once to the team database (kept until it is), and the bans in
// force, reloaded whenever the database tells of a change (this admin's or
// another's), for keeping them on the servers.
class BanBook : public QObject
{
    Q_OBJECT

public:
    static constexpr QStringView kWriteKind = u"penalty";

    BanBook(TeamDatabase& db, QObject* parent = nullptr);

    // What the team database does with a kept penalty; before its start().
    static void registerWriter(TeamDatabase& db);

    TeamDatabase& database() const { return m_db; }

    // The admin the rows name: the Preferences' name, the system user by default.
    const QString& admin() const { return m_admin; }
    void setAdmin(const QString& name);
    static QString systemUser();

    // Writes the row (a new uuid and the time now when it has none) and
    // counts it among the bans in force at once.
    Penalty add(Penalty p);
    // The unban row that lifts `ban`.
    Penalty lift(const Penalty& ban, const QString& reason, const QString& server);

    // The bans in force as last read, with those added here since.
    const QList<Penalty>& activeBans() const { return m_active; }
    // The team's usual reasons as last read, most used first.
    const QStringList& usualReasons() const { return m_reasons; }
    void reload();

    // The last sv_kickBanTime read from each server, in seconds.
    void noteKickBanTime(const QString& server, qint64 seconds);
    qint64 kickBanTime(const QString& server) const { return m_kickBanTime.value(server, -1); }

    // The reasons shown first in the ban dialog, when the team has none yet.
    static QStringList defaultReasons();

    static QJsonObject toJson(const Penalty& p);
    static Penalty fromJson(const QJsonObject& o);

Q_SIGNALS:
    void activeBansChanged();
    // A row this window wrote.
    void penaltyAdded(const Penalty& p);

private:
    // The bans read, with what this window wrote since.
    void takeRead(const QList<Penalty>& active);

    TeamDatabase& m_db;
    QString m_admin;
    QList<Penalty> m_active;
    // Bans and unbans written here that no read has shown yet: a read that
    // ran before their write (or while the server is away) does not undo them.
    QList<Penalty> m_unconfirmed;
    QStringList m_reasons = defaultReasons();
    QHash<QString, qint64> m_kickBanTime;
    bool m_reloading = false;
    bool m_again = false;
};
