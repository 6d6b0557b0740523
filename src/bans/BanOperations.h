#pragma once

#include "link/RconLink.h"

#include <QCoroTask>
#include <QString>

class Outputs;

// The team's penalties on the server, each one step of an operation of the line.
namespace BanOperations {

// Reads sv_kickBanTime ("\"sv_kickBanTime\" is:\"300^7\" ..."), quietly; -1
// when the server did not tell.
[[nodiscard]] QCoro::Task<qint64> readKickBanTime(RconLink& link);
// The value in the game's answer to a bare dvar name; -1 when it holds none.
qint64 kickBanTimeIn(const QString& answer);

// "unbanUser <name>": the game keeps its bans by GUID but lifts them by the
// name it kept with the GUID. Logs what was sent and what the server said.
struct UnbanResult
{
    bool answered = false;
    QString answer;
};
[[nodiscard]] QCoro::Task<UnbanResult> unbanUser(RconLink& link, Outputs& outputs, QString name);
QString unbanCommand(const QString& name);

} // namespace BanOperations
