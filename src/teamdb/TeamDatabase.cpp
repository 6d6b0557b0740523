/*
 * Runs the team database on a thread of its own, so that a slow or absent server does not hold up
 * the window. TeamDatabase queues calls to TeamDbWorker, which owns the connections and answers
 * with queued calls back. A write goes first into the outbox, a local SQLite file, or into memory
 * for the SQLite engine; flush() then applies the waiting writes in order and takes out those that
 * were written or refused. Timers reconnect after a loss and look for a dropped connection.
 * Writers have to be registered before start(), which copies them to the worker.
 */
#include "teamdb/TeamDatabase.h"

#include "common/PrivateFiles.h"
#include "teamdb/Migrations.h"

#include <QDateTime>
#include <QFileInfo>
#include <QHash>
#include <QJsonDocument>
#include <QQueue>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QTimer>
#include <QVariant>

using namespace Qt::StringLiterals;

namespace {

QString errorOf(const QSqlError& e)
{
    const QString t = e.text().trimmed();
    return t.isEmpty() ? u"unknown error"_s : t;
}

QString nextName(QStringView what)
{
    static std::atomic<int> counter{0};
    return u"tallowmere-%1-%2"_s.arg(what).arg(++counter);
}

// libpq says so when the login or the TLS is refused: trying again every
// second would change nothing and fill the server's log.
bool isRefusal(const QString& error)
{
    // A match in any letter case is enough. A text saying that database "x" does not exist is a
    // refusal and stops the retries; connection refused or a timeout matches none of these and is
    // tried again.
    static const QStringView words[] = {
        u"password authentication failed",
        u"no password supplied",
        u"does not support SSL",
        u"certificate",
        u"SSL",
        u"no pg_hba.conf entry",
        u"role \"",
        u"database \"",
    };
    for (const QStringView w : words) {
        if (error.contains(w, Qt::CaseInsensitive)) {
            return true;
        }
    }
    return false;
}

constexpr int kRetryMs = 1000;
constexpr int kHealthMs = 1500;

} // namespace

QString TeamDbSettings::where() const
{
    if (engine == Engine::Sqlite) {
        return sqliteFile;
    }
    return u"PostgreSQL %1@%2:%3/%4"_s.arg(user, host).arg(port).arg(database);
}

// Lives on the database's thread: owns the connections, the outbox and the
// timers; talks to the window's thread through TeamDatabase.
class TeamDbWorker : public QObject
{
public:
    explicit TeamDbWorker(TeamDatabase& owner) : m_owner(owner) {}

    void open(const TeamDbSettings& settings, const QHash<QString, TeamDatabase::Writer>& writers);
    void shutdown();
    void run(const std::function<void(QSqlDatabase*)>& work);
    void keep(const QString& kind, const QString& uuid, const QJsonObject& payload);

private:
    void closeAll();
    bool connectMain();
    bool openOutbox();
    void flush();
    // Whether the server answers; a connection it dropped is closed here.
    bool alive();
    void lost(const QString& why);
    void retry();
    void setState(TeamDatabase::State state, const QString& detail);
    bool apply(const QString& kind, const QString& uuid, const QJsonObject& payload, QString* error,
               bool* connectionLost);
    void tell(const QString& table);
    // How many writes wait in the outbox (or, on SQLite, in memory).
    void countKept();

    // On another thread. The atomics m_kept and m_queued are changed directly; all else goes to it
    // by queued calls.
    TeamDatabase& m_owner;
    TeamDbSettings m_settings;
    QHash<QString, TeamDatabase::Writer> m_writers;
    QString m_main;
    QString m_outbox;
    QTimer* m_retry = nullptr;
    QTimer* m_health = nullptr;
    TeamDatabase::State m_state = TeamDatabase::State::Off;
    // SQLite's writes that met a busy file, tried again.
    struct Kept
    {
        QString kind;
        QString uuid;
        QJsonObject payload;
    };
    QQueue<Kept> m_memory;
};

