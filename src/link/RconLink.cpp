#include "link/RconLink.h"

#include "common/BoxText.h"
#include "common/Clock.h"
#include "common/Cp1252.h"
#include "common/DialogService.h"
#include "common/GameCommand.h"
#include "common/RaisedFlag.h"
#include "common/TimeText.h"
#include "link/QueryChallenge.h"
#include "protocol/CommandKind.h"
#include "protocol/ReplyText.h"

#include <QCoroTask>
#include <QHostInfo>
#include <QScopeGuard>
#include <QTimer>
#include <QVariant>

#include <algorithm>
#include <cerrno>
#include <coroutine>
#include <memory>
#include <utility>

using namespace Qt::StringLiterals;

namespace {

constexpr int kAttempts = 5;
constexpr qint64 kWaitsPerAttempt = 3;
// The status query's answer is awaited this long after each query.
constexpr qint64 kQueryWaitMs = 5000;
// A name lookup while opening gets this long before the open gives up.
constexpr qint64 kLookupMs = 10'000;
// How the status query's answer begins.
constexpr QByteArrayView kQueryAnswerHead("\xff\xff\xff\xffstatusResponse\n", 19);
// Datagrams taken off the socket in one go; a flood's rest waits for the next
// turn of the event loop, so that timers and clicks are not starved.
constexpr int kDatagramsPerTurn = 64;

} // namespace

RconLink::RconLink(DialogService& dialogs, const Clock& clock, QObject* parent)
    : QObject(parent), PacketHeader(4, QChar(0xFF)), m_dialogs(dialogs), m_clock(clock)
{
    connect(&m_socket, &QUdpSocket::readyRead, this, &RconLink::readPending);
    m_exchange.setDialogs(&m_dialogs);
    // A cancel ends the wait at once: the operation unwinds before the
    // cancel returns.
    connect(&m_exchange, &Exchange::cancelRequested, this, &RconLink::wakeWaits);
}

RconLink::~RconLink()
{
    abandonWaits();
}

QCoro::Task<QString> RconLink::open(const QString& host, quint16 port)
{
    close();
    QHostAddress address(host);
    if (address.isNull()) {
        // A name: looked up while the window goes on.
        std::optional<QHostInfo> answer;
        const int id = QHostInfo::lookupHost(host, this, [this, &answer](const QHostInfo& info) {
            answer = info;
            wakeSoon();
        });
        const auto abort = qScopeGuard([id, &answer] {
            if (!answer) {
                QHostInfo::abortHostLookup(id);
            }
        });
        co_await waitFor(m_clock.nowMs() + kLookupMs, [&answer] { return answer.has_value(); });
        if (!answer) {
            co_return u"The address %1 could not be looked up in time."_s.arg(host);
        }
        if (answer->error() != QHostInfo::NoError || answer->addresses().isEmpty()) {
            co_return u"The address %1 could not be found: %2"_s.arg(host, answer->errorString());
        }
        const QList<QHostAddress> found = answer->addresses();
        const auto v4 = std::find_if(found.cbegin(), found.cend(), [](const QHostAddress& a) {
            return a.protocol() == QAbstractSocket::IPv4Protocol;
        });
        address = v4 != found.cend() ? *v4 : found.constFirst();
    }
    const QHostAddress local = address.protocol() == QAbstractSocket::IPv6Protocol
                                   ? QHostAddress(QHostAddress::AnyIPv6)
                                   : QHostAddress(QHostAddress::AnyIPv4);
    if (!m_socket.bind(local, 0)) {
        co_return u"The network socket could not be opened: %1"_s.arg(m_socket.errorString());
    }
    // Long answers come as dozens of datagrams back to back; give them room.
    m_socket.setSocketOption(QAbstractSocket::ReceiveBufferSizeSocketOption, QVariant(1 << 20));
    m_remote = address;
    m_remotePort = port;
    co_return QString();
}

