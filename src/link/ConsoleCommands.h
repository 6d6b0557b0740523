#pragma once

#include "link/RconLink.h"

#include <QCoroTask>
#include <QString>

class Outputs;

// The console's commands below the response pane: the typed line and the two
// status buttons. Each runs inside an operation of the line.
namespace ConsoleCommands {

// How a command of the console ended.
struct Result
{
    RconLink::Outcome outcome = RconLink::Outcome::NoAnswer;
};

// The typed line, sent once whatever it says (the user may have typed a
// command that acts), quiet; its answer goes to the pane. The message log
// gets the line, and CommandRunner::noAnswerLine() when nothing answered.
[[nodiscard]] QCoro::Task<Result> sendTyped(RconLink& link, Outputs& outputs, QString text);
// "Status", quiet; then "Server Status requested" in the message log.
[[nodiscard]] QCoro::Task<Result> askStatus(RconLink& link, Outputs& outputs);
// "serverinfo", quiet; then "Server Info requested" in the message log.
[[nodiscard]] QCoro::Task<Result> askServerInfo(RconLink& link, Outputs& outputs);

} // namespace ConsoleCommands
