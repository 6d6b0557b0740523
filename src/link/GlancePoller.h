#pragma once

#include "link/ServerGlance.h"

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QMultiHash>
#include <QObject>
#include <QString>
#include <QTime>
#include <QTimer>

#include <optional>

class Clock;
class ClockTimer;
class QHostInfo;
class QUdpSocket;

// Asks many servers the public "getstatus" query from one socket of its own
// (never the rcon link's, so the exchange with the connected server is never
// disturbed) and keeps what each last answered.
//
// Queries leave paced, kBatch every kTickMs of wall time (1,000 a second), so
// a fleet of servers is not asked in one burst. Each server has at most one
// query outstanding: a refresh skips a server that has not answered its last
// one for less than kGiveUpMs, so a slow server never gets queries piled up.
// An answer counts only when it comes from the address and port of a server
// with a query outstanding, starts with the status header, fits in
// kMaxDatagram bytes and echoes the query's fresh word (or comes from a server
// that has never echoed one, marked unchecked); anything else is read and
// dropped. Every list here is
// at most as long as the list of servers.
class GlancePoller : public QObject
{
    Q_OBJECT

public:
    static constexpr int kBatch = 10;
    static constexpr int kTickMs = 10;
    // Clock time after which an unanswered server shows as not answering.
    static constexpr qint64 kAnswerWaitMs = 5000;
    // Clock time after which its query is given up and the next refresh asks again.
    static constexpr qint64 kGiveUpMs = 25000;
    // The game never sends a datagram larger than this.
    static constexpr qsizetype kMaxDatagram = 8192;
    // Datagrams read in one go before the event loop gets its turn.
    static constexpr int kReadBatch = 64;
    // What the socket asks the system to hold of answers not read yet (it may
    // get less): a thousand answers of a kilobyte come in a second.
    static constexpr int kReceiveBuffer = 4 * 1024 * 1024;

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

    struct Row
    {
        Target target;
        State state = State::NotAsked;
        std::optional<ServerGlance> glance; // the last answer
        int pingMs = -1;                    // of the last answer
        // The answers taken did not echo the query's word: anyone who knows
        // the server's address could have sent them.
        bool unchecked = false;
        QTime answeredAt; // wall time of day of the last answer

        // Bookkeeping of the query in flight.
        QHostAddress address; // null until the host is known
        qint64 askedAtMs = -1;
        bool queued = false;
        bool overdue = false;
        int lookupId = -1;
        // The word the last query carried, and whether the server has ever
        // echoed one (from then on an answer without it is not its own).
        QByteArray challenge;
        bool echoes = false;
    };

    explicit GlancePoller(const Clock& clock, QObject* parent = nullptr);
    ~GlancePoller() override;

    // The servers to ask, in the order the rows are kept. A server that stays
    // in the list keeps what it answered.
    void setTargets(const QList<Target>& targets);
    // Asks every server that has no query outstanding.
    void refresh();

    qsizetype size() const { return m_rows.size(); }
    const Row& row(qsizetype index) const { return m_rows.at(index); }
    // The local port of the socket (0 before the first query).
    quint16 localPort() const;

Q_SIGNALS:
    // Something shown of this row changed.
    void rowChanged(int index);

private:
    void ensureSocket();
    void rebuildAddresses();
    void enqueue(int index);
    void sendBatch();
    void readPending();
    void take(const QByteArray& datagram, const QHostAddress& from, quint16 port);
    void checkOverdue();
    void hostLookedUp(int index, const QHostInfo& info);
    void markOverdue(int index);

    const Clock& m_clock;
    // Made at the first query.
    QUdpSocket* m_socket = nullptr;
    QList<Row> m_rows;
    QList<int> m_queue;
    qsizetype m_queueHead = 0;
    QMultiHash<QString, int> m_byAddress;
    QTimer m_pace;
    ClockTimer* m_overdueCheck = nullptr;
    QByteArray m_buffer;
    bool m_readPosted = false;
    bool m_batchPosted = false;
};