void TeamDbWorker::setState(TeamDatabase::State state, const QString& detail)
{
    // Takes effect here at once, since run() and flush() decide by it; the owner hears of it when
    // its thread gets to the call, with copies of the values.
    m_state = state;
    QMetaObject::invokeMethod(
        &m_owner, [owner = &m_owner, state, detail] { owner->setState(state, detail); });
}

void TeamDbWorker::tell(const QString& table)
{
    QMetaObject::invokeMethod(&m_owner,
                              [owner = &m_owner, table] { Q_EMIT owner->changed(table); });
}

void TeamDbWorker::closeAll()
{
    for (QString* name : {&m_main, &m_outbox}) {
        if (!name->isEmpty()) {
            // The handle is a temporary and is gone by the next line, as removeDatabase() wants;
            // false keeps the lookup from opening the connection again.
            QSqlDatabase::database(*name, false).close();
            QSqlDatabase::removeDatabase(*name);
            name->clear();
        }
    }
}

void TeamDbWorker::shutdown()
{
    if (m_retry) {
        m_retry->stop();
    }
    if (m_health) {
        m_health->stop();
    }
    closeAll();
}

void TeamDbWorker::open(const TeamDbSettings& settings,
                        const QHash<QString, TeamDatabase::Writer>& writers)
{
    // A second start() ends up here too, so the old connections and timers are put away before the
    // settings change.
    shutdown();
    m_settings = settings;
    m_writers = writers;
    if (!m_retry) {
        // Made here and not in the constructor, which runs on the other thread; a later open()
        // uses them again.
        m_retry = new QTimer(this);
        m_retry->setInterval(kRetryMs);
        QObject::connect(m_retry, &QTimer::timeout, this, [this] { retry(); });
        m_health = new QTimer(this);
        m_health->setInterval(kHealthMs);
        QObject::connect(m_health, &QTimer::timeout, this, [this] {
            // For SQLite writes that met a locked file: another try every 1.5 seconds.
            if (!m_memory.isEmpty()) {
                flush();
            }
            if (m_state == TeamDatabase::State::Ready &&
                m_settings.engine == TeamDbSettings::Engine::Postgres) {
                // Asked for its side effect: with no answer it closes the connection and starts
                // the retries, so a loss shows even when nobody reads or writes.
                alive();
            }
        });
    }
    setState(TeamDatabase::State::Connecting, QString());
    if (m_settings.engine == TeamDbSettings::Engine::Postgres && !openOutbox()) {
        return;
    }
    countKept();
    if (connectMain()) {
        flush();
    }
    m_health->start();
}

bool TeamDbWorker::openOutbox()
{
    const QString path = m_settings.outboxFile;
    // Checked before the file is made or its rights changed, so that neither is done through a
    // link.
    if (!PrivateFiles::makeFolder(QFileInfo(path).absolutePath()) || PrivateFiles::isLink(path)) {
        setState(TeamDatabase::State::Failed, u"the outbox file %1 cannot be used"_s.arg(path));
        return false;
    }
    PrivateFiles::createEmpty(path);
    PrivateFiles::restrict(path);
    m_outbox = nextName(u"outbox");
    QSqlDatabase db = QSqlDatabase::addDatabase(u"QSQLITE"_s, m_outbox);
    db.setDatabaseName(path);
    db.setConnectOptions(u"QSQLITE_BUSY_TIMEOUT=1000"_s);
    QSqlQuery q(db);
    // seq sets the order in which flush() sends; the UNIQUE uuid lets keep() drop a write already
    // waiting.
    if (!db.open() || !q.exec(u"PRAGMA journal_mode=WAL"_s) ||
        !q.exec(u"CREATE TABLE IF NOT EXISTS outbox(seq INTEGER PRIMARY KEY AUTOINCREMENT,"
                u" uuid TEXT NOT NULL UNIQUE, kind TEXT NOT NULL, payload TEXT NOT NULL)"_s)) {
        setState(TeamDatabase::State::Failed,
                 u"the outbox file %1: %2"_s.arg(
                     path, errorOf(db.isOpen() ? q.lastError() : db.lastError())));
        return false;
    }
    if (q.exec(u"SELECT count(*) FROM outbox"_s) && q.next()) {
        m_owner.m_kept.store(q.value(0).toInt());
    }
    return true;
}

