#pragma once

#include <QString>

// One command of an operation that changes the server, with what follows it;
// the tables of the tabs build them and CommandRunner runs them.
struct CommandStep
{
    QString command = {};
    // No ">>RCON sent" line in the pane.
    bool quiet = false;
    // Sent once, never again, its answer awaited (map loads, broadcasts); no
    // answer: the message log says the server may or may not have done it.
    bool fireAndForget = false;
    // WaitSeconds after the reply, before the log line.
    int waitBeforeLog = 0;
    // The message-log line once the server has answered; empty: none.
    QString logLine = {};
    // WaitSeconds after the log line.
    int waitAfterLog = 0;
};
