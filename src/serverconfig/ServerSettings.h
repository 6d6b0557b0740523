#pragma once

#include "common/BoxText.h"
#include "common/FriendlyFire.h"
#include "common/GameCommand.h"
#include "serverconfig/ChangedSend.h"
#include "serverconfig/SendPlan.h"

#include <QCoroTask>

#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <optional>
#include <utility>

class CommandRunner;
class Outputs;
class RconLink;

// The "Server" tab: its fields with the dvars they stand for, how a populate
// fills them from the server's answers and what a send writes back.
//
// Populate, as populate() runs it: CommandRunner::requireConnection(); answers
// captured for the whole run (ReadingScope), readingProgress()
// shown; for each of populateGroups(): sendinfo(command, quiet) - without an
// answer the populate ends and that group's fields stay as they were -, one
// WaitSeconds(1), then the group's fields read in their order with
// FieldReading::read (a field whose dvar no line lists keeps its value
// and its flag; one message-log line at the end names those dvars) and the
// friendly-fire option from friendlyFireValue(); a value
// that cannot be taken then shows CommonBoxes::slowServerResponse() and ends
// the populate. The progress window is cleared on every way out. The tab puts
// what was read into its controls once the operation has ended.
//
// Send: the tab checks the connection and asks sendQuestion() with OK and
// Cancel, then, as one operation on the line, send() goes over the changed
// fields in the order of fields() with sendSteps(): a refusal leaves its box
// for after the operation and the Send goes on with the next field, the
// field's flag raised; a command without an answer ends the Send with that
// field's flag raised.
namespace ServerSettings {

// The fields that carry a changed flag, in the order a Send goes through them.
enum class ServerField
{
    Name,
    Motd,
    KillCam,
    TeamIcons,
    Voting,
    MaxClients,
    MaxPing,
    MaxRate,
    FreeLook,
    TeamBalance,
    SpectateEnemy,
    BanTime
};

enum class FieldKind
{
    Text,
    Check
};

struct Field
{
    ServerField id;
    QString control; // objectName
    QString label;   // caption of the label beside it
    QString dvar;    // the control's tag
    FieldKind kind;
    GameCommand::Form form;
    QString logLine;
    // What the field holds when the window opens; a check box's digit.
    QString startContent;
    // Tool-tip of the field and of its label; empty: none.
    QString toolTip;
};

// Every field in send order.
const QList<Field>& fields();
const Field& field(ServerField id);
// The field whose control has this objectName.
std::optional<ServerField> fieldByControl(QStringView control);

// Sending the voting box also sets this dvar to the same digit, a second later.
inline constexpr QStringView kVoteDvar = u"g_allowvote";

// The friendly-fire option group: optff_0 .. optff_3 stand for the values 0 .. 3.
inline constexpr int kFriendlyFireOptions = FriendlyFire::kValues;
QString friendlyFireControl(int value); // "optff_<value>"
QString friendlyFireCaption(int value); // FriendlyFire::word
inline constexpr int kFriendlyFireAtStart = 2;
// The friendly-fire button; its tag is the friendly-fire dvar.
inline constexpr QStringView kFriendlyFireButton = u"cmdff";
inline constexpr QStringView kFriendlyFireButtonCaption = u"Set Friendly Fire >>";
inline constexpr QStringView kFriendlyFireDvar = FriendlyFire::kDvar;
// A friendly-fire value read from the server: a whole number 0 to 3.
std::optional<int> friendlyFireValue(QStringView text);

// The join-password row; the field has no changed flag and shows "*" for each character.
inline constexpr QStringView kPasswordControl = u"txtservpass";
inline constexpr QStringView kPasswordLabel = u"Server password";
inline constexpr QStringView kPasswordDvar = u"g_password";

// A button of the tab.
struct Button
{
    QString control;
    QString caption;
    QString toolTip;
};
// cmdservpop, cmdservsetbasics, cmdservsetpass, cmdservrempass.
const QList<Button>& buttons();

// One dvarlist question of a populate and what is filled from its answer.
struct PopulateGroup
{
    QString command;
    // In fill order; nullopt stands for the friendly-fire option group.
    QList<std::optional<ServerField>> fills;
};
// The three questions in the order a populate asks them. After each answer the
// tab waits one second more (the rest of a long answer) before reading it.
// A populate stops at the first value it cannot take (no closing quote, a
// check-box value other than 0 to 2, a friendly-fire value other than 0 to 3):
// what was filled before it keeps its new value.
const QList<PopulateGroup>& populateGroups();

// Progress text while a populate reads.
QString readingProgress();

// The question before a Send.
BoxText sendQuestion();

// What a Send sends for a changed field: the steps to run, after which the
// tab lowers the field's changed flag only when CommandRunner::run returned
// true. For a check box `value` is its digit. Typed text loses CR, LF and NUL;
// a double quote in the name or MOTD refuses the field (nothing is sent for it,
// its flag stays raised, the Send goes on with the next field).
SendPlan sendSteps(ServerField field, const QString& value);
inline SendPlan sendSteps(ServerField field, int check)
{
    return sendSteps(field, QString::number(check));
}

// "Set": `g_password "pw"`, three seconds, the log line, then a sent-once
// "map_restart". Refused with noPasswordGiven() when there is no password, and
// when it holds a double quote. The commands are quiet, so the password never
// shows in the pane.
SendPlan setPasswordSteps(const QString& password);
// "Remove": an empty quoted password and its log line; no map restart.
QList<CommandStep> removePasswordSteps();
BoxText noPasswordGiven();

// What a populate read, to be put into the controls: the fields' values in
// fill order and the friendly-fire option when it was read.
struct Populated
{
    QList<std::pair<ServerField, QString>> values;
    std::optional<int> friendlyFire;
};
// The populate described at the top, inside its operation.
[[nodiscard]] QCoro::Task<Populated> populate(RconLink& link, CommandRunner& runner,
                                              Outputs& outputs);

// A field changed when Send was clicked, with its value then (a check box's digit).
struct Changed
{
    ServerField field;
    QString value;
};
// The Send, inside its operation, after the question; the sent fields' flags
// come down. The indexes of the result are those of fields().
[[nodiscard]] QCoro::Task<ChangedSend::Result> send(RconLink& link, CommandRunner& runner,
                                                    QList<Changed> changed);

// "Set" and "Remove" of the join password, each one operation.
[[nodiscard]] QCoro::Task<PlanRun> setPassword(RconLink& link, CommandRunner& runner,
                                               QString password);
[[nodiscard]] QCoro::Task<PlanRun> removePassword(RconLink& link, CommandRunner& runner);

} // namespace ServerSettings
