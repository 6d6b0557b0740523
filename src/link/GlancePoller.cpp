#include "link/GlancePoller.h"

#include "common/Clock.h"
#include "common/ClockTimer.h"

#include <algorithm>
#include <optional>

#include <QHostInfo>
#include <QMetaObject>
#include <QNetworkDatagram>
#include <QRandomGenerator>
#include <QUdpSocket>

namespace {

const QByteArray kQuery = QByteArrayLiteral("\xff\xff\xff\xffgetstatus ");

// A fresh word for each query: the engine echoes it in its answer as
// \challenge\<word>, which no one who did not see the query can know.
QByteArray freshChallenge()
{
    return QByteArray::number(QRandomGenerator::system()->generate64(), 16).rightJustified(16, '0');
}

// The word an answer echoes, if any: the value of the info string's
// "challenge" key (the engine puts it first; the key is found anywhere).
std::optional<QByteArray> echoedChallenge(const QByteArray& datagram)
{
    const qsizetype start = datagram.indexOf('\n');
    if (start < 0) {
        return std::nullopt;
    }
    qsizetype end = datagram.indexOf('\n', start + 1);
    if (end < 0) {
        end = datagram.size();
    }
    const QList<QByteArray> parts = datagram.mid(start + 1, end - start - 1).split('\\');
    // "\key\value\key\value": an empty piece before the first key.
    for (qsizetype i = 1; i + 1 < parts.size(); i += 2) {
        if (parts.at(i) == "challenge") {
            return parts.at(i + 1);
        }
    }
    return std::nullopt;
}

// An IPv4 address mapped into IPv6 is the IPv4 one: it is asked on the IPv4
// socket and answers from there.
QHostAddress plain(const QHostAddress& address)
{
    bool ipv4 = false;
    const quint32 v4 = address.toIPv4Address(&ipv4);
    return ipv4 ? QHostAddress(v4) : address;
}

QString addressKey(const QHostAddress& address, quint16 port)
{
    return plain(address).toString() + u':' + QString::number(port);
}

} // namespace

GlancePoller::GlancePoller(const Clock& clock, QObject* parent)
    : QObject(parent), m_clock(clock), m_overdueCheck(new ClockTimer(clock, this))
{
    m_pace.setInterval(kTickMs);
    m_pace.setTimerType(Qt::PreciseTimer);
    connect(&m_pace, &QTimer::timeout, this, &GlancePoller::sendBatch);
    m_overdueCheck->setInterval(250);
    connect(m_overdueCheck, &ClockTimer::timeout, this, &GlancePoller::checkOverdue);
}

GlancePoller::~GlancePoller()
{
    for (const Row& row : std::as_const(m_rows)) {
        if (row.lookupId >= 0) {
            QHostInfo::abortHostLookup(row.lookupId);
        }
    }
}

quint16 GlancePoller::localPort() const
{
    return m_socket ? m_socket->localPort() : 0;
}

void GlancePoller::ensureSocket()
{
    if (m_socket) {
        return;
    }
    m_socket = new QUdpSocket(this);
    // Any free port; the servers answer to whatever port asked.
    m_socket->bind(QHostAddress(QHostAddress::AnyIPv4), 0);
    m_socket->setSocketOption(QAbstractSocket::ReceiveBufferSizeSocketOption, kReceiveBuffer);
    connect(m_socket, &QUdpSocket::readyRead, this, &GlancePoller::readPending);
}

void GlancePoller::setTargets(const QList<Target>& targets)
{
    QList<Row> rows;
    rows.reserve(targets.size());
    for (const Target& target : targets) {
        auto kept = std::find_if(m_rows.begin(), m_rows.end(),
                                 [&](const Row& r) { return r.target == target; });
        if (kept != m_rows.end()) {
            Row row = std::move(*kept);
            kept->target = {}; // taken: a second entry of the same server starts afresh
            kept->lookupId = -1;
            row.queued = false;
            rows.append(std::move(row));
            continue;
        }
        Row row;
        row.target = target;
        QHostAddress literal;
        if (literal.setAddress(target.host)) {
            row.address = plain(literal);
        }
        rows.append(std::move(row));
    }
    for (const Row& old : std::as_const(m_rows)) {
        if (old.lookupId >= 0) {
            QHostInfo::abortHostLookup(old.lookupId);
        }
    }
    m_rows = std::move(rows);
    m_queue.clear();
    m_queueHead = 0;
    m_pace.stop();
    rebuildAddresses();
}

void GlancePoller::rebuildAddresses()
{
    m_byAddress.clear();
    for (int i = 0; i < m_rows.size(); ++i) {
        const Row& row = m_rows.at(i);
        if (!row.address.isNull()) {
            m_byAddress.insert(addressKey(row.address, row.target.port), i);
        }
    }
}

void GlancePoller::refresh()
{
    const qint64 now = m_clock.nowMs();
    for (int i = 0; i < m_rows.size(); ++i) {
        Row& row = m_rows[i];
        if (row.askedAtMs >= 0 && now - row.askedAtMs < kGiveUpMs) {
            continue;
        }
        row.askedAtMs = -1;
        if (row.address.isNull()) {
            if (row.lookupId < 0 && !row.target.host.isEmpty()) {
                row.lookupId =
                    QHostInfo::lookupHost(row.target.host, this, [this, i](const QHostInfo& info) {
                        hostLookedUp(i, info);
                    });
            } else if (row.target.host.isEmpty()) {
                markOverdue(i);
            }
            continue;
        }
        enqueue(i);
    }
}

