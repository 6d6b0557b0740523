#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QString>
#include <QUdpSocket>

#include "common/RaisedFlag.h"
#include "common/Spaces.h"
#include "link/Exchange.h"

#include <QCoroTask>

#include <functional>
#include <optional>

class Clock;
class DialogService;

// The datagram exchange with one game server. Everything runs on the window
// thread; a command's wait is awaited, so datagrams, clicks and timer ticks are
// handled by the event loop meanwhile and nothing runs inside the wait. What
// talks to the server does so inside an operation of exchange(), one at a
// time; each send hands its caller its own answer.
class RconLink : public QObject
{
    Q_OBJECT

public:
    enum class SendResult
    {
        Sent,
        NoRoute,
        Failed
    };
    // How one sendinfo ended.
    enum class Outcome
    {
        Answered,   // a reply arrived
        NoAnswer,   // no reply within the command's waits; "No response" shown
        NotOpen,    // the socket was not open; "Not connected" shown
        NoRoute,    // the network has no route to the server; "No Route" shown
        SendFailed, // another send failure; nothing shown
        TooLong     // the game would not run the command; nothing sent
    };

    // Why the last send failed when sendinfo ended with SendFailed: the system's
    // error number where it gave one, else the socket's error code.
    struct SendError
    {
        int number = 0;
        QString text;
    };

    // The answer to one command, as the caller that sent it receives it.
    struct Reply
    {
        Outcome outcome = Outcome::NoAnswer;
        // The text of the answer's datagrams as they arrived, each without its
        // "print" header, one after the other: line feeds and blanks as sent.
        QString text;
        // The answer ended at the reply bound or at the answer time limit
        // rather than by going quiet: more of it may have followed.
        bool cut = false;
        // A datagram of the same command sent earlier (an earlier operation's
        // copy) was still unanswered and could be answered when this answer
        // came: the text may be that earlier one's, from before what was sent
        // in between.
        bool mayBeEarlier = false;

        bool answered() const { return outcome == Outcome::Answered; }
        // The reading view: every run of spaces made one space.
        QString collapsed() const { return Spaces::collapsed(text); }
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
    // The game cuts a long answer into pieces of this many bytes of text: every
    // datagram of it but the last is this long.
    static constexpr qsizetype GamePieceBytes = 1294;
    // An answer counts as complete once no datagram of it has come for this
    // long (its datagrams come back to back), or, from a server known to speak
    // the game's dialect, at its first piece shorter than GamePieceBytes.
    static constexpr qint64 ReplySettleMs = 300;
    // The reply of one command is kept up to this many characters; what comes
    // after is not kept (the pane still shows it). A full "dvarlist", the longest
    // answer the game gives, is a few hundred thousand: ten times that fits.
    static constexpr qsizetype ReplyBufferLimit = 2'000'000;
    // A server that keeps sending (a datagram every quarter of a second) would
    // never let an answer go quiet: one ends this long after its first datagram
    // whatever comes, and says it was cut.
    static constexpr qint64 AnswerLimitMs = 10'000;
    // A datagram sent without its answer having come may still be answered
    // this long after it left; until then a command whose answer has no shape
    // of its own (CommandKind::answerIsShaped) is not sent, so that it cannot
    // take that late answer for its own. Later than this is rare on the internet.
    static constexpr qint64 LateAnswerMs = 4000;
    // Waits for the answer of a command sent once: as long as all the attempts
    // of a question together.
    static constexpr qint64 OnceWaitMs = 15'000;
    // A map load: the server hears nothing until it is over, then answers.
    static constexpr qint64 LoadLimitMs = 30'000;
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

    const QString PacketHeader;

    // The one line to the server: every operation that talks to it runs here.
    Exchange& exchange() { return m_exchange; }
    const Exchange& exchange() const { return m_exchange; }

