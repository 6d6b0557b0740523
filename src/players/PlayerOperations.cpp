#include "players/PlayerOperations.h"

#include "common/BoxText.h"
#include "common/RaisedFlag.h"
#include "link/Outputs.h"
#include "players/AutoRefresh.h"

using namespace Qt::StringLiterals;
using PlayerActions::Action;

namespace PlayerOperations {

namespace {

// One table and its query.
QCoro::Task<StatusRead> readChecked(RconLink& link)
{
    const RaisedFlag capture = link.capturing();
    // The whole table: sendinfo waits for the answer's end.
    const RconLink::Reply reply = co_await link.sendinfo(u"status"_s, true);
    StatusRead read;
    read.reads = 1;
    read.outcome = reply.outcome;
    read.answered = reply.answered();
    read.mayBeEarlier = reply.mayBeEarlier;
    read.text = reply.text;
    read.parsed = parseStatusReply(reply.text);
    if (read.answered && StatusCheck::isTable(read.parsed)) {
        const RconLink::Reply query = co_await link.askStatusNow(QueryCheckWaitMs);
        if (query.answered()) {
            const QueryReply listed = parseQueryReply(query.text);
            StatusCheck::Checked checked =
                StatusCheck::check(read.text, read.parsed, &listed, RconLink::GamePieceBytes);
            read.check = checked.verdict;
            read.leftOut = checked.leftOut;
            read.parsed = std::move(checked.reply);
        }
    }
    co_return read;
}

} // namespace

QCoro::Task<StatusRead> readStatus(RconLink& link)
{
    StatusRead first = co_await readChecked(link);
    if (first.check != StatusCheck::Verdict::Differs) {
        co_return first;
    }
    // Someone came or went between the table and the query, or a datagram of
    // the table was lost: one more look tells.
    StatusRead again = co_await readChecked(link);
    if (!again.answered || again.check == StatusCheck::Verdict::Unchecked) {
        first.reads = 2;
        co_return first;
    }
    again.reads = 2;
    co_return again;
}

QCoro::Task<QueryRead> readQuery(RconLink& link)
{
    const RaisedFlag capture = link.capturing();
    const RconLink::Reply answer = co_await link.askStatus();
    QueryRead read;
    read.answered = answer.answered();
    if (read.answered) {
        // A broken answer ends the list where it breaks; the rows before it stay.
        read.parsed = parseQueryReply(answer.text);
    }
    co_return read;
}

QCoro::Task<PlayerList> readPlayers(RconLink& link, bool queryMode)
{
    PlayerList list;
    list.query = queryMode;
    if (queryMode) {
        list.fromQuery = co_await readQuery(link);
    } else {
        list.status = co_await readStatus(link);
    }
    co_return list;
}

QCoro::Task<QList<Kicked>> kickAt999(RconLink& link, Outputs& outputs, ActionEffects& effects,
                                     QList<Player999::Entry> kicks)
{
    QList<Kicked> kicked;
    for (const Player999::Entry& entry : kicks) {
        const RconLink::Reply reply =
            co_await link.sendinfo(AutoRefresh::kickCommand(entry.num), false);
        if (!reply.answered()) {
            // Not kicked, or nobody knows: no line says he was, and his row stays.
            continue;
        }
        const PlayerActions::ServerVerdict verdict =
            PlayerActions::judgeAnswer(Action::Kick, entry.num, reply.text);
        if (verdict.verdict == PlayerActions::Verdict::Refused) {
            outputs.AddMessageLog(AutoRefresh::kickLogLine(entry.name) + u" refused: "_s +
                                  verdict.serverText);
            continue;
        }
        if (verdict.verdict == PlayerActions::Verdict::Unknown) {
            // Nothing printed (a slot being freed): never logged as done.
            outputs.AddMessageLog(
                PlayerActions::unconfirmedLogLine(Action::Kick, entry.name, entry.num, reply.text));
            continue;
        }
        // Done once the next list shows him gone; the slot may have been given
        // to someone else since the list was read, whom the kick line names.
        outputs.AddMessageLog(
            effects.answered(Action::Kick, {entry.num, QString(), entry.name}, verdict, true));
        kicked.append({entry.num, entry.name});
    }
    co_return kicked;
}

namespace {

// Whether the server answered the action's command; a failure sendinfo did not
// show is left in a box here.
bool answered(RconLink& link, Action action, RconLink::Outcome outcome, int row)
{
    switch (outcome) {
    case RconLink::Outcome::Answered:
        return true;
    case RconLink::Outcome::SendFailed: {
        // The one failure sendinfo does not report itself: the socket refused
        // the datagram.
        const RconLink::SendError error = link.lastSendError();
        link.exchange().showAfter(
            PlayerActions::errorBox(action, error.number, error.text, u"Top"_s, row));
        return false;
    }
    default:
        // Not connected, no route, no answer, a command too long: sendinfo has
        // said so in its box, and nothing was done on the server.
        return false;
    }
}

// Reads "status" and compares the slot with the player chosen. NotAnswered or
// SlotChanged (its box left for after the operation) when nothing may be
// sent; Done when the slot still holds him.
QCoro::Task<ActionResult> checkSlot(RconLink& link, Outputs& outputs, ActionEffects& effects,
                                    Action action, PlayerActions::ChosenPlayer chosen, int row)
{
    ActionResult result;
    // The table is read, not shown: the pane shows the action's command. It
    // is checked as every list read is, so that no row joined from two
    // players' decides whose slot it is.
    const StatusRead read = co_await readStatus(link);
    if (!answered(link, action, read.outcome, row)) {
        co_return result;
    }
    const StatusReply& fresh = read.parsed;
    // A list read: what earlier kicks and bans did is seen in it, unless it
    // may be a table from before them, come late.
    if (!read.mayBeEarlier) {
        for (const QString& line : effects.seen(fresh)) {
            outputs.AddMessageLog(line);
        }
    }
    const PlayerActions::SlotCheck check = PlayerActions::checkSlot(chosen, fresh);
    const std::optional<BoxText> changed = PlayerActions::slotChangedBox(action, chosen, check);
    if (changed) {
        // The box is read over the list as the server has it now.
        link.exchange().showAfter(*changed);
        result.end = ActionResult::End::SlotChanged;
        result.fresh = fresh;
        co_return result;
    }
    result.end = ActionResult::End::Done;
    co_return result;
}

} // namespace

QCoro::Task<ActionResult> removePlayer(RconLink& link, Outputs& outputs, ActionEffects& effects,
                                       Action action, PlayerActions::ChosenPlayer chosen, int row)
{
    ActionResult result = co_await checkSlot(link, outputs, effects, action, chosen, row);
    if (result.end != ActionResult::End::Done) {
        co_return result;
    }
    const QString& name = chosen.name;
    const QString& num = chosen.num;
    const RconLink::Reply reply =
        co_await link.sendinfo(PlayerActions::command(action, num), false);
    if (!answered(link, action, reply.outcome, row)) {
        result.end = ActionResult::End::NotAnswered;
        co_return result;
    }
    const PlayerActions::ServerVerdict verdict =
        PlayerActions::judgeAnswer(action, num, reply.text);
    result.verdict = verdict;
    if (verdict.verdict == PlayerActions::Verdict::Refused) {
        // The player is still there: his row stays, and the pane shows why.
        outputs.AddMessageLog(PlayerActions::refusedLogLine(action, name, verdict.serverText));
        result.end = ActionResult::End::Refused;
        co_return result;
    }
    if (verdict.verdict == PlayerActions::Verdict::Unknown) {
        // Nothing in the answer says it was done: never logged as done.
        outputs.AddMessageLog(PlayerActions::unconfirmedLogLine(action, name, num, reply.text));
        result.end = ActionResult::End::NotConfirmed;
        co_return result;
    }
    // The log says what the server answered: whom its kick line names, and no
    // ban where it only kicked; that it is done once a list shows him gone.
    outputs.AddMessageLog(effects.answered(action, chosen, verdict));
    co_return result;
}

QCoro::Task<ActionResult> sendMessage(RconLink& link, Outputs& outputs, ActionEffects& effects,
                                      PlayerActions::PrivateMessage message,
                                      PlayerActions::ChosenPlayer chosen, int row)
{
    ActionResult result = co_await checkSlot(link, outputs, effects, Action::Message, chosen, row);
    if (result.end != ActionResult::End::Done) {
        co_return result;
    }
    const RconLink::Reply reply = co_await link.sendinfo(message.command, false);
    if (!answered(link, Action::Message, reply.outcome, row)) {
        result.end = ActionResult::End::NotAnswered;
        co_return result;
    }
    const PlayerActions::ServerVerdict verdict =
        PlayerActions::judgeAnswer(Action::Message, chosen.num, reply.text);
    if (verdict.verdict == PlayerActions::Verdict::Refused) {
        outputs.AddMessageLog(
            PlayerActions::refusedLogLine(Action::Message, message.name, verdict.serverText));
        result.end = ActionResult::End::Refused;
        co_return result;
    }
    outputs.AddMessageLog(message.logLine);
    co_return result;
}

} // namespace PlayerOperations