// True only once the state is Ready. Each way out before that sets the state that decides what
// follows: Waiting goes with the retry timer, while Refused, Failed and TooNew stay as they are
// until the next open().
bool TeamDbWorker::connectMain()
{
    if (!m_main.isEmpty()) {
        QSqlDatabase::database(m_main, false).close();
        QSqlDatabase::removeDatabase(m_main);
        m_main.clear();
    }
    const bool postgres = m_settings.engine == TeamDbSettings::Engine::Postgres;
    m_main = nextName(u"team");
    QSqlDatabase db = QSqlDatabase::addDatabase(postgres ? u"QPSQL"_s : u"QSQLITE"_s, m_main);
    if (!db.isValid()) {
        setState(TeamDatabase::State::Failed,
                 postgres ? u"the Qt PostgreSQL driver (libqt6sql6-psql) is not installed"_s
                          : u"the Qt SQLite driver is not installed"_s);
        return false;
    }
    if (postgres) {
        db.setHostName(m_settings.host);
        db.setPort(m_settings.port);
        db.setDatabaseName(m_settings.database);
        db.setUserName(m_settings.user);
        db.setPassword(m_settings.password);
        // With no mode set, verify-full has libpq check the certificate and the host name. The
        // timeout limits how long db.open() can hold this thread, and the calls queued behind it.
        db.setConnectOptions(
            u"sslmode=%1;connect_timeout=%2;application_name=tallowmere"_s
                .arg(m_settings.sslMode.isEmpty() ? u"verify-full"_s : m_settings.sslMode)
                .arg(m_settings.connectTimeoutSeconds));
    } else {
        // The history's file, with the history's care: never written through
        // a planted link, made 0600 in a 0700 folder.
        const QString& path = m_settings.sqliteFile;
        if (!PrivateFiles::makeFolder(QFileInfo(path).absolutePath())) {
            setState(TeamDatabase::State::Failed, u"cannot make the folder of "_s + path);
            return false;
        }
        for (const QString& name : {path, path + u"-wal"_s, path + u"-shm"_s}) {
            if (PrivateFiles::isLink(name)) {
                setState(TeamDatabase::State::Failed,
                         u"the file "_s + name +
                             u" is a symbolic link, which is not written through"_s);
                return false;
            }
        }
        PrivateFiles::createEmpty(path);
        for (const QString& name : {path, path + u"-wal"_s, path + u"-shm"_s}) {
            PrivateFiles::restrict(name);
        }
        db.setDatabaseName(path);
        db.setConnectOptions(u"QSQLITE_BUSY_TIMEOUT=1000"_s);
    }
    if (!db.open()) {
        const QString error = errorOf(db.lastError());
        // A server that is merely away is tried each second; a refused login, or a SQLite file
        // that does not open, is not tried again by itself.
        if (postgres && !isRefusal(error)) {
            setState(TeamDatabase::State::Waiting, error);
            m_retry->start();
        } else {
            setState(postgres ? TeamDatabase::State::Refused : TeamDatabase::State::Failed, error);
        }
        return false;
    }
    if (!postgres) {
        QSqlQuery q(db);
        q.exec(u"PRAGMA journal_mode=WAL"_s);
    }
    // Before Ready is set, so that no read or write meets an older schema.
    const Migrations::Result migrated = Migrations::migrate(
        db, postgres ? Migrations::Engine::Postgres : Migrations::Engine::Sqlite);
    if (migrated.end == Migrations::Result::End::TooNew) {
        setState(TeamDatabase::State::TooNew, QString());
        QMetaObject::invokeMethod(&m_owner, [owner = &m_owner, found = migrated.found] {
            Q_EMIT owner->schemaTooNew(found, Migrations::latest());
        });
        db.close();
        return false;
    }
    if (migrated.end != Migrations::Result::End::Ready) {
        // A migration can fail because the connection dropped. alive() finds that out and has then
        // already set Waiting; if the server answers, the trouble is in the migration itself and
        // the state becomes Failed.
        if (postgres && !alive()) {
            return false;
        }
        setState(TeamDatabase::State::Failed, migrated.error);
        return false;
    }
    if (postgres) {
        QSqlDriver* driver = db.driver();
        // Belongs to this connection's driver, so each reconnect subscribes again. The payload is
        // the table name that the trigger sends, and the source is not looked at, so inserts made
        // from here come back as well.
        QObject::connect(driver, &QSqlDriver::notification, this,
                         [this](const QString&, QSqlDriver::NotificationSource,
                                const QVariant& payload) { tell(payload.toString()); });
        driver->subscribeToNotification(u"tallowmere"_s);
    }
    m_retry->stop();
    setState(TeamDatabase::State::Ready, QString());
    return true;
}

