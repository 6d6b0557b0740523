/*
 * Brings a database from whatever version it is at to the newest one known here, by running the
 * numbered lists of SQL in migrations() that it lacks. migrate() makes the version table if there
 * is none, turns away a database that is too new, then takes the migrations in order, each in a
 * transaction that also records its number. Programs that upgrade the same PostgreSQL database at
 * once are put in line by an advisory lock, and the version is read again once the lock is held.
 */
#include "teamdb/Migrations.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

using namespace Qt::StringLiterals;

namespace {

// One step of the schema, with a list of statements for either engine. An empty list still counts
// as a step: migrate() runs nothing but records the number, so both engines share one numbering.
struct Migration
{
    int number;
    // Migration 1 uses IF NOT EXISTS here, so a file that already has a penalty table but no
    // version table goes through it with its rows kept.
    QList<const char*> sqlite;
    QList<const char*> postgres;
};

// Penalties are rows that are never changed: the database refuses an update
// or a delete of one, whoever sends it.
const QList<Migration>& migrations()
{
    // Keep the numbers ascending: latest() takes the last entry, and migrate() skips an entry
    // whose number is not above the recorded one. A database past a number does not run that entry
    // again, so a change to the schema needs a new entry at the end. In migration 2 the exception
    // handler keeps a refused extension from aborting the transaction, and the index is made only
    // if pg_trgm is there.
    static const QList<Migration> all = {
        {1,
         {
             "CREATE TABLE IF NOT EXISTS penalty("
             " uuid TEXT PRIMARY KEY,"
             " kind TEXT NOT NULL, guid TEXT NOT NULL, name TEXT NOT NULL, plain TEXT NOT NULL,"
             " ip TEXT NOT NULL, reason TEXT NOT NULL, duration INTEGER NOT NULL,"
             " server TEXT NOT NULL, admin TEXT NOT NULL, at INTEGER NOT NULL,"
             " lifts TEXT NOT NULL, server_holds INTEGER NOT NULL, match_by TEXT NOT NULL)",
             "CREATE INDEX IF NOT EXISTS penalty_at ON penalty(at)",
             "CREATE INDEX IF NOT EXISTS penalty_guid ON penalty(guid)",
             "CREATE INDEX IF NOT EXISTS penalty_lifts ON penalty(lifts)",
             "CREATE TRIGGER IF NOT EXISTS penalty_unchanged BEFORE UPDATE ON penalty BEGIN"
             " SELECT RAISE(ABORT, 'a penalty is never changed'); END",
             "CREATE TRIGGER IF NOT EXISTS penalty_kept BEFORE DELETE ON penalty BEGIN"
             " SELECT RAISE(ABORT, 'a penalty is never removed'); END",
         },
         {
             "CREATE TABLE penalty("
             " uuid TEXT PRIMARY KEY,"
             " kind TEXT NOT NULL, guid TEXT NOT NULL, name TEXT NOT NULL, plain TEXT NOT NULL,"
             " ip TEXT NOT NULL, reason TEXT NOT NULL, duration BIGINT NOT NULL,"
             " server TEXT NOT NULL, admin TEXT NOT NULL, at BIGINT NOT NULL,"
             " lifts TEXT NOT NULL, server_holds INTEGER NOT NULL, match_by TEXT NOT NULL)",
             "CREATE INDEX penalty_at ON penalty(at)",
             "CREATE INDEX penalty_guid ON penalty(guid)",
             "CREATE INDEX penalty_lifts ON penalty(lifts)",
             "CREATE FUNCTION tallowmere_penalty_kept() RETURNS trigger LANGUAGE plpgsql AS"
             " $$BEGIN RAISE EXCEPTION 'a penalty is never changed or removed'; END$$",
             "CREATE TRIGGER penalty_kept BEFORE UPDATE OR DELETE ON penalty"
             " FOR EACH ROW EXECUTE FUNCTION tallowmere_penalty_kept()",
             // The players seen and the notes, for every admin.
             "CREATE TABLE sighting("
             " id BIGSERIAL PRIMARY KEY,"
             " guid TEXT NOT NULL, name TEXT NOT NULL, plain TEXT NOT NULL, ip TEXT NOT NULL,"
             " server TEXT NOT NULL, first_seen BIGINT NOT NULL, last_seen BIGINT NOT NULL,"
             " seen INTEGER NOT NULL, UNIQUE(guid, ip, name, server))",
             "CREATE INDEX sighting_ip ON sighting(ip)",
             "CREATE INDEX sighting_last ON sighting(last_seen)",
             "CREATE INDEX sighting_plain ON sighting(plain text_pattern_ops)",
             "CREATE TABLE note("
             " player TEXT PRIMARY KEY, text TEXT NOT NULL, changed BIGINT NOT NULL,"
             " version BIGINT NOT NULL DEFAULT 1, admin TEXT NOT NULL DEFAULT '')",
             // Each write of the outbox once: its uuid goes in with it, in
             // the same transaction.
             "CREATE TABLE applied_write(uuid TEXT PRIMARY KEY, at BIGINT NOT NULL)",
             // New penalties and notes tell the other admins' windows.
             "CREATE FUNCTION tallowmere_notify() RETURNS trigger LANGUAGE plpgsql AS"
             " $$BEGIN PERFORM pg_notify('tallowmere', TG_TABLE_NAME); RETURN NULL; END$$",
             "CREATE TRIGGER penalty_told AFTER INSERT ON penalty"
             " FOR EACH STATEMENT EXECUTE FUNCTION tallowmere_notify()",
             "CREATE TRIGGER note_told AFTER INSERT OR UPDATE OR DELETE ON note"
             " FOR EACH STATEMENT EXECUTE FUNCTION tallowmere_notify()",
         }},
        // The name search by part of a name: a trigram index where the server
        // has pg_trgm (a trusted extension: the database's owner may add it);
        // without it the search reads the lines as before.
        {2,
         {},
         {
             "DO $$BEGIN CREATE EXTENSION IF NOT EXISTS pg_trgm;"
             " EXCEPTION WHEN OTHERS THEN NULL; END$$",
             "DO $$BEGIN IF EXISTS (SELECT 1 FROM pg_extension WHERE extname = 'pg_trgm') THEN"
             " CREATE INDEX sighting_plain_trigram ON sighting USING gin (plain gin_trgm_ops);"
             " END IF; END$$",
         }},
        // The chat lines the game log gives, for every admin to search; the
        // local history keeps its own.
        {3,
         {},
         {
             "CREATE TABLE chat("
             " id BIGSERIAL PRIMARY KEY, at BIGINT NOT NULL, server TEXT NOT NULL,"
             " guid TEXT NOT NULL, name TEXT NOT NULL, plain TEXT NOT NULL, said TEXT NOT NULL)",
             "CREATE INDEX chat_at ON chat(at)",
             "CREATE INDEX chat_guid ON chat(guid)",
         }},
    };
    return all;
}

QString errorOf(const QSqlError& e)
{
    const QString t = e.text().trimmed();
    return t.isEmpty() ? u"unknown error"_s : t;
}

} // namespace

