#pragma once

#include "serverconfig/SendPlan.h"

#include <QCoroTask>
#include <QList>

class CommandRunner;
class RconLink;

// The delta of a Send, inside its operation: the fields whose changed flag was
// raised when the Send was clicked, each with what it would send.
namespace ChangedSend {

struct Pending
{
    // The field's place in its tab's table.
    int index = 0;
    SendPlan plan;
};

struct Result
{
    // The fields whose steps all went through, in order: their flags come down.
    QList<int> sent;
    // No field was left unsent for want of an answer.
    bool complete = true;
};

// Runs each plan in order. A refused plan leaves its box to open after the
// operation and sends nothing for that field; a plan without steps sends
// nothing either; the Send goes on with the next field. A command without an
// answer ends the Send there: that field and those after it stay unsent, so
// the next Send tries them again.
[[nodiscard]] QCoro::Task<Result> send(RconLink& link, CommandRunner& runner,
                                       QList<Pending> pending);

} // namespace ChangedSend
