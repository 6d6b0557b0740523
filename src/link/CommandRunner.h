#pragma once

#include "common/CommandStep.h"

#include <QCoroTask>
#include <QList>
#include <QString>

class DialogService;
class Outputs;
class RconLink;
class SharedState;

// Runs the commands of one operation (a Send, a Set, a quick command, a preset)
// against the server, the way every tab does it:
// - nothing happens while not connected but one "Not Connected" box;
// - a command the server does not answer ends the operation there: its log line
//   is not written and nothing after it is sent, so the caller can leave that
//   field's changed flag raised and the next Send tries it again;
// - a command that acts (a broadcast, a map load) is sent once and counts as
//   done when its answer comes (a map command: when the load is over);
// - with more than one command, the progress window says which runs.
class CommandRunner
{
public:
    CommandRunner(RconLink& link, const SharedState& state, Outputs& outputs,
                  DialogService& dialogs);

    // True when connected; otherwise the "Not Connected" box: at once outside
    // an operation, once the running one has ended inside it.
    bool requireConnection();

    // Runs the steps in order, inside an operation of the line; true when every
    // one was sent and answered. Does not check the connection itself.
    [[nodiscard]] QCoro::Task<bool> run(QList<CommandStep> steps);
    [[nodiscard]] QCoro::Task<bool> run(CommandStep step)
    {
        return run(QList<CommandStep>{std::move(step)});
    }

    // The log line for a command sent once that got no answer.
    static QString noAnswerLine(const QString& command);

private:
    RconLink& m_link;
    const SharedState& m_state;
    Outputs& m_outputs;
    DialogService& m_dialogs;
};