bool TeamDbWorker::alive()
{
    if (m_main.isEmpty()) {
        return false;
    }
    QSqlDatabase db = QSqlDatabase::database(m_main, false);
    QSqlQuery q(db);
    if (db.isOpen() && q.exec(u"SELECT 1"_s)) {
        return true;
    }
    // Not just a test: a failure also sets Waiting, so the callers return without doing so
    // themselves.
    lost(errorOf(q.lastError()));
    return false;
}

void TeamDbWorker::lost(const QString& why)
{
    if (!m_main.isEmpty()) {
        QSqlDatabase::database(m_main, false).close();
    }
    setState(TeamDatabase::State::Waiting, why);
    m_retry->start();
}

void TeamDbWorker::retry()
{
    // A try can end in another state: if the server comes back but refuses the password, the next
    // tick finds Refused and stops the timer.
    if (m_state != TeamDatabase::State::Waiting) {
        m_retry->stop();
        return;
    }
    if (connectMain()) {
        flush();
        // What the other admins wrote meanwhile was told to nobody.
        tell(u"all"_s);
    }
}

// Calls work exactly once in either case, with null when there is no usable connection, so that
// the caller still gets an answer. PostgreSQL is asked first, at the price of one round trip,
// since a dropped connection can still look open.
void TeamDbWorker::run(const std::function<void(QSqlDatabase*)>& work)
{
    if (m_state != TeamDatabase::State::Ready || m_main.isEmpty()) {
        work(nullptr);
        return;
    }
    QSqlDatabase db = QSqlDatabase::database(m_main, false);
    if (m_settings.engine == TeamDbSettings::Engine::Postgres && !alive()) {
        work(nullptr);
        return;
    }
    work(&db);
}

// Makes one write in one transaction. False with connectionLost set means try again later; false
// without it means refused, and flush() then drops the write.
bool TeamDbWorker::apply(const QString& kind, const QString& uuid, const QJsonObject& payload,
                         QString* error, bool* connectionLost)
{
    *connectionLost = false;
    const auto writer = m_writers.constFind(kind);
    if (writer == m_writers.cend()) {
        *error = u"no writer for "_s + kind;
        return false;
    }
    QSqlDatabase db = QSqlDatabase::database(m_main, false);
    const bool postgres = m_settings.engine == TeamDbSettings::Engine::Postgres;
    if (!db.transaction()) {
        *error = errorOf(db.lastError());
        *connectionLost = postgres ? !alive() : true;
        return false;
    }
    // Stays true for SQLite, whose writes wait in memory and are not entered in applied_write.
    bool first = true;
    if (postgres) {
        QSqlQuery q(db);
        q.prepare(u"INSERT INTO applied_write(uuid, at) VALUES (?, ?) ON CONFLICT DO NOTHING"_s);
        q.addBindValue(uuid);
        q.addBindValue(QDateTime::currentMSecsSinceEpoch());
        if (!q.exec()) {
            *error = errorOf(q.lastError());
            // Rolled back before alive() asks: in a PostgreSQL transaction with a failed statement
            // its SELECT would fail too, and a server that answers would be taken for lost.
            db.rollback();
            *connectionLost = !alive();
            return false;
        }
        // No row affected means this uuid was committed earlier, say just before the connection
        // broke. The writer is then skipped and the write counts as done.
        first = q.numRowsAffected() == 1;
    }
    if (first && !(*writer)(db, payload, error)) {
        // SQLite's message for a busy file is "database is locked": that one is worth another try,
        // while other errors from the writer count as refusals.
        db.rollback();
        *connectionLost = postgres ? !alive() : error->contains(u"locked"_s);
        return false;
    }
    if (!db.commit()) {
        *error = errorOf(db.lastError());
        db.rollback();
        *connectionLost = postgres ? !alive() : true;
        return false;
    }
    return true;
}