void RconLink::close()
{
    // The next server may speak another dialect, and nothing of this one's
    // can come to the next socket.
    m_dialect = Dialect::Unknown;
    m_queryEchoes = false;
    m_mayStillAnswer.clear();
    if (m_socket.state() != QAbstractSocket::UnconnectedState) {
        m_socket.close();
    }
    // Like those still in the socket, what was taken off it is gone with it.
    m_arrived.clear();
}

bool RconLink::isOpen() const
{
    const QAbstractSocket::SocketState state = m_socket.state();
    return state == QAbstractSocket::BoundState || state == QAbstractSocket::ConnectedState;
}

RconLink::SendResult RconLink::transmit(const QByteArray& datagram)
{
    errno = 0;
    if (m_socket.writeDatagram(datagram, m_remote, m_remotePort) == datagram.size()) {
        return SendResult::Sent;
    }
    // Qt folds "network unreachable" and "host unreachable" into NetworkError;
    // errno still tells the two no-route cases apart from the rest.
    const int err = errno;
    if (m_socket.error() == QAbstractSocket::NetworkError &&
        (err == ENETUNREACH || err == EHOSTUNREACH)) {
        return SendResult::NoRoute;
    }
    m_lastSendError = {err != 0 ? err : static_cast<int>(m_socket.error()), m_socket.errorString()};
    return SendResult::Failed;
}

bool RconLink::sendQuery()
{
    if (!isOpen()) {
        return false;
    }
    if (m_queryChallenge.isEmpty()) {
        m_queryChallenge = QueryChallenge::fresh();
    }
    return transmit(QueryChallenge::query(m_queryChallenge)) == SendResult::Sent;
}

QString RconLink::paneCutNote(qint64 droppedChars)
{
    return u"--- The response pane keeps its newest %1 characters: %2 earlier characters were "
           u"dropped, so this record starts part-way through the session ---\r\n"_s
               .arg(PaneKeepChars)
               .arg(droppedChars);
}

void RconLink::throwIfStopped() const
{
    if (m_abandoned || m_exchange.cancelling()) {
        throw LineCancelled{};
    }
}

void RconLink::wakeSoon()
{
    if (m_wakeDue) {
        return;
    }
    m_wakeDue = true;
    QTimer::singleShot(0, this, [this] {
        m_wakeDue = false;
        wakeWaits();
    });
}

void RconLink::abandonWaits()
{
    m_abandoned = true;
    m_exchange.dropWaiting();
    // The running operation unwinds now, while what it uses is still there.
    wakeWaits();
}

// One suspended wait: it goes on when the link wakes its waits or when its
// own timer runs out, whichever comes first, and only once.
class RconLink::Wake
{
public:
    Wake(RconLink& link, qint64 realMs) : m_link(&link), m_realMs(realMs) {}
    // Moved only before it is awaited (the timer and the list know it after).
    Wake(Wake&&) noexcept = default;
    Wake(const Wake&) = delete;
    Wake& operator=(const Wake&) = delete;
    Wake& operator=(Wake&&) = delete;
    ~Wake()
    {
        if (m_timer) {
            m_link->m_waits.removeOne(this);
        }
    }

    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> waiting)
    {
        m_waiting = waiting;
        m_timer = std::make_unique<QTimer>();
        m_timer->setSingleShot(true);
        // The timer goes with this wait, and so does the connection.
        QObject::connect(m_timer.get(), &QTimer::timeout, m_timer.get(), [this] { resume(); });
        m_timer->start(static_cast<int>(m_realMs));
        m_link->m_waits.append(this);
    }
    void await_resume() const noexcept {}

    void resume()
    {
        if (!m_waiting) {
            return;
        }
        m_timer->stop();
        m_link->m_waits.removeOne(this);
        std::exchange(m_waiting, {}).resume();
    }

private:
    RconLink* m_link;
    qint64 m_realMs;
    std::unique_ptr<QTimer> m_timer;
    std::coroutine_handle<> m_waiting;
};

