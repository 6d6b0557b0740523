/*
 * Runs operations one at a time and queues what is asked for meanwhile. request and tryRun run the
 * body directly on a free line; when it ends, the guard in run frees the line and a zero timer
 * starts the next in the order asked. m_running and m_waiting together make the line busy, so a
 * new request cannot overtake a queued one.
 */
#include "link/Exchange.h"

#include <QScopeGuard>
#include <QTimer>

#include <utility>

using namespace Qt::StringLiterals;

Exchange::Asked Exchange::request(Operation operation)
{
    // Checked before busy(), so a repeated key is not queued behind itself.
    if (m_running && m_runningKey == operation.key) {
        return Asked::AlreadyAsked;
    }
    for (const Operation& queued : std::as_const(m_waiting)) {
        if (queued.key == operation.key) {
            return Asked::AlreadyAsked;
        }
    }
    if (busy()) {
        m_waiting.append(std::move(operation));
        Q_EMIT lineChanged();
        return Asked::Queued;
    }
    run(operation);
    return Asked::Ran;
}

bool Exchange::tryRun(const Operation& operation)
{
    if (busy()) {
        return false;
    }
    run(operation);
    return true;
}

QStringList Exchange::waiting() const
{
    QStringList labels;
    for (const Operation& queued : m_waiting) {
        labels.append(queued.label);
    }
    return labels;
}

QString Exchange::waitingText() const
{
    const QStringList labels = waiting();
    return labels.isEmpty() ? QString() : u"Waiting: "_s + labels.join(u", "_s);
}

QStringList Exchange::dropWaiting()
{
    QStringList labels = waiting();
    m_waiting.clear();
    if (!labels.isEmpty()) {
        Q_EMIT lineChanged();
    }
    return labels;
}

void Exchange::run(const Operation& operation)
{
    m_running = true;
    m_runningKey = operation.key;
    m_runningLabel = operation.label;
    Q_EMIT lineChanged();
    // Frees the line even if the body throws, and before the signal, so listeners no longer see
    // the old operation as running.
    const auto ended = qScopeGuard([this] {
        m_running = false;
        m_runningKey.clear();
        m_runningLabel.clear();
        Q_EMIT lineChanged();
        runNextSoon();
    });
    if (operation.body) {
        operation.body();
    }
}

void Exchange::runNextSoon()
{
    if (m_waiting.isEmpty() || m_nextDue) {
        return;
    }
    // From the event loop: the one that ended may itself sit inside a wait of
    // someone's modal box, and the next must not run inside its caller.
    m_nextDue = true;
    QTimer::singleShot(0, this, &Exchange::runNext);
}

void Exchange::runNext()
{
    m_nextDue = false;
    // The queue may have been dropped, or another operation started, since the timer was set; the
    // end of that one sets the timer again.
    if (m_running || m_waiting.isEmpty()) {
        return;
    }
    const Operation next = m_waiting.takeFirst();
    run(next);
}
