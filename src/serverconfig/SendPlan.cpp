/*
 * Carries out a prepared plan as one coroutine and builds the message boxes for values that cannot
 * be sent. A plan passes up to three gates, no steps, no connection and refusal, before its steps
 * reach the runner, and the returned PlanRun tells the caller how far it got.
 */
#include "serverconfig/SendPlan.h"

#include "link/CommandRunner.h"
#include "link/RconLink.h"

using namespace Qt::StringLiterals;

QCoro::Task<PlanRun> runPlan(RconLink& link, CommandRunner& runner, SendPlan plan)
{
    PlanRun ran;
    if (!plan.refused() && plan.steps.isEmpty()) {
        co_return ran;
    }
    if (!runner.requireConnection()) {
        co_return ran;
    }
    ran.connected = true;
    // A refusal is looked at after the connection check, so an unconnected user does not get the
    // refusal box.
    if (plan.refused()) {
        ran.refused = true;
        link.exchange().showAfter(*plan.refusal);
        co_return ran;
    }
    ran.complete = co_await runner.run(plan.steps);
    co_return ran;
}

namespace SendPlanBoxes {

BoxText doubleQuoteIn(const QString& field)
{
    return {u"Double quote not allowed"_s,
            u"\""_s + field +
                u"\" holds a double quote (\").\r"
                u"The server reads the value up to the next double quote, so it cannot be "
                u"sent.\rRemove it and try again; nothing was sent for this field."_s,
            DialogService::Icon::Exclamation};
}

BoxText unsendableIn(const QString& field, QChar character)
{
    // Any character other than the double quote gets the percent sign's box, so a further
    // forbidden character would need a branch of its own here.
    if (character == u'"') {
        return doubleQuoteIn(field);
    }
    return {u"Percent sign not allowed"_s,
            u"\""_s + field +
                u"\" holds a percent sign (%).\r"
                u"The server reads it as a full stop, so it would keep another value than the "
                u"one sent.\rRemove it and try again; nothing was sent for this field."_s,
            DialogService::Icon::Exclamation};
}

} // namespace SendPlanBoxes
