#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>

class QSqlDatabase;
class TeamDatabase;

// The chat lines the game log gave, in the team's PostgreSQL database for
// every admin to search, written through the outbox as list reads are: a
// line read while the server is away goes in when it is back, once.
namespace TeamChat {

inline constexpr QStringView kWriteKind = u"chat";

struct Line
{
    qint64 atMs = 0;
    QString server; // address:port
    QString guid;   // empty when unknown
    QString name;   // colour codes kept
    QString plain;  // the name as the search compares it
    QString said;
};

void registerWriter(TeamDatabase& db);
QJsonObject payload(const QList<Line>& lines);
bool write(QSqlDatabase& db, const QJsonObject& payload, QString* error);

// The newest lines (at most `limit`) holding `said`, by a player whose plain
// name holds `player` or whose GUID is `player`, since `sinceMs` (0: any
// time); case aside, as the local history compares. What the admin typed is
// looked for as typed: LIKE's wildcards are escaped, and every value is bound.
QList<Line> search(QSqlDatabase& db, const QString& said, const QString& player, qint64 sinceMs,
                   int limit);

} // namespace TeamChat