    // Sends one console command and awaits its answer; only inside an
    // operation of exchange(). A question (or a set of a value) is sent up to
    // five times, three seconds apart; a command that acts is sent once and its
    // answer awaited as long; a map load once, and its answer awaited up to
    // LoadLimitMs. Without an answer a box says so once the operation has
    // ended. A cancelled operation's wait throws LineCancelled.
    [[nodiscard]] QCoro::Task<Reply> sendinfo(const QString& comm, bool quietmode = false);
    // Sent once whatever the command, its answer awaited as sendinfo would for
    // an acting command (a map load: the load limit); no box when none comes:
    // the caller tells the user. For the typed console line and broadcasts.
    [[nodiscard]] QCoro::Task<Reply> sendOnce(const QString& comm, bool quietmode = false);
    // While the returned flag lives, arriving answers go to their readers only,
    // not to the response pane.
    [[nodiscard]] RaisedFlag capturing() { return RaisedFlag(m_capture); }
    // Whether answers are captured now (for checks; the readers get their Reply).
    bool capturingNow() const { return m_capture; }
    // The public status query with its waits, for the connect sequence and the
    // query-mode player list: sends the query, then waits up to five seconds,
    // ending as the answer comes, and asks again up to `attempts` times. A
    // query that cannot be sent counts as no answer.
    // Every query carries a fresh word (QueryChallenge); an answer that echoes
    // another, or none from a server that has echoed before, is not its answer.
    [[nodiscard]] QCoro::Task<Reply> askStatus(int attempts = 1);
    // The public status query sent once, its answer taken as soon as it comes
    // (it is one datagram), or none after `waitMs`; no box either way. For the
    // check of a "status" table read just before it.
    [[nodiscard]] QCoro::Task<Reply> askStatusNow(qint64 waitMs);
    // Waits n seconds counted from the current second rounded to the nearest:
    // between n - 1/2 and n + 1/2 seconds.
    [[nodiscard]] QCoro::Task<void> WaitSeconds(int n);
    // The clock time at which WaitSeconds(n) started now would end.
    qint64 secondsDeadline(int n) const;
    // Waits until the clock reaches `deadlineMs`.
    [[nodiscard]] QCoro::Task<void> waitUntil(qint64 deadlineMs);
    // True after a send that ended for want of a route to the server.
    bool noRoute() const { return m_noRoute; }

    // Open routine: resolves `host` (a name or dotted address, as typed) and opens
    // the socket towards it. Returns an empty text on success, else why not.
    [[nodiscard]] QCoro::Task<QString> open(const QString& host, quint16 port);
    // Close routine.
    void close();
    bool isOpen() const;
    quint16 remotePort() const { return m_remotePort; }
    quint16 localPort() const { return m_socket.localPort(); }

    SendError lastSendError() const { return m_lastSendError; }

    // The public status query, straight on the socket, with the word of the
    // query asked now. False when it could not be sent.
    bool sendQuery();

    // Ends every wait at once, the running operation's included (it unwinds
    // before this returns); used while the program shuts down.
    void abandonWaits();

    // True while datagrams are being taken off the socket. Nothing may wait or
    // open a box then: the socket tells of no further datagram until that is over.
    bool isReading() const { return m_readDepth > 0; }
    // Datagrams the arrival steps have judged since the link was made, strangers'
    // and dropped ones included: a test knows from it that one has been handled.
    quint64 datagramsTaken() const { return m_datagramsTaken; }

