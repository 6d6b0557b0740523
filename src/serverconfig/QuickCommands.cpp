/*
 * Turns small server actions into lists of command steps and runs them through CommandRunner,
 * runPlan() or ChangedSend. The functions that build steps send nothing themselves, and
 * menuSteps() picks from the same builders the coroutines use, so a menu entry and a direct call
 * send the same commands. Friendly fire values and grenade box numbers are positions in constant
 * tables; a number outside its table gives an empty list of steps. For the grenade boxes,
 * populateGrenades() reads the server's values and sendGrenades() sends back the boxes the caller
 * names as changed.
 */
#include "serverconfig/QuickCommands.h"

#include "common/FriendlyFire.h"
#include "common/GameCommand.h"
#include "link/CommandRunner.h"
#include "link/Outputs.h"
#include "link/RconLink.h"
#include "link/ReadingScope.h"
#include "serverconfig/FieldReading.h"

using namespace Qt::StringLiterals;

namespace QuickCommands {

namespace {

struct FriendlyFireText
{
    QString broadcast; // after the broadcast prefix
    QString logLine;
};

// The position of a row is the friendly fire value it describes: 0 off, 1 on, 2 reflective, 3
// shared. Reordering the rows would announce and log a different mode from the one sent.
const QList<FriendlyFireText>& friendlyFireTexts()
{
    static const QList<FriendlyFireText> table = {
        {u"Friendly Fire now ^2OFF"_s, u"Friendly Fire OFF"_s},
        {u"Friendly Fire now ^2ON"_s, u"Friendly Fire ON"_s},
        {u"Friendly Fire now ^2Reflective"_s, u"Friendly Fire Reflective"_s},
        {u"Friendly Fire now ^2Shared"_s, u"Friendly Fire Shared"_s},
    };
    return table;
}

bool validFriendlyFire(int value)
{
    // The upper bound follows the table, so a row added there also widens the accepted range. Each
    // at() on the table relies on this check.
    return value >= 0 && value < friendlyFireTexts().size();
}

} // namespace

QCoro::Task<PlanRun> friendlyFire(RconLink& link, CommandRunner& runner, int value)
{
    // A value outside the table is not rejected here; it arrives as a plan without steps.
    co_return co_await runPlan(link, runner, SendPlan::of(friendlyFireSteps(value)));
}

QList<CommandStep> friendlyFireSteps(int value)
{
    if (!validFriendlyFire(value)) {
        return {};
    }
    const FriendlyFireText& t = friendlyFireTexts().at(value);
    // The dvar is set first and the players are told afterwards, one second later. The log line
    // hangs on the second step, so value 2 logs "Friendly Fire Reflective" with the broadcast and
    // not with the setting.
    return {{.command = FriendlyFire::kDvar.toString() + u' ' + QString::number(value),
             .quiet = true,
             .waitBeforeLog = 1},
            {.command = u"say "_s + GameCommand::chatText(GameCommand::kBroadcastPrefix.toString() +
                                                          t.broadcast),
             .quiet = true,
             .logLine = t.logLine}};
}

QString friendlyFireLogLine(int value)
{
    return validFriendlyFire(value) ? friendlyFireTexts().at(value).logLine : QString();
}

QList<CommandStep> mapRestartSteps()
{
    return {{.command = u"map_restart"_s,
             .quiet = true,
             .fireAndForget = true,
             .logLine = u"Map Restart"_s}};
}

QList<CommandStep> mapRotateSteps()
{
    return {{.command = u"map_rotate"_s,
             .quiet = true,
             .fireAndForget = true,
             .logLine = u"Map Rotate"_s}};
}

const QList<MenuItem>& menuItems()
{
    // Rows follow the menu and not the values, which is why friendly fire runs 1, 0, 2, 3 and each
    // row carries its own value. Rows of other tasks keep the default of -1.
    static const QList<MenuItem> table = {
        {u"commmap_restart"_s, u"Restart Map"_s, Task::MapRestart},
        {u"commmap_rotate"_s, u"Next Map in Cycle"_s, Task::MapRotate},
        {u"dash"_s, QString(), Task::Separator},
        {u"COMMFFON"_s, u"Friendly Fire On"_s, Task::FriendlyFire, 1},
        {u"commFFOFF"_s, u"Friendly Fire Off"_s, Task::FriendlyFire, 0},
        {u"commFFREFL"_s, u"Friendly Fire Reflective damage"_s, Task::FriendlyFire, 2},
        {u"commFFSHARE"_s, u"Friendly Fire Shared"_s, Task::FriendlyFire, 3},
    };
    return table;
}

QList<CommandStep> menuSteps(QStringView menuItem)
{
    for (const MenuItem& item : menuItems()) {
        // Names are matched exactly, including case: "COMMFFON" and "commFFOFF" are spelled
        // differently in the table. "commFFREFL", for example, leads to friendlyFireSteps(2).
        if (item.name != menuItem) {
            continue;
        }
        // Each task returns from its case, so the return after the loop serves names that match no
        // row.
        switch (item.task) {
        case Task::MapRestart:
            return mapRestartSteps();
        case Task::MapRotate:
            return mapRotateSteps();
        case Task::FriendlyFire:
            return friendlyFireSteps(item.friendlyFire);
        case Task::Separator:
            return {};
        }
    }
    return {};
}

const QList<GrenadeBox>& grenadeBoxes()
{
    static const QList<GrenadeBox> table = {
        {u"chkCodOther_0"_s, u"scr_allow_smokegrenades"_s, u"Smoke Grenades"_s,
         u"Smoke Grenades updated."_s},
        {u"chkCodOther_1"_s, u"scr_allow_fraggrenades"_s, u"Frag Grenades"_s,
         u"Frag Grenades updated."_s},
    };
    return table;
}

QString grenadeReadingProgress()
{
    return u"Reading variables from the server...\r\n"_s;
}

BoxText grenadeSendQuestion()
{
    return {u"Send to Server?"_s,
            u"Send other settings to server?\rOnly changed values will be sent."_s,
            DialogService::Icon::Information};
}

QList<CommandStep> grenadeSteps(int box, int check)
{
    if (box < 0 || box >= grenadeBoxes().size()) {
        return {};
    }
    const GrenadeBox& b = grenadeBoxes().at(box);
    return {{.command = GameCommand::quoted(b.dvar, QString::number(check)), .logLine = b.logLine}};
}

QCoro::Task<GrenadesRead> populateGrenades(RconLink& link, CommandRunner& runner, Outputs& outputs)
{
    GrenadesRead read;
    // Tested before the reading starts, so without a connection no progress text appears and
    // nothing is asked.
    if (!runner.requireConnection()) {
        co_return read;
    }
    // Ends with the coroutine body, including the early return when no answer came.
    const ReadingScope reading(link, outputs, grenadeReadingProgress());
    const RconLink::Reply answer = co_await link.sendinfo(kGrenadeQuestion.toString(), true);
    if (!answer.answered()) {
        co_return read;
    }
    // A value the boxes cannot hold ends the populate without a word; a box
    // whose dvar the answer does not list keeps what it shows, and the log says so.
    QList<FieldReading::Wanted> wanted;
    // Asked for in table order, because the indexes in the result are used as indexes into
    // grenadeBoxes().
    for (const GrenadeBox& b : grenadeBoxes()) {
        wanted.append({b.dvar, true});
    }
    const FieldReading::Read values =
        FieldReading::read(wanted, answer.text, FieldReading::EmptyValue::Zero);
    read.values = values.values;
    // The values that were read are kept even if other dvars were missing; the log line names just
    // the missing ones.
    if (!values.notSent.isEmpty()) {
        outputs.AddMessageLog(FieldReading::notSentLine(u"Grenades Populate"_s, values.notSent));
    }
    co_return read;
}

QCoro::Task<ChangedSend::Result> sendGrenades(RconLink& link, CommandRunner& runner,
                                              QList<GrenadeChange> changed)
{
    QList<ChangedSend::Pending> pending;
    for (const GrenadeChange& c : changed) {
        // Each box gets a plan of its own under its box number, so the result can be traced back
        // to the box even when only the second one changed.
        pending.append({c.box, SendPlan::of(grenadeSteps(c.box, c.check))});
    }
    co_return co_await ChangedSend::send(link, runner, std::move(pending));
}

BoxText execQuestion()
{
    return {u"Exec CFG"_s,
            u"Are you sure you want to Exec the selected CFG file\r"
            u"Executing CFGs is at your own risk!\r\r"
            u"Please ensure you know what the file performs"_s,
            DialogService::Icon::Question};
}

QList<CommandStep> execSteps(const QString& name)
{
    // The command and the log line use the same cleaned name, so the log shows what was sent. The
    // extension is added here, so the name is expected without it: "server" gives "exec
    // server.cfg".
    const QString safe = GameCommand::commandSafe(name);
    return {{.command = u"exec "_s + safe + u".cfg"_s,
             .quiet = true,
             .waitBeforeLog = 1,
             .logLine = u"Performed EXEC of "_s + safe}};
}

// Hands its steps straight to the runner and relies on the caller's operation, unlike
// friendlyFire(), which goes through runPlan(). The same holds for mapRotate() and execCfg().
QCoro::Task<bool> mapRestart(CommandRunner& runner)
{
    co_return co_await runner.run(mapRestartSteps());
}

QCoro::Task<bool> mapRotate(CommandRunner& runner)
{
    co_return co_await runner.run(mapRotateSteps());
}

QCoro::Task<bool> execCfg(CommandRunner& runner, QString name)
{
    co_return co_await runner.run(execSteps(name));
}

} // namespace QuickCommands