void RconLink::wakeWaits()
{
    // Each one looks again now, in the order they began; one that ends the
    // operation takes the others' frames with it.
    const QList<Wake*> waits = m_waits;
    for (Wake* wait : waits) {
        if (m_waits.contains(wait)) {
            wait->resume();
        }
    }
}

QCoro::Task<void> RconLink::waitFor(qint64 deadlineMs, std::function<bool()> done)
{
    for (;;) {
        throwIfStopped();
        if (done && done()) {
            co_return;
        }
        const qint64 now = m_clock.nowMs();
        if (now >= deadlineMs) {
            co_return;
        }
        const qint64 realMs =
            qBound(qint64{1}, m_clock.toRealMs(deadlineMs - now), qint64{24} * 3600 * 1000);
        co_await Wake(*this, realMs);
    }
}

QCoro::Task<void> RconLink::waitUntil(qint64 deadlineMs)
{
    co_await waitFor(deadlineMs, {});
}

QCoro::Task<void> RconLink::waitOutLateAnswers(const QString& command)
{
    const qint64 now = m_clock.nowMs();
    m_mayStillAnswer.removeIf(
        [now](const MayStillAnswer& sent) { return sent.sentMs + LateAnswerMs <= now; });
    if (m_mayStillAnswer.isEmpty() || CommandKind::answerIsShaped(command)) {
        co_return;
    }
    const qint64 until = std::max_element(m_mayStillAnswer.cbegin(), m_mayStillAnswer.cend(),
                                          [](const MayStillAnswer& a, const MayStillAnswer& b) {
                                              return a.sentMs < b.sentMs;
                                          })
                             ->sentMs +
                         LateAnswerMs;
    co_await waitFor(until, {});
    // What came meanwhile is shown as late, not taken by this command.
    takeArrived();
    m_mayStillAnswer.clear();
}

QCoro::Task<void> RconLink::keepServerSpacing()
{
    // A wait may let another send through first, so look again after each one.
    while (m_lastRconSentMs) {
        const qint64 due = *m_lastRconSentMs + SendSpacingMs;
        if (m_clock.nowMs() >= due) {
            break;
        }
        co_await waitFor(due, {});
    }
}

QCoro::Task<RconLink::Reply> RconLink::sendinfo(const QString& comm, bool quietmode)
{
    return send(comm, quietmode, false);
}

QCoro::Task<RconLink::Reply> RconLink::sendOnce(const QString& comm, bool quietmode)
{
    return send(comm, quietmode, true);
}

void RconLink::boxAfter(const QString& text, const QString& title)
{
    m_exchange.showAfter(BoxText{title, text, DialogService::Icon::Exclamation});
}

void RconLink::noResponseBox(const QString& text)
{
    // One at a time: a command left unanswered while the box is open adds none.
    if (m_abandoned || minimized() || m_exchange.boxOpen(u"No response"_s)) {
        return;
    }
    boxAfter(text, u"No response"_s);
}

