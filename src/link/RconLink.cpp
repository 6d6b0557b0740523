#include "link/RconLink.h"

#include "common/Clock.h"
#include "common/Cp1252.h"
#include "common/DialogService.h"
#include "common/EventPump.h"
#include "common/GameCommand.h"
#include "common/RaisedFlag.h"
#include "common/TimeText.h"
#include "link/CommandKind.h"
#include "link/ReplyText.h"

#include <QHostInfo>
#include <QScopeGuard>
#include <QTimer>
#include <QVariant>

#include <algorithm>
#include <cerrno>
#include <utility>

using namespace Qt::StringLiterals;

namespace {

constexpr int kAttempts = 5;
constexpr qint64 kWaitsPerAttempt = 3;
// The status query's answer gets this many one-second waits.
constexpr int kQueryWaits = 5;
// A name lookup while opening gets this long before the open gives up.
constexpr qint64 kLookupMs = 10'000;
// Datagrams taken off the socket in one go; a flood's rest waits for the next
// turn of the event loop, so that timers and clicks are not starved.
constexpr int kDatagramsPerTurn = 64;

} // namespace

RconLink::RconLink(DialogService& dialogs, const Clock& clock, QObject* parent)
    : QObject(parent), PacketHeader(4, QChar(0xFF)), m_dialogs(dialogs), m_clock(clock)
{
    connect(&m_socket, &QUdpSocket::readyRead, this, &RconLink::readPending);
}

RconLink::~RconLink() = default;

