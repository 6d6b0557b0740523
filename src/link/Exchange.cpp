#include "link/Exchange.h"

#include "common/DialogService.h"

#include <QPointer>

#include <QScopeGuard>
#include <QTimer>
#include <algorithm>
#include <exception>

#include <utility>

using namespace Qt::StringLiterals;

bool Exchange::holds(const QString& key) const
{
    if (m_running && m_runningKey == key) {
        return true;
    }
    return std::any_of(m_waiting.cbegin(), m_waiting.cend(),
                       [&key](const Operation& queued) { return queued.key == key; });
}

Exchange::Asked Exchange::request(Operation operation)
{
    if (holds(operation.key)) {
        Q_EMIT alreadyAsked(operation.label);
        return Asked::AlreadyAsked;
    }
    if (busy()) {
        Q_EMIT operationAsked(operation.key, operation.label);
        m_waiting.append(std::move(operation));
        Q_EMIT lineChanged();
        return Asked::Queued;
    }
    Q_EMIT operationAsked(operation.key, operation.label);
    run(std::move(operation));
    return Asked::Ran;
}

bool Exchange::tryRun(const Operation& operation)
{
    if (busy()) {
        return false;
    }
    Q_EMIT operationAsked(operation.key, operation.label);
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
    const QList<Operation> dropped = std::exchange(m_waiting, {});
    QStringList labels;
    for (const Operation& operation : dropped) {
        labels.append(operation.label);
    }
    if (!dropped.isEmpty()) {
        Q_EMIT lineChanged();
    }
    for (const Operation& operation : dropped) {
        Q_EMIT operationEnded(operation.key, operation.label, Ended::NotRun);
    }
    return labels;
}

void Exchange::cancelRunning()
{
    if (!m_running || m_cancelling) {
        return;
    }
    m_cancelling = true;
    // What it meant to tell goes with it: the user ended it.
    m_boxesAfter.clear();
    Q_EMIT cancelRequested();
}

void Exchange::showAfter(const BoxText& box)
{
    // The same box twice says nothing more (two refreshes without an answer
    // while the first "No response" is still open).
    if (m_boxesAfter.contains(box) || m_boxesDue.contains(box) || (m_boxOpen && m_openBox == box)) {
        return;
    }
    if (m_running) {
        m_boxesAfter.append(box);
        return;
    }
    m_boxesDue.append(box);
    showBoxesSoon();
}

void Exchange::run(Operation operation)
{
    m_running = true;
    m_cancelling = false;
    m_runningKey = operation.key;
    m_runningLabel = operation.label;
    Q_EMIT lineChanged();
    // Starts at once and runs to its first wait; the rest comes from the event
    // loop. The task goes its own way: it ends the line's turn itself.
    runBody(std::move(operation));
}

QCoro::Task<void> Exchange::runBody(Operation operation)
{
    Ended how = Ended::Finished;
    QPointer<Exchange> self(this);
    try {
        if (operation.body) {
            co_await operation.body();
        }
    } catch (const LineCancelled&) {
        how = Ended::Cancelled;
    } catch (const std::exception& e) {
        // A fault of the program's, not of the server's: the line must not
        // stay taken by it.
        qCritical("Operation %s ended by an exception: %s", qUtf8Printable(operation.label),
                  e.what());
        Q_ASSERT_X(false, "Exchange", "an operation ended by an exception");
    }
    // The line went with its connection while the body unwound.
    if (self) {
        finish(operation, how);
    }
}

void Exchange::finish(const Operation& operation, Ended how)
{
    const bool cancelled = m_cancelling || how == Ended::Cancelled;
    m_running = false;
    m_cancelling = false;
    m_runningKey.clear();
    m_runningLabel.clear();
    const QList<BoxText> left = std::exchange(m_boxesAfter, {});
    if (!cancelled) {
        for (const BoxText& box : left) {
            if (!m_boxesDue.contains(box) && !(m_boxOpen && m_openBox == box)) {
                m_boxesDue.append(box);
            }
        }
    }
    Q_EMIT lineChanged();
    Q_EMIT operationEnded(operation.key, operation.label, cancelled ? Ended::Cancelled : how);
    // The next starts before the boxes open: a box left open does not hold
    // the line.
    runNextSoon();
    showBoxesSoon();
}

void Exchange::runNextSoon()
{
    if (m_waiting.isEmpty() || m_nextDue) {
        return;
    }
    // From the event loop: the next must not run inside its caller.
    m_nextDue = true;
    QTimer::singleShot(0, this, &Exchange::runNext);
}

void Exchange::runNext()
{
    m_nextDue = false;
    if (m_running || m_waiting.isEmpty()) {
        return;
    }
    run(m_waiting.takeFirst());
}

void Exchange::showBoxesSoon()
{
    if (m_boxesDue.isEmpty() || m_boxesScheduled || m_boxOpen) {
        return;
    }
    m_boxesScheduled = true;
    QTimer::singleShot(0, this, &Exchange::showBoxes);
}

void Exchange::showBoxes()
{
    m_boxesScheduled = false;
    if (!m_dialogs) {
        m_boxesDue.clear();
        return;
    }
    // One at a time: a box that opens while another is open waits for it.
    QPointer<Exchange> self(this);
    while (self && !m_boxesDue.isEmpty()) {
        m_openBox = m_boxesDue.takeFirst();
        m_boxOpen = true;
        const BoxText box = m_openBox;
        showBox(*m_dialogs, box);
        if (self) {
            m_boxOpen = false;
        }
    }
}
