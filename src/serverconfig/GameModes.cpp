/*
 * Holds the limits of five game modes in tables, and builds from them the input checks, the
 * commands that set the limits and the reading of their current values. The order of the fields in
 * frames() ties these together: the rules, the texts given to check and setSteps and the indexes
 * populate returns all follow it. A second table, switches(), gives the commands that change the
 * game type, and the menu items point into it by button number. setLimits and switchMode only
 * build steps and pass them to runPlan.
 */
#include "serverconfig/GameModes.h"

#include "common/GameCommand.h"
#include "common/SettingValues.h"
#include "link/CommandRunner.h"
#include "link/Outputs.h"
#include "link/RconLink.h"
#include "link/ReadingScope.h"
#include "protocol/ReplyText.h"
#include "serverconfig/FieldReading.h"

using namespace Qt::StringLiterals;

namespace GameModes {

namespace {

// Shared by the range check of every mode and the not-a-number refusal of Search and Destroy,
// whose time limit therefore gives the same text for both mistakes.
const QString kTimeRange = u"Time limit has to be a number of minutes (0 - 1440)"_s;
constexpr int kMaxMinutes = 1440;

// What a field must hold: a number (else `notNumeric`), and for a time limit
// also a whole-number reading of 0 to 1440 that fits 16 bits (else the range text).
struct Rule
{
    QString notNumeric;
    bool minutes = false;
};

// Rule i judges field i of the mode's frame, so both lists need the same length and order; check
// would otherwise refuse a field with another one's text or index past the fields.
QList<Rule> rules(Mode mode)
{
    if (mode == Mode::SearchAndDestroy) {
        return {{u"Grace period has to be a number of seconds"_s},
                {u"Round length has to be a positive number of minutes"_s},
                {u"Round limit has to be a number of round wins (0=unlimited)"_s},
                {u"Score limit has to be a number of round wins"_s},
                {kTimeRange, true}};
    }
    return {{u"Score limit has to be a number"_s},
            {u"Time limit has to be a positive number of minutes"_s, true}};
}

LimitField scoreField(const QString& control, const QString& dvar, const QString& defaultText,
                      const QString& toolTip)
{
    return {u"Map score limit"_s, control, dvar, defaultText, toolTip};
}

LimitField timeField(const QString& control, const QString& dvar)
{
    return {u"Time limit"_s, control, dvar, u"30"_s, u"Time limit in minutes"_s};
}

BoxText invalidValue(const QString& text)
{
    return {u"Invalid value"_s, text, DialogService::Icon::None};
}

QString fieldText(const QStringList& texts, qsizetype i)
{
    // A list shorter than the frame counts as having empty texts at its end, so check and setSteps
    // never index past it.
    return i < texts.size() ? texts.at(i) : QString();
}

} // namespace

const QList<Frame>& frames()
{
    // The frames must stand in the order of Mode's values, because frame() uses the value as the
    // index. The table is built once and lives until the program ends, so references into it stay
    // valid.
    static const QList<Frame> table = {
        {Mode::SearchAndDestroy,
         u"Search && Destroy settings"_s,
         {{u"Grace Period"_s, u"txtgrace"_s, u"scr_sd_graceperiod"_s, u"15"_s, QString()},
          {u"Round Length"_s, u"txtroundlen"_s, u"scr_sd_roundlength"_s, u"4"_s, QString()},
          {u"Round Limit"_s, u"txtroundlim"_s, u"scr_sd_roundlimit"_s, u"0"_s,
           u"Usually left to Score limit to allow a team to reach , say a score of 10 "_s},
          {u"Score Limit"_s, u"txtscorelim"_s, u"scr_sd_scorelimit"_s, u"10"_s, QString()},
          {u"Map Time limit"_s, u"txttimelim"_s, u"scr_sd_timelimit"_s, u"0"_s,
           u"Number of minutes (0 - 1440) 0 is unlimited"_s}},
         u"cmdsetsd"_s,
         u"cmdsddefaults"_s,
         QString()},
        {Mode::CaptureTheFlag,
         u"Capture the Flag settings"_s,
         {scoreField(u"txtctfscorelim"_s, u"scr_ctf_scorelimit"_s, u"5"_s, u"CTF score limit"_s),
          timeField(u"txtctftimelim"_s, u"scr_ctf_timelimit"_s)},
         u"cmdsetctf"_s,
         u"cmdctfdefault"_s,
         u"CTF"_s},
        {Mode::Deathmatch,
         u"Deathmatch settings"_s,
         {scoreField(u"txtdmscorelim"_s, u"scr_dm_scorelimit"_s, u"50"_s, u"Map score limit"_s),
          timeField(u"txtdmtimelim"_s, u"scr_dm_timelimit"_s)},
         u"cmdsetdm"_s,
         u"cmddmdefault"_s,
         u"DM"_s},
        {Mode::TeamDeathmatch,
         u"Team deathmatch settings"_s,
         {scoreField(u"txttdmscorelim"_s, u"scr_tdm_scorelimit"_s, u"100"_s, u"Map score limit"_s),
          timeField(u"txttdmtimelim"_s, u"scr_tdm_timelimit"_s)},
         u"cmdsettdm"_s,
         u"cmdtdmdefault"_s,
         u"TDM"_s},
        {Mode::Headquarters,
         u"Headquarters settings"_s,
         {scoreField(u"txthqscorelim"_s, u"scr_hq_scorelimit"_s, u"450"_s, u"Map score limit"_s),
          timeField(u"txthqtimelim"_s, u"scr_hq_timelimit"_s)},
         u"cmdsethq"_s,
         u"cmdhqdefault"_s,
         u"HQ"_s},
    };
    return table;
}

const Frame& frame(Mode mode)
{
    return frames().at(static_cast<qsizetype>(mode));
}

QStringList defaults(Mode mode)
{
    // The texts come in field order, the order in which check and setSteps take them.
    QStringList texts;
    for (const LimitField& f : frame(mode).fields) {
        texts.append(f.defaultText);
    }
    return texts;
}

std::optional<Refusal> check(Mode mode, const QStringList& texts)
{
    const Frame& fr = frame(mode);
    const QList<Rule> fieldRules = rules(mode);
    // Stops at the first field that fails, so a refusal names one control even when several are
    // wrong.
    for (qsizetype i = 0; i < fieldRules.size(); ++i) {
        const Rule& rule = fieldRules.at(i);
        const QString text = fieldText(texts, i);
        const auto refuse = [&](const QString& why) {
            return Refusal{static_cast<int>(i), fr.fields.at(i).control, invalidValue(why)};
        };
        if (!SettingValues::isNumeric(text)) {
            return refuse(rule.notNumeric);
        }
        if (rule.minutes) {
            // A number beyond 16 bits gets the range box instead of an overflow.
            const std::optional<qint16> minutes = SettingValues::wholeNumber16(text);
            // Both ends are allowed: 0 and 1440 pass, 1441 is refused. The test for a missing
            // number must come first, since the other two read the value.
            if (!minutes || *minutes < 0 || *minutes > kMaxMinutes) {
                return refuse(kTimeRange);
            }
        }
    }
    return std::nullopt;
}

BoxText setServerQuestion()
{
    return {u"Set server"_s, u"Set server with values in display?"_s,
            DialogService::Icon::Information};
}

QList<CommandStep> setSteps(Mode mode, const QStringList& texts)
{
    const Frame& fr = frame(mode);
    QList<CommandStep> steps;
    const auto add = [&](qsizetype i, const QString& logStart, int waitAfter) {
        // The cleaned text goes into both the command and the log line, so the log shows what was
        // sent and not what was typed.
        const QString text = GameCommand::commandSafe(fieldText(texts, i));
        steps.append({.command = GameCommand::spaced(fr.fields.at(i).dvar, text),
                      .logLine = logStart + text,
                      .waitAfterLog = waitAfter});
    };
    // The frame of this mode has an empty logPrefix and five fields, so its log lines are written
    // out here.
    if (mode == Mode::SearchAndDestroy) {
        add(0, u"S&D Grace period updated to "_s, 1);
        add(1, u"S&D Round length updated to "_s, 1);
        add(2, u"S&D Round limit updated to "_s, 1);
        add(3, u"S&D Score limit updated to "_s, 1);
        add(4, u"S&D Time limit updated to "_s, 0);
        return steps;
    }
    // The other modes have exactly two fields, score at 0 and time at 1. For Team Deathmatch, a
    // cleaned score text of "100" is logged as "TDM score limit updated to 100".
    add(0, fr.logPrefix + u" score limit updated to "_s, 1);
    add(1, fr.logPrefix + u" time limit updated to "_s, mode == Mode::CaptureTheFlag ? 1 : 0);
    return steps;
}

QString readingProgress()
{
    return u"Asking server for the game mode limits..."_s;
}

std::optional<QString> listedLimit(QStringView reply, const QString& dvar)
{
    // listedValue alone would give an empty string for an unlisted dvar, which would look like a
    // limit set to nothing. With this test, nullopt means the dvar is not listed or its line has
    // no quoted value.
    if (!ReplyText::listsDvar(reply, dvar)) {
        return std::nullopt;
    }
    return ReplyText::listedValue(reply, dvar);
}

const QList<Switch>& switches()
{
    const auto tip = [](QStringView mode) {
        return u"Switches the server to "_s + mode.toString() +
               u" and restarts the map: the game in progress starts over"_s;
    };
    // The number that opens each entry equals its position, and switchSteps indexes the table by
    // it, so entries cannot be reordered alone. Labels double the ampersand because Qt takes a
    // single one as a shortcut mark; the tool tips use a plain one.
    static const QList<Switch> table = {
        {0, u"cmdcod_0"_s, u"Search && Destroy"_s, u"set g_gametype sd"_s, u"Mode changed to SD"_s,
         tip(u"Search & Destroy")},
        {1, u"cmdcod_1"_s, u"Capture the Flag"_s, u"set g_gametype ctf"_s, u"Mode changed to CTF"_s,
         tip(u"Capture the Flag")},
        {2, u"cmdcod_2"_s, u"Team Death Match"_s, u"set g_gametype tdm"_s, u"Mode changed to TDM"_s,
         tip(u"Team Deathmatch")},
        {3, u"cmdcod_3"_s, u"Death Match"_s, u"set g_gametype dm"_s, u"Mode changed to DM"_s,
         tip(u"Deathmatch")},
        {4, u"cmdcod_4"_s, u"Headquarters"_s, u"set g_gametype hq"_s,
         u"Mode changed to HeadQuarters"_s, tip(u"Headquarters")},
    };
    return table;
}

QList<CommandStep> switchSteps(int button)
{
    // A number outside the table gives no steps, so neither the game type nor the map is touched.
    if (button < 0 || button >= switches().size()) {
        return {};
    }
    const Switch& s = switches().at(button);
    // The game type is latched: the server takes it on the restart.
    if (button == 2) {
        // For this button fireAndForget is on the set command and not on the restart, the reverse
        // of the others. The restart still comes second.
        return {{.command = s.command,
                 .quiet = true,
                 .fireAndForget = true,
                 .waitBeforeLog = 1,
                 .logLine = s.logLine},
                {.command = u"map_restart"_s, .quiet = true}};
    }
    return {{.command = s.command, .quiet = true, .waitBeforeLog = 1, .logLine = s.logLine},
            {.command = u"map_restart"_s, .quiet = true, .fireAndForget = true}};
}

const QList<MenuItem>& menuItems()
{
    // The menu has its own order, so each item stores its button number: "gmdm" is third here but
    // means button 3, the fourth entry of switches().
    static const QList<MenuItem> table = {
        {u"gmsd"_s, u"Search && Destroy"_s, 0}, {u"gmctf"_s, u"Capture the Flag"_s, 1},
        {u"gmdm"_s, u"Death Match"_s, 3},       {u"gmtdm"_s, u"Team Death Match"_s, 2},
        {u"gmhq"_s, u"Headquarters"_s, 4},
    };
    return table;
}

std::optional<int> menuButton(QStringView menuItem)
{
    for (const MenuItem& item : menuItems()) {
        // The match is exact, case included. "gmtdm" gives 2, for which switchSteps sends "set
        // g_gametype tdm".
        if (item.name == menuItem) {
            return item.button;
        }
    }
    return std::nullopt;
}

QCoro::Task<PlanRun> setLimits(RconLink& link, CommandRunner& runner, Mode mode, QStringList texts)
{
    // check is not called on this path, so the caller must have refused bad texts before.
    co_return co_await runPlan(link, runner, SendPlan::of(setSteps(mode, texts)));
}

QCoro::Task<PlanRun> switchMode(RconLink& link, CommandRunner& runner, int button)
{
    co_return co_await runPlan(link, runner, SendPlan::of(switchSteps(button)));
}

QCoro::Task<Populated> populate(RconLink& link, CommandRunner& runner, Outputs& outputs)
{
    Populated read;
    if (!runner.requireConnection()) {
        co_return read;
    }
    // The object lives until the coroutine returns by any path, so it spans the wait for the
    // answer and the reading after it.
    const ReadingScope reading(link, outputs, readingProgress());
    // One question for all five frames: every limit is a scr_ dvar.
    const RconLink::Reply answer = co_await link.sendinfo(kLimitsQuestion.toString(), true);
    // Leaves before the loop, which would otherwise report every limit as not sent when there was
    // no answer at all.
    if (!answer.answered()) {
        co_return read;
    }
    // The text as the server sent it: a value keeps its blanks.
    QStringList notListed;
    for (const Frame& fr : frames()) {
        for (int i = 0; i < fr.fields.size(); ++i) {
            const QString& dvar = fr.fields.at(i).dvar;
            const std::optional<QString> value = listedLimit(answer.text, dvar);
            if (!value) {
                notListed.append(dvar);
                continue;
            }
            // i counts within the frame, so mode and index together name the field; an unlisted
            // dvar leaves no entry.
            read.values.append({fr.mode, i, *value});
        }
    }
    // The names are gathered over all frames first, so one log line covers them all.
    if (!notListed.isEmpty()) {
        outputs.AddMessageLog(FieldReading::notSentLine(u"Modes Populate"_s, notListed));
    }
    co_return read;
}

} // namespace GameModes
