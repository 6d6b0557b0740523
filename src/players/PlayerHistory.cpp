#include "players/PlayerHistory.h"

#include "common/PrivateFiles.h"
#include "players/ColourCodes.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QVariant>

#include <atomic>

using namespace Qt::StringLiterals;

namespace {

// One line per name, GUID, IP and server seen together. The unique key serves
// the upsert of a list read and the look-ups by GUID (its first column); the
// name search goes through a trigram index of the plain names, so a part of a
// name is found without reading every line.
const char* const kSchema[] = {
    "CREATE TABLE IF NOT EXISTS sighting("
    " id INTEGER PRIMARY KEY,"
    " guid TEXT NOT NULL,"
    " name TEXT NOT NULL,"
    " plain TEXT NOT NULL,"
    " ip TEXT NOT NULL,"
    " server TEXT NOT NULL,"
    " first_seen INTEGER NOT NULL,"
    " last_seen INTEGER NOT NULL,"
    " seen INTEGER NOT NULL,"
    " UNIQUE(guid, ip, name, server))",
    "CREATE INDEX IF NOT EXISTS sighting_ip ON sighting(ip)",
    "CREATE INDEX IF NOT EXISTS sighting_last ON sighting(last_seen)",
    "CREATE VIRTUAL TABLE IF NOT EXISTS sighting_name USING fts5("
    " plain, content='sighting', content_rowid='id', tokenize='trigram')",
    "CREATE TRIGGER IF NOT EXISTS sighting_added AFTER INSERT ON sighting BEGIN"
    " INSERT INTO sighting_name(rowid, plain) VALUES (new.id, new.plain); END",
    "CREATE TRIGGER IF NOT EXISTS sighting_removed AFTER DELETE ON sighting BEGIN"
    " INSERT INTO sighting_name(sighting_name, rowid, plain) VALUES ('delete', old.id, old.plain);"
    " END",
    "CREATE TABLE IF NOT EXISTS note("
    " player TEXT PRIMARY KEY,"
    " text TEXT NOT NULL,"
    " changed INTEGER NOT NULL)",
    // What players said, as the game log gave it.
    "CREATE TABLE IF NOT EXISTS chat("
    " id INTEGER PRIMARY KEY,"
    " at INTEGER NOT NULL,"
    " server TEXT NOT NULL,"
    " guid TEXT NOT NULL,"
    " name TEXT NOT NULL,"
    " plain TEXT NOT NULL,"
    " said TEXT NOT NULL)",
    "CREATE INDEX IF NOT EXISTS chat_at ON chat(at)",
    "CREATE INDEX IF NOT EXISTS chat_guid ON chat(guid)",
    "PRAGMA user_version = 1",
};

// Ends with the table name so that a caller can append an index hint or a WHERE. rows() reads
// these columns by position and aliases() sorts by the sixth, so a change of order has to be made
// there too.
const QString kColumns = u"guid, name, ip, server, first_seen, last_seen, seen FROM sighting"_s;

// A prefix search that matches this many lines walks them newest first.
constexpr int kManyMatches = 20000;

// The trigram index finds parts of three characters or more.
constexpr qsizetype kShortestIndexedPart = 3;

// Qt keeps connections in one table per process, and adding a name that is in use replaces the
// earlier connection. The counter gives each object its own; being atomic, it does so across
// threads too.
QString nextConnectionName()
{
    static std::atomic<int> counter{0};
    return u"tallowmere-history-"_s + QString::number(++counter);
}

QString errorText(const QSqlError& error)
{
    const QString text = error.text().trimmed();
    return text.isEmpty() ? u"unknown error"_s : text;
}

// The first text after every text that starts with `prefix`.
QString pastPrefix(const QString& prefix)
{
    // Raises the last UTF-16 unit by one: "ab" gives "ac", which sorts after "ab" and "abz". The
    // prefix must not be empty, as back() needs a character.
    QString upper = prefix;
    upper.back() = QChar(static_cast<char16_t>(upper.back().unicode() + 1));
    return upper;
}

// A null QString binds as NULL; the columns hold an empty text for "unknown".
QString text(const QString& s)
{
    // Without this a missing GUID or IP would break the NOT NULL rule of its column and roll back
    // the whole list read.
    return s.isNull() ? u""_s : s;
}

qint64 msOf(const QDateTime& when)
{
    return when.toMSecsSinceEpoch();
}

} // namespace

