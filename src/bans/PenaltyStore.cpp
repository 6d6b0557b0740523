/*
 * Reads and writes the penalty table through SQL. A row is only ever inserted; whether a ban is
 * lifted is worked out at read time by looking for an unban row whose lifts names it. list()
 * serves a filtered view with the lifting details, while activeBans() returns just the bans in
 * force, and both share the column list, the condition for a running ban and penaltyAt().
 * Functions that take an error pointer fill it on failure and leave it alone on success.
 */
#include "bans/PenaltyStore.h"

#include "players/PlayerHistory.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

using namespace Qt::StringLiterals;

namespace {

// penaltyAt() reads these 13 columns by position, so a change in order or number must be made
// there too, and in the columns from 13 on that list() reads.
const QString kColumns =
    u"p.uuid, p.kind, p.guid, p.name, p.ip, p.reason, p.duration, p.server, p.admin, p.at,"
    u" p.lifts, p.server_holds, p.match_by"_s;

// A null QString binds as NULL; the columns hold an empty text for "none".
QString text(const QString& s)
{
    return s.isNull() ? u""_s : s;
}

void setError(QString* error, const QSqlError& e)
{
    // Callers may pass null. The text is made non-empty on purpose of the check in
    // BanBook::reload(), which takes an empty error for success.
    if (error) {
        const QString t = e.text().trimmed();
        *error = t.isEmpty() ? u"unknown error"_s : t;
    }
}

// The query must stand on a row; first is the position of p.uuid in it. An unknown kind reads as a
// kick, as in BanBook::fromJson().
Penalty penaltyAt(const QSqlQuery& q, int first)
{
    Penalty p;
    p.uuid = q.value(first).toString();
    p.kind = PenaltyKind::fromKey(q.value(first + 1).toString()).value_or(Penalty::Kind::Kick);
    p.guid = q.value(first + 2).toString();
    p.name = q.value(first + 3).toString();
    p.ip = q.value(first + 4).toString();
    p.reason = q.value(first + 5).toString();
    p.durationSeconds = q.value(first + 6).toLongLong();
    p.server = q.value(first + 7).toString();
    p.admin = q.value(first + 8).toString();
    p.at = QDateTime::fromMSecsSinceEpoch(q.value(first + 9).toLongLong(), Qt::UTC);
    p.lifts = q.value(first + 10).toString();
    p.serverHolds = q.value(first + 11).toInt() != 0;
    p.match = PenaltyMatch::fromKey(q.value(first + 12).toString());
    return p;
}

// The condition of a ban in force at the bound time, not lifted.
const QString kInForce =
    u"p.kind IN ('ban', 'tempban')"
    u" AND (p.kind = 'ban' OR p.at + p.duration * 1000 > ?)"
    u" AND NOT EXISTS (SELECT 1 FROM penalty u WHERE u.kind = 'unban' AND u.lifts = p.uuid)"_s;

// A column name cannot be bound as a value, so it goes into the SQL text itself: pass fixed column
// names, as admins() and servers() do. A failed query gives an empty list.
QStringList distinctColumn(QSqlDatabase& db, const QString& column)
{
    QStringList out;
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (q.exec(u"SELECT DISTINCT %1 FROM penalty WHERE %1 <> '' ORDER BY %1"_s.arg(column))) {
        while (q.next()) {
            out.append(q.value(0).toString());
        }
    }
    return out;
}

} // namespace

