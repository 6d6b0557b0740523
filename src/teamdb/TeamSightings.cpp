/*
 * Records the players of one list read as rows of the sighting table. payload() packs the list
 * into JSON that can wait in the outbox, and write(), registered under kWriteKind, later unpacks
 * it on the database's thread. The two share a layout by position: guid, name, plain, ip.
 */
#include "teamdb/TeamSightings.h"

#include "teamdb/TeamDatabase.h"

#include <QJsonArray>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

using namespace Qt::StringLiterals;

namespace TeamSightings {

void registerWriter(TeamDatabase& db)
{
    db.registerWriter(kWriteKind.toString(), &write);
}

QJsonObject payload(const QString& server, const QDateTime& when, const QList<Seen>& players)
{
    QJsonArray list;
    for (const Seen& p : players) {
        list.append(QJsonArray{p.guid, p.name, p.plain, p.ip});
    }
    // The time travels as text because write() reads it with toString(), which gives nothing for a
    // JSON number.
    return {{u"server"_s, server},
            {u"at"_s, QString::number(when.toMSecsSinceEpoch())},
            {u"players"_s, list}};
}

bool write(QSqlDatabase& db, const QJsonObject& payload, QString* error)
{
    const QString server = payload.value(u"server"_s).toString();
    const qint64 at = payload.value(u"at"_s).toString().toLongLong();
    // One statement for the whole list: one round trip to the server. A row
    // may not be named twice in it, so a player listed twice goes in once.
    QList<QJsonArray> players;
    QSet<QString> keys;
    const QJsonArray listed = payload.value(u"players"_s).toArray();
    for (const auto& v : listed) {
        const QJsonArray p = v.toArray();
        // Same columns as the conflict target, less the server, which is equal for the whole list.
        // PostgreSQL refuses an upsert that touches one row twice.
        const QString key =
            p.at(0).toString() + u'\n' + p.at(3).toString() + u'\n' + p.at(1).toString();
        if (!keys.contains(key)) {
            keys.insert(key);
            players.append(p);
        }
    }
    // Nothing to store counts as written; VALUES without a row would not be valid SQL.
    if (players.isEmpty()) {
        return true;
    }
    QStringList rows;
    rows.reserve(players.size());
    for (qsizetype i = 0; i < players.size(); ++i) {
        rows.append(u"(?, ?, ?, ?, ?, ?, ?, 1)"_s);
    }
    QSqlQuery q(db);
    // A list that waited may arrive after a newer one, so GREATEST keeps last_seen from going
    // back: 2000 stored and 1000 arriving stays 2000. seen still rises by one, so running a
    // payload twice would count it twice.
    q.prepare(u"INSERT INTO sighting(guid, name, plain, ip, server, first_seen, last_seen, seen)"
              u" VALUES "_s +
              rows.join(u", "_s) +
              u" ON CONFLICT (guid, ip, name, server)"
              u" DO UPDATE SET last_seen = GREATEST(sighting.last_seen, excluded.last_seen),"
              u" seen = sighting.seen + 1"_s);
    // Seven values per row, in column order; the time is bound twice, as first_seen and last_seen.
    for (const QJsonArray& p : players) {
        for (int i = 0; i < 4; ++i) {
            q.addBindValue(p.at(i).toString());
        }
        q.addBindValue(server);
        q.addBindValue(at);
        q.addBindValue(at);
    }
    if (!q.exec()) {
        *error = q.lastError().text();
        return false;
    }
    return true;
}

} // namespace TeamSightings
