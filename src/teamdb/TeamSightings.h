#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>

class QSqlDatabase;
class TeamDatabase;

// The players of each list read, in the team's PostgreSQL database (beside
// the local history), written through the outbox: a list read while the
// server is away is written when it is back, once.
namespace TeamSightings {

inline constexpr QStringView kWriteKind = u"sightings";

struct Seen
{
    QString guid; // empty when unknown
    QString name;
    QString plain; // the name as the search compares it
    QString ip;
};

void registerWriter(TeamDatabase& db);
QJsonObject payload(const QString& server, const QDateTime& when, const QList<Seen>& players);
// One list read, as one upsert per player.
bool write(QSqlDatabase& db, const QJsonObject& payload, QString* error);

} // namespace TeamSightings
