/*
 * Looks players up in the sighting table: by GUID or IP, by part of the plain name, or by the
 * start of a GUID or IP. Each look-up prepares a SELECT over the same column list, runs it and
 * lets one helper turn the rows into Line values. At most kLimit rows come back, and a query that
 * fails gives an empty list, just as no match does.
 */
#include "teamdb/TeamHistory.h"

#include <QSqlQuery>
#include <QVariant>

using namespace Qt::StringLiterals;

namespace TeamHistory {

namespace {

// The order matters: lines() reads these by position, and ORDER BY 6 in aliases() means last_seen.
const QString kColumns = u"guid, name, ip, server, first_seen, last_seen, seen"_s;

// Expects a query already executed but not yet stepped, since the first next() moves onto the
// first row.
QList<Line> lines(QSqlQuery& q)
{
    QList<Line> out;
    while (q.next()) {
        Line l;
        l.guid = q.value(0).toString();
        l.name = q.value(1).toString();
        l.ip = q.value(2).toString();
        l.server = q.value(3).toString();
        l.firstSeen = QDateTime::fromMSecsSinceEpoch(q.value(4).toLongLong(), Qt::UTC);
        l.lastSeen = QDateTime::fromMSecsSinceEpoch(q.value(5).toLongLong(), Qt::UTC);
        l.seen = q.value(6).toInt();
        out.append(l);
    }
    return out;
}

} // namespace

QList<Line> aliases(QSqlDatabase& db, const QString& guid, const QString& ip)
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    // UNION drops the second copy of a row that matches both ways. The <> '' tests keep an unknown
    // GUID or IP from matching all rows that lack one.
    q.prepare(u"SELECT "_s + kColumns +
              u" FROM sighting WHERE guid = ? AND guid <> ''"
              u" UNION SELECT "_s +
              kColumns +
              u" FROM sighting WHERE ip = ? AND ip <> ''"
              u" ORDER BY 6 DESC LIMIT ?"_s);
    q.addBindValue(guid);
    q.addBindValue(ip);
    q.addBindValue(kLimit);
    if (!q.exec()) {
        return {};
    }
    return lines(q);
}

QList<Line> searchName(QSqlDatabase& db, const QString& part)
{
    if (part.isEmpty()) {
        return {};
    }
    QString pattern = part;
    // The backslash goes first, or those added for % and _ would be doubled. For example, a_b is
    // searched as %a\_b%.
    pattern.replace(u'\\', u"\\\\"_s).replace(u'%', u"\\%"_s).replace(u'_', u"\\_"_s);
    QSqlQuery q(db);
    q.setForwardOnly(true);
    q.prepare(u"SELECT "_s + kColumns +
              u" FROM sighting WHERE plain LIKE ? ESCAPE '\\' ORDER BY last_seen DESC LIMIT ?"_s);
    q.addBindValue(u'%' + pattern + u'%');
    q.addBindValue(kLimit);
    if (!q.exec()) {
        return {};
    }
    return lines(q);
}

QList<Line> searchPrefix(QSqlDatabase& db, bool byIp, const QString& prefix)
{
    if (prefix.isEmpty()) {
        return {};
    }
    QString pattern = prefix;
    pattern.replace(u'\\', u"\\\\"_s).replace(u'%', u"\\%"_s).replace(u'_', u"\\_"_s);
    QSqlQuery q(db);
    q.setForwardOnly(true);
    // A placeholder cannot stand for a column name, so it is joined in, from two fixed words only.
    q.prepare(u"SELECT "_s + kColumns + u" FROM sighting WHERE "_s + (byIp ? u"ip"_s : u"guid"_s) +
              u" LIKE ? ESCAPE '\\' ORDER BY last_seen DESC LIMIT ?"_s);
    q.addBindValue(pattern + u'%');
    q.addBindValue(kLimit);
    if (!q.exec()) {
        return {};
    }
    return lines(q);
}

} // namespace TeamHistory
