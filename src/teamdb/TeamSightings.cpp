#include "teamdb/TeamSightings.h"

#include "teamdb/TeamDatabase.h"

#include <QJsonArray>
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
    return {{u"server"_s, server},
            {u"at"_s, QString::number(when.toMSecsSinceEpoch())},
            {u"players"_s, list}};
}

bool write(QSqlDatabase& db, const QJsonObject& payload, QString* error)
{
    QSqlQuery q(db);
    q.prepare(u"INSERT INTO sighting(guid, name, plain, ip, server, first_seen, last_seen, seen)"
              u" VALUES (?, ?, ?, ?, ?, ?, ?, 1)"
              u" ON CONFLICT (guid, ip, name, server)"
              u" DO UPDATE SET last_seen = GREATEST(sighting.last_seen, excluded.last_seen),"
              u" seen = sighting.seen + 1"_s);
    const QString server = payload.value(u"server"_s).toString();
    const qint64 at = payload.value(u"at"_s).toString().toLongLong();
    for (const QJsonValue& v : payload.value(u"players"_s).toArray()) {
        const QJsonArray p = v.toArray();
        for (int i = 0; i < 4; ++i) {
            q.addBindValue(p.at(i).toString());
        }
        q.addBindValue(server);
        q.addBindValue(at);
        q.addBindValue(at);
        if (!q.exec()) {
            *error = q.lastError().text();
            return false;
        }
    }
    return true;
}

} // namespace TeamSightings
