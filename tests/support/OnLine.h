#pragma once

#include "link/Exchange.h"
#include "link/RconLink.h"

#include <QCoreApplication>
#include <QCoroTask>
#include <QDeadlineTimer>

#include <optional>
#include <type_traits>
#include <utility>

namespace OnLine {

template <typename Task> struct TaskValue;
template <typename T> struct TaskValue<QCoro::Task<T>>
{
    using type = T;
};

// Waits, handling events, until `done` holds or `realMs` of wall time passed.
template <typename Done> bool waitUntil(Done&& done, int realMs = 120'000)
{
    const QDeadlineTimer deadline(realMs);
    while (!done() && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    }
    return done();
}

// Runs `make()` (a coroutine of the link's commands) as one operation of the
// link's line, the way the window's features do, and waits for it to end.
// Returns what it returned; empty when it did not finish (cancelled, or the
// line was taken and it never got its turn in time). The boxes it left have
// been shown when this returns.
template <typename Make>
auto run(RconLink& link, Make&& make, const QString& label = QStringLiteral("Test"))
{
    using Task = std::invoke_result_t<Make>;
    using T = typename TaskValue<Task>::type;
    bool ended = false;
    const QMetaObject::Connection watch =
        QObject::connect(&link.exchange(), &Exchange::operationEnded, &link.exchange(),
                         [&ended, label](const QString& key, const QString&, Exchange::Ended) {
                             if (key == label) {
                                 ended = true;
                             }
                         });
    if constexpr (std::is_void_v<T>) {
        link.exchange().request(label, label, [&make]() -> QCoro::Task<void> { co_await make(); });
        waitUntil([&ended, &link] { return ended && !link.exchange().boxesPending(); });
        QObject::disconnect(watch);
        return ended;
    } else {
        std::optional<T> result;
        link.exchange().request(
            label, label, [&make, &result]() -> QCoro::Task<void> { result = co_await make(); });
        waitUntil([&ended, &link] { return ended && !link.exchange().boxesPending(); });
        QObject::disconnect(watch);
        return result;
    }
}

} // namespace OnLine
