#pragma once

#include "link/RconLink.h"
#include "players/ActionEffects.h"
#include "players/Player999.h"
#include "players/PlayerActions.h"
#include "players/QueryReply.h"
#include "players/StatusCheck.h"
#include "players/StatusReply.h"

#include <QCoroTask>
#include <QList>
#include <QString>

class Outputs;

// What the Players tab does on the server, each one operation of the line:
// reading the player list, the ping-999 kicks of the automatic refresh, and
// the actions on one player. They read and send; what they read goes back to
// the tab, which shows it.
namespace PlayerOperations {

// The public query's answer to the check of a "status" table is awaited this
// long: it is asked as soon as the table has come, from a server that has
// just answered.
inline constexpr qint64 QueryCheckWaitMs = 2000;

// One "status" read for the grid: the table is captured, not shown in the pane.
struct StatusRead
{
    RconLink::Outcome outcome = RconLink::Outcome::NoAnswer;
    bool answered = false;
    QString text; // as it arrived
    // As read and checked against the public query: with Differs an
    // incomplete list of the rows that are the query's players.
    StatusReply parsed;
    StatusCheck::Verdict check = StatusCheck::Verdict::Unchecked;
    // Rows the check left out.
    int leftOut = 0;
    // Tables read: 2 when the first did not agree with the query and was read again.
    int reads = 0;
    // The table may be an earlier read's, come late (RconLink::Reply): it
    // cannot tell what a kick sent since did.
    bool mayBeEarlier = false;
};
// Sends "status" quietly and asks the public query right after it, to check
// the table (StatusCheck); sendinfo has waited for the table's end. A table
// that does not agree with
// the query is read once more, with its query, since a player may have come
// or gone between the two: the second reading stands, an incomplete one by
// the rows that agree. A server that does not answer the query has its table
// read by the layout alone.
[[nodiscard]] QCoro::Task<StatusRead> readStatus(RconLink& link);

// The public query's list (Query Mode).
struct QueryRead
{
    bool answered = false;
    QueryReply parsed;
};
[[nodiscard]] QCoro::Task<QueryRead> readQuery(RconLink& link);

// The list a populate reads: from the public query in Query Mode, else from
// "status".
struct PlayerList
{
    bool query = false;
    StatusRead status;
    QueryRead fromQuery;
};
[[nodiscard]] QCoro::Task<PlayerList> readPlayers(RconLink& link, bool queryMode);

// One automatic kick of a player seen at ping 999 that the server took: his
// slot's rows leave the grid.
struct Kicked
{
    QString num;
    QString name;
};
// Kicks each entry in turn and logs what the server said; a kick without an
// answer or refused keeps the player's rows (a refusal is logged). A kick the
// server answered with its kick line is done once a list shows it (`effects`).
[[nodiscard]] QCoro::Task<QList<Kicked>>
kickAt999(RconLink& link, Outputs& outputs, ActionEffects& effects, QList<Player999::Entry> kicks);

// How an action on one player ended.
struct ActionResult
{
    enum class End
    {
        NotAnswered, // "status" or the command went unanswered (a box says so)
        SlotChanged, // the slot no longer holds the player: nothing sent
        Refused,     // the server refused the command (logged)
        // Sent and taken: a private message is logged as sent; a kick or ban
        // answered with its kick line is logged as answered, and done once a
        // list shows the player gone (ActionEffects).
        Done,
        // Sent and answered, but the answer does not say it was done (the
        // game prints nothing for a zombie's or a host's slot): logged as not
        // confirmed, the row stays for the next list read to tell.
        NotConfirmed,
    };
    End end = End::NotAnswered;
    // With SlotChanged: the list as the server has it now.
    StatusReply fresh;
    // With Done: what the server's answer said it did (a temporary ban of a
    // guid 0 player is only a kick), and whom it dropped.
    PlayerActions::ServerVerdict verdict;
};
// Reads "status" to see that the slot still holds the player chosen (else a
// box after the operation, and nothing sent), then sends the kick or ban and
// logs what the server said. `row` is the grid row the player was chosen at,
// for the error box. The list read first settles what `effects` waits for;
// the action answered with its kick line waits there for the next list.
[[nodiscard]] QCoro::Task<ActionResult> removePlayer(RconLink& link, Outputs& outputs,
                                                     ActionEffects& effects,
                                                     PlayerActions::Action action,
                                                     PlayerActions::ChosenPlayer chosen, int row);
// The same check of the slot, then the private message, logged.
[[nodiscard]] QCoro::Task<ActionResult> sendMessage(RconLink& link, Outputs& outputs,
                                                    ActionEffects& effects,
                                                    PlayerActions::PrivateMessage message,
                                                    PlayerActions::ChosenPlayer chosen, int row);

} // namespace PlayerOperations
