#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>

#include <functional>

namespace Bench {

// Runs the event loop until `done` or `limitMs` has passed; false at the
// limit. For the benchmarks' own waits between the runs they measure, never
// inside an operation.
inline bool waitFor(const std::function<bool()>& done, qint64 limitMs)
{
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > limitMs) {
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    }
    return true;
}

} // namespace Bench
