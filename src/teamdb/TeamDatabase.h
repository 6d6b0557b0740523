#pragma once

#include "teamdb/TeamDbSettings.h"

#include <QHash>
#include <QJsonObject>
#include <QObject>
#include <QPointer>
#include <QSqlDatabase>
#include <QThread>

#include <atomic>
#include <functional>
#include <optional>

class TeamDbWorker;

// The team database, worked on a thread of its own: the window never waits
// for it. Reads run there and hand their result back to the window's thread;
// writes are kept, in order, until the database took them: on PostgreSQL they
// go first into a local outbox file, so that while the server is away (or the
// program is killed) nothing is lost, and each carries a uuid the server keeps
// with it, so that nothing is written twice. Other admins' new penalties and
// notes arrive through PostgreSQL's LISTEN/NOTIFY as changed().
class TeamDatabase : public QObject
{
    Q_OBJECT

public:
    enum class State
    {
        Off,        // not started
        Connecting, // the first open
        Ready,
        Waiting, // the server is away: reads fail, writes wait in the outbox
        Refused, // the server refused the login or the TLS: nothing is retried
        TooNew,  // a newer program's schema: left untouched
        Failed,  // the file or the schema could not be used
    };

    // Applies one kept write to the database, on its thread. False with the
    // reason when it cannot.
    using Writer =
        std::function<bool(QSqlDatabase& db, const QJsonObject& payload, QString* error)>;

    explicit TeamDatabase(QObject* parent = nullptr);
    ~TeamDatabase() override;
    TeamDatabase(const TeamDatabase&) = delete;
    TeamDatabase& operator=(const TeamDatabase&) = delete;

    // Before start(): what a write of `kind` does.
    void registerWriter(const QString& kind, const Writer& writer);
    // Opens the database on its thread (again, with new settings: the old
    // connection is closed; writes still kept are written to the new one).
    void start(const TeamDbSettings& settings);
    const TeamDbSettings& settings() const { return m_settings; }

    State state() const { return m_state; }
    // A sentence for the views and the log: where, and how it is.
    QString stateText() const;
    bool isPostgres() const { return m_settings.engine == TeamDbSettings::Engine::Postgres; }
    // Writes kept locally, not yet in the database.
    int pendingWrites() const { return m_queued.load() + m_kept.load(); }

    // Runs `work` on the database's thread with the open connection, then
    // `done` here with its result; nullopt when the database cannot be read
    // now. Nothing runs once `context` is gone.
    template <class R>
    void read(QObject* context, std::function<R(QSqlDatabase&)> work,
              std::function<void(std::optional<R>)> done)
    {
        auto result = std::make_shared<std::optional<R>>();
        post(
            context,
            [work, result](QSqlDatabase* db) {
                if (db) {
                    *result = work(*db);
                }
            },
            [done, result] { done(*result); });
    }
    // Keeps one write (its uuid makes it happen once) and writes it as soon
    // as the database takes it.
    void write(const QString& kind, const QString& uuid, const QJsonObject& payload);

    // Waits on the calling thread until the database's thread has run what
    // was asked before; for tests and for the end of the program.
    void drain();

Q_SIGNALS:
    void stateChanged(TeamDatabase::State state, const QString& text);
    // A table changed, here or at another admin's ("penalty", "note",
    // "sighting", or "all" after the server came back).
    void changed(const QString& table);
    // Once per start: the database's schema is newer than this program's.
    void schemaTooNew(int found, int known);
    // A write the database refused (not one that waits for it).
    void writeRefused(const QString& kind, const QString& error);

private:
    friend class TeamDbWorker;
    void post(QObject* context, std::function<void(QSqlDatabase*)> work,
              std::function<void()> done);
    void setState(State state, const QString& detail);

    TeamDbSettings m_settings;
    QHash<QString, Writer> m_writers;
    QThread m_thread;
    TeamDbWorker* m_worker = nullptr;
    State m_state = State::Off;
    QString m_detail;
    // Asked for and not yet kept by the database's thread; kept there and
    // not yet written.
    std::atomic<int> m_queued{0};
    std::atomic<int> m_kept{0};
};
