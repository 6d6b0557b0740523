#pragma once

#include <QString>

class QSqlDatabase;

// The team database's schema, built and upgraded by numbered migrations. The
// version is kept in tallowmere_schema; each migration runs in a transaction
// of its own, so a database is at one version or the next, never between.
namespace Migrations {

enum class Engine
{
    Sqlite,
    Postgres,
};

// The newest version this program knows.
int latest();

struct Result
{
    enum class End
    {
        Ready,  // at latest()
        TooNew, // written by a newer program: left untouched
        Failed, // a statement failed (error says which)
    };
    End end = End::Failed;
    int found = 0; // the version found before migrating
    QString error;
};

// Upgrades `db` to latest(). Two programs starting at once upgrade it once:
// on PostgreSQL the migration holds an advisory lock, on SQLite the write lock.
Result migrate(QSqlDatabase& db, Engine engine);
// The version `db` is at (0: none yet); -1 when it cannot be read.
int version(QSqlDatabase& db);

// The box that refuses a newer database.
QString tooNewTitle();
QString tooNewText(int found, const QString& where);

} // namespace Migrations