PlayerHistory::PlayerHistory(QString filePath, QObject* parent)
    : QObject(parent), m_path(std::move(filePath)), m_connection(nextConnectionName())
{}

PlayerHistory::~PlayerHistory()
{
    // The handle that close() is called on is a temporary and is gone by the next statement; Qt
    // warns when a connection is removed while a handle to it still exists. The check covers an
    // object that never got as far as adding its connection.
    if (QSqlDatabase::contains(m_connection)) {
        QSqlDatabase::database(m_connection, false).close();
        QSqlDatabase::removeDatabase(m_connection);
    }
}

QString PlayerHistory::defaultFile()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) +
           u"/player-history.sqlite"_s;
}

QSqlDatabase PlayerHistory::database() const
{
    // The false keeps Qt from opening a closed connection again behind the back of open().
    return QSqlDatabase::database(m_connection, false);
}

void PlayerHistory::abandon(QSqlQuery& q, QSqlDatabase db) const
{
    const QString reason = errorText(q.lastError());
    q.finish();
    db.rollback();
    fail(reason);
}

bool PlayerHistory::commitOrFail(QSqlDatabase db) const
{
    if (db.commit()) {
        return true;
    }
    const QString reason = errorText(db.lastError());
    db.rollback();
    fail(reason);
    return false;
}

void PlayerHistory::fail(const QString& reason) const
{
    // Const readers report errors too, hence the cast. Clearing m_open makes later calls return
    // early, while m_failed keeps open() from trying again and lets only the first reason be
    // stored and signalled.
    auto* self = const_cast<PlayerHistory*>(this);
    self->m_open = false;
    if (m_failed) {
        return;
    }
    m_failed = true;
    m_problem = reason;
    // Both values go into one arg() call, so a "%2" inside the path is not taken for a
    // placeholder.
    Q_EMIT self->unavailable(
        u"Player history off for this run (%1): %2. Player lists are read "
        u"as usual but not recorded."_s.arg(QDir::toNativeSeparators(m_path), reason));
}

bool PlayerHistory::open()
{
    if (m_open || m_failed) {
        return m_open;
    }
    if (!QSqlDatabase::isDriverAvailable(u"QSQLITE"_s)) {
        fail(u"the Qt SQLite driver is not installed"_s);
        return false;
    }
    const QFileInfo file(m_path);
    // The history holds addresses, GUIDs and notes: the folders made for it
    // are 0700 and the file 0600. SQLite gives its -wal and -shm files the
    // mode of the database, so making the database first, 0600, covers them;
    // older files of the user's are made 0600 here.
    if (!PrivateFiles::makeFolder(file.absolutePath())) {
        fail(u"cannot make the folder "_s + QDir::toNativeSeparators(file.absolutePath()));
        return false;
    }
    // SQLite follows a link at any of its three names: a planted one would
    // have the history written over the link's target.
    const QStringList names = {m_path, m_path + u"-wal"_s, m_path + u"-shm"_s};
    for (const QString& name : names) {
        if (PrivateFiles::isLink(name)) {
            fail(u"the file "_s + QDir::toNativeSeparators(name) +
                 u" is a symbolic link, which is not written through"_s);
            return false;
        }
    }
    PrivateFiles::createEmpty(m_path);
    for (const QString& name : names) {
        PrivateFiles::restrict(name);
    }
    QSqlDatabase db = QSqlDatabase::addDatabase(u"QSQLITE"_s, m_connection);
    db.setDatabaseName(m_path);
    db.setConnectOptions(u"QSQLITE_BUSY_TIMEOUT=%1"_s.arg(kBusyTimeoutMs));
    if (!db.open()) {
        fail(errorText(db.lastError()));
        return false;
    }
    m_open = true;
    if (!createSchema()) {
        db.close();
        return false;
    }
    return true;
}