QCoro::Task<RconLink::Reply> RconLink::send(QString comm, bool quietmode, bool once)
{
    // Only an operation of the line talks to the server.
    Q_ASSERT(m_exchange.runningNow());
    Reply reply;
    m_noRoute = false;
    throwIfStopped();

    // The server ends the command at a line break; nothing may ride behind it.
    const QString command = GameCommand::commandSafe(comm);
    const QByteArray encoded = Cp1252::encode(command);
    if (encoded.size() >= GameCommand::kMaxBytes) {
        boxAfter(u"The command is %1 bytes long. The server does not run commands of "
                 u"%2 bytes or more, so it was not sent:\r\n%3..."_s.arg(encoded.size())
                     .arg(GameCommand::kMaxBytes)
                     .arg(command.left(60)),
                 u"Command too long"_s);
        reply.outcome = Outcome::TooLong;
        co_return reply;
    }

    const CommandKind::Kind kind = CommandKind::of(command);
    const bool loads = kind == CommandKind::Kind::MapLoad;
    // Only a question may go out again: a second copy of a command that acts
    // would act twice (a kick of whoever took the slot, a broadcast shown twice,
    // a map restarted twice).
    const int attempts = once || kind != CommandKind::Kind::Question ? 1 : kAttempts;
    const qint64 waitMs = loads           ? LoadLimitMs
                          : attempts == 1 ? OnceWaitMs
                                          : kWaitsPerAttempt * 1000;

    m_reply.clear();
    m_replyFull = false;
    m_arrivedNow = false;
    m_answerEnded = false;
    m_echoLine.clear();
    bool cut = false;
    int sentCount = 0;
    qint64 firstSentMs = 0;
    QList<qint64> sentAtMs;
    bool loadShown = false;
    const auto done = qScopeGuard([this, &loadShown, &command] {
        m_awaiting = false;
        m_reply.clear();
        m_echoLine.clear();
        if (loadShown) {
            Q_EMIT loadingMap(false, command);
        }
    });
    for (int attempt = 1; attempt <= attempts; ++attempt) {
        if (!isOpen()) {
            boxAfter(u"Please connect to a server first!"_s, u"Not connected"_s);
            reply.outcome = Outcome::NotOpen;
            co_return reply;
        }

        if (attempt == 1) {
            co_await waitOutLateAnswers(command);
        }
        co_await keepServerSpacing();
        const QString password = m_password ? m_password() : QString();
        const QByteArray datagram =
            Cp1252::encode(QString(PacketHeader + u"rcon "_s + password + u' ')) + encoded;
        m_lastSendError = {};
        // What came before this send belongs to no command of this one.
        takeArrived();
        m_awaitedCommand = command;
        m_awaiting = true;
        const SendResult sent = transmit(datagram);
        if (sent == SendResult::NoRoute) {
            m_noRoute = true;
            boxAfter(u"No route to server, are you sure your connected to the Internet!"_s,
                     u"No Route"_s);
            reply.outcome = Outcome::NoRoute;
            co_return reply;
        }
        if (sent == SendResult::Failed) {
            if (m_lastSendError.number == 0) {
                // -1: the socket's "unknown error".
                m_lastSendError = {-1, u"The datagram could not be sent"_s};
            }
            reply.outcome = Outcome::SendFailed;
            co_return reply;
        }
        // Taken once the send has returned, so never earlier than the datagram left.
        m_lastRconSentMs = m_clock.nowMs();
        sentAtMs.append(*m_lastRconSentMs);
        if (sentCount++ == 0) {
            firstSentMs = *m_lastRconSentMs;
            // Shown once the answer begins, above it: a command the server never
            // answered gets no line, as before.
            if (!quietmode) {
                m_echoLine = u">>RCON sent ["_s + TimeText::timeOfDay() + u"] "_s + QChar(24) +
                             command + QChar(24) + u"\r\n"_s;
            }
        }

        if (loads) {
            loadShown = true;
            Q_EMIT loadingMap(true, command);
        }
        // The first datagram of the answer ends the wait for it (sitting out
        // the rest of a whole second would cost every command of a Send a
        // second); the datagrams of one answer come back to back, so the wait
        // goes on until the answer has been quiet for a moment.
        co_await waitFor(m_clock.nowMs() + waitMs, [this] { return m_arrivedNow; });
        if (m_arrivedNow) {
            cut = !co_await waitForQuiet();
        }
        if (loadShown) {
            loadShown = false;
            Q_EMIT loadingMap(false, command);
        }
        if (m_arrivedNow) {
            break;
        }
    }
    m_awaiting = false;
    // The copies whose answer was not the one taken (the first is taken for
    // answered), or every one sent when none came, may still be answered.
    if (m_arrivedNow) {
        const qint64 arrivedMs = m_firstArrivalMs;
        reply.mayBeEarlier =
            std::any_of(m_mayStillAnswer.cbegin(), m_mayStillAnswer.cend(),
                        [&command, arrivedMs](const MayStillAnswer& sent) {
                            return sent.sentMs + LateAnswerMs > arrivedMs &&
                                   sent.command.compare(command, Qt::CaseInsensitive) == 0;
                        });
    }
    for (const qint64 sentMs : m_arrivedNow ? sentAtMs.mid(1) : sentAtMs) {
        m_mayStillAnswer.append({sentMs, command});
    }
    if (m_arrivedNow && sentCount > 1) {
        co_await sitOutCopies(firstSentMs, *m_lastRconSentMs);
    }

    if (m_arrivedNow) {
        reply.outcome = Outcome::Answered;
        reply.text = std::move(m_reply);
        reply.cut = cut;
        Q_EMIT answerTaken(command, reply.text);
        if (cut) {
            Q_EMIT outputText(u">>The answer to "_s + QChar(24) + command + QChar(24) +
                              u" was cut: "_s +
                              (m_replyFull ? u"it outgrew the reply bound"_s
                                           : u"it went on for over 10 seconds"_s) +
                              u"\r\n"_s);
        }
        co_return reply;
    }
    reply.outcome = Outcome::NoAnswer;
    if (once) {
        co_return reply;
    }
    if (kind == CommandKind::Kind::Question) {
        noResponseBox(u"No response from server in 15 seconds\r\n"
                      u"Could be server loading map! or \r\n"
                      u"Fragmented UDP packets which routers do not pass on\r\n"
                      u"Try again..."_s);
    } else {
        noResponseBox(didNotAnswer(command, loads));
    }
    co_return reply;
}

