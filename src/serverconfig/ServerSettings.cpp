/*
 * Holds the Server tab's fields in tables and uses them to talk to the game server in both
 * directions. Reading asks the questions of populateGroups() in turn, and readGroup() sorts each
 * answer into a Populated result that goes back to the caller; no control is touched here. Writing
 * cleans and checks a value before a command is composed from it, and the resulting plans run
 * through ChangedSend::send or runPlan. Both directions look a field up by its id, so the tables
 * have to agree with the ServerField enumeration.
 */
#include "serverconfig/ServerSettings.h"

#include "common/CommonBoxes.h"
#include "link/CommandRunner.h"
#include "link/Outputs.h"
#include "link/RconLink.h"
#include "link/ReadingScope.h"
#include "protocol/ReplyText.h"
#include "serverconfig/FieldReading.h"

using namespace Qt::StringLiterals;

namespace ServerSettings {

namespace {

using Form = GameCommand::Form;
using SF = ServerField;

Field text(SF id, QStringView control, QStringView label, QStringView dvar, Form form,
           QStringView logLine, QStringView start = {}, QStringView toolTip = {})
{
    return {id,   control.toString(), label.toString(), dvar.toString(),   FieldKind::Text,
            form, logLine.toString(), start.toString(), toolTip.toString()};
}

// A check box is sent in the spaced form and starts as the digit 0, so a row in the table states
// neither.
Field check(SF id, QStringView control, QStringView label, QStringView dvar, QStringView logLine)
{
    return {id,           control.toString(), label.toString(), dvar.toString(), FieldKind::Check,
            Form::Spaced, logLine.toString(), u"0"_s,           QString()};
}

} // namespace

const QList<Field>& fields()
{
    // The rows must stand in the order of the ServerField enumerators, because field() uses the
    // enumerator's number as the row index. SF::Voting is 4, for example, and row 4 is chkvoting;
    // a row inserted in one place alone would make later ids fetch the wrong dvar.
    static const QList<Field> table = {
        text(SF::Name, u"txtservername", u"Server Name", u"sv_hostname", Form::Quoted,
             u"Server name updated."),
        text(SF::Motd, u"txtservermotd", u"Server MOTD", u"scr_motd", Form::Quoted,
             u"Server MOTD updated."),
        check(SF::KillCam, u"chkkillcam", u"Kill Cam ", u"scr_killcam", u"Kill cam updated"),
        check(SF::TeamIcons, u"chkteamicons", u"Team Icons", u"scr_drawfriend",
              u"Team Icons updated"),
        check(SF::Voting, u"chkvoting", u"Allow Voting", u"scr_allow_vote", u"Voting updated"),
        text(SF::MaxClients, u"txtmaxclients", u"Max Clients", u"sv_maxclients", Form::Spaced,
             u"Maximum clients updated"),
        text(SF::MaxPing, u"txtmaxping", u"Max Ping", u"sv_maxping", Form::Spaced,
             u"Maximum client Ping updated"),
        text(SF::MaxRate, u"txtmaxrate", u"Max Rate", u"sv_maxrate", Form::Spaced,
             u"Maximum client Rate updated"),
        check(SF::FreeLook, u"chkfreelook", u"Free Look", u"cl_freelook", u"Free Look updated"),
        check(SF::TeamBalance, u"chkteambal", u"Team Balance", u"scr_teambalance",
              u"Team Balance updated"),
        check(SF::SpectateEnemy, u"chkspecenemy", u"Spectate enemy", u"scr_spectateenemy",
              u"Spectate Enemy updated"),
        text(SF::BanTime, u"txtbantime", u"Temporary ban duration in seconds", u"sv_kickbantime",
             Form::Spaced, u"Temporary ban time updated", u"300",
             u"sv_kickbantime (Default 300) unit in seconds"),
    };
    return table;
}

const Field& field(ServerField id)
{
    return fields().at(static_cast<qsizetype>(id));
}

// Compares names exactly, letter case included, and gives nullopt for a control outside the table,
// such as the password box.
std::optional<ServerField> fieldByControl(QStringView control)
{
    for (const Field& f : fields()) {
        if (f.control == control) {
            return f.id;
        }
    }
    return std::nullopt;
}

QString friendlyFireControl(int value)
{
    return u"optff_"_s + QString::number(value);
}

QString friendlyFireCaption(int value)
{
    return FriendlyFire::word(value);
}

std::optional<int> friendlyFireValue(QStringView text)
{
    return FriendlyFire::valueOf(text);
}

const QList<Button>& buttons()
{
    static const QList<Button> table = {
        {u"cmdservpop"_s, u"Populate from server"_s,
         u"Check existing settings on server and sets below fields up"_s},
        {u"cmdservsetbasics"_s, u"Send current to server"_s, QString()},
        {u"cmdservsetpass"_s, u"Set"_s,
         u"Sets the join password (g_password) and restarts the map for it to take hold: the "
         u"game in progress starts over"_s},
        {u"cmdservrempass"_s, u"Remove"_s, QString()},
    };
    return table;
}

const QList<PopulateGroup>& populateGroups()
{
    // The position of nullopt decides when friendly fire is read: after Motd, KillCam and
    // TeamIcons, and before TeamBalance, SpectateEnemy and Voting. Since a populate stops at the
    // first bad value, moving an entry changes which fields are still filled.
    static const QList<PopulateGroup> groups = {
        {u"dvarlist sv_*"_s, {SF::Name, SF::MaxClients, SF::MaxPing, SF::MaxRate, SF::BanTime}},
        {u"dvarlist scr_*"_s,
         {SF::Motd, SF::KillCam, SF::TeamIcons, std::nullopt, SF::TeamBalance, SF::SpectateEnemy,
          SF::Voting}},
        {u"dvarlist cl_free*"_s, {SF::FreeLook}},
    };
    return groups;
}

QString readingProgress()
{
    return u"Reading variables from the server..."_s;
}

BoxText sendQuestion()
{
    return {u"Send to Server?"_s, u"Send settings to server?\rOnly changed values will be sent."_s,
            DialogService::Icon::Information};
}

SendPlan sendSteps(ServerField id, const QString& value)
{
    const Field& f = field(id);
    const QString safe = GameCommand::commandSafe(value);
    // The check runs on the cleaned text, the same text that goes into the command. The second
    // argument is true just for the quoted fields, the name and the MOTD.
    if (const auto bad = GameCommand::unsendableIn(safe, f.form == Form::Quoted)) {
        return SendPlan::refuse(SendPlanBoxes::unsendableIn(f.label, *bad));
    }
    const QString command = GameCommand::build(f.form, f.dvar, safe);
    // A voting value of 1 therefore gives two steps, scr_allow_vote first and kVoteDvar second,
    // both carrying the same digit and the same log line.
    if (id == SF::Voting) {
        // The gametype scripts read scr_allow_vote, the engine g_allowvote:
        // voting works only when both agree.
        return SendPlan::of(
            {{.command = command, .logLine = f.logLine, .waitAfterLog = 1},
             {.command = GameCommand::spaced(kVoteDvar, safe), .logLine = f.logLine}});
    }
    return SendPlan::of({{.command = command, .logLine = f.logLine}});
}

BoxText noPasswordGiven()
{
    return {u"No password given"_s, u"Use the Remove button to clear the server password"_s,
            DialogService::Icon::Information};
}

SendPlan setPasswordSteps(const QString& password)
{
    const QString safe = GameCommand::commandSafe(password);
    // Emptiness is tested after cleaning, so input that cleaning reduces to nothing is refused as
    // well. Sent on, it would become the empty quoted password that removePasswordSteps() uses to
    // clear the password.
    if (safe.isEmpty()) {
        return SendPlan::refuse(noPasswordGiven());
    }
    if (const auto bad = GameCommand::unsendableIn(safe, true)) {
        return SendPlan::refuse(SendPlanBoxes::unsendableIn(kPasswordLabel.toString(), *bad));
    }
    // The password has to come before the restart, since the restart is what makes it take hold.
    return SendPlan::of({{.command = u"g_password \""_s + safe + u'"',
                          .quiet = true,
                          .waitBeforeLog = 3,
                          .logLine = u"Server password added"_s},
                         {.command = u"map_restart"_s, .quiet = true, .fireAndForget = true}});
}

QList<CommandStep> removePasswordSteps()
{
    return {
        {.command = u"g_password \"\""_s, .quiet = true, .logLine = u"Server password Removed"_s}};
}

namespace {

// Reads one populate group's answer into `into`, in fill order, adding the
// dvars it does not list to `notSent`; false when a value could not be taken
// (the populate then ends, what was read before it kept).
bool readGroup(const PopulateGroup& group, const QString& reply, Populated& into,
               QStringList& notSent)
{
    // Collects neighbouring fields so that they are read from the answer in one call; the run is
    // cut where friendly fire has its turn.
    QList<ServerField> run;
    const auto readRun = [&run, &reply, &into, &notSent] {
        QList<FieldReading::Wanted> wanted;
        for (const ServerField id : run) {
            const Field& f = field(id);
            wanted.append({f.dvar, f.kind == FieldKind::Check});
        }
        const FieldReading::Read read =
            FieldReading::read(wanted, reply, FieldReading::EmptyValue::Keep);
        // The index is a position in `wanted`, which has one entry per entry of `run`, so
        // run.at(index) gives the field back. After the friendly-fire cut in the scr_ group, index
        // 0 means TeamBalance. The run may be cleared only once this mapping is done.
        for (const auto& [index, value] : read.values) {
            into.values.append({run.at(index), value});
        }
        // Values and missing names are taken over even when the read is incomplete, so what came
        // before the bad value is kept and reported.
        notSent.append(read.notSent);
        run.clear();
        return read.complete;
    };
    // Returns false just for a value that cannot be taken. An empty value leaves the option unset
    // and lets the populate go on.
    const auto readFriendlyFire = [&reply, &into, &notSent] {
        const QString dvar = kFriendlyFireDvar.toString();
        const std::optional<QString> value = ReplyText::listedValue(reply, dvar);
        if (!value) {
            return false;
        }
        // An empty value can mean that the dvar is listed with nothing in it or that it is not
        // listed at all; only the second case is added to `notSent`.
        if (value->isEmpty()) {
            if (!ReplyText::listsDvar(reply, dvar)) {
                notSent.append(dvar);
            }
            return true;
        }
        const std::optional<int> option = friendlyFireValue(*value);
        if (!option) {
            return false;
        }
        into.friendlyFire = *option;
        return true;
    };
    // At nullopt the pending run is read before friendly fire, so a bad option still leaves the
    // earlier boxes filled, while a failure in the run skips the option.
    for (const std::optional<ServerField>& fill : group.fills) {
        if (fill) {
            run.append(*fill);
            continue;
        }
        // The option group sits between the boxes in the fill order.
        if (!readRun() || !readFriendlyFire()) {
            return false;
        }
    }
    // Reads the fields after the last cut; for a group without nullopt this is its single read.
    return readRun();
}

} // namespace

QCoro::Task<Populated> populate(RconLink& link, CommandRunner& runner, Outputs& outputs)
{
    Populated populated;
    if (!runner.requireConnection()) {
        co_return populated;
    }
    // Created after the connection check, so an unconnected populate shows no progress. As a local
    // of the coroutine it lives across the waits and ends at whichever co_return is reached.
    const ReadingScope reading(link, outputs, readingProgress());
    // The fields the answers did not list, said in one line however the
    // populate ends.
    QStringList notSent;
    const auto sayNotSent = [&outputs, &notSent] {
        if (!notSent.isEmpty()) {
            outputs.AddMessageLog(FieldReading::notSentLine(u"Server Populate"_s, notSent));
        }
    };
    for (const PopulateGroup& group : populateGroups()) {
        // Without an answer there is nothing to read: the group's fields keep
        // what they show rather than being emptied.
        const RconLink::Reply answer = co_await link.sendinfo(group.command, true);
        // Groups answered earlier stay in `populated`, so the caller still receives a partial
        // result.
        if (!answer.answered()) {
            sayNotSent();
            co_return populated;
        }
        // The answer is whole: sendinfo waited for its end.
        if (!readGroup(group, answer.text, populated, notSent)) {
            sayNotSent();
            link.exchange().showAfter(CommonBoxes::slowServerResponse());
            co_return populated;
        }
    }
    sayNotSent();
    co_return populated;
}

QCoro::Task<ChangedSend::Result> send(RconLink& link, CommandRunner& runner, QList<Changed> changed)
{
    QList<ChangedSend::Pending> pending;
    // Plans are built for the whole list before anything is sent, and refused ones are passed on
    // too. The number stored with each is the enumerator's value, so MaxPing travels as 6, its
    // index in fields(). The order is the caller's; nothing is sorted here.
    for (const Changed& c : changed) {
        pending.append({static_cast<int>(c.field), sendSteps(c.field, c.value)});
    }
    co_return co_await ChangedSend::send(link, runner, std::move(pending));
}

// The password is taken by value, so the coroutine owns its copy; `link` and `runner` are
// references and must outlive the returned task. A refused password comes back with `refused` set
// if there was a connection.
QCoro::Task<PlanRun> setPassword(RconLink& link, CommandRunner& runner, QString password)
{
    co_return co_await runPlan(link, runner, setPasswordSteps(password));
}

QCoro::Task<PlanRun> removePassword(RconLink& link, CommandRunner& runner)
{
    // This plan has one step and no refusal, so runPlan() always gets as far as the connection
    // check.
    co_return co_await runPlan(link, runner, SendPlan::of(removePasswordSteps()));
}

} // namespace ServerSettings