void TeamDbWorker::keep(const QString& kind, const QString& uuid, const QJsonObject& payload)
{
    if (m_settings.engine == TeamDbSettings::Engine::Postgres && !m_outbox.isEmpty()) {
        // Kept locally before it is sent, so a write made while the server is away survives the
        // end of the program.
        QSqlQuery q(QSqlDatabase::database(m_outbox, false));
        q.prepare(u"INSERT INTO outbox(uuid, kind, payload) VALUES (?, ?, ?)"
                  u" ON CONFLICT(uuid) DO NOTHING"_s);
        q.addBindValue(uuid);
        q.addBindValue(kind);
        q.addBindValue(QString::fromUtf8(QJsonDocument(payload).toJson(QJsonDocument::Compact)));
        q.exec();
    } else {
        m_memory.enqueue({kind, uuid, payload});
    }
    // Counted among the kept before it leaves the queued: never seen as none.
    countKept();
    m_owner.m_queued.fetch_sub(1);
    flush();
}

void TeamDbWorker::countKept()
{
    if (m_settings.engine == TeamDbSettings::Engine::Postgres && !m_outbox.isEmpty()) {
        QSqlQuery q(QSqlDatabase::database(m_outbox, false));
        if (q.exec(u"SELECT count(*) FROM outbox"_s) && q.next()) {
            m_owner.m_kept.store(q.value(0).toInt());
        }
        return;
    }
    m_owner.m_kept.store(static_cast<int>(m_memory.size()));
}

void TeamDbWorker::flush()
{
    if (m_state != TeamDatabase::State::Ready) {
        return;
    }
    if (m_settings.engine != TeamDbSettings::Engine::Postgres || m_outbox.isEmpty()) {
        while (!m_memory.isEmpty()) {
            const Kept& k = m_memory.head();
            QString error;
            bool busy = false;
            if (!apply(k.kind, k.uuid, k.payload, &error, &busy)) {
                if (busy) {
                    return; // the health timer tries again
                }
                // Copied, as k is a reference into the queue and the call runs after dequeue().
                const QString kind = k.kind;
                QMetaObject::invokeMethod(&m_owner, [owner = &m_owner, kind, error] {
                    Q_EMIT owner->writeRefused(kind, error);
                });
            } else {
                tell(k.kind);
            }
            m_memory.dequeue();
            countKept();
        }
        return;
    }
    QSqlDatabase outbox = QSqlDatabase::database(m_outbox, false);
    // Oldest first, one row per turn. With rows 4, 5 and 6 and the connection lost at 5, row 4 is
    // gone, 5 and 6 stay, and the next flush() starts at 5.
    for (;;) {
        QSqlQuery next(outbox);
        if (!next.exec(u"SELECT seq, uuid, kind, payload FROM outbox ORDER BY seq LIMIT 1"_s) ||
            !next.next()) {
            return;
        }
        const qint64 seq = next.value(0).toLongLong();
        const QString uuid = next.value(1).toString();
        const QString kind = next.value(2).toString();
        const QJsonObject payload =
            QJsonDocument::fromJson(next.value(3).toString().toUtf8()).object();
        next.finish();
        QString error;
        bool connectionLost = false;
        if (!apply(kind, uuid, payload, &error, &connectionLost)) {
            if (connectionLost) {
                return; // kept; written when the server is back
            }
            QMetaObject::invokeMethod(&m_owner, [owner = &m_owner, kind, error] {
                Q_EMIT owner->writeRefused(kind, error);
            });
        }
        // Written (or refused for good): out of the outbox. Killed before
        // this, the write goes again and the server's applied_write keeps it
        // from counting twice.
        QSqlQuery done(outbox);
        done.prepare(u"DELETE FROM outbox WHERE seq = ?"_s);
        done.addBindValue(seq);
        done.exec();
        countKept();
        if (error.isEmpty()) {
            tell(kind);
        }
    }
}

