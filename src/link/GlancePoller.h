#pragma once

#include "link/QueryWindow.h"
#include "link/ServerGlance.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QHash>
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QString>
#include <QTime>
#include <QTimer>

#include <deque>
#include <optional>
#include <queue>
#include <vector>

class Clock;
class ClockTimer;
class QHostInfo;
class QUdpSocket;

// Asks many servers the public "getstatus" query from one socket of its own
// (never the rcon link's, so the exchange with the connected server is never
// disturbed) and keeps what each last answered.
//
// Queries are paced by the answers: a QueryWindow says how many may be out at
// once, growing while answers come back and shrinking when queries are lost,
// so a fleet on a fast link is asked as fast as it answers and a slow or
// lossy link is not flooded. A query holds its place in the window until its
// answer or for twice the usual round trip, so servers that are down do not
// hold up the others. One not answered within the retry wait (learnt from the
// round trips, doubled at each try) is sent again, kTries times in all, ahead
// of servers not asked yet; an answer to any try of the round counts. A loss
// is what shows one: a retry answered, or a server that answered its last
// round gone silent; a server that never answers may just be down.
//
// A round of queries to a server lasts until it answers or kGiveUpMs pass: a
// refresh skips a server whose round is on, so a slow server never gets
// queries piled up by refreshes; only once every try of a round has had its
// wait may a refresh start the next. An answer counts only when it comes from the
// address and port of a server whose round is on, starts with the status
// header, fits in kMaxDatagram bytes and echoes the word of one of the round's
// queries (or comes from a server that has never echoed one, marked
// unchecked); anything else is read and dropped. Every list here is at most
// as long as the list of servers, times kTries for the waits.
class GlancePoller : public QObject
{
    Q_OBJECT

public:
    // Queries sent in one go before the event loop gets its turn.
    static constexpr int kSendBatch = 128;
    // Queries to one server in a round: the first and its retries.
    static constexpr int kTries = 6;
    // No wait before a retry is longer than this, so every try of a round is
    // out before the server shows as not answering.
    static constexpr qint64 kMaxRetryWaitMs = 1500;
    // Clock time after which an unanswered server shows as not answering.
    static constexpr qint64 kAnswerWaitMs = 5000;
    // Clock time after which its round is given up and the next refresh asks again.
    static constexpr qint64 kGiveUpMs = 25000;
    // The game never sends a datagram larger than this.
    static constexpr qsizetype kMaxDatagram = 8192;
    // Datagrams read in one go before the event loop gets its turn.
    static constexpr int kReadBatch = 128;
    // What the socket asks the system to hold of answers not read yet (it may
    // get less): a thousand answers of a kilobyte come in a second.
    static constexpr int kReceiveBuffer = 4 * 1024 * 1024;
    // What one answer of about a kilobyte takes of that buffer, bookkeeping
    // included: the window's cap is the buffer over this.
    static constexpr int kAnswerFootprint = 4096;

    enum class State
    {
        NotAsked,
        Asking,        // the first query is out
        Answering,     // the last query was answered
        NoAnswer,      // it answered once, but not the last query
        NeverAnswered, // it has never answered
    };

    struct Target
    {
        QString host;
        quint16 port = 0;
        bool operator==(const Target&) const = default;
    };

    // One query of a round.
    struct Try
    {
        QByteArray word; // the fresh word it carried
        qint64 sentAtMs = 0;
    };

    struct Row
    {
        Target target;
        State state = State::NotAsked;
        std::optional<ServerGlance> glance; // the last answer
        int pingMs = -1;                    // of the last answer
        // The answers taken did not echo the query's word: anyone who knows
        // the server's address could have sent them.
        bool unchecked = false;
        QTime answeredAt;         // time of day of the last answer
        qint64 answeredAtMs = -1; // clock time of the last answer

        // Bookkeeping of the round on.
        QHostAddress address;  // null until the host is known
        qint64 askedAtMs = -1; // the round's first query, -1 when none is on
        QList<Try> tries;
        bool inFlight = false;    // the last try holds a place in the window
        qint64 releaseAtMs = -1;  // until then
        qint64 retryAtMs = -1;    // when the last try counts as unanswered
        bool aliveBefore = false; // it answered its last round
        bool queued = false;
        bool overdue = false;
        int lookupId = -1;
        // Whether the server has ever echoed a word: from then on an answer
        // without one is not its own.
        bool echoes = false;
    };

    explicit GlancePoller(const Clock& clock, QObject* parent = nullptr);
    ~GlancePoller() override;

    // The servers to ask, in the order the rows are kept. A server that stays
    // in the list keeps what it answered.
    void setTargets(const QList<Target>& targets);
    // One server more at the end of the list, or one fewer: the others keep
    // their rows as they are.
    void appendTarget(const Target& target);
    void removeTarget(int index);
    // Asks every server that has no round on, or the one of row `index`.
    void refresh();
    void refreshRow(int index);

    qsizetype size() const { return m_rows.size(); }
    const Row& row(qsizetype index) const { return m_rows.at(index); }
    // The local port of the socket (0 before the first query).
    quint16 localPort() const;
    // Queries out now, and how many may be.
    int inFlight() const { return m_inFlight; }
    const QueryWindow& window() const { return m_window; }
    // Queries sent since the poller was made, retries included.
    qint64 queriesSent() const { return m_queriesSent; }

Q_SIGNALS:
    // Something shown of this row changed.
    void rowChanged(int index);

private:
    // When a try of a row leaves the window, or counts as unanswered; a stale
    // one (answered since, or the rows replaced) is passed over.
    struct Due
    {
        qint64 atMs;
        int row;
        int tryCount;
        quint32 generation;
        bool retry; // else the release of its place
        bool operator>(const Due& other) const { return atMs > other.atMs; }
    };

    static Row newRow(const Target& target);
    static Row sameHost(const Row& neighbour, const Target& target);
    void ensureSocket();
    // The rows moved: the waits, queues and addresses follow.
    void reindex();
    void rebuildAddresses();
    void ask(int index, qint64 now);
    void enqueue(int index);
    void postSend();
    void sendSome();
    bool sendTry(int index, qint64 now);
    qint64 retryWait(const Row& row) const;
    void armRetryTimer();
    void passDueTimes();
    void release(Row& row);
    void endRound(Row& row);
    void readPending();
    void take(QByteArrayView datagram, const QHostAddress& from, quint16 port);
    void checkOverdue();
    void hostLookedUp(const QHostInfo& info);
    void markOverdue(int index);

    const Clock& m_clock;
    // Made at the first query.
    QUdpSocket* m_socket = nullptr;
    QList<Row> m_rows;
    // Rows waiting for a query: retries go before first queries.
    std::deque<int> m_retries;
    std::deque<int> m_fresh;
    std::priority_queue<Due, std::vector<Due>, std::greater<>> m_due;
    quint32 m_generation = 0;
    QueryWindow m_window;
    int m_inFlight = 0;
    qint64 m_queriesSent = 0;
    QMultiHash<quint64, int> m_byAddress;
    QTimer m_retryTimer;
    qint64 m_retryArmedFor = -1;
    ClockTimer* m_overdueCheck = nullptr;
    QByteArray m_buffer;
    bool m_readPosted = false;
    bool m_sendPosted = false;
};
