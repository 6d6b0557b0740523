/*
 * Runs the Qt event loop by hand until a deadline on the given clock or a caller's condition ends
 * the wait.
 */
#include "support/EventPump.h"

#include "common/Clock.h"

#include <QCoreApplication>
#include <QTimer>

namespace EventPump {

void doEvents()
{
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

void waitUntil(const Clock& clock, qint64 deadlineMs)
{
    waitUntil(clock, deadlineMs, {});
}

void waitUntil(const Clock& clock, qint64 deadlineMs, const std::function<bool()>& done)
{
    QTimer wake;
    wake.setSingleShot(true);
    qint64 now = clock.nowMs();
    while (now < deadlineMs && !(done && done())) {
        if (!wake.isActive()) {
            // At least 1 ms, so a remainder that converts to zero still sleeps; at most 86400000,
            // which fits an int. An early wake-up just starts the timer again.
            const qint64 realMs = clock.toRealMs(deadlineMs - now);
            wake.start(static_cast<int>(qBound(qint64{1}, realMs, qint64{24} * 3600 * 1000)));
        }
        // Sleeps until the next event, at the latest until `wake` fires.
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        now = clock.nowMs();
    }
}

} // namespace EventPump
