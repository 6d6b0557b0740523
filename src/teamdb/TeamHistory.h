#pragma once

#include <QDateTime>
#include <QList>
#include <QString>

class QSqlDatabase;

// The players seen, as the team's PostgreSQL database keeps them: the
// look-ups the Players tab makes on the history, on the team's server.
namespace TeamHistory {

struct Line
{
    QString guid;
    QString name;
    QString ip;
    QString server;
    QDateTime firstSeen;
    QDateTime lastSeen;
    int seen = 0;
};

inline constexpr int kLimit = 200;

// The lines with this GUID and those with this IP, newest first.
QList<Line> aliases(QSqlDatabase& db, const QString& guid, const QString& ip);
// The lines whose plain name holds `part` (already plain), newest first.
QList<Line> searchName(QSqlDatabase& db, const QString& part);
// The lines whose GUID (byIp false) or IP starts with `prefix`, newest first.
QList<Line> searchPrefix(QSqlDatabase& db, bool byIp, const QString& prefix);

} // namespace TeamHistory
