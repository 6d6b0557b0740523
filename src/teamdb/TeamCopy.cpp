/*
 * Copies the rows of a local SQLite file into the team's database, or just counts them. withFile()
 * opens the file under a connection of its own and hands it to a body: countsOf() for a count,
 * copyInto() for a copy. The copy reads from the file and writes through the team connection in
 * one transaction, then counts what that database holds.
 */
#include "teamdb/TeamCopy.h"

#include "teamdb/TeamDatabase.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include <atomic>

using namespace Qt::StringLiterals;

namespace TeamCopy {

namespace {

QString nextName()
{
    // Connection names are shared by the whole process; the atomic counter keeps them apart even
    // when two threads ask at once.
    static std::atomic<int> n{0};
    return u"tallowmere-copy-%1"_s.arg(++n);
}

qint64 scalar(QSqlDatabase& db, const QString& sql)
{
    QSqlQuery q(db);
    return q.exec(sql) && q.next() ? q.value(0).toLongLong() : 0;
}

Counts countsOf(QSqlDatabase& db)
{
    Counts c;
    const QStringList tables = db.tables();
    if (tables.contains(u"sighting"_s)) {
        c.sightings = scalar(db, u"SELECT count(*) FROM sighting"_s);
        // sum() over no rows is NULL; coalesce makes it 0.
        c.seen = scalar(db, u"SELECT coalesce(sum(seen), 0) FROM sighting"_s);
    }
    if (tables.contains(u"note"_s)) {
        c.notes = scalar(db, u"SELECT count(*) FROM note"_s);
    }
    if (tables.contains(u"penalty"_s)) {
        c.penalties = scalar(db, u"SELECT count(*) FROM penalty"_s);
    }
    return c;
}

// Runs `body` with the file open read-only under its own connection.
template <class F> auto withFile(const QString& file, F body)
{
    const QString name = nextName();
    // The inner function is there for its scope: Qt wants no QSqlDatabase or query left on a
    // connection when removeDatabase() takes it away, and src is gone by then on both ways out.
    auto result = [&] {
        QSqlDatabase src = QSqlDatabase::addDatabase(u"QSQLITE"_s, name);
        src.setDatabaseName(file);
        src.setConnectOptions(u"QSQLITE_OPEN_READONLY;QSQLITE_BUSY_TIMEOUT=1000"_s);
        if (!src.open()) {
            Counts c;
            c.error = src.lastError().text();
            return c;
        }
        Counts c = body(src);
        src.close();
        return c;
    }();
    QSqlDatabase::removeDatabase(name);
    return result;
}

// Carries rows over one at a time by column position: the SELECT's order must be that of the
// INSERT, and columns the number of question marks. Stops at the first row refused and leaves the
// rollback to copyInto().
bool copyRows(QSqlDatabase& src, QSqlDatabase& dst, const QString& select, const QString& insert,
              int columns, QString* error)
{
    QSqlQuery in(src);
    in.setForwardOnly(true);
    if (!in.exec(select)) {
        *error = in.lastError().text();
        return false;
    }
    QSqlQuery out(dst);
    out.prepare(insert);
    while (in.next()) {
        for (int i = 0; i < columns; ++i) {
            out.addBindValue(in.value(i));
        }
        if (!out.exec()) {
            *error = out.lastError().text();
            return false;
        }
    }
    return true;
}

Counts copyInto(QSqlDatabase& src, QSqlDatabase& dst)
{
    Counts result;
    const QStringList tables = src.tables();
    if (!dst.transaction()) {
        result.error = dst.lastError().text();
        return result;
    }
    QString error;
    bool ok = true;
    if (tables.contains(u"sighting"_s)) {
        // Larger and wider instead of added, so a repeat changes nothing: a file line seen 5 times
        // from 100 to 200 on a team line seen 3 times from 150 to 300 gives 5 from 100 to 300. The
        // conflict columns are those of the table's UNIQUE.
        ok = copyRows(src, dst,
                      u"SELECT guid, name, plain, ip, server, first_seen, last_seen, seen"
                      u" FROM sighting"_s,
                      u"INSERT INTO sighting(guid, name, plain, ip, server, first_seen,"
                      u" last_seen, seen) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"
                      u" ON CONFLICT (guid, ip, name, server) DO UPDATE SET"
                      u" first_seen = LEAST(sighting.first_seen, excluded.first_seen),"
                      u" last_seen = GREATEST(sighting.last_seen, excluded.last_seen),"
                      u" seen = GREATEST(sighting.seen, excluded.seen)"_s,
                      8, &error);
    }
    if (ok && tables.contains(u"note"_s)) {
        // version and admin are not given, so a copied note takes their defaults, 1 and empty.
        ok = copyRows(src, dst, u"SELECT player, text, changed FROM note"_s,
                      u"INSERT INTO note(player, text, changed) VALUES (?, ?, ?)"
                      u" ON CONFLICT (player) DO NOTHING"_s,
                      3, &error);
    }
    if (ok && tables.contains(u"penalty"_s)) {
        ok = copyRows(src, dst,
                      u"SELECT uuid, kind, guid, name, plain, ip, reason, duration, server, admin,"
                      u" at, lifts, server_holds, match_by FROM penalty"_s,
                      u"INSERT INTO penalty(uuid, kind, guid, name, plain, ip, reason, duration,"
                      u" server, admin, at, lifts, server_holds, match_by)"
                      u" VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"
                      u" ON CONFLICT (uuid) DO NOTHING"_s,
                      14, &error);
    }
    if (!ok || !dst.commit()) {
        dst.rollback();
        result.error = error.isEmpty() ? dst.lastError().text() : error;
        return result;
    }
    // Counted after the commit, over all the team's rows, not just those copied.
    return countsOf(dst);
}

} // namespace

Counts countsOfFile(const QString& sqliteFile)
{
    return withFile(sqliteFile, [](QSqlDatabase& src) { return countsOf(src); });
}

void copy(TeamDatabase& db, QObject* context, const QString& sqliteFile,
          const std::function<void(Counts)>& done)
{
    db.read<Counts>(
        context,
        [sqliteFile](QSqlDatabase& dst) {
            return withFile(sqliteFile, [&dst](QSqlDatabase& src) { return copyInto(src, dst); });
        },
        [done](std::optional<Counts> c) {
            if (!c) {
                Counts away;
                away.error = u"the team database cannot be reached"_s;
                done(away);
                return;
            }
            done(*c);
        });
}

} // namespace TeamCopy
