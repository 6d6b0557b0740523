#pragma once

#include "common/BoxText.h"
#include "common/CommandStep.h"
#include "serverconfig/SendPlan.h"

#include <QCoroTask>

#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <optional>

class CommandRunner;
class Outputs;
class RconLink;

// The "COD2 Modes" tab: the limits of the five game modes, their checks and
// sends, and the instant game-mode switch with its menu.
//
// "Set", as the tab runs it: CommandRunner::requireConnection(); check() - a
// refusal shows its box and puts the focus into its field -; for Search &
// Destroy setServerQuestion() with OK and Cancel; then setLimits() as one
// operation on the line. The switch and the menu: requireConnection(), then
// switchMode() as one operation.
namespace GameModes {

enum class Mode
{
    SearchAndDestroy,
    CaptureTheFlag,
    Deathmatch,
    TeamDeathmatch,
    Headquarters
};
inline constexpr int kModeCount = 5;

struct LimitField
{
    QString label;
    QString control;
    QString dvar; // the control's tag
    QString defaultText;
    QString toolTip; // empty: none
};

struct Frame
{
    Mode mode;
    QString caption; // "&&" shows as one "&"
    // Search & Destroy: grace period, round length, round limit, score limit,
    // time limit. The other modes: score limit, time limit.
    QList<LimitField> fields;
    QString setButton;
    QString defaultsButton;
    // Start of the log lines ("CTF score limit updated to ..."); empty for
    // Search & Destroy, which has lines of its own.
    QString logPrefix;
};

// The five frames in the order of the tab.
const QList<Frame>& frames();
const Frame& frame(Mode mode);
// The frame's defaults in the order of its fields.
QStringList defaults(Mode mode);

inline constexpr QStringView kSetCaption = u"Set";
inline constexpr QStringView kDefaultsCaption = u"Defaults";

// A check that failed: the box to show (titled "Invalid value", no icon, OK
// only) and the field to put the keyboard focus into.
struct Refusal
{
    int fieldIndex; // into frame(mode).fields
    QString control;
    BoxText box;
};
// Checks the typed texts, given in the order of the frame's fields; the first
// failing field wins. nullopt: all good.
std::optional<Refusal> check(Mode mode, const QStringList& texts);

// The question Search & Destroy asks once its checks have passed.
BoxText setServerQuestion();

// The commands of "Set", in the order of the frame's fields, each text sent as
// typed apart from CR, LF and NUL, with its log line and waits. Run them only
// after check() passed (and, for Search & Destroy, the question was answered OK).
QList<CommandStep> setSteps(Mode mode, const QStringList& texts);
// The commands of setSteps() inside their operation, once the tab's checks
// and question are behind it.
[[nodiscard]] QCoro::Task<PlanRun> setLimits(RconLink& link, CommandRunner& runner, Mode mode,
                                             QStringList texts);

// "Populate from server" (cmdmodespop), populate(): in one operation, answers captured,
// readingProgress() shown, sendinfo(kLimitsQuestion) quiet; without an answer
// the fields keep what they show. Each field of every frame listed in the
// answer takes the server's value as its text, blanks and all, and its changed
// flag is lowered; a field the answer does not list keeps its text and flag,
// and one message-log line names those (SettingControls::notSentLine).
inline constexpr QStringView kLimitsQuestion = u"dvarlist scr_*";
inline constexpr QStringView kPopulateButton = u"cmdmodespop";
inline constexpr QStringView kPopulateCaption = u"Populate from server";
inline constexpr QStringView kPopulateToolTip =
    u"Read the limits of every game mode from the server into the fields";
QString readingProgress();
// The value of `dvar` on its line of a dvarlist answer, as the server holds
// it; nullopt when no line lists it with a quoted value.
std::optional<QString> listedLimit(QStringView reply, const QString& dvar);
// What a populate read, for the tab to put into its fields: each value with
// its frame and its place there, in the order of frames().
struct LimitValue
{
    Mode mode;
    int index;
    QString value;
};
struct Populated
{
    QList<LimitValue> values;
};
[[nodiscard]] QCoro::Task<Populated> populate(RconLink& link, CommandRunner& runner,
                                              Outputs& outputs);

// The instant switch, buttons cmdcod_0 .. cmdcod_4.
struct Switch
{
    int button;
    QString control; // "cmdcod_<n>"
    QString caption;
    QString command; // "set g_gametype ..."
    QString logLine;
    // What the button says when the pointer rests on it.
    QString toolTip = {};
};
inline constexpr QStringView kSwitchFrameCaption = u"COD2 Instant game mode switch";
const QList<Switch>& switches();
// The commands of button n; empty for a number without a button. The game
// type goes quiet, one second, the log line, then a sent-once
// "map_restart"; for Team Deathmatch the game type is sent once and the
// restart waits for its answer.
QList<CommandStep> switchSteps(int button);
// The switch of button n as one operation; nothing for a number without a button.
[[nodiscard]] QCoro::Task<PlanRun> switchMode(RconLink& link, CommandRunner& runner, int button);

// The "Game mode switch" menu (gm).
struct MenuItem
{
    QString name; // objectName of the action
    QString caption;
    int button; // the instant switch it runs
};
inline constexpr QStringView kMenuName = u"gm";
inline constexpr QStringView kMenuCaption = u"Game mode switch";
// gmsd, gmctf, gmdm, gmtdm, gmhq, each switching to the mode its caption names.
const QList<MenuItem>& menuItems();
std::optional<int> menuButton(QStringView menuItem);

} // namespace GameModes