bool PlayerHistory::createSchema()
{
    const QSqlDatabase db = database();
    QSqlQuery q(db);
    // WAL: a second copy reads and writes beside this one, and a process
    // killed in the middle of a write leaves a file that opens; NORMAL
    // synchronisation loses at most the last list reads on a power cut.
    for (const char* pragma :
         {"PRAGMA journal_mode=WAL", "PRAGMA synchronous=NORMAL", "PRAGMA foreign_keys=OFF"}) {
        if (!q.exec(QString::fromLatin1(pragma))) {
            fail(errorText(q.lastError()));
            return false;
        }
    }
    if (!database().transaction()) {
        fail(errorText(database().lastError()));
        return false;
    }
    // Setting the version writes the file even when the tables are there
    // already, so a file that cannot be written fails here and not at the
    // first list read.
    for (const char* statement : kSchema) {
        if (!q.exec(QString::fromLatin1(statement))) {
            abandon(q, database());
            return false;
        }
    }
    if (!commitOrFail(database())) {
        return false;
    }
    return true;
}

bool PlayerHistory::record(const QString& server, const QList<SeenPlayer>& players,
                           const QDateTime& when)
{
    if (!m_open || players.isEmpty()) {
        return m_open;
    }
    QSqlDatabase db = database();
    if (!db.transaction()) {
        fail(errorText(db.lastError()));
        return false;
    }
    QSqlQuery q(db);
    q.prepare(u"INSERT INTO sighting(guid, name, plain, ip, server, first_seen, last_seen, seen)"
              u" VALUES (?, ?, ?, ?, ?, ?, ?, 1)"
              u" ON CONFLICT(guid, ip, name, server)"
              u" DO UPDATE SET last_seen = excluded.last_seen, seen = seen + 1"_s);
    const qint64 ms = msOf(when);
    for (const SeenPlayer& p : players) {
        q.addBindValue(text(p.guid));
        q.addBindValue(text(p.name));
        q.addBindValue(text(plainName(p.name)));
        q.addBindValue(text(p.ip));
        q.addBindValue(text(server));
        q.addBindValue(ms);
        q.addBindValue(ms);
        if (!q.exec()) {
            abandon(q, db);
            return false;
        }
    }
    q.finish();
    if (!commitOrFail(db)) {
        return false;
    }
    return true;
}

QList<HistoryRow> PlayerHistory::rows(const QString& sql, const QVariantList& values) const
{
    QList<HistoryRow> out;
    if (!m_open) {
        return out;
    }
    QSqlDatabase db = database();
    // One read transaction: the lines all come from the same moment, also while
    // another copy writes.
    if (!db.transaction()) {
        fail(errorText(db.lastError()));
        return out;
    }
    QSqlQuery q(db);
    q.setForwardOnly(true);
    q.prepare(sql);
    for (const QVariant& v : values) {
        q.addBindValue(v);
    }
    if (!q.exec()) {
        abandon(q, db);
        return out;
    }
    while (q.next()) {
        HistoryRow r;
        r.guid = q.value(0).toString();
        r.name = q.value(1).toString();
        r.ip = q.value(2).toString();
        r.server = q.value(3).toString();
        r.firstSeen = QDateTime::fromMSecsSinceEpoch(q.value(4).toLongLong(), Qt::UTC);
        r.lastSeen = QDateTime::fromMSecsSinceEpoch(q.value(5).toLongLong(), Qt::UTC);
        r.seen = q.value(6).toInt();
        out.append(r);
    }
    q.finish();
    db.commit();
    return out;
}

QList<HistoryRow> PlayerHistory::aliases(const QString& guid, const QString& ip) const
{
    // A GUID of zeros is shared by unrelated players, so it adds no condition and the IP alone
    // decides.
    const QString g = knownGuid(guid);
    QStringList parts;
    QVariantList values;
    if (!g.isEmpty()) {
        parts.append(u"SELECT "_s + kColumns + u" WHERE guid = ?"_s);
        values.append(g);
    }
    if (!ip.isEmpty()) {
        parts.append(u"SELECT "_s + kColumns + u" WHERE ip = ?"_s);
        values.append(ip);
    }
    if (parts.isEmpty()) {
        return {};
    }
    // UNION drops duplicates, so a line that matches both GUID and IP appears once. The sixth
    // column is last_seen, and the limit applies to the joined result, not to each half.
    return rows(parts.join(u" UNION "_s) + u" ORDER BY 6 DESC LIMIT %1"_s.arg(kLimit), values);
}

