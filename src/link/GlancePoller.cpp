#include "link/GlancePoller.h"

#include "common/Clock.h"
#include "common/ClockTimer.h"

#include <algorithm>
#include <optional>

#include <QHostInfo>
#include <QMetaObject>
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
std::optional<QByteArrayView> echoedChallenge(QByteArrayView datagram)
{
    const qsizetype start = datagram.indexOf('\n');
    if (start < 0) {
        return std::nullopt;
    }
    QByteArrayView info = datagram.sliced(start + 1);
    if (const qsizetype end = info.indexOf('\n'); end >= 0) {
        info = info.first(end);
    }
    // "\key\value\key\value": an empty piece before the first key.
    if (!info.startsWith('\\')) {
        return std::nullopt;
    }
    qsizetype at = 1;
    while (at < info.size()) {
        const qsizetype keyEnd = info.indexOf('\\', at);
        if (keyEnd < 0) {
            return std::nullopt;
        }
        qsizetype valueEnd = info.indexOf('\\', keyEnd + 1);
        if (valueEnd < 0) {
            valueEnd = info.size();
        }
        if (info.sliced(at, keyEnd - at) == "challenge") {
            return info.sliced(keyEnd + 1, valueEnd - keyEnd - 1);
        }
        at = valueEnd + 1;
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

// The socket is IPv4: only an IPv4 address (mapped or not) can answer on it.
std::optional<quint64> addressKey(const QHostAddress& address, quint16 port)
{
    bool ipv4 = false;
    const quint32 v4 = address.toIPv4Address(&ipv4);
    if (!ipv4) {
        return std::nullopt;
    }
    return (quint64(v4) << 16) | port;
}

QString targetKey(const GlancePoller::Target& target)
{
    return target.host + u'\x1f' + QString::number(target.port);
}

} // namespace

GlancePoller::GlancePoller(const Clock& clock, QObject* parent)
    : QObject(parent), m_clock(clock), m_overdueCheck(new ClockTimer(clock, this)),
      m_buffer(kMaxDatagram + 1, Qt::Uninitialized)
{
    m_retryTimer.setSingleShot(true);
    m_retryTimer.setTimerType(Qt::PreciseTimer);
    connect(&m_retryTimer, &QTimer::timeout, this, &GlancePoller::passDueTimes);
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
    // The system may grant less than asked: no more answers are asked for at
    // once than what it grants can hold.
    const int granted =
        m_socket->socketOption(QAbstractSocket::ReceiveBufferSizeSocketOption).toInt();
    m_window = QueryWindow(granted > 0 ? granted / kAnswerFootprint : QueryWindow::kInitial);
    connect(m_socket, &QUdpSocket::readyRead, this, &GlancePoller::readPending);
}

void GlancePoller::setTargets(const QList<Target>& targets)
{
    // Each old row by its server, so that a long list is matched at once.
    QMultiHash<QString, int> old;
    old.reserve(m_rows.size());
    for (int i = static_cast<int>(m_rows.size()) - 1; i >= 0; --i) {
        old.insert(targetKey(m_rows.at(i).target), i);
    }
    QList<Row> rows;
    rows.reserve(targets.size());
    QList<bool> taken(m_rows.size(), false);
    for (const Target& target : targets) {
        if (old.isEmpty()) {
            // Many servers share a host: its address is read once for a run of them.
            rows.append(!rows.isEmpty() && rows.constLast().target.host == target.host
                            ? sameHost(rows.constLast(), target)
                            : newRow(target));
            continue;
        }
        const QString key = targetKey(target);
        auto kept = old.find(key);
        while (kept != old.end() && kept.key() == key && taken.at(kept.value())) {
            ++kept;
        }
        if (kept != old.end() && kept.key() == key) {
            // A second entry of the same server starts afresh.
            taken[kept.value()] = true;
            rows.append(std::move(m_rows[kept.value()]));
            continue;
        }
        rows.append(newRow(target));
    }
    for (int i = 0; i < m_rows.size(); ++i) {
        if (!taken.at(i) && m_rows.at(i).lookupId >= 0) {
            QHostInfo::abortHostLookup(m_rows.at(i).lookupId);
        }
    }
    m_rows = std::move(rows);
    reindex();
}

GlancePoller::Row GlancePoller::newRow(const Target& target)
{
    Row row;
    row.target = target;
    QHostAddress literal;
    if (literal.setAddress(target.host)) {
        row.address = plain(literal);
    }
    return row;
}

GlancePoller::Row GlancePoller::sameHost(const Row& neighbour, const Target& target)
{
    Row row;
    row.target = target;
    row.address = neighbour.lookupId < 0 ? neighbour.address : QHostAddress();
    return row;
}

void GlancePoller::appendTarget(const Target& target)
{
    m_rows.append(newRow(target));
    const Row& row = m_rows.constLast();
    if (const auto key = addressKey(row.address, row.target.port)) {
        m_byAddress.insert(*key, static_cast<int>(m_rows.size()) - 1);
    }
}

void GlancePoller::removeTarget(int index)
{
    if (index < 0 || index >= m_rows.size()) {
        return;
    }
    if (m_rows.at(index).lookupId >= 0) {
        QHostInfo::abortHostLookup(m_rows.at(index).lookupId);
    }
    m_rows.removeAt(index);
    reindex();
}

void GlancePoller::reindex()
{
    // The waits and queues held the old positions: they are made again.
    ++m_generation;
    m_due = {};
    m_retries.clear();
    m_fresh.clear();
    m_inFlight = 0;
    for (int i = 0; i < m_rows.size(); ++i) {
        Row& row = m_rows[i];
        const int tries = static_cast<int>(row.tries.size());
        if (row.inFlight) {
            ++m_inFlight;
            m_due.push({row.releaseAtMs, i, tries, m_generation, false});
        }
        if (row.retryAtMs >= 0) {
            m_due.push({row.retryAtMs, i, tries, m_generation, true});
        }
        if (row.queued) {
            (row.tries.isEmpty() ? m_fresh : m_retries).push_back(i);
        }
    }
    m_retryArmedFor = -1;
    armRetryTimer();
    rebuildAddresses();
    if (!m_fresh.empty() || !m_retries.empty()) {
        postSend();
    }
}

void GlancePoller::rebuildAddresses()
{
    m_byAddress.clear();
    m_byAddress.reserve(m_rows.size());
    for (int i = 0; i < m_rows.size(); ++i) {
        const Row& row = m_rows.at(i);
        if (const auto key = addressKey(row.address, row.target.port)) {
            m_byAddress.insert(*key, i);
        }
    }
}

void GlancePoller::release(Row& row)
{
    if (row.inFlight) {
        row.inFlight = false;
        --m_inFlight;
    }
}

void GlancePoller::endRound(Row& row)
{
    release(row);
    row.askedAtMs = -1;
    row.retryAtMs = -1;
    row.tries.clear();
}

void GlancePoller::refresh()
{
    const qint64 now = m_clock.nowMs();
    for (int i = 0; i < m_rows.size(); ++i) {
        ask(i, now);
    }
}

void GlancePoller::refreshRow(int index)
{
    if (index >= 0 && index < m_rows.size()) {
        ask(index, m_clock.nowMs());
    }
}

void GlancePoller::ask(int index, qint64 now)
{
    Row& row = m_rows[index];
    const bool spent = row.tries.size() >= kTries && !row.inFlight && row.retryAtMs < 0;
    if (row.askedAtMs >= 0 && now - row.askedAtMs < kGiveUpMs && !spent) {
        return;
    }
    endRound(row);
    if (row.address.isNull()) {
        if (row.lookupId < 0 && !row.target.host.isEmpty()) {
            row.lookupId =
                QHostInfo::lookupHost(row.target.host, this, &GlancePoller::hostLookedUp);
        } else if (row.target.host.isEmpty()) {
            markOverdue(index);
        }
        return;
    }
    enqueue(index);
}

void GlancePoller::hostLookedUp(const QHostInfo& info)
{
    const auto found = std::find_if(m_rows.begin(), m_rows.end(),
                                    [&](const Row& r) { return r.lookupId == info.lookupId(); });
    if (found == m_rows.end()) {
        return;
    }
    const int index = static_cast<int>(found - m_rows.begin());
    Row& row = *found;
    row.lookupId = -1;
    for (const QHostAddress& address : info.addresses()) {
        if (const auto key = addressKey(address, row.target.port)) {
            row.address = plain(address);
            m_byAddress.insert(*key, index);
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
    m_fresh.push_back(index);
    postSend();
}

void GlancePoller::postSend()
{
    if (!m_sendPosted) {
        m_sendPosted = true;
        QMetaObject::invokeMethod(this, &GlancePoller::sendSome, Qt::QueuedConnection);
    }
}

qint64 GlancePoller::retryWait(const Row& row) const
{
    // A server known to be slow is given twice its last round trip.
    qint64 wait = qMax(m_window.retryAfterMs(), row.pingMs > 0 ? 2 * qint64(row.pingMs) : 0);
    for (qsizetype t = 1; t < row.tries.size() && wait < kMaxRetryWaitMs; ++t) {
        wait *= 2;
    }
    return qMin(wait, kMaxRetryWaitMs);
}

bool GlancePoller::sendTry(int index, qint64 now)
{
    Row& row = m_rows[index];
    const QByteArray word = freshChallenge();
    if (m_socket->writeDatagram(kQuery + word, row.address, row.target.port) < 0 &&
        m_socket->error() == QAbstractSocket::TemporaryError) {
        return false; // the system's send buffer is full: sent again shortly
    }
    // Any other failure (no route to the host) is a query that is lost.
    ++m_queriesSent;
    if (row.tries.isEmpty()) {
        row.askedAtMs = now;
        row.overdue = false;
        row.aliveBefore = row.state == State::Answering;
    }
    row.tries.append({word, now});
    row.inFlight = true;
    ++m_inFlight;
    const qint64 retry = retryWait(row);
    row.retryAtMs = now + retry;
    row.releaseAtMs = now + qMin(retry, m_window.holdMs());
    const int tries = static_cast<int>(row.tries.size());
    m_due.push({row.releaseAtMs, index, tries, m_generation, false});
    m_due.push({row.retryAtMs, index, tries, m_generation, true});
    if (row.state == State::NotAsked) {
        row.state = State::Asking;
        Q_EMIT rowChanged(index);
    }
    return true;
}

void GlancePoller::sendSome()
{
    m_sendPosted = false;
    if (m_retries.empty() && m_fresh.empty()) {
        return;
    }
    ensureSocket();
    const qint64 now = m_clock.nowMs();
    bool blocked = false;
    for (int sent = 0; m_inFlight < m_window.size() && sent < kSendBatch;) {
        std::deque<int>& queue = m_retries.empty() ? m_fresh : m_retries;
        if (queue.empty()) {
            break;
        }
        const int i = queue.front();
        queue.pop_front();
        Row& row = m_rows[i];
        // A retry whose round ended meanwhile, or a row queued twice, is passed over.
        // (A retry queued before its round was given up goes as a first query.)
        const bool wanted =
            row.queued && !row.inFlight &&
            (row.tries.isEmpty() || (row.askedAtMs >= 0 && row.tries.size() < kTries));
        if (!wanted) {
            continue;
        }
        if (!sendTry(i, now)) {
            queue.push_front(i);
            blocked = true;
            break;
        }
        row.queued = false;
        ++sent;
    }
    if (blocked) {
        QTimer::singleShot(1, this, &GlancePoller::sendSome);
    } else if (m_inFlight < m_window.size() && (!m_retries.empty() || !m_fresh.empty())) {
        postSend();
    }
    armRetryTimer();
    if (!m_overdueCheck->isActive()) {
        m_overdueCheck->start();
    }
}

void GlancePoller::armRetryTimer()
{
    if (m_due.empty()) {
        m_retryTimer.stop();
        m_retryArmedFor = -1;
        return;
    }
    const qint64 next = m_due.top().atMs;
    if (m_retryTimer.isActive() && m_retryArmedFor >= 0 && m_retryArmedFor <= next) {
        return;
    }
    m_retryArmedFor = next;
    const qint64 wait = qMax<qint64>(0, next - m_clock.nowMs());
    m_retryTimer.start(static_cast<int>(m_clock.toRealMs(wait)));
}

void GlancePoller::passDueTimes()
{
    m_retryArmedFor = -1;
    // Answers waiting unread (the event loop was held up) are not lost.
    if (m_socket && m_socket->hasPendingDatagrams()) {
        readPending();
    }
    const qint64 now = m_clock.nowMs();
    bool send = false;
    while (!m_due.empty() && m_due.top().atMs <= now) {
        const Due due = m_due.top();
        m_due.pop();
        if (due.generation != m_generation || due.row >= m_rows.size()) {
            continue;
        }
        Row& row = m_rows[due.row];
        if (row.askedAtMs < 0 || row.tries.size() != due.tryCount) {
            continue; // answered, or a later try is out
        }
        if (!due.retry) {
            send = send || row.inFlight;
            release(row);
            continue;
        }
        release(row);
        row.retryAtMs = -1;
        // A server that answered its last round and now says nothing shows
        // the link dropping queries; one that never answered may be down.
        if (row.aliveBefore) {
            m_window.lost(row.tries.constLast().sentAtMs, now);
        }
        if (row.tries.size() < kTries && !row.queued) {
            row.queued = true;
            m_retries.push_back(due.row);
            send = true;
        }
    }
    if (send) {
        sendSome();
    }
    armRetryTimer();
}

void GlancePoller::readPending()
{
    m_readPosted = false;
    if (!m_socket) {
        return;
    }
    QHostAddress from;
    quint16 port = 0;
    for (int n = 0; n < kReadBatch && m_socket->hasPendingDatagrams(); ++n) {
        // One byte more than the game ever sends tells an oversized datagram.
        const qint64 size = m_socket->readDatagram(m_buffer.data(), kMaxDatagram + 1, &from, &port);
        if (size < 0 || size > kMaxDatagram) {
            continue;
        }
        take(QByteArrayView(m_buffer.constData(), size), from, port);
    }
    if (m_socket->hasPendingDatagrams() && !m_readPosted) {
        m_readPosted = true;
        QMetaObject::invokeMethod(this, &GlancePoller::readPending, Qt::QueuedConnection);
    }
    // The answers opened the window: the next queries go at once.
    if (m_inFlight < m_window.size() && (!m_retries.empty() || !m_fresh.empty())) {
        sendSome();
    }
}

void GlancePoller::take(QByteArrayView datagram, const QHostAddress& from, quint16 port)
{
    const std::optional<quint64> key = addressKey(from, port);
    if (!key) {
        return;
    }
    const auto match = m_byAddress.equal_range(*key);
    if (match.first == match.second) {
        return;
    }
    const std::optional<ServerGlance> glance = parseServerGlance(datagram);
    if (!glance) {
        return;
    }
    const std::optional<QByteArrayView> echoed = echoedChallenge(datagram);
    const qint64 now = m_clock.nowMs();
    for (auto it = match.first; it != match.second; ++it) {
        const int i = it.value();
        Row& row = m_rows[i];
        if (row.askedAtMs < 0 || row.tries.isEmpty()) {
            continue; // not asked, or answered already
        }
        // The try the answer is for, when it says; else the last one.
        qsizetype answers = row.tries.size() - 1;
        bool known = row.tries.size() == 1;
        if (echoed) {
            const auto own = std::find_if(row.tries.cbegin(), row.tries.cend(),
                                          [&](const Try& t) { return t.word == *echoed; });
            if (own == row.tries.cend()) {
                continue; // forged, or an answer to an older round
            }
            answers = own - row.tries.cbegin();
            known = true;
            row.echoes = true;
            row.unchecked = false;
        } else if (row.echoes) {
            continue; // it always echoed: this answer is not its own
        } else {
            // A server that never echoes is believed, and shown as unchecked.
            row.unchecked = true;
        }
        const qint64 roundTrip = now - row.tries.at(answers).sentAtMs;
        if (row.inFlight) {
            m_window.answered(known ? roundTrip : -1);
        } else if (known) {
            m_window.timed(roundTrip); // a late answer: the waits were too short
        }
        // An answer to a retry shows the first query lost on a server that is
        // up. One that says it answers the first query came late, and the
        // retry was needless (the round trip taken raises the waits); one that
        // does not say may be either, and counts as a loss.
        if (answers > 0 || (!known && row.tries.size() > 1)) {
            m_window.lost(row.tries.constFirst().sentAtMs, now);
        }
        endRound(row);
        row.glance = *glance;
        row.pingMs = static_cast<int>(qMin<qint64>(roundTrip, 999999));
        row.answeredAt = m_clock.wallTime().time();
        row.answeredAtMs = now;
        row.state = State::Answering;
        row.overdue = false;
        Q_EMIT rowChanged(i);
    }
}

// Tells a server that has answered before from one that never has, and signals only a change, so a
// server that stays down does not signal at every refresh.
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
            endRound(row);
            continue;
        }
        waiting = true;
        if (!row.overdue && age >= kAnswerWaitMs) {
            markOverdue(i);
        }
    }
    if (!waiting && m_fresh.empty() && m_retries.empty()) {
        m_overdueCheck->stop();
    }
}