QString RconLink::open(const QString& host, quint16 port)
{
    close();
    QHostAddress address(host);
    if (address.isNull()) {
        // A name: look it up without freezing the window.
        std::optional<QHostInfo> answer;
        const int id =
            QHostInfo::lookupHost(host, this, [&answer](const QHostInfo& info) { answer = info; });
        EventPump::waitUntil(m_clock, m_clock.nowMs() + kLookupMs,
                             [this, &answer] { return answer || m_abandoned; });
        if (!answer) {
            QHostInfo::abortHostLookup(id);
            return u"The address %1 could not be looked up in time."_s.arg(host);
        }
        if (answer->error() != QHostInfo::NoError || answer->addresses().isEmpty()) {
            return u"The address %1 could not be found: %2"_s.arg(host, answer->errorString());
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
        return u"The network socket could not be opened: %1"_s.arg(m_socket.errorString());
    }
    // Long answers come as dozens of datagrams back to back; give them room.
    m_socket.setSocketOption(QAbstractSocket::ReceiveBufferSizeSocketOption, QVariant(1 << 20));
    m_remote = address;
    m_remotePort = port;
    return QString();
}

void RconLink::close()
{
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
    return transmit(Cp1252::encode(QString(PacketHeader + u"getstatus"_s))) == SendResult::Sent;
}

QString RconLink::paneCutNote(qint64 droppedChars)
{
    return u"--- The response pane keeps its newest %1 characters: %2 earlier characters were "
           u"dropped, so this record starts part-way through the session ---\r\n"_s
               .arg(PaneKeepChars)
               .arg(droppedChars);
}

void RconLink::keepServerSpacing()
{
    // A wait may let another send through first, so look again after each one.
    while (m_lastRconSentMs && !m_abandoned) {
        const qint64 due = *m_lastRconSentMs + SendSpacingMs;
        if (m_clock.nowMs() >= due) {
            break;
        }
        pumpUntil(due);
    }
}

RconLink::Reply RconLink::sendinfo(const QString& comm, bool quietmode)
{
    return send(comm, quietmode, false);
}

RconLink::Reply RconLink::sendOnce(const QString& comm, bool quietmode)
{
    return send(comm, quietmode, true);
}

void RconLink::noResponseBox(const QString& text)
{
    if (m_abandoned || minimized() || m_noResponseOpen) {
        return;
    }
    const RaisedFlag open(m_noResponseOpen);
    m_dialogs.msgBox(text, DialogService::Buttons::Ok, DialogService::Icon::Exclamation,
                     u"No response"_s);
}

RconLink::Reply RconLink::send(const QString& comm, bool quietmode, bool once)
{
    Reply reply;
    m_noRoute = false;

    // The server ends the command at a line break; nothing may ride behind it.
    const QString command = GameCommand::commandSafe(comm);
    const QByteArray encoded = Cp1252::encode(command);
    if (encoded.size() >= GameCommand::kMaxBytes) {
        m_dialogs.msgBox(u"The command is %1 bytes long. The server does not run commands of "
                         u"%2 bytes or more, so it was not sent:\r\n%3..."_s.arg(encoded.size())
                             .arg(GameCommand::kMaxBytes)
                             .arg(command.left(60)),
                         DialogService::Buttons::Ok, DialogService::Icon::Exclamation,
                         u"Command too long"_s);
        reply.outcome = Outcome::TooLong;
        return reply;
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
    bool cut = false;
    int sentCount = 0;
    qint64 firstSentMs = 0;
    const auto done = qScopeGuard([this] {
        m_awaiting = false;
        m_reply.clear();
    });
    for (int attempt = 1; attempt <= attempts; ++attempt) {
        if (!isOpen()) {
            m_dialogs.msgBox(u"Please connect to a server first!"_s, DialogService::Buttons::Ok,
                             DialogService::Icon::Exclamation, u"Not connected"_s);
            reply.outcome = Outcome::NotOpen;
            return reply;
        }

        keepServerSpacing();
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
            m_dialogs.msgBox(u"No route to server, are you sure your connected to the Internet!"_s,
                             DialogService::Buttons::Ok, DialogService::Icon::Exclamation,
                             u"No Route"_s);
            reply.outcome = Outcome::NoRoute;
            return reply;
        }
        if (sent == SendResult::Failed) {
            if (m_lastSendError.number == 0) {
                // -1: the socket's "unknown error".
                m_lastSendError = {-1, u"The datagram could not be sent"_s};
            }
            reply.outcome = Outcome::SendFailed;
            return reply;
        }
        // Taken once the send has returned, so never earlier than the datagram left.
        m_lastRconSentMs = m_clock.nowMs();
        if (sentCount++ == 0) {
            firstSentMs = *m_lastRconSentMs;
        }

        if (loads) {
            Q_EMIT loadingMap(true, command);
        }
        pumpOnce();
        // The first datagram of the answer ends the wait for it (sitting out
        // the rest of a whole second would cost every command of a Send a
        // second); the datagrams of one answer come back to back, so the wait
        // goes on until the answer has been quiet for a moment.
        EventPump::waitUntil(m_clock, m_clock.nowMs() + waitMs,
                             [this] { return m_arrivedNow || m_abandoned; });
        if (m_arrivedNow) {
            cut = !waitForQuiet();
        }
        if (loads) {
            Q_EMIT loadingMap(false, command);
        }
        if (m_arrivedNow || m_abandoned) {
            break;
        }
    }
    m_awaiting = false;
    if (m_arrivedNow && sentCount > 1) {
        sitOutCopies(firstSentMs, *m_lastRconSentMs);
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
        if (!quietmode) {
            Q_EMIT outputText(u">>RCON sent ["_s + TimeText::timeOfDay() + u"] "_s + QChar(24) +
                              command + QChar(24) + u"\r\n"_s);
        }
        return reply;
    }
    reply.outcome = Outcome::NoAnswer;
    if (once) {
        return reply;
    }
    if (kind == CommandKind::Kind::Question) {
        noResponseBox(u"No response from server in 15 seconds\r\n"
                      u"Could be server loading map! or \r\n"
                      u"Fragmented UDP packets which routers do not pass on\r\n"
                      u"Try again..."_s);
    } else {
        noResponseBox(didNotAnswer(command, loads));
    }
    return reply;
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

void RconLink::sitOutCopies(qint64 firstSentMs, qint64 lastSentMs)
{
    // The answer may belong to any of the copies sent. If it answered the
    // first, each later copy's answer comes as long after that copy: until then
    // what arrives is shown as late, so that no later command takes it.
    const qint64 lag = std::max<qint64>(0, m_firstArrivalMs - firstSentMs);
    const qint64 until = lastSentMs + lag + ReplySettleMs;
    if (until > m_clock.nowMs()) {
        pumpUntil(until);
    }
    takeArrived();
}

bool RconLink::waitForQuiet()
{
    while (!m_abandoned) {
        if (m_replyFull || m_clock.nowMs() >= m_firstArrivalMs + AnswerLimitMs) {
            return false;
        }
        const qint64 quietFrom = m_lastArrivalMs + ReplySettleMs;
        if (m_clock.nowMs() >= quietFrom) {
            return true;
        }
        EventPump::waitUntil(m_clock, std::min(quietFrom, m_firstArrivalMs + AnswerLimitMs),
                             [this] { return m_abandoned || m_replyFull; });
    }
    return true;
}

RconLink::Reply RconLink::askStatus(int attempts)
{
    Reply reply;
    m_reply.clear();
    m_replyFull = false;
    m_arrivedNow = false;
    const auto done = qScopeGuard([this] {
        m_awaiting = false;
        m_reply.clear();
    });
    qint64 firstSentMs = 0;
    qint64 lastSentMs = 0;
    int sentCount = 0;
    for (int attempt = 0; attempt < attempts && !m_arrivedNow && !m_abandoned; ++attempt) {
        takeArrived();
        m_awaitedCommand = u"getstatus"_s;
        m_awaiting = true;
        if (!sendQuery()) {
            return reply;
        }
        lastSentMs = m_clock.nowMs();
        if (sentCount++ == 0) {
            firstSentMs = lastSentMs;
        }
        pumpOnce();
        for (int k = 0; !m_arrivedNow && k < kQueryWaits && !m_abandoned; ++k) {
            WaitSeconds(1);
            pumpOnce();
        }
    }
    if (m_arrivedNow) {
        // The query's answer is one datagram; a moment for a stray second one.
        pumpOnce();
        m_awaiting = false;
        if (sentCount > 1) {
            sitOutCopies(firstSentMs, lastSentMs);
        }
        reply.outcome = Outcome::Answered;
        reply.text = std::move(m_reply);
        Q_EMIT answerTaken(u"getstatus"_s, reply.text);
    }
    return reply;
}

void RconLink::WaitSeconds(int n)
{
    const qint64 now = m_clock.nowMs();
    const qint64 start = ((now + 500) / 1000) * 1000;
    const qint64 end = start + qint64{n} * 1000;
    pumpUntil(end);
}

void RconLink::pumpOnce()
{
    EventPump::doEvents();
    // What the pump took off the socket is handled now, not a turn later.
    takeArrived();
}

void RconLink::pumpUntil(qint64 deadlineMs)
{
    EventPump::waitUntil(m_clock, deadlineMs, [this] { return m_abandoned; });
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
    // No command waits, or what came cannot open the awaited command's answer:
    // an answer that came after its command gave up on it, or a stray one. The
    // command that waits must not take it for its own.
    if (!m_awaiting ||
        (!m_arrivedNow && !CommandKind::canBeginAnswer(m_awaitedCommand, text.trimmed()))) {
        Q_EMIT outputText(lateNote() + text + u"\r\n"_s);
        return;
    }
    if (!m_arrivedNow) {
        m_firstArrivalMs = m_clock.nowMs();
    }
    appendReply(Cp1252::decode(bytes.startsWith(QByteArrayView("\xff\xff\xff\xffprint\n", 10))
                                   ? QByteArrayView(bytes).sliced(10)
                                   : QByteArrayView(bytes)));
    if (!m_capture) {
        Q_EMIT outputText(text);
    }
    m_lastArrivalMs = m_clock.nowMs();
    m_arrivedNow = true;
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
    // One box at a time, however many big datagrams come while it is due or open.
    if (m_truncatedBoxDue || m_truncatedBoxOpen) {
        return;
    }
    m_truncatedBoxDue = true;
    // From the event loop, never from inside the arrival steps: while a modal
    // box is open there, nothing else that arrives would be handled.
    QTimer::singleShot(0, this, &RconLink::showTruncatedBox);
}

void RconLink::showTruncatedBox()
{
    m_truncatedBoxDue = false;
    if (m_abandoned) {
        return;
    }
    m_truncatedBoxOpen = true;
    const auto closed = qScopeGuard([this] { m_truncatedBoxOpen = false; });
    m_dialogs.msgBox(u"Data returned is to large for buffers\r\n"
                     u"Truncated after 8192 bytes\r\n"
                     u"I bet you did dvarlist ;)"_s,
                     DialogService::Buttons::Ok, DialogService::Icon::Information,
                     u"Truncated data"_s);
}
