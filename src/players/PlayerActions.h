#pragma once

#include "players/PlayerTexts.h"
#include "players/StatusReply.h"

#include <QString>
#include <QStringView>

#include <optional>

// The four actions on the selected player: the command each sends, its line in
// the message log and when it refuses to run.
namespace PlayerActions {

enum class Action
{
    Kick,
    Ban,
    TempBan,
    Message
};

// The grid's selection row 0 is its header: nobody is selected.
bool isPlayerSelected(int selectionRow);

// The box to show instead of acting, or nullopt when the action may go on.
// Kick and the bans look at the selection first, the private message at Query
// Mode first.
std::optional<BoxText> refusal(Action action, bool playerSelected, bool queryMode);

// A slot number as "status" prints it: one to three decimal digits. Rows
// filled by the public query have none.
bool isSlotNumber(const QString& num);
// The box for an action on a row without a slot number (a row filled in Query
// Mode, acted on after the box was cleared): nothing is sent, as the game would
// answer with its usage line or act on a slot nobody chose. nullopt when `num`
// is a slot number.
std::optional<BoxText> slotRefusal(Action action, const QString& num);

// "clientkick ", "banclient " or "tempbanclient " and the slot number (for the
// message only its start, "tell " and the number: privateMessage() builds it all).
QString command(Action action, const QString& num);
// The message-log line of a kick or ban, with the name as the grid shows it
// (for the message only its start: privateMessage() adds the text).
QString logLine(Action action, const QString& name);
// The log line of an action whose answer does not say it was done: empty (the
// game's answer for a zombie's slot, "ZMBI", or a listen server's host, whom it
// does not drop) or text it does not print for it.
QString unconfirmedLogLine(Action action, const QString& name, const QString& num,
                           const QString& answer);

// What the server's answer to an action's command says.
enum class Verdict
{
    Done,       // the game's kick line for the slot (a ban or temporary ban prints it too)
    KickedOnly, // a temporary ban answered by the kick line alone: the player's guid
                // is 0, so the game kicked him and banned nobody
    Refused,    // a line with which the game refuses the command; nothing was done
    Unknown,    // neither: an empty answer, or text the game does not print for it
};
struct ServerVerdict
{
    Verdict verdict = Verdict::Unknown;
    QString serverText; // with Refused: the refusing line, trimmed
    // With Done and KickedOnly: the name in the kick line, as the game printed
    // it: the player actually dropped, who is not the one listed when the slot
    // was given to someone else since.
    QString kickedName;
    bool operator==(const ServerVerdict&) const = default;
};
// Reads the answer to the command of `action` on slot `num` as the link
// collected it (LF or CR LF line ends). A private message has no line of
// success ("tell" prints nothing), so it is Refused or Unknown.
ServerVerdict judgeAnswer(Action action, const QString& num, QStringView answer);
// The message-log line of an action the server refused, with the server's words.
QString refusedLogLine(Action action, const QString& name, const QString& serverText);

// Whether the name in a kick line is the player of the row acted on: compared
// without colour codes and with runs of blanks as one (the grid may show the
// name either way).
bool isSamePlayer(const QString& kickedName, const QString& rowName);
// The log line of what the server did, read from its answer: the action's own
// line when it dropped the row's player; the kick of someone else when the slot
// held another player by then; a kick without a ban for a temporary ban of a
// player whose guid is 0. Empty for Refused and Unknown.
QString doneLogLine(Action action, const QString& rowName, const ServerVerdict& verdict);

// The game bans by guid: a player whose guid is 0 can only be kicked. The
// question asked before a ban or temporary ban of such a player; nullopt for
// other actions and guids.
std::optional<BoxText> guidZeroWarning(Action action, const QString& guid);

// The player chosen in the grid, as a fresh "status" is compared with before
// an action: the game gives a freed slot to the next player who connects.
struct ChosenPlayer
{
    QString num;
    QString guid;
    QString name; // as the grid shows it, with or without colour codes
};
enum class SlotHolder
{
    Same,    // the same guid, and the same name where the guid is 0
    Other,   // someone else holds the slot now
    Free,    // the whole list came, and nobody holds the slot
    Unknown, // the slot is not in a list that arrived incomplete
};
struct SlotCheck
{
    SlotHolder holder = SlotHolder::Unknown;
    StatusRow now; // with Other: the row of whoever holds the slot now
};
SlotCheck checkSlot(const ChosenPlayer& chosen, const StatusReply& fresh);
// The box that says the action was not sent because the slot changed hands
// (Other, Free) or could not be read (Unknown); nullopt for Same.
std::optional<BoxText> slotChangedBox(Action action, const ChosenPlayer& chosen,
                                      const SlotCheck& check);

// The input box that asks for the private message.
struct MessageInput
{
    QString title;
    QString prompt;
    QString proposed;
};
MessageInput messageInput();

// The first "%P%", in any case, becomes `name`; later ones stay as typed.
QString applyPlaceholder(const QString& text, const QString& name);

// What the private message sends and logs.
struct PrivateMessage
{
    QString name; // without colour codes
    QString text; // after the placeholder, safe for the command
    QString logLine;
    QString command;
};
// `shownName` is the Player cell; its colour codes go unless "Remove colour id"
// is ticked (then the cell is taken to be without them already). `typed` must
// not be empty: an empty answer means that nothing is sent.
PrivateMessage privateMessage(const QString& shownName, const QString& num, const QString& typed,
                              bool removeColour);

// The box for a failure inside an action: "Error code", description, how far
// the action got ("Top", "Middle", ...) and the grid's current row.
BoxText errorBox(Action action, int code, const QString& description, const QString& section,
                 int row);

} // namespace PlayerActions