TeamDatabase::TeamDatabase(QObject* parent) : QObject(parent)
{
    // Without a parent, since moveToThread() does not move an object that has one; it is deleted
    // when the thread finishes.
    m_worker = new TeamDbWorker(*this);
    m_worker->moveToThread(&m_thread);
    connect(&m_thread, &QThread::finished, m_worker, &QObject::deleteLater);
    m_thread.setObjectName(u"team database"_s);
    m_thread.start();
}

TeamDatabase::~TeamDatabase()
{
    // Waits its turn behind the calls already queued, so writes asked for before reach keep(). The
    // connections are closed on the thread that opened them, and wait() then makes sure that the
    // worker no longer uses this object.
    QMetaObject::invokeMethod(
        m_worker, [w = m_worker] { w->shutdown(); }, Qt::BlockingQueuedConnection);
    m_thread.quit();
    m_thread.wait();
}

void TeamDatabase::registerWriter(const QString& kind, const Writer& writer)
{
    m_writers.insert(kind, writer);
}

void TeamDatabase::start(const TeamDbSettings& settings)
{
    m_settings = settings;
    QMetaObject::invokeMethod(
        m_worker, [w = m_worker, settings, writers = m_writers] { w->open(settings, writers); });
}

void TeamDatabase::setState(State state, const QString& detail)
{
    m_state = state;
    m_detail = detail;
    Q_EMIT stateChanged(state, stateText());
}

QString TeamDatabase::stateText() const
{
    const QString where = m_settings.where();
    switch (m_state) {
    case State::Off:
        return u"Team database not started"_s;
    case State::Connecting:
        return u"Opening the team database "_s + where;
    case State::Ready:
        return u"Team database: "_s + where;
    case State::Waiting:
        return u"Team database %1 is away (%2): penalties and player lists wait here and are "
               u"written when it is back"_s.arg(where, m_detail);
    case State::Refused:
        return u"Team database %1 refused the connection: %2"_s.arg(where, m_detail);
    case State::TooNew:
        return u"Team database %1 is of a newer Tallowmere: not used"_s.arg(where);
    case State::Failed:
        break;
    }
    return u"Team database %1 cannot be used: %2"_s.arg(where, m_detail);
}

void TeamDatabase::post(QObject* context, std::function<void(QSqlDatabase*)> work,
                        std::function<void()> done)
{
    // work runs even if context has gone meanwhile; the guard is looked at on this object's
    // thread, and done is left out for a deleted context.
    QPointer<QObject> guard(context);
    QMetaObject::invokeMethod(
        m_worker, [this, w = m_worker, work = std::move(work), done = std::move(done), guard] {
            w->run(work);
            QMetaObject::invokeMethod(this, [done, guard] {
                if (guard) {
                    done();
                }
            });
        });
}

void TeamDatabase::write(const QString& kind, const QString& uuid, const QJsonObject& payload)
{
    // Counted from the call on: a write asked for is pending until written.
    m_queued.fetch_add(1);
    QMetaObject::invokeMethod(
        m_worker, [w = m_worker, kind, uuid, payload] { w->keep(kind, uuid, payload); });
}

// An empty call at the end of the worker's queue: once it returns, all that was queued before has
// run. Writes are by then written, refused or kept, not necessarily on the server. Not to be
// called from the worker's thread, which would wait for itself.
void TeamDatabase::drain()
{
    QMetaObject::invokeMethod(
        m_worker, [] {}, Qt::BlockingQueuedConnection);
}