QString RconLink::didNotAnswer(const QString& command, bool load)
{
    return u"The server did not answer \"%1\" in %2 seconds:\r\n"
           u"it may or may not have done it.\r\n"
           u"It was sent once and not again, so that it is not done twice."_s.arg(command)
               .arg((load ? LoadLimitMs : OnceWaitMs) / 1000);
}

QString RconLink::lateNote()
{
    return u">>Late answer, not taken for any command:\r\n"_s;
}

QCoro::Task<void> RconLink::sitOutCopies(qint64 firstSentMs, qint64 lastSentMs)
{
    // The answer may belong to any of the copies sent. If it answered the
    // first, each later copy's answer comes as long after that copy: until then
    // what arrives is shown as late, so that no later command takes it.
    const qint64 lag = std::max<qint64>(0, m_firstArrivalMs - firstSentMs);
    const qint64 until = lastSentMs + lag + ReplySettleMs;
    if (until > m_clock.nowMs()) {
        co_await waitFor(until, {});
    }
    takeArrived();
}

QCoro::Task<bool> RconLink::waitForQuiet()
{
    for (;;) {
        if (m_answerEnded) {
            co_return true;
        }
        if (m_replyFull || m_clock.nowMs() >= m_firstArrivalMs + AnswerLimitMs) {
            co_return false;
        }
        const qint64 quietFrom = m_lastArrivalMs + ReplySettleMs;
        if (m_clock.nowMs() >= quietFrom) {
            co_return true;
        }
        // A datagram that comes meanwhile wakes the wait; it then runs to the
        // new quiet point.
        const qint64 seenArrival = m_lastArrivalMs;
        co_await waitFor(
            std::min(quietFrom, m_firstArrivalMs + AnswerLimitMs),
            [this, seenArrival] { return m_replyFull || m_lastArrivalMs != seenArrival; });
    }
}

QCoro::Task<RconLink::Reply> RconLink::askStatus(int attempts)
{
    return query(attempts, std::nullopt);
}

QCoro::Task<RconLink::Reply> RconLink::askStatusNow(qint64 waitMs)
{
    return query(1, waitMs);
}