namespace Migrations {

int latest()
{
    return migrations().constLast().number;
}

int version(QSqlDatabase& db)
{
    if (!db.tables().contains(u"tallowmere_schema"_s)) {
        return 0;
    }
    QSqlQuery q(db);
    if (!q.exec(u"SELECT max(version) FROM tallowmere_schema"_s)) {
        return -1;
    }
    // max() over an empty table gives one row holding NULL, and toInt() makes 0 of it: the table
    // exists but no migration is recorded yet.
    return q.next() ? q.value(0).toInt() : 0;
}

Result migrate(QSqlDatabase& db, Engine engine)
{
    Result result;
    QSqlQuery q(db);
    const bool postgres = engine == Engine::Postgres;
    if (!db.tables().contains(u"tallowmere_schema"_s)) {
        // Two programs starting at once on an empty database: the second
        // waits for the first's lock, then finds the table.
        if (!db.transaction()) {
            result.error = errorOf(db.lastError());
            return result;
        }
        // The lock comes first, before IF NOT EXISTS looks for the table again; it belongs to the
        // transaction and goes with its commit or rollback.
        if ((postgres && !q.exec(u"SELECT pg_advisory_xact_lock(7300032)"_s)) ||
            !q.exec(u"CREATE TABLE IF NOT EXISTS tallowmere_schema(version INTEGER NOT NULL)"_s) ||
            !db.commit()) {
            result.error = errorOf(q.lastError());
            db.rollback();
            return result;
        }
    }
    result.found = version(db);
    if (result.found < 0) {
        result.error = errorOf(q.lastError());
        return result;
    }
    if (result.found > latest()) {
        result.end = Result::End::TooNew;
        return result;
    }
    for (const Migration& m : migrations()) {
        if (!db.transaction()) {
            result.error = errorOf(db.lastError());
            return result;
        }
        // Gives the error the migration's number, undoes that migration alone and returns the
        // result; the migrations committed before it stay, and the next run goes on from there.
        const auto fail = [&](const QSqlError& e) {
            result.error = u"migration %1: %2"_s.arg(m.number).arg(errorOf(e));
            db.rollback();
            return result;
        };
        if (postgres && !q.exec(u"SELECT pg_advisory_xact_lock(7300032)"_s)) {
            return fail(q.lastError());
        }
        // Read again under the lock: another program may have run it meanwhile.
        QSqlQuery v(db);
        if (!v.exec(u"SELECT coalesce(max(version), 0) FROM tallowmere_schema"_s) || !v.next()) {
            return fail(v.lastError());
        }
        const int now = v.value(0).toInt();
        // Ends the read, so that no open SELECT on this connection is in the way of the schema
        // statements and the commit.
        v.finish();
        if (now > latest()) {
            db.rollback();
            // A newer program upgraded the database between the first look and the lock; the
            // version it left is the one to report.
            result.found = now;
            result.end = Result::End::TooNew;
            return result;
        }
        if (now >= m.number) {
            // A database found at 1 passes migration 1 here and runs 2 and 3. Nothing was written,
            // so the commit just ends the transaction and lets go of the lock.
            db.commit();
            continue;
        }
        for (const char* statement : postgres ? m.postgres : m.sqlite) {
            if (!q.exec(QString::fromLatin1(statement))) {
                return fail(q.lastError());
            }
        }
        // In the same transaction as the statements: both engines can roll back schema changes, so
        // the number and the tables it stands for come or go together. Rows add up, one per
        // migration, which is why the version is read with max().
        q.prepare(u"INSERT INTO tallowmere_schema(version) VALUES (?)"_s);
        q.addBindValue(m.number);
        if (!q.exec()) {
            return fail(q.lastError());
        }
        if (!db.commit()) {
            return fail(db.lastError());
        }
    }
    result.end = Result::End::Ready;
    return result;
}

QString tooNewTitle()
{
    return u"Newer team database"_s;
}

QString tooNewText(int found, const QString& where)
{
    return u"The team database %1 was made by a newer Tallowmere (its schema is version %2; "
           u"this one knows up to version %3).\rIt is left as it is, and nothing is written to "
           u"it: update Tallowmere, or choose another database in Preferences."_s.arg(where)
               .arg(found)
               .arg(latest());
}

} // namespace Migrations
