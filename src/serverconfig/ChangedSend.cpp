/*
 * Runs the send plans of changed fields one at a time, each awaited before the next starts, and
 * reports which went through.
 */
#include "serverconfig/ChangedSend.h"

#include "link/CommandRunner.h"
#include "link/RconLink.h"

namespace ChangedSend {

// The list is taken by value because the loop still reads it after each suspension.
QCoro::Task<Result> send(RconLink& link, CommandRunner& runner, QList<Pending> pending)
{
    Result result;
    for (const Pending& p : pending) {
        if (p.plan.refused()) {
            link.exchange().showAfter(*p.plan.refusal);
            continue;
        }
        if (p.plan.steps.isEmpty()) {
            continue;
        }
        if (!co_await runner.run(p.plan.steps)) {
            result.complete = false;
            co_return result;
        }
        result.sent.append(p.index);
    }
    co_return result;
}

} // namespace ChangedSend