QList<HistoryRow> PlayerHistory::search(SearchBy by, const QString& text) const
{
    const QString wanted = text.trimmed();
    if (wanted.isEmpty()) {
        return {};
    }
    const QString newest = u" ORDER BY last_seen DESC LIMIT %1"_s.arg(kLimit);
    switch (by) {
    case SearchBy::Name: {
        // Folded in the same way as the stored plain names, so case and colour codes do not
        // matter. A text of nothing but colour codes ends up empty and finds nothing.
        const QString part = plainName(wanted);
        if (part.isEmpty()) {
            return {};
        }
        if (part.size() < kShortestIndexedPart) {
            // Too short for the index. Most such parts are in many names, so
            // the newest lines hold enough of them; only when they do not is
            // every line read.
            QList<HistoryRow> recent =
                rows(u"SELECT * FROM (SELECT guid, name, ip, server, first_seen, last_seen,"
                     u" seen, plain FROM sighting INDEXED BY sighting_last"
                     u" ORDER BY last_seen DESC LIMIT %1)"
                     u" WHERE instr(plain, ?) > 0 LIMIT %2"_s.arg(kManyMatches)
                         .arg(kLimit),
                     {part});
            // A full page is enough. After a failure the second, slower read is skipped, as it
            // could not succeed either.
            if (recent.size() >= kLimit || !m_open) {
                return recent;
            }
            return rows(u"SELECT "_s + kColumns + u" NOT INDEXED WHERE instr(plain, ?) > 0"_s +
                            newest,
                        {part});
        }
        // Quoted, the text is one literal phrase to FTS5, so words such as OR and signs such as *
        // lose their special meaning. Quotes inside are doubled: a"b is sent as "a""b". With
        // trigrams a phrase matches anywhere in a name.
        QString phrase = part;
        phrase.replace(u'"', u"\"\""_s);
        return rows(
            u"SELECT s.guid, s.name, s.ip, s.server, s.first_seen, s.last_seen, s.seen"
            u" FROM sighting_name JOIN sighting s ON s.id = sighting_name.rowid"
            u" WHERE sighting_name MATCH ? ORDER BY s.last_seen DESC LIMIT %1"_s.arg(kLimit),
            {u'"' + phrase + u'"'});
    }
    case SearchBy::Guid:
        return prefixSearch(u"guid"_s, wanted);
    case SearchBy::Ip:
        return prefixSearch(u"ip"_s, wanted);
    }
    return {};
}

QList<HistoryRow> PlayerHistory::prefixSearch(const QString& column, const QString& prefix) const
{
    // A half-open range does the work of a prefix match and can use the index of the column: "12"
    // becomes from "12" up to but not including "13". The column name goes into the SQL itself, so
    // it must come from the code, as it does in search(), and not from typed text.
    const QVariantList range{prefix, pastPrefix(prefix)};
    const QString inRange = u" %1 >= ? AND %1 < ?"_s.arg(column);
    // A short prefix ("1") matches a good part of the history: walking the
    // lines newest first finds the newest of them at once, where sorting every
    // match would not. A longer one matches few, which its own index finds.
    QSqlQuery count(database());
    // The inner LIMIT stops the count at kManyMatches, so a very common prefix costs no more than
    // that; reaching the limit means "many".
    count.prepare(u"SELECT count(*) FROM (SELECT 1 FROM sighting WHERE"_s + inRange +
                  u" LIMIT %1)"_s.arg(kManyMatches));
    for (const QVariant& v : range) {
        count.addBindValue(v);
    }
    if (!count.exec() || !count.next()) {
        fail(errorText(count.lastError()));
        return {};
    }
    const bool many = count.value(0).toInt() >= kManyMatches;
    count.finish();
    const QString newest = u" ORDER BY last_seen DESC LIMIT %1"_s.arg(kLimit);
    if (many) {
        // The unary plus keeps SQLite from using an index for the condition, leaving the walk
        // along sighting_last in charge of the order.
        return rows(u"SELECT "_s + kColumns + u" INDEXED BY sighting_last WHERE"_s +
                        u" +%1 >= ? AND +%1 < ?"_s.arg(column) + newest,
                    range);
    }
    return rows(u"SELECT "_s + kColumns + u" WHERE"_s + inRange + newest, range);
}

QString PlayerHistory::noteKey(const QString& guid, const QString& ip, const QString& name)
{
    // The most reliable mark that is known wins: GUID, then IP, then plain name. The prefix keeps
    // the kinds apart, so a player named like an IP does not share its note. A note is found only
    // under the key it was stored with: one kept by IP is not looked up once a GUID is given.
    const QString g = knownGuid(guid);
    if (!g.isEmpty()) {
        return u"guid:"_s + g;
    }
    if (!ip.isEmpty()) {
        return u"ip:"_s + ip;
    }
    const QString plain = plainName(name);
    return plain.isEmpty() ? QString() : u"name:"_s + plain;
}

