#pragma once

#include "players/PlayerTexts.h"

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

// "clientkick ", "banclient " or "tempbanclient " and the slot number (for the
// message only its start, "tell " and the number: privateMessage() builds it all).
QString command(Action action, const QString& num);
// The message-log line of a kick or ban, with the name as the grid shows it
// (for the message only its start: privateMessage() adds the text).
QString logLine(Action action, const QString& name);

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
