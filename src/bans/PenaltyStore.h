#pragma once

#include "bans/Penalty.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

class QSqlDatabase;

// A penalty as the Bans view lists it: the row, and the unban that lifted it.
struct PenaltyRow
{
    Penalty penalty;
    bool lifted = false;
    QString liftedBy;
    QDateTime liftedAt;
    QString liftReason;

    // A ban in force at `now`, not lifted.
    bool activeAt(const QDateTime& now) const { return !lifted && penalty.runsAt(now); }
};

// What the Bans view shows.
struct PenaltyFilter
{
    enum class When
    {
        All,
        Active, // bans in force, not lifted
        Past,   // everything else
    };
    When when = When::All;
    QString
        player; // part of the name (colour codes and case ignored), or the start of a GUID or IP
    QString server; // exact address:port
    QString admin;  // exact
    std::optional<Penalty::Kind> kind;
    QDateTime from; // invalid: no limit
    QDateTime to;
    int limit = 1000;
};

// The penalty rows in a database of the team (SQLite or PostgreSQL: the same
// statements run on both). Every value goes in as a bound value. Each call
// runs on the thread that owns `db`.
namespace PenaltyStore {

// Writes `p` once: a row whose uuid is there already is left as it is (a
// retried write). False with `error` when the database refused it.
bool insert(QSqlDatabase& db, const Penalty& p, QString* error = nullptr);

// Newest first.
QList<PenaltyRow> list(QSqlDatabase& db, const PenaltyFilter& filter, const QDateTime& now,
                       QString* error = nullptr);
// The bans in force at `now`, not lifted: what is kept on the servers.
QList<Penalty> activeBans(QSqlDatabase& db, const QDateTime& now, QString* error = nullptr);
// The reasons the team gives most, most used first, then `defaults` not among them.
QStringList usualReasons(QSqlDatabase& db, const QStringList& defaults, int most = 15);
// The admins and servers rows name, sorted, for the view's filters.
QStringList admins(QSqlDatabase& db);
QStringList servers(QSqlDatabase& db);
qint64 count(QSqlDatabase& db);

} // namespace PenaltyStore
