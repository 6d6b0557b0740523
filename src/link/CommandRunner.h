#pragma once

#include <QList>
#include <QString>

class DialogService;
class Outputs;
class RconLink;
class SharedState;

// One command of an operation that changes the server, with what follows it.
struct CommandStep
{
    QString command;
    // No ">>RCON sent" line in the pane.
    bool quiet = false;
    // Sent once without waiting for a reply (map loads, the one-off broadcast).
    bool fireAndForget = false;
    // WaitSeconds after the reply, before the log line.
    int waitBeforeLog = 0;
    // The message-log line once the server has answered; empty: none.
    QString logLine;
    // WaitSeconds after the log line.
    int waitAfterLog = 0;
};

// Runs the commands of one operation (a Send, a Set, a quick command, a preset)
// against the server, the way every tab does it:
// - nothing happens while not connected but one "Not Connected" box;
// - a command the server does not answer ends the operation there: its log line
//   is not written and nothing after it is sent, so the caller can leave that
//   field's changed flag raised and the next Send tries it again;
// - fire-and-forget commands count as done once sent.
class CommandRunner
{
public:
    CommandRunner(RconLink& link, const SharedState& state, Outputs& outputs,
                  DialogService& dialogs);

    // True when connected; otherwise shows the "Not Connected" box once.
    bool requireConnection();

    // Runs the steps in order; true when every one was sent and answered (or
    // sent, for fire-and-forget ones). Does not check the connection itself.
    bool run(const QList<CommandStep>& steps);
    bool run(const CommandStep& step) { return run(QList<CommandStep>{step}); }

private:
    RconLink& m_link;
    const SharedState& m_state;
    Outputs& m_outputs;
    DialogService& m_dialogs;
};