QCoro::Task<RconLink::Reply> RconLink::query(int attempts, std::optional<qint64> waitMs)
{
    Q_ASSERT(m_exchange.runningNow());
    Reply reply;
    m_reply.clear();
    m_replyFull = false;
    m_arrivedNow = false;
    m_answerEnded = false;
    // One word for every copy of this query: the answer to any of them is its
    // answer, and none to a query before it.
    m_queryChallenge = QueryChallenge::fresh();
    m_echoLine.clear();
    const auto done = qScopeGuard([this] {
        m_awaiting = false;
        m_awaitingQuery = false;
        m_reply.clear();
    });
    qint64 firstSentMs = 0;
    qint64 lastSentMs = 0;
    int sentCount = 0;
    for (int attempt = 0; attempt < attempts && !m_arrivedNow; ++attempt) {
        throwIfStopped();
        takeArrived();
        m_awaitedCommand = u"getstatus"_s;
        m_awaiting = true;
        m_awaitingQuery = true;
        if (!sendQuery()) {
            co_return reply;
        }
        lastSentMs = m_clock.nowMs();
        if (sentCount++ == 0) {
            firstSentMs = lastSentMs;
        }
        // The answer is one datagram: it ends the wait as it comes.
        co_await waitFor(lastSentMs + waitMs.value_or(kQueryWaitMs),
                         [this] { return m_arrivedNow; });
    }
    if (m_arrivedNow) {
        m_awaiting = false;
        m_awaitingQuery = false;
        if (sentCount > 1) {
            co_await sitOutCopies(firstSentMs, lastSentMs);
        }
        reply.outcome = Outcome::Answered;
        reply.text = std::move(m_reply);
        Q_EMIT answerTaken(u"getstatus"_s, reply.text);
    }
    co_return reply;
}

bool RconLink::isQueryAnswer(const QByteArray& bytes)
{
    if (!bytes.startsWith(kQueryAnswerHead)) {
        return false;
    }
    const std::optional<QByteArray> echoed = QueryChallenge::echoed(bytes);
    if (!echoed) {
        // A server that never echoes is believed; one that does always does.
        return !m_queryEchoes;
    }
    if (*echoed != m_queryChallenge) {
        return false;
    }
    m_queryEchoes = true;
    return true;
}

qint64 RconLink::secondsDeadline(int n) const
{
    const qint64 now = m_clock.nowMs();
    const qint64 start = ((now + 500) / 1000) * 1000;
    return start + qint64{n} * 1000;
}

QCoro::Task<void> RconLink::WaitSeconds(int n)
{
    co_await waitFor(secondsDeadline(n), {});
}

void RconLink::readPending()
{
    // Only takes the datagrams off the socket. Handling them may run a wait (a
    // slot of the pane text, a command sent from there), and Qt announces no
    // further datagram while its readyRead is on the stack: a command sent in
    // there would never see its answer. So they are handled after this returns.
    ++m_readDepth;
    const auto leave = qScopeGuard([this] { --m_readDepth; });
    for (int taken = 0; taken < kDatagramsPerTurn && m_socket.hasPendingDatagrams(); ++taken) {
        // One byte more than the receive buffer tells an oversized datagram.
        QByteArray bytes(ReceiveBufferSize + 1, Qt::Uninitialized);
        QHostAddress from;
        quint16 fromPort = 0;
        const qint64 read = m_socket.readDatagram(bytes.data(), bytes.size(), &from, &fromPort);
        if (read < 0) {
            // Other receive errors go on with what was read: nothing here.
            continue;
        }
        bytes.truncate(read);
        m_arrived.append({std::move(bytes), from, fromPort});
    }
    if (!m_arrived.isEmpty() && !m_takeQueued) {
        m_takeQueued = true;
        QTimer::singleShot(0, this, [this] {
            m_takeQueued = false;
            takeArrived();
        });
    }
}

void RconLink::takeArrived()
{
    // One at a time off the front: a wait inside one of them takes the next
    // ones itself, in their order.
    while (!m_arrived.isEmpty()) {
        Arrived next = m_arrived.takeFirst();
        takeDatagram(std::move(next.bytes), next.from, next.fromPort);
    }
}

