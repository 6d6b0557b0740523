#pragma once

#include "common/BoxText.h"
#include "common/CommandStep.h"

#include <QCoroTask>
#include <QList>
#include <QString>

#include <optional>

class CommandRunner;
class RconLink;

// What one operation of the configuration tabs sends, or why it sends nothing.
// A tab shows the refusal (when there is one) and otherwise hands the steps to
// CommandRunner::run.
struct SendPlan
{
    QList<CommandStep> steps;
    // The box to show instead of sending; the steps are empty then.
    std::optional<BoxText> refusal;

    bool refused() const { return refusal.has_value(); }

    static SendPlan of(QList<CommandStep> steps) { return {std::move(steps), std::nullopt}; }
    static SendPlan refuse(BoxText box) { return {{}, std::move(box)}; }
};

// What running one plan did.
struct PlanRun
{
    // Connected when it began; otherwise the "Not Connected" box is due.
    bool connected = false;
    // The plan was refused: its box is due, nothing was sent.
    bool refused = false;
    // Every step was sent and answered.
    bool complete = false;
};

// One plan as an operation's body: requireConnection(), then the refusal's box
// (after the operation) or CommandRunner::run of the steps. Nothing happens
// for a plan without steps, not even the connection check.
[[nodiscard]] QCoro::Task<PlanRun> runPlan(RconLink& link, CommandRunner& runner, SendPlan plan);

namespace SendPlanBoxes {

// A value that goes to the server between double quotes holds a double quote
// itself: the server would end the value there. `field` is the caption the
// user knows the field by.
BoxText doubleQuoteIn(const QString& field);
// The box for a value holding a character the server would not keep as sent
// (GameCommand::unsendableIn): the double quote's box, or the percent sign's.
BoxText unsendableIn(const QString& field, QChar character);

} // namespace SendPlanBoxes