void GlancePoller::hostLookedUp(int index, const QHostInfo& info)
{
    if (index >= m_rows.size() || m_rows.at(index).lookupId != info.lookupId()) {
        return;
    }
    Row& row = m_rows[index];
    row.lookupId = -1;
    for (const QHostAddress& address : info.addresses()) {
        if (address.protocol() == QAbstractSocket::IPv4Protocol) {
            row.address = address;
            m_byAddress.insert(addressKey(address, row.target.port), index);
            enqueue(index);
            return;
        }
    }
    markOverdue(index);
}

void GlancePoller::enqueue(int index)
{
    Row& row = m_rows[index];
    if (row.queued) {
        return;
    }
    row.queued = true;
    m_queue.append(index);
    // The pace: a batch now when the timer is idle, then a batch a tick; the
    // timer runs on for one tick past the last batch, so back-to-back
    // refreshes never go faster.
    if (!m_pace.isActive()) {
        m_pace.start();
        QMetaObject::invokeMethod(this, &GlancePoller::sendBatch, Qt::QueuedConnection);
        m_batchPosted = true;
    }
}

void GlancePoller::sendBatch()
{
    const bool fromTimer = !m_batchPosted;
    m_batchPosted = false;
    if (m_queueHead >= m_queue.size()) {
        m_queue.clear();
        m_queueHead = 0;
        if (fromTimer) {
            m_pace.stop();
        }
        return;
    }
    ensureSocket();
    const qint64 now = m_clock.nowMs();
    for (int sent = 0; sent < kBatch && m_queueHead < m_queue.size(); ++sent) {
        const int i = m_queue.at(m_queueHead++);
        Row& row = m_rows[i];
        row.queued = false;
        row.askedAtMs = now;
        row.overdue = false;
        row.challenge = freshChallenge();
        m_socket->writeDatagram(kQuery + row.challenge, row.address, row.target.port);
        if (row.state == State::NotAsked) {
            row.state = State::Asking;
            Q_EMIT rowChanged(i);
        }
    }
    if (!m_overdueCheck->isActive()) {
        m_overdueCheck->start();
    }
}

void GlancePoller::readPending()
{
    m_readPosted = false;
    if (!m_socket) {
        return;
    }
    for (int n = 0; n < kReadBatch && m_socket->hasPendingDatagrams(); ++n) {
        // One byte more than the game ever sends tells an oversized datagram.
        const QNetworkDatagram datagram = m_socket->receiveDatagram(kMaxDatagram + 1);
        if (!datagram.isValid() || datagram.data().size() > kMaxDatagram) {
            continue;
        }
        take(datagram.data(), datagram.senderAddress(),
             static_cast<quint16>(datagram.senderPort()));
    }
    if (m_socket->hasPendingDatagrams() && !m_readPosted) {
        m_readPosted = true;
        QMetaObject::invokeMethod(this, &GlancePoller::readPending, Qt::QueuedConnection);
    }
}

void GlancePoller::take(const QByteArray& datagram, const QHostAddress& from, quint16 port)
{
    const auto match = m_byAddress.equal_range(addressKey(from, port));
    if (match.first == match.second) {
        return;
    }
    const std::optional<ServerGlance> glance = parseServerGlance(datagram);
    if (!glance) {
        return;
    }
    const std::optional<QByteArray> echoed = echoedChallenge(datagram);
    const qint64 now = m_clock.nowMs();
    for (auto it = match.first; it != match.second; ++it) {
        const int i = it.value();
        Row& row = m_rows[i];
        if (row.askedAtMs < 0) {
            continue; // not asked, or answered already
        }
        if (echoed) {
            if (*echoed != row.challenge) {
                continue; // forged, or an answer to an older query
            }
            row.echoes = true;
            row.unchecked = false;
        } else if (row.echoes) {
            continue; // it always echoed: this answer is not its own
        } else {
            // A server that never echoes is believed, and shown as unchecked.
            row.unchecked = true;
        }
        row.glance = *glance;
        row.pingMs = static_cast<int>(qMin<qint64>(now - row.askedAtMs, 999999));
        row.answeredAt = QTime::currentTime();
        row.state = State::Answering;
        row.askedAtMs = -1;
        row.overdue = false;
        Q_EMIT rowChanged(i);
    }
}

void GlancePoller::markOverdue(int index)
{
    Row& row = m_rows[index];
    row.overdue = true;
    const State next = row.answeredAt.isValid() ? State::NoAnswer : State::NeverAnswered;
    if (row.state != next) {
        row.state = next;
        Q_EMIT rowChanged(index);
    }
}

void GlancePoller::checkOverdue()
{
    // Qt may miss the socket's notice when someone pumps events without
    // waiting (the answers then wait unread in the socket): read here too.
    if (m_socket && m_socket->hasPendingDatagrams() && !m_readPosted) {
        readPending();
    }
    const qint64 now = m_clock.nowMs();
    bool waiting = false;
    for (int i = 0; i < m_rows.size(); ++i) {
        Row& row = m_rows[i];
        if (row.askedAtMs < 0) {
            continue;
        }
        const qint64 age = now - row.askedAtMs;
        if (age >= kGiveUpMs) {
            row.askedAtMs = -1;
            continue;
        }
        waiting = true;
        if (!row.overdue && age >= kAnswerWaitMs) {
            markOverdue(i);
        }
    }
    if (!waiting && m_queueHead >= m_queue.size()) {
        m_overdueCheck->stop();
    }
}