void RconLink::takeDatagram(QByteArray bytes, const QHostAddress& from, quint16 fromPort)
{
    ++m_datagramsTaken;
    if (fromPort != m_remotePort || !from.isEqual(m_remote, QHostAddress::ConvertV4MappedToIPv4)) {
        return;
    }
    const bool oversized = bytes.size() > ReceiveBufferSize;
    if (oversized) {
        bytes.truncate(ReceiveBufferSize);
    }
    if (!ReplyText::hasPacketHeader(bytes)) {
        // Not an answer of the server's, whatever its source says: dropped like
        // a stranger's.
        return;
    }
    if (oversized) {
        queueTruncatedBox();
    }
    const QString text = ReplyText::arrivedText(bytes, false);
    const bool printed = bytes.startsWith(QByteArrayView("\xff\xff\xff\xffprint\n", 10));
    const qsizetype textBytes = printed ? bytes.size() - 10 : bytes.size();
    // No command waits, or what came cannot open the awaited command's answer:
    // an answer that came after its command gave up on it, or a stray one. The
    // command that waits must not take it for its own.
    // After the game's last piece of the answer, what comes is not of it.
    // The status query's answer is one datagram of its own kind, carrying
    // the query's word, and never a console command's (one that comes after
    // its query gave up on it).
    const bool queryAnswer = bytes.startsWith(kQueryAnswerHead);
    if (!m_awaiting || m_answerEnded ||
        (!m_arrivedNow && !CommandKind::canBeginAnswer(m_awaitedCommand, text.trimmed())) ||
        (m_awaitingQuery ? m_arrivedNow || !isQueryAnswer(bytes) : queryAnswer)) {
        Q_EMIT outputText(lateNote() + text + u"\r\n"_s);
        return;
    }
    if (!m_arrivedNow) {
        m_firstArrivalMs = m_clock.nowMs();
        // The echo of what was sent comes first, the answer under it.
        if (!m_echoLine.isEmpty()) {
            Q_EMIT outputText(std::exchange(m_echoLine, QString()));
        }
    }
    appendReply(Cp1252::decode(printed ? QByteArrayView(bytes).sliced(10) : QByteArrayView(bytes)));
    learnDialect(textBytes, text);
    // The game fills every piece of a long answer but the last: a shorter one
    // is the end, however soon something else comes after it.
    if (m_dialect == Dialect::Game && textBytes < GamePieceBytes) {
        m_answerEnded = true;
    }
    // A listing that has printed its count line is over, in either dialect.
    if (CommandKind::answerEndsHere(m_awaitedCommand, m_reply)) {
        m_answerEnded = true;
    }
    if (!m_capture) {
        Q_EMIT outputText(text);
    }
    m_lastArrivalMs = m_clock.nowMs();
    m_arrivedNow = true;
    wakeSoon();
}

void RconLink::learnDialect(qsizetype textBytes, const QString& text)
{
    if (m_dialect != Dialect::Unknown) {
        return;
    }
    // A full piece, or the status table with its guid column, is the game's;
    // the table without it is the ioquake3 engine's, which cuts its pieces
    // short of the text that would not fit, at no fixed length.
    if (textBytes == GamePieceBytes || text.contains(u"score ping guid"_s)) {
        m_dialect = Dialect::Game;
    } else if (text.contains(u"score ping name"_s)) {
        m_dialect = Dialect::Quake3;
    }
}

void RconLink::appendReply(const QString& text)
{
    const qsizetype room = ReplyBufferLimit - m_reply.size();
    if (room <= 0) {
        m_replyFull = true;
        return;
    }
    if (text.size() <= room) {
        m_reply += text;
    } else {
        m_reply += QStringView(text).first(room);
        m_replyFull = true;
    }
}

void RconLink::queueTruncatedBox()
{
    // Opens once the operation that reads has let go of the line; the same box
    // while one is due or open adds none.
    if (m_abandoned) {
        return;
    }
    m_exchange.showAfter(BoxText{u"Truncated data"_s,
                                 u"Data returned is to large for buffers\r\n"
                                 u"Truncated after 8192 bytes\r\n"
                                 u"I bet you did dvarlist ;)"_s,
                                 DialogService::Icon::Information});
}
