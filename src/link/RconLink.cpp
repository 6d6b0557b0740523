#include "link/RconLink.h"

#include "common/Clock.h"
#include "common/Cp1252.h"
#include "common/DialogService.h"
#include "common/EventPump.h"
#include "common/GameCommand.h"
#include "common/RaisedFlag.h"
#include "common/TimeText.h"
#include "link/ReplyText.h"

#include <QHostInfo>
#include <QNetworkDatagram>
#include <QVariant>

#include <cerrno>
#include <utility>

using namespace Qt::StringLiterals;

namespace {

constexpr int kAttempts = 5;
constexpr int kWaitsPerAttempt = 3;
// The status query's answer gets this many one-second waits.
constexpr int kQueryWaits = 5;
// A name lookup while opening gets this long before the open gives up.
constexpr qint64 kLookupMs = 10'000;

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
        const qint64 deadline = m_clock.nowMs() + kLookupMs;
        while (!answer && !m_abandoned && m_clock.nowMs() < deadline) {
            EventPump::waitUntil(m_clock, qMin(deadline, m_clock.nowMs() + 100));
        }
        if (!answer) {
            QHostInfo::abortHostLookup(id);
            return u"The address %1 could not be looked up in time."_s.arg(host);
        }
        if (answer->error() != QHostInfo::NoError || answer->addresses().isEmpty()) {
            return u"The address %1 could not be found: %2"_s.arg(host, answer->errorString());
        }
        address = answer->addresses().constFirst();
        for (const QHostAddress& a : answer->addresses()) {
            if (a.protocol() == QAbstractSocket::IPv4Protocol) {
                address = a;
                break;
            }
        }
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
}

RconLink::SocketState RconLink::socketState() const
{
    switch (m_socket.state()) {
    case QAbstractSocket::UnconnectedState:
        return SocketState::Closed;
    case QAbstractSocket::BoundState:
        return SocketState::Open;
    case QAbstractSocket::ConnectedState:
        return SocketState::Connected;
    default:
        return SocketState::Other;
    }
}

bool RconLink::isOpen() const
{
    const SocketState s = socketState();
    return s == SocketState::Open || s == SocketState::Connected;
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
    return SendResult::Failed;
}

bool RconLink::sendQuery()
{
    if (!isOpen()) {
        return false;
    }
    return transmit(Cp1252::encode(QString(PacketHeader + u"getstatus"_s))) == SendResult::Sent;
}

void RconLink::keepServerSpacing()
{
    // A wait may let another send through first, so look again after each one.
    while (m_lastRconSentMs && !m_abandoned) {
        const qint64 due = *m_lastRconSentMs + ServerThrottleMs;
        if (m_clock.nowMs() >= due) {
            break;
        }
        EventPump::waitUntil(m_clock, due);
    }
}

RconLink::Outcome RconLink::sendinfo(const QString& comm, bool quietmode)
{
    // The flag belongs to this send alone: a send refused on the way must not
    // leave it raised for some later command, whose retries it would take away.
    const bool skipWait = std::exchange(SkipWait, false);
    ReplyArrived = false;
    ReplyBuffer.clear();
    NoRoute = false;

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
        return Outcome::TooLong;
    }

    for (int attempt = 1; attempt <= kAttempts; ++attempt) {
        if (!isOpen()) {
            m_dialogs.msgBox(u"Please connect to a server first!"_s, DialogService::Buttons::Ok,
                             DialogService::Icon::Exclamation, u"Not connected"_s);
            SendFailed = true;
            return Outcome::NotOpen;
        }
        SendFailed = false;

        keepServerSpacing();
        const QString password = m_password ? m_password() : QString();
        const QByteArray datagram =
            Cp1252::encode(QString(PacketHeader + u"rcon "_s + password + u' ')) + encoded;
        const SendResult sent = transmit(datagram);
        if (sent == SendResult::NoRoute) {
            NoRoute = true;
            m_dialogs.msgBox(u"No route to server, are you sure your connected to the Internet!"_s,
                             DialogService::Buttons::Ok, DialogService::Icon::Exclamation,
                             u"No Route"_s);
            return Outcome::NoRoute;
        }
        if (sent == SendResult::Failed) {
            return Outcome::SendFailed;
        }
        m_lastRconSentMs = m_clock.nowMs();

        EventPump::doEvents();
        if (skipWait) {
            return Outcome::FireAndForget;
        }
        // ReplyArrived is looked at only between the one-second waits.
        for (int k = 0; !ReplyArrived && k < kWaitsPerAttempt && !m_abandoned; ++k) {
            WaitSeconds(1);
        }
        if (ReplyArrived || m_abandoned) {
            break;
        }
    }

    if (ReplyArrived) {
        if (!quietmode) {
            Q_EMIT outputText(u">>RCON sent ["_s + TimeText::timeOfDay() + u"] "_s + QChar(24) +
                              command + QChar(24) + u"\r\n"_s);
        }
        return Outcome::Answered;
    }
    if (!m_abandoned && !minimized() && !m_noResponseOpen) {
        const RaisedFlag open(m_noResponseOpen);
        m_dialogs.msgBox(u"No response from server in 15 seconds\r\n"
                         u"Could be server loading map! or \r\n"
                         u"Fragmented UDP packets which routers do not pass on\r\n"
                         u"Try again..."_s,
                         DialogService::Buttons::Ok, DialogService::Icon::Exclamation,
                         u"No response"_s);
    }
    return Outcome::NoAnswer;
}