namespace PenaltyStore {

// Bindings go by position and must follow the column list. A uuid already stored changes nothing
// and still returns true, so a repeated write counts as done.
bool insert(QSqlDatabase& db, const Penalty& p, QString* error)
{
    QSqlQuery q(db);
    q.prepare(u"INSERT INTO penalty(uuid, kind, guid, name, plain, ip, reason, duration, server,"
              u" admin, at, lifts, server_holds, match_by)"
              u" VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"
              u" ON CONFLICT (uuid) DO NOTHING"_s);
    q.addBindValue(text(p.uuid));
    q.addBindValue(PenaltyKind::key(p.kind));
    q.addBindValue(text(p.guid));
    q.addBindValue(text(p.name));
    // The plain name is not part of Penalty; it is derived here so that list() can search names
    // without their colour codes.
    q.addBindValue(text(PlayerHistory::plainName(p.name)));
    q.addBindValue(text(p.ip));
    q.addBindValue(text(p.reason));
    q.addBindValue(p.durationSeconds);
    q.addBindValue(text(p.server));
    q.addBindValue(text(p.admin));
    q.addBindValue(p.at.toMSecsSinceEpoch());
    q.addBindValue(text(p.lifts));
    q.addBindValue(p.serverHolds ? 1 : 0);
    q.addBindValue(PenaltyMatch::key(p.match));
    if (!q.exec()) {
        setError(error, q.lastError());
        return false;
    }
    return true;
}

QList<PenaltyRow> list(QSqlDatabase& db, const PenaltyFilter& filter, const QDateTime& now,
                       QString* error)
{
    // Each condition appended below adds its values in the same order as its question marks, since
    // binding goes by position. Unbans are left out as rows and appear only as details of the ban
    // they lift.
    QStringList where{u"p.kind <> 'unban'"_s};
    QVariantList values;
    const qint64 nowMs = now.toMSecsSinceEpoch();
    if (filter.when == PenaltyFilter::When::Active) {
        where.append(kInForce);
        // kInForce holds one question mark, the time in milliseconds, which is why it multiplies
        // the duration in seconds by 1000. A ban made at 1000 ms for 5 s runs while now is below
        // 6000.
        values.append(nowMs);
    } else if (filter.when == PenaltyFilter::When::Past) {
        where.append(u"NOT ("_s + kInForce + u')');
        // Negating the whole condition also lets kicks and warnings through, so Past lists them
        // beside expired and lifted bans.
        values.append(nowMs);
    }
    const QString player = filter.player.trimmed();
    if (!player.isEmpty()) {
        // Part of the name, or the start of a GUID or an IP address, through
        // LIKE on both databases, its wildcards escaped.
        QString part = PlayerHistory::plainName(player);
        // The backslash has to be escaped first; done last, it would double the ones just put
        // before % and _. The text a_b becomes a\_b and matches a real underscore only.
        part.replace(u'\\', u"\\\\"_s).replace(u'%', u"\\%"_s).replace(u'_', u"\\_"_s);
        QString start = player;
        start.replace(u'\\', u"\\\\"_s).replace(u'%', u"\\%"_s).replace(u'_', u"\\_"_s);
        where.append(u"(p.plain LIKE ? ESCAPE '\\' OR p.guid LIKE ? ESCAPE '\\'"
                     u" OR p.ip LIKE ? ESCAPE '\\')"_s);
        // A name may match anywhere, hence the wildcard on both sides; GUID and IP match from
        // their start.
        values.append(u'%' + part + u'%');
        values.append(start + u'%');
        values.append(start + u'%');
    }
    if (!filter.server.isEmpty()) {
        where.append(u"p.server = ?"_s);
        values.append(filter.server);
    }
    if (!filter.admin.isEmpty()) {
        where.append(u"p.admin = ?"_s);
        values.append(filter.admin);
    }
    if (filter.kind) {
        where.append(u"p.kind = ?"_s);
        values.append(PenaltyKind::key(*filter.kind));
    }
    // The start is included and the end is not, so two ranges that meet at midnight do not list a
    // penalty twice.
    if (filter.from.isValid()) {
        where.append(u"p.at >= ?"_s);
        values.append(filter.from.toMSecsSinceEpoch());
    }
    if (filter.to.isValid()) {
        where.append(u"p.at < ?"_s);
        values.append(filter.to.toMSecsSinceEpoch());
    }
    // Added last because LIMIT is the last question mark. A limit of zero or less becomes 1.
    values.append(qMax(1, filter.limit));

    QSqlQuery q(db);
    q.setForwardOnly(true);
    q.prepare(u"SELECT "_s + kColumns +
              u", u.admin, u.at, u.reason FROM penalty p"
              u" LEFT JOIN penalty u ON u.kind = 'unban' AND u.lifts = p.uuid"
              u" WHERE "_s +
              where.join(u" AND "_s) + u" ORDER BY p.at DESC, p.uuid LIMIT ?"_s);
    for (const QVariant& v : values) {
        q.addBindValue(v);
    }
    QList<PenaltyRow> out;
    if (!q.exec()) {
        setError(error, q.lastError());
        return out;
    }
    // Remembering one uuid is enough: the order by time and then uuid puts the joined rows of one
    // ban next to each other.
    QString lastUuid;
    while (q.next()) {
        PenaltyRow r;
        r.penalty = penaltyAt(q, 0);
        // Two unbans of one ban (two admins at once) list it once.
        if (r.penalty.uuid == lastUuid) {
            continue;
        }
        lastUuid = r.penalty.uuid;
        // The left join leaves these columns NULL when no unban names the ban. They are numbered
        // from 13 because kColumns fills 0 to 12.
        r.lifted = !q.value(13).isNull() && !q.value(13).toString().isEmpty();
        if (r.lifted) {
            r.liftedBy = q.value(13).toString();
            r.liftedAt = QDateTime::fromMSecsSinceEpoch(q.value(14).toLongLong(), Qt::UTC);
            r.liftReason = q.value(15).toString();
        }
        out.append(r);
    }
    return out;
}

// An empty list can mean no bans or a failed query; only the error tells which, so callers that
// replace their own list must check it.
QList<Penalty> activeBans(QSqlDatabase& db, const QDateTime& now, QString* error)
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    q.prepare(u"SELECT "_s + kColumns + u" FROM penalty p WHERE "_s + kInForce +
              u" ORDER BY p.at DESC"_s);
    q.addBindValue(now.toMSecsSinceEpoch());
    QList<Penalty> out;
    if (!q.exec()) {
        setError(error, q.lastError());
        return out;
    }
    while (q.next()) {
        out.append(penaltyAt(q, 0));
    }
    return out;
}

// Reasons used most come first, ties in alphabetical order, and then the defaults not yet present.
// most limits only the reasons read: two read reasons, one of them among eight defaults, give nine
// in all.
QStringList usualReasons(QSqlDatabase& db, const QStringList& defaults, int most)
{
    QStringList out;
    QSqlQuery q(db);
    q.setForwardOnly(true);
    q.prepare(u"SELECT reason, count(*) AS n FROM penalty WHERE reason <> '' AND kind <> 'unban'"
              u" GROUP BY reason ORDER BY n DESC, reason LIMIT ?"_s);
    q.addBindValue(most);
    if (q.exec()) {
        while (q.next()) {
            out.append(q.value(0).toString());
        }
    }
    for (const QString& d : defaults) {
        // The comparison is exact, so a default typed in other letter case is listed as well.
        if (!out.contains(d)) {
            out.append(d);
        }
    }
    return out;
}

QStringList admins(QSqlDatabase& db)
{
    return distinctColumn(db, u"admin"_s);
}

QStringList servers(QSqlDatabase& db)
{
    return distinctColumn(db, u"server"_s);
}

// Returns -1 when the query fails, which keeps a failure apart from an empty table's 0.
qint64 count(QSqlDatabase& db)
{
    QSqlQuery q(db);
    if (!q.exec(u"SELECT count(*) FROM penalty"_s) || !q.next()) {
        return -1;
    }
    return q.value(0).toLongLong();
}

} // namespace PenaltyStore
