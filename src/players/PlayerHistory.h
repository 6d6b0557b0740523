#pragma once

#include "players/QueryReply.h"
#include "players/StatusReply.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>

class QSqlDatabase;
class QSqlQuery;

// One player of a list read, as the history keeps him.
struct SeenPlayer
{
    QString guid; // empty when unknown (the server printed 0, or query mode)
    QString name; // as sent, colour codes kept
    QString ip;   // without the port; empty in query mode
};

// One line of the history: a name, GUID and IP seen together on one server.
struct HistoryRow
{
    QString guid;
    QString name;
    QString ip;
    QString server; // address:port
    QDateTime firstSeen;
    QDateTime lastSeen;
    int seen = 0; // list reads that showed him so
};

// One line a player said, as the game log gave it.
struct ChatLine
{
    QDateTime when;
    QString server; // address:port
    QString guid;   // empty when unknown
    QString name;   // colour codes kept
    QString text;
};

// Every player the program has seen, in an SQLite file: the names each GUID
// and each IP address went by, where and when, and the admin's notes. A file
// that cannot be opened or written turns the history off for the rest of the
// run: unavailable() is emitted once and every later call is a no-op, so a
// list read is never lost or held up by it.
class PlayerHistory : public QObject
{
    Q_OBJECT

public:
    enum class SearchBy
    {
        Name, // part of the name, colour codes and case ignored
        Guid, // start of the GUID
        Ip,   // start of the IP address
    };

    // Most rows a look-up returns.
    static constexpr int kLimit = 200;
    // How long a write waits for another running copy of the program.
    static constexpr int kBusyTimeoutMs = 250;

    explicit PlayerHistory(QString filePath, QObject* parent = nullptr);
    ~PlayerHistory() override;
    PlayerHistory(const PlayerHistory&) = delete;
    PlayerHistory& operator=(const PlayerHistory&) = delete;

    // In the user's data folder.
    static QString defaultFile();

    // Opens (or creates) the file. False, after unavailable(), when it cannot be used.
    bool open();
    bool isOpen() const { return m_open; }
    const QString& filePath() const { return m_path; }
    // Why the history is off; empty while it works.
    const QString& problem() const { return m_problem; }

    // One list read, in one transaction.
    bool record(const QString& server, const QList<SeenPlayer>& players, const QDateTime& when);

    // The lines with this GUID and those with this IP (unknown ones match
    // nothing), newest first.
    QList<HistoryRow> aliases(const QString& guid, const QString& ip) const;
    QList<HistoryRow> search(SearchBy by, const QString& text) const;

    // The note of the player these stand for (see noteKey); empty when none.
    QString note(const QString& guid, const QString& ip, const QString& name) const;
    bool setNote(const QString& guid, const QString& ip, const QString& name, const QString& text,
                 const QDateTime& when);
    // A player is his GUID; without one his IP, without that his name.
    static QString noteKey(const QString& guid, const QString& ip, const QString& name);

    // Chat read from the game log, in one transaction.
    bool recordChat(const QList<ChatLine>& lines);
    // What was said, newest first (at most kLimit lines): lines holding
    // `said`, by players whose name (colour codes and case ignored) holds
    // `player` or whose GUID is it, since `since` (invalid: any time). Empty
    // criteria match everything.
    QList<ChatLine> searchChat(const QString& said, const QString& player,
                               const QDateTime& since) const;

    // Removes the lines (and the chat) last seen before `before`; the number
    // of lines removed.
    int prune(const QDateTime& before);
    // Removes every line and note, also from the journal.
    bool forgetAll();
    // Lines kept.
    qint64 rowCount() const;

    // The players of a "status" table and of the public query, as recorded.
    static QList<SeenPlayer> fromStatus(const QList<StatusRow>& rows);
    static QList<SeenPlayer> fromQuery(const QList<QueryRow>& rows);
    // "0" (and nothing) is no GUID.
    static QString knownGuid(const QString& guid);
    // The address field of a "status" line without its port; empty for what
    // is no IPv4 address ("bot", "loopback").
    static QString ipOf(const QString& address);
    // What the name search compares: no colour codes, case folded.
    static QString plainName(const QString& name);

Q_SIGNALS:
    // Once per run, the first time the file fails; `text` says so for the log.
    void unavailable(const QString& text);

private:
    QSqlDatabase database() const;
    bool createSchema();
    // Turns the history off; the first call emits unavailable().
    void fail(const QString& reason) const;
    // A statement of a transaction failed: the transaction is rolled back
    // and the history turned off with the statement's error.
    void abandon(QSqlQuery& q, QSqlDatabase db) const;
    // Commits, or rolls back and turns the history off.
    bool commitOrFail(QSqlDatabase db) const;
    QList<HistoryRow> rows(const QString& sql, const QVariantList& values) const;
    // Lines whose `column` starts with `prefix`, newest first.
    QList<HistoryRow> prefixSearch(const QString& column, const QString& prefix) const;

    QString m_path;
    QString m_connection;
    bool m_open = false;
    mutable bool m_failed = false;
    mutable QString m_problem;
};