QString PlayerHistory::note(const QString& guid, const QString& ip, const QString& name) const
{
    const QString key = noteKey(guid, ip, name);
    // No note, no usable key and a history that is off all give an empty text.
    if (!m_open || key.isEmpty()) {
        return {};
    }
    QSqlQuery q(database());
    q.prepare(u"SELECT text FROM note WHERE player = ?"_s);
    q.addBindValue(key);
    if (!q.exec()) {
        fail(errorText(q.lastError()));
        return {};
    }
    return q.next() ? q.value(0).toString() : QString();
}

bool PlayerHistory::setNote(const QString& guid, const QString& ip, const QString& name,
                            const QString& text, const QDateTime& when)
{
    const QString key = noteKey(guid, ip, name);
    if (!m_open || key.isEmpty()) {
        return false;
    }
    QSqlQuery q(database());
    // A blank text removes the note, and removing one that does not exist counts as success. Other
    // text is stored as typed, outer blanks included.
    if (text.trimmed().isEmpty()) {
        q.prepare(u"DELETE FROM note WHERE player = ?"_s);
        q.addBindValue(key);
    } else {
        q.prepare(u"INSERT INTO note(player, text, changed) VALUES (?, ?, ?)"
                  u" ON CONFLICT(player) DO UPDATE SET text = excluded.text,"
                  u" changed = excluded.changed"_s);
        q.addBindValue(key);
        q.addBindValue(text);
        q.addBindValue(msOf(when));
    }
    if (!q.exec()) {
        fail(errorText(q.lastError()));
        return false;
    }
    return true;
}

int PlayerHistory::prune(const QDateTime& before)
{
    if (!m_open) {
        return 0;
    }
    QSqlQuery q(database());
    q.prepare(u"DELETE FROM sighting WHERE last_seen < ?"_s);
    q.addBindValue(msOf(before));
    if (!q.exec()) {
        fail(errorText(q.lastError()));
        return 0;
    }
    const int removed = q.numRowsAffected();
    QSqlQuery chat(database());
    chat.prepare(u"DELETE FROM chat WHERE at < ?"_s);
    chat.addBindValue(msOf(before));
    if (!chat.exec()) {
        fail(errorText(chat.lastError()));
    }
    return removed;
}

bool PlayerHistory::recordChat(const QList<ChatLine>& lines)
{
    if (!m_open || lines.isEmpty()) {
        return m_open;
    }
    QSqlDatabase db = database();
    if (!db.transaction()) {
        fail(errorText(db.lastError()));
        return false;
    }
    QSqlQuery q(db);
    q.prepare(u"INSERT INTO chat(at, server, guid, name, plain, said) VALUES (?, ?, ?, ?, ?, ?)"_s);
    for (const ChatLine& line : lines) {
        q.addBindValue(msOf(line.when));
        q.addBindValue(text(line.server));
        q.addBindValue(text(knownGuid(line.guid)));
        q.addBindValue(text(line.name));
        q.addBindValue(text(plainName(line.name)));
        q.addBindValue(text(line.text));
        if (!q.exec()) {
            abandon(q, db);
            return false;
        }
    }
    q.finish();
    if (!commitOrFail(db)) {
        return false;
    }
    return true;
}

