#pragma once

#include <QHostAddress>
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

    // Arriving datagrams are read into a buffer of this size; the rest is cut.
    static constexpr qsizetype ReceiveBufferSize = 8192;
    // The game drops, unanswered, an rcon datagram that comes less than this
    // long after the one before it, whoever sent it.
    static constexpr qint64 ServerThrottleMs = 500;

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

    // The public status query, straight on the socket. The caller clears
    // ReplyArrived and raises CaptureMode first. False when it could not be sent.
    bool sendQuery();

    // Ends every wait at once; used while the program shuts down.
    void abandonWaits() { m_abandoned = true; }

Q_SIGNALS:
    // Text for the response pane, in arrival order.
    void outputText(const QString& text);

protected:
    // Puts one datagram on the wire towards the server.
    virtual SendResult transmit(const QByteArray& datagram);
    // One arrived datagram; runs the arrival steps.
    void takeDatagram(QByteArray bytes, const QHostAddress& from, quint16 fromPort);

private:
    void readPending();
    void keepServerSpacing();
    bool minimized() const { return m_minimized && m_minimized(); }

    DialogService& m_dialogs;
    const Clock& m_clock;
    QUdpSocket m_socket;
    QHostAddress m_remote;
    quint16 m_remotePort = 0;
    std::function<QString()> m_password;
    std::function<bool()> m_minimized;
    std::optional<qint64> m_lastRconSentMs;
    bool m_truncatedBoxOpen = false;
    bool m_abandoned = false;
    // A "No response" box is open: a second send that gets no answer meanwhile
    // (the automatic refresh, the message cycle) adds none on top of it.
    bool m_noResponseOpen = false;
};