    // How a datagram that arrives while no command waits is shown in the pane:
    // it is no answer to any command still to come.
    static QString lateNote();
    // The box text for a command sent once that got no answer.
    static QString didNotAnswer(const QString& command, bool load);

Q_SIGNALS:
    // Text for the response pane, in arrival order.
    void outputText(const QString& text);
    // A command's answer ended and went to the caller that sent it (the status
    // query's as "getstatus"): for records and checks, never for reading.
    void answerTaken(const QString& command, const QString& text);
    // A map load began (true) or its answer came or its limit passed (false);
    // `command` is the one that loads ("map mp_toujane", "map_restart").
    void loadingMap(bool loading, const QString& command);

protected:
    // Puts one datagram on the wire towards the server.
    virtual SendResult transmit(const QByteArray& datagram);
    // For a subclass that drives the arrival steps itself: from here on
    // datagrams are taken as the answer of a command that waits.
    void expectAnswer()
    {
        m_reply.clear();
        m_replyFull = false;
        m_arrivedNow = false;
        m_answerEnded = false;
        m_echoLine.clear();
        m_awaitedCommand.clear();
        m_awaitingQuery = false;
        m_awaiting = true;
    }
    bool answerArrived() const { return m_arrivedNow; }
    // The game's last, shorter piece of the answer has come: what follows is late.
    bool answerEnded() const { return m_answerEnded; }
    const QString& answerSoFar() const { return m_reply; }
    void setCapture(bool on) { m_capture = on; }
    // What has been collected so far becomes `text` (an answer near its bound).
    void seedAnswer(const QString& text) { m_reply = text; }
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
    void learnDialect(qsizetype textBytes, const QString& text);
    void queueTruncatedBox();
    // Waits until `done` holds or the clock reaches `deadlineMs`; throws
    // LineCancelled when the operation is cancelled meanwhile.
    QCoro::Task<void> waitFor(qint64 deadlineMs, std::function<bool()> done);
    void throwIfStopped() const;
    // Something a wait may be waiting for happened (an answer's datagram, a
    // name found): the waits look again, from the event loop.
    void wakeSoon();
    // The waits look again now (a cancel: the operation unwinds before this
    // returns).
    void wakeWaits();
    class Wake;
    QList<Wake*> m_waits;
    QCoro::Task<void> keepServerSpacing();
    // Waits until no datagram has come for ReplySettleMs, the reply bound is
    // reached or AnswerLimitMs have passed since the first; false for the two last.
    QCoro::Task<bool> waitForQuiet();
    QCoro::Task<Reply> send(QString comm, bool quietmode, bool once);
    // The status query: `attempts` sends, each looked at between one-second
    // waits; or with `waitMs`, one send awaited until its answer or that long.
    QCoro::Task<Reply> query(int attempts, std::optional<qint64> waitMs);
    // Whether a datagram that came while the status query waits is its answer:
    // the query's header, and the query's word echoed (or no word, from a
    // server that has never echoed one).
    bool isQueryAnswer(const QByteArray& bytes);
    // Waits until no datagram sent may still be answered (LateAnswerMs), unless
    // `command`'s answer cannot be mistaken for another's.
    QCoro::Task<void> waitOutLateAnswers(const QString& command);
    // After an answer to a command sent more than once: the answers of the
    // other copies are let in as late ones before anything else is sent.
    QCoro::Task<void> sitOutCopies(qint64 firstSentMs, qint64 lastSentMs);
    void noResponseBox(const QString& text);
    void boxAfter(const QString& text, const QString& title);
    bool minimized() const { return m_minimized && m_minimized(); }

    DialogService& m_dialogs;
    const Clock& m_clock;
    Exchange m_exchange;
    // The answer being collected, while a command waits for it.
    QString m_reply;
    bool m_awaiting = false;
    // The command whose answer is awaited: what cannot begin its answer is late.
    QString m_awaitedCommand;
    // The status query waits (m_awaitedCommand is "getstatus"), with this word.
    bool m_awaitingQuery = false;
    QByteArray m_queryChallenge;
    // The server has echoed the query's word: from then on an answer without
    // it is not its own. Learnt again for each server.
    bool m_queryEchoes = false;
    bool m_arrivedNow = false;
    // The ">>RCON sent" line of the command that waits, shown ahead of the
    // first piece of its answer (empty: quiet, or shown already).
    QString m_echoLine;
    // The answer's last piece has come (the game's dialect).
    bool m_answerEnded = false;
    enum class Dialect
    {
        Unknown,
        Game,
        Quake3
    };
    // How the server cuts its answers, learnt from what it sends.
    Dialect m_dialect = Dialect::Unknown;
    bool m_replyFull = false;
    qint64 m_firstArrivalMs = 0;
    bool m_capture = false;
    bool m_noRoute = false;
    QUdpSocket m_socket;
    QHostAddress m_remote;
    quint16 m_remotePort = 0;
    std::function<QString()> m_password;
    std::function<bool()> m_minimized;
    std::optional<qint64> m_lastRconSentMs;
    // When each datagram left whose answer has not come (or was not the one
    // taken): its answer may still come.
    struct MayStillAnswer
    {
        qint64 sentMs = 0;
        QString command;
    };
    QList<MayStillAnswer> m_mayStillAnswer;
    qint64 m_lastArrivalMs = 0;
    SendError m_lastSendError;
    // Taken off the socket, waiting for the arrival steps.
    QList<Arrived> m_arrived;
    int m_readDepth = 0;
    quint64 m_datagramsTaken = 0;
    bool m_takeQueued = false;
    bool m_abandoned = false;
    bool m_wakeDue = false;
};
