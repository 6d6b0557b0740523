/*
 * Sends one console command per call, waits for the reply, writes to the message log and hands the
 * outcome back to the caller.
 */
#include "link/ConsoleCommands.h"

#include "link/CommandRunner.h"
#include "link/Outputs.h"

using namespace Qt::StringLiterals;

namespace ConsoleCommands {

QCoro::Task<Result> sendTyped(RconLink& link, Outputs& outputs, QString text)
{
    const RconLink::Reply reply = co_await link.sendOnce(text, true);
    // Logged whatever the outcome, but only after the wait, so an exception from the send leaves
    // no line.
    outputs.AddMessageLog(text);
    if (reply.outcome == RconLink::Outcome::NoAnswer) {
        outputs.AddMessageLog(CommandRunner::noAnswerLine(text));
    }
    co_return Result{reply.outcome};
}

QCoro::Task<Result> askStatus(RconLink& link, Outputs& outputs)
{
    const RconLink::Reply reply = co_await link.sendinfo(u"Status"_s, true);
    // Says that the status was asked for, not that it came: the outcome tells that.
    outputs.AddMessageLog(u"Server Status requested"_s);
    co_return Result{reply.outcome};
}

QCoro::Task<Result> askServerInfo(RconLink& link, Outputs& outputs)
{
    const RconLink::Reply reply = co_await link.sendinfo(u"serverinfo"_s, true);
    outputs.AddMessageLog(u"Server Info requested"_s);
    co_return Result{reply.outcome};
}

} // namespace ConsoleCommands
