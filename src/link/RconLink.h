#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QString>
#include <QUdpSocket>

#include <functional>
#include <optional>

class Clock;
class DialogService;

// The datagram exchange with one game server and the reply state that every
// feature reads. Everything runs on the window thread: waiting pumps events, so
// datagrams, clicks and timer ticks are handled while a command waits.
class RconLink : public QObject
{
    Q_OBJECT

public:
    // The socket's state as the rest of the program sees it.
    enum class SocketState
    {
        Closed = 0,
        Open = 1,
        Connected = 7,
        Other = -1
    };
    enum class SendResult
    {
        Sent,
        NoRoute,
        Failed
    };
    // How one sendinfo ended.
    enum class Outcome
    {
        Answered,      // a reply arrived
        FireAndForget, // sent once without waiting (SkipWait)
        NoAnswer,      // five attempts without a reply; "No response" shown
        NotOpen,       // the socket was not open; "Not connected" shown
        NoRoute,       // the network has no route to the server; "No Route" shown
        SendFailed,    // another send failure; nothing shown
        TooLong        // the game would not run the command; nothing sent
    };

    // Why the last send failed when sendinfo ended with SendFailed: the system's
    // error number where it gave one, else the socket's error code.
    struct SendError
    {
        int number = 0;
        QString text;
    };

    // Arriving datagrams are read into a buffer of this size; the rest is cut.
    static constexpr qsizetype ReceiveBufferSize = 8192;
    // The game drops, unanswered, an rcon datagram that comes less than this
    // long after the one before it, whoever sent it.
    static constexpr qint64 ServerThrottleMs = 500;
    // The server measures that gap when each datagram reaches it, so jitter on
    // the way (or a first datagram held up while an answer is drawn here) turns
    // 500 ms at our end into a little less at its end. Sends keep this much more.
    static constexpr qint64 PacingMarginMs = 100;
    // From the moment one rcon datagram left to the moment the next may leave.
    static constexpr qint64 SendSpacingMs = ServerThrottleMs + PacingMarginMs;
    // An answer counts as complete once no datagram of it has come for this
    // long: its datagrams come back to back.
    static constexpr qint64 ReplySettleMs = 300;
    // The reply of one command is kept up to this many characters; what comes
    // after is not kept (the pane still shows it). A full "dvarlist", the longest
    // answer the game gives, is a few hundred thousand: ten times that fits.
    static constexpr qsizetype ReplyBufferLimit = 2'000'000;
    // The response pane keeps this many characters, the newest, the way a
    // terminal keeps its scrollback. Trimming it is the window's work.
    static constexpr qsizetype PaneKeepChars = 1'000'000;
    // The line that starts a saved rcon log once the pane has dropped older
    // text, so that the record says it does not begin where the session began.
    static QString paneCutNote(qint64 droppedChars);

    RconLink(DialogService& dialogs, const Clock& clock, QObject* parent = nullptr);
    ~RconLink() override;

    // Read at each send attempt, so a password typed during a wait is used next.
    void setPasswordSource(std::function<QString()> source) { m_password = std::move(source); }
    // While the active window is minimized, the "No response" box stays away.
    void setMinimizedProbe(std::function<bool()> probe) { m_minimized = std::move(probe); }

    // Exchange state.
    const QString PacketHeader;
    QString ReplyBuffer;
    bool CaptureMode = false;
    bool ReplyArrived = false;
    bool SkipWait = false;
    bool SendFailed = false;
    bool NoRoute = false;

    // Sends one console command and waits for its reply. SkipWait, when raised,
    // applies to this send only and is lowered whatever happens.
    Outcome sendinfo(const QString& comm, bool quietmode = false);
    // The public status query with its waits, for the connect sequence and the
    // query-mode player list: clears ReplyArrived (and ReplyBuffer unless
    // `keepReply`: the connect puts the answer behind that of "status"), sends
    // the query, then waits up to five seconds, looking between the one-second
    // waits. The caller raises CaptureMode. True when an answer arrived; a query
    // that cannot be sent counts as no answer.
    bool askStatus(bool keepReply);
    void WaitSeconds(int n);
    // The value read out of ReplyBuffer; nullopt when the name has no quoted value.
    std::optional<QString> DvarValue(const QString& name) const;
    // The value of `key` in the info string held in ReplyBuffer.
    QString infoValue(const QString& key) const;

    // Open routine: resolves `host` (a name or dotted address, as typed) and opens
    // the socket towards it. Returns an empty text on success, else why not.
    QString open(const QString& host, quint16 port);
    // Close routine.
    void close();
    SocketState socketState() const;
    bool isOpen() const;
    QHostAddress remoteAddress() const { return m_remote; }
    quint16 remotePort() const { return m_remotePort; }
    quint16 localPort() const { return m_socket.localPort(); }

    SendError lastSendError() const { return m_lastSendError; }

    // The public status query, straight on the socket. The caller clears
    // ReplyArrived and raises CaptureMode first. False when it could not be sent.
    bool sendQuery();

    // Ends every wait at once; used while the program shuts down.
    void abandonWaits() { m_abandoned = true; }

    // True while datagrams are being taken off the socket. Nothing may wait or
    // open a box then: the socket tells of no further datagram until that is over.
    bool isReading() const { return m_readDepth > 0; }
    // Datagrams the arrival steps have judged since the link was made, strangers'
    // and dropped ones included: a test knows from it that one has been handled.
    quint64 datagramsTaken() const { return m_datagramsTaken; }

Q_SIGNALS:
    // Text for the response pane, in arrival order.
    void outputText(const QString& text);

protected:
    // Puts one datagram on the wire towards the server.
    virtual SendResult transmit(const QByteArray& datagram);
    // One arrived datagram; runs the arrival steps. It never waits, pumps or
    // opens a box: the "Truncated data" box comes from the event loop after.
    void takeDatagram(QByteArray bytes, const QHostAddress& from, quint16 fromPort);

private:
    struct Arrived
    {
        QByteArray bytes;
        QHostAddress from;
        quint16 fromPort = 0;
    };

    void readPending();
    void takeArrived();
    void appendReply(const QString& text);
    void queueTruncatedBox();
    void showTruncatedBox();
    void pumpOnce();
    void pumpUntil(qint64 deadlineMs);
    void keepServerSpacing();
    // Waits until no datagram has come for ReplySettleMs.
    void waitForQuiet();
    bool minimized() const { return m_minimized && m_minimized(); }

    DialogService& m_dialogs;
    const Clock& m_clock;
    QUdpSocket m_socket;
    QHostAddress m_remote;
    quint16 m_remotePort = 0;
    std::function<QString()> m_password;
    std::function<bool()> m_minimized;
    std::optional<qint64> m_lastRconSentMs;
    qint64 m_lastArrivalMs = 0;
    SendError m_lastSendError;
    // Taken off the socket, waiting for the arrival steps.
    QList<Arrived> m_arrived;
    int m_readDepth = 0;
    quint64 m_datagramsTaken = 0;
    bool m_takeQueued = false;
    bool m_truncatedBoxDue = false;
    bool m_truncatedBoxOpen = false;
    bool m_abandoned = false;
    // A "No response" box is open: a second send that gets no answer meanwhile
    // (the automatic refresh, the message cycle) adds none on top of it.
    bool m_noResponseOpen = false;
};
