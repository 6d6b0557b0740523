/*
 * Reads and saves one note per player, both as jobs for TeamDatabase::read, so the SQL runs on the
 * database's thread and the answer comes back through a callback. A save is therefore not kept in
 * the outbox: when the database cannot be asked, the caller learns it at once and still has to
 * save again. The version number read with a note must be handed back on saving, as it decides
 * whether the save wins.
 */
#include "teamdb/TeamNotes.h"

#include "teamdb/TeamDatabase.h"

#include <QSqlQuery>
#include <QVariant>

using namespace Qt::StringLiterals;

namespace TeamNotes {

namespace {

// Without a row the note keeps version 0, which save() takes as the sign to insert.
Note readNote(QSqlDatabase& db, const QString& player)
{
    Note n;
    n.player = player;
    QSqlQuery q(db);
    q.prepare(u"SELECT text, version, admin, changed FROM note WHERE player = ?"_s);
    q.addBindValue(player);
    if (q.exec() && q.next()) {
        n.text = q.value(0).toString();
        n.version = q.value(1).toLongLong();
        n.admin = q.value(2).toString();
        n.changed = QDateTime::fromMSecsSinceEpoch(q.value(3).toLongLong(), Qt::UTC);
    }
    return n;
}

} // namespace

void read(TeamDatabase& db, QObject* context, const QString& player,
          std::function<void(std::optional<Note>)> done)
{
    db.read<Note>(
        context, [player](QSqlDatabase& sql) { return readNote(sql, player); }, std::move(done));
}

void save(TeamDatabase& db, QObject* context, const QString& player, const QString& text,
          qint64 openedVersion, const QString& admin, const std::function<void(SaveResult)>& done)
{
    db.read<SaveResult>(
        context,
        [player, text, openedVersion, admin](QSqlDatabase& sql) {
            SaveResult r;
            QSqlQuery q(sql);
            const qint64 now = QDateTime::currentMSecsSinceEpoch();
            // One statement each way, so two saves at once cannot both win.
            if (openedVersion == 0) {
                // If another admin created the note first, the conflict leaves that row alone and
                // no row counts as affected.
                q.prepare(u"INSERT INTO note(player, text, changed, version, admin)"
                          u" VALUES (?, ?, ?, 1, ?) ON CONFLICT (player) DO NOTHING"_s);
                q.addBindValue(player);
                q.addBindValue(text);
                q.addBindValue(now);
                q.addBindValue(admin);
            } else {
                // Two admins open version 4: the first save makes it 5, the second finds no row
                // with version 4 and changes nothing.
                q.prepare(u"UPDATE note SET text = ?, changed = ?, version = version + 1,"
                          u" admin = ? WHERE player = ? AND version = ?"_s);
                q.addBindValue(text);
                q.addBindValue(now);
                q.addBindValue(admin);
                q.addBindValue(player);
                q.addBindValue(openedVersion);
            }
            // A lost race is no SQL error, so the row count has to be checked too.
            r.saved = q.exec() && q.numRowsAffected() == 1;
            // Read back after either outcome: the caller gets the new version for its next save,
            // or the text that won.
            r.current = readNote(sql, player);
            return r;
        },
        [done](std::optional<SaveResult> r) {
            // No result means the job had no open connection, so current stays empty here and says
            // nothing about the note.
            if (!r) {
                SaveResult away;
                away.reachable = false;
                done(away);
                return;
            }
            done(*r);
        });
}

} // namespace TeamNotes
