#pragma once

#include "common/BoxText.h"
#include "common/CommandStep.h"
#include "serverconfig/ChangedSend.h"
#include "serverconfig/SendPlan.h"

#include <QCoroTask>

#include <QCoroTask>
#include <QList>
#include <QString>
#include <QStringView>

#include <optional>
#include <utility>

class CommandRunner;
class Outputs;
class RconLink;

class CommandRunner;

// Small one-shot operations offered in several places: friendly fire, map
// restart and next map, the grenade switches of the "COD2 other" tab and the
// execution of a configuration file held by the server.
namespace QuickCommands {

// Friendly fire with value 0 (off), 1 (on), 2 (reflective) or 3 (shared): the
// command, one second, the broadcast, the log line. Empty for another value.
QList<CommandStep> friendlyFireSteps(int value);
// The log line of value `value` ("Friendly Fire Reflective").
QString friendlyFireLogLine(int value);
// Friendly fire as one operation: requireConnection(), then the steps.
[[nodiscard]] QCoro::Task<PlanRun> friendlyFire(RconLink& link, CommandRunner& runner, int value);

// Sent once without waiting; the log lines "Map Restart" and "Map Rotate".
QList<CommandStep> mapRestartSteps();
QList<CommandStep> mapRotateSteps();
// Each inside an operation of the line; true when the server answered.
[[nodiscard]] QCoro::Task<bool> mapRestart(CommandRunner& runner);
[[nodiscard]] QCoro::Task<bool> mapRotate(CommandRunner& runner);

// The "Common Tasks" menu (comm).
enum class Task
{
    MapRestart,
    MapRotate,
    Separator,
    FriendlyFire
};
struct MenuItem
{
    QString name; // objectName of the action
    QString caption;
    Task task;
    int friendlyFire = -1; // the value, for Task::FriendlyFire
};
inline constexpr QStringView kMenuName = u"comm";
inline constexpr QStringView kMenuCaption = u"Common Tasks";
// In menu order.
const QList<MenuItem>& menuItems();
// The steps of the item with this objectName; empty for the separator or an
// unknown name.
QList<CommandStep> menuSteps(QStringView menuItem);

// The "COD2 other" tab, frame "Other settings".
inline constexpr QStringView kOtherFrameCaption = u"Other settings";
struct GrenadeBox
{
    QString control; // chkCodOther_0, chkCodOther_1
    QString dvar;    // the control's tag
    QString label;   // the label beside it; the box itself has no caption
    QString logLine;
};
const QList<GrenadeBox>& grenadeBoxes();
// cmdCodOther_0 sends, cmdCodOther_1 populates.
inline constexpr QStringView kOtherSendButton = u"cmdCodOther_0";
inline constexpr QStringView kOtherSendCaption = u"Send current to server";
inline constexpr QStringView kOtherPopulateButton = u"cmdCodOther_1";
inline constexpr QStringView kOtherPopulateCaption = u"Populate from server";

// Populate, as populateGrenades() runs it: requireConnection(); answers captured (ReadingScope),
// grenadeReadingProgress() shown; sendinfo(kGrenadeQuestion, quiet) - without
// an answer the boxes stay as they were -, WaitSeconds(1), then the boxes
// read in order with FieldReading::read, a value listed empty reading
// as 0 (clear), a dvar not listed left as shown and named in one message-log
// line (SettingControls::notSentLine); at the first value that is not 0, 1 or 2 the
// populate ends without a message, the boxes before it filled. The progress is
// cleared on every way out. The tab fills its boxes once the operation has ended.
// Send: the tab checks the connection and asks grenadeSendQuestion(); then
// sendGrenades() as one operation on the line: for
// each box with its flag raised grenadeSteps(), the flag lowered when
// CommandRunner::run returned true, the Send ended when it returned false.
inline constexpr QStringView kGrenadeQuestion = u"dvarlist scr_allow_*";
// Progress text of the grenade populate (with its line end, as the tab shows it).
QString grenadeReadingProgress();
// The question of the grenade Send.
BoxText grenadeSendQuestion();
// What a Send sends for a changed box: name"digit", not quiet, its log line.
QList<CommandStep> grenadeSteps(int box, int check);

// What a grenade populate read: the box's index into grenadeBoxes() and its
// digit, in order; boxes that keep what they show are absent.
struct GrenadesRead
{
    QList<std::pair<int, QString>> values;
};
[[nodiscard]] QCoro::Task<GrenadesRead> populateGrenades(RconLink& link, CommandRunner& runner,
                                                         Outputs& outputs);
// A box changed when Send was clicked, with its digit then.
struct GrenadeChange
{
    int box = 0;
    int check = 0;
};
// The Send, after the question; the result's indexes are those of grenadeBoxes().
[[nodiscard]] QCoro::Task<ChangedSend::Result> sendGrenades(RconLink& link, CommandRunner& runner,
                                                            QList<GrenadeChange> changed);

// "Exec CFG" on the Misc tab.
BoxText execQuestion();
// "exec <name>.cfg", one second, "Performed EXEC of <name>".
QList<CommandStep> execSteps(const QString& name);
// The exec, inside an operation of the line, once execQuestion() was answered
// OK; true when the server answered.
[[nodiscard]] QCoro::Task<bool> execCfg(CommandRunner& runner, QString name);

} // namespace QuickCommands