QList<ChatLine> PlayerHistory::searchChat(const QString& said, const QString& player,
                                          const QDateTime& since) const
{
    QList<ChatLine> out;
    if (!m_open) {
        return out;
    }
    // LIKE with its wildcards taken as text: what the admin typed is looked for as typed.
    const auto like = [](const QString& typed) {
        QString t = typed;
        t.replace(u'\\', u"\\\\"_s).replace(u'%', u"\\%"_s).replace(u'_', u"\\_"_s);
        return u'%' + t + u'%';
    };
    QString sql = u"SELECT at, server, guid, name, said FROM chat WHERE 1"_s;
    QVariantList values;
    if (!said.trimmed().isEmpty()) {
        sql += u" AND said LIKE ? ESCAPE '\\'"_s;
        values.append(like(said.trimmed()));
    }
    if (!player.trimmed().isEmpty()) {
        sql += u" AND (plain LIKE ? ESCAPE '\\' OR guid = ?)"_s;
        values.append(like(plainName(player.trimmed())));
        values.append(player.trimmed());
    }
    if (since.isValid()) {
        sql += u" AND at >= ?"_s;
        values.append(msOf(since));
    }
    sql += u" ORDER BY at DESC, id DESC LIMIT "_s + QString::number(kLimit);
    QSqlDatabase db = database();
    QSqlQuery q(db);
    q.setForwardOnly(true);
    q.prepare(sql);
    for (const QVariant& v : values) {
        q.addBindValue(v);
    }
    if (!q.exec()) {
        fail(errorText(q.lastError()));
        return out;
    }
    while (q.next()) {
        ChatLine line;
        line.when = QDateTime::fromMSecsSinceEpoch(q.value(0).toLongLong(), Qt::UTC);
        line.server = q.value(1).toString();
        line.guid = q.value(2).toString();
        line.name = q.value(3).toString();
        line.text = q.value(4).toString();
        out.append(line);
    }
    return out;
}

bool PlayerHistory::forgetAll()
{
    if (!m_open) {
        return false;
    }
    QSqlDatabase db = database();
    if (!db.transaction()) {
        fail(errorText(db.lastError()));
        return false;
    }
    QSqlQuery q(db);
    for (const QString& statement :
         {u"DELETE FROM sighting"_s, u"DELETE FROM note"_s, u"DELETE FROM chat"_s,
          u"INSERT INTO sighting_name(sighting_name) VALUES ('rebuild')"_s}) {
        if (!q.exec(statement)) {
            abandon(q, db);
            return false;
        }
    }
    if (!commitOrFail(db)) {
        return false;
    }
    // The journal still holds the old pages until they are copied back.
    q.exec(u"PRAGMA wal_checkpoint(TRUNCATE)"_s);
    q.exec(u"VACUUM"_s);
    return true;
}

qint64 PlayerHistory::rowCount() const
{
    if (!m_open) {
        return 0;
    }
    QSqlQuery q(database());
    // Counts lines, not players: one player seen under two names counts twice.
    if (!q.exec(u"SELECT count(*) FROM sighting"_s) || !q.next()) {
        fail(errorText(q.lastError()));
        return 0;
    }
    return q.value(0).toLongLong();
}

QString PlayerHistory::knownGuid(const QString& guid)
{
    const QString g = guid.trimmed();
    // Stays true for an empty text as well, so "", "0" and "000" all count as unknown, while "0a1"
    // is returned as it is.
    bool allZero = true;
    for (const QChar c : g) {
        allZero = allZero && c == u'0';
    }
    return allZero ? QString() : g;
}

QString PlayerHistory::ipOf(const QString& address)
{
    // Cuts off the port after the last colon; a text without a colon is tested whole. The pattern
    // checks only the shape, four groups of one to three digits, not that a group is at most 255.
    const qsizetype colon = address.lastIndexOf(u':');
    const QString ip = (colon < 0 ? address : address.left(colon)).trimmed();
    // The game writes "bot" and "loopback" in place of an address; every bot
    // would be every other bot's alias.
    static const QRegularExpression dotted(u"^[0-9]{1,3}(\\.[0-9]{1,3}){3}$"_s);
    return dotted.match(ip).hasMatch() ? ip : QString();
}

QString PlayerHistory::plainName(const QString& name)
{
    // Both the stored names and the searched text pass through here; changing the folding would
    // leave lines already in the file out of step with new searches.
    return StripColourCodes(name).trimmed().toCaseFolded();
}

QList<SeenPlayer> PlayerHistory::fromStatus(const QList<StatusRow>& rows)
{
    QList<SeenPlayer> out;
    out.reserve(rows.size());
    for (const StatusRow& r : rows) {
        // The name goes in as the row holds it; record() derives the plain form for searching.
        out.append({knownGuid(r.guid), r.name, ipOf(r.address)});
    }
    return out;
}

QList<SeenPlayer> PlayerHistory::fromQuery(const QList<QueryRow>& rows)
{
    QList<SeenPlayer> out;
    out.reserve(rows.size());
    for (const QueryRow& r : rows) {
        // A query reply gives no GUID or IP, so players of the same name on one server share a
        // line.
        out.append({QString(), r.name, QString()});
    }
    return out;
}
