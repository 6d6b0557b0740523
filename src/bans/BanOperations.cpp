/*
 * Reads the server's temporary ban length and lifts bans on the server by player name. Both
 * operations are coroutines that send one command over the link, wait for the reply and turn it
 * into a plain result. The parsing and the command text sit in functions of their own that need no
 * link.
 */
#include "bans/BanOperations.h"

#include "common/GameCommand.h"
#include "common/RaisedFlag.h"
#include "common/Spaces.h"
#include "link/Outputs.h"

#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace BanOperations {

qint64 kickBanTimeIn(const QString& answer)
{
    // The digits must follow the opening quote directly: "300^7" gives 300, stopping at the colour
    // code, while "-5" does not match and gives -1.
    static const QRegularExpression value(u"\"sv_kickBanTime\" is:\"(\\d+)"_s,
                                          QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = value.match(answer);
    return m.hasMatch() ? m.captured(1).toLongLong() : -1;
}

QCoro::Task<qint64> readKickBanTime(RconLink& link)
{
    // Lives in the coroutine's frame, so it spans the wait for the reply and ends with the
    // coroutine.
    const RaisedFlag capture = link.capturing();
    const RconLink::Reply reply = co_await link.sendinfo(u"sv_kickBanTime"_s, true);
    co_return reply.answered() ? kickBanTimeIn(reply.text) : -1;
}

QString unbanCommand(const QString& name)
{
    // The name between double quotes keeps its blanks; a double quote in it
    // cannot be sent inside them.
    QString safe = GameCommand::commandSafe(name);
    // The name A"B becomes AB between the quotes; left in, its quote would end the argument early.
    safe.remove(u'"');
    return u"unbanUser \""_s + safe + u'"';
}

// The name is taken by value because it is used again after the wait, when a caller's string might
// be gone. The link and outputs are references and must outlive the task.
QCoro::Task<UnbanResult> unbanUser(RconLink& link, Outputs& outputs, QString name)
{
    UnbanResult result;
    const RconLink::Reply reply = co_await link.sendinfo(unbanCommand(name), false);
    result.answered = reply.answered();
    result.answer = Spaces::trimmed(reply.text).toString();
    const QString safeName = GameCommand::commandSafe(name);
    if (!result.answered) {
        outputs.AddMessageLog(u"Unban of ["_s + safeName +
                              u"] not answered: the server may still hold its ban"_s);
        co_return result;
    }
    // An answer does not mean the ban was lifted, so the log repeats the server's words and
    // answered only says that a reply came.
    outputs.AddMessageLog(u"Sent unbanUser for ["_s + safeName +
                          u"]: the server unbans by the name its ban list keeps, not by GUID"_s +
                          (result.answer.isEmpty()
                               ? QString()
                               : u"; it answered: "_s + GameCommand::commandSafe(result.answer)));
    co_return result;
}

} // namespace BanOperations