bool RconLink::askStatus(bool keepReply)
{
    ReplyArrived = false;
    if (!keepReply) {
        ReplyBuffer.clear();
    }
    if (!sendQuery()) {
        return false;
    }
    EventPump::doEvents();
    for (int k = 0; !ReplyArrived && k < kQueryWaits && !m_abandoned; ++k) {
        WaitSeconds(1);
        EventPump::doEvents();
    }
    return ReplyArrived;
}

void RconLink::WaitSeconds(int n)
{
    const qint64 now = m_clock.nowMs();
    const qint64 start = ((now + 500) / 1000) * 1000;
    const qint64 end = start + qint64{n} * 1000;
    while (!m_abandoned && m_clock.nowMs() < end) {
        EventPump::waitUntil(m_clock, end);
    }
}

std::optional<QString> RconLink::DvarValue(const QString& name) const
{
    return ReplyText::dvarValue(ReplyBuffer, name);
}

QString RconLink::infoValue(const QString& key) const
{
    return ReplyText::infoValue(ReplyBuffer, key);
}

void RconLink::readPending()
{
    while (m_socket.hasPendingDatagrams()) {
        const qint64 size = m_socket.pendingDatagramSize();
        QByteArray bytes(qMax<qint64>(size, 0), Qt::Uninitialized);
        QHostAddress from;
        quint16 fromPort = 0;
        const qint64 read = m_socket.readDatagram(bytes.data(), bytes.size(), &from, &fromPort);
        if (read < 0) {
            // Other receive errors go on with what was read: nothing here.
            if (size <= 0) {
                break;
            }
            continue;
        }
        bytes.truncate(read);
        takeDatagram(std::move(bytes), from, fromPort);
    }
}

void RconLink::takeDatagram(QByteArray bytes, const QHostAddress& from, quint16 fromPort)
{
    if (fromPort != m_remotePort || !from.isEqual(m_remote, QHostAddress::ConvertV4MappedToIPv4)) {
        return;
    }
    if (bytes.size() > ReceiveBufferSize) {
        bytes.truncate(ReceiveBufferSize);
        // Never stack one box on another while a flood of big datagrams arrives.
        if (!m_truncatedBoxOpen) {
            m_truncatedBoxOpen = true;
            m_dialogs.msgBox(u"Data returned is to large for buffers\r\n"
                             u"Truncated after 8192 bytes\r\n"
                             u"I bet you did dvarlist ;)"_s,
                             DialogService::Buttons::Ok, DialogService::Icon::Information,
                             u"Truncated data"_s);
            m_truncatedBoxOpen = false;
        }
    }
    const QString text = ReplyText::arrivedText(bytes, CaptureMode);
    ReplyBuffer += text;
    if (!CaptureMode) {
        Q_EMIT outputText(text);
    }
    EventPump::doEvents();
    ReplyArrived = true;
}
