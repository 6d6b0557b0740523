/*
 * Supplies the texts, tables and commands for loading maps, reading the server's map listing and
 * sending a typed rotation, and the coroutines that carry them out. populate() passes each answer
 * to parseListing(), whose listed flag decides between finishing and asking again. loadMap() takes
 * its command from loadMapSteps() and puts loadStartLine() and loadEndLine() around it in the
 * message log. rotationSteps() only builds a plan, which is empty, refused or a single command;
 * setRotation() then runs the steps of an accepted one. Nothing is remembered between calls except
 * constant tables built on first use.
 */
#include "serverconfig/MapList.h"

#include "common/GameCommand.h"
#include "common/PasswordRefusal.h"
#include "link/CommandRunner.h"
#include "link/Outputs.h"
#include "link/RconLink.h"
#include "link/ReadingScope.h"

#include <utility>

using namespace Qt::StringLiterals;

namespace MapList {

namespace {

constexpr QStringView kExtension = u".d3dbsp";
constexpr QStringView kListingStart = u"Directory of ";

// A file name as the game prints it: no control characters.
bool isPrintable(QStringView name)
{
    // Units from 0x80 up pass, so names with accented letters are kept. An empty name passes too;
    // parseListing() drops those itself.
    for (QChar c : name) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7f) {
            return false;
        }
    }
    return true;
}

bool isDashLine(QStringView line)
{
    // Without this test the loop would accept an empty line, and a blank line ahead of the listing
    // would count as its start.
    if (line.isEmpty()) {
        return false;
    }
    for (QChar c : line) {
        if (c != u'-') {
            return false;
        }
    }
    return true;
}

} // namespace

const QStringList& stockMaps()
{
    static const QStringList maps = {
        u"mp_breakout"_s,  u"mp_brecourt"_s, u"mp_burgundy"_s, u"mp_carentan"_s,
        u"mp_dawnville"_s, u"mp_decoy"_s,    u"mp_downtown"_s, u"mp_farmhouse"_s,
        u"mp_leningrad"_s, u"mp_matmata"_s,  u"mp_toujane"_s,  u"mp_trainstation"_s,
    };
    return maps;
}

const QList<Control>& controls()
{
    static const QList<Control> table = {
        {u"lstmaps"_s, QString()},
        {u"cmdmapload"_s, u"Load selected map"_s},
        {u"cmddefmaps"_s, u"Load Default maps"_s},
        {u"cmdpopmaps"_s, u"Populate from server"_s},
        {u"cmdrestartmap"_s, u"Restart current map"_s},
        {u"cmdrotatemap"_s, u"Next map in rotation"_s},
        {u"lblgeneric"_s, u"Note: Default maps loads the basic list provided with the game.  "
                          u"Use Populate to see ALL maps server has available."_s},
    };
    return table;
}

QString askingProgress()
{
    return u"Asking server for map list..."_s;
}

BoxText noListBox()
{
    // The 3 is written into the text, so it has to change together with kListAttempts.
    return {u"No response"_s, u"Asked server 3 times for list and none returned"_s,
            DialogService::Icon::Information};
}

// Reads line by line in two phases: everything up to the line of dashes is skipped, then file
// names are collected. "Directory of maps/mp d3dbsp", "-----", "mp_decoy.d3dbsp" gives listed =
// true and the one name "mp_decoy". Dashes with no file after them give listed = true and no
// names, which populate() treats as a valid empty list.
Listing parseListing(QStringView reply)
{
    Listing listing;
    qsizetype from = 0;
    while (from < reply.size()) {
        qsizetype end = reply.indexOf(u'\n', from);
        // The last line may come without a line feed; it then runs to the end of the reply.
        if (end < 0) {
            end = reply.size();
        }
        QStringView line = reply.sliced(from, end - from);
        // Moved on before any continue below, so a skipped line cannot hold the loop in place.
        // After an unterminated last line it becomes size + 1, which also ends the loop.
        from = end + 1;
        if (line.endsWith(u'\r')) {
            line.chop(1);
        }
        line = line.trimmed();
        // The first "Directory of" line is consumed here, so the test further down can only meet
        // the header of a second listing.
        if (!listing.listed) {
            listing.listed = isDashLine(line);
            continue;
        }
        // A late answer to an earlier attempt can follow in the same buffer:
        // one listing is enough.
        if (isDashLine(line) || line.startsWith(kListingStart)) {
            break;
        }
        if (!line.endsWith(kExtension, Qt::CaseInsensitive) || !isPrintable(line)) {
            continue;
        }
        // Cuts the 7 characters of the extension by length, which works in any case because
        // endsWith() has already matched. A line holding nothing but the extension leaves an empty
        // name and is dropped.
        const QStringView name = line.chopped(kExtension.size()).trimmed();
        if (!name.isEmpty()) {
            listing.names.append(name.toString());
        }
    }
    return listing;
}

BoxText selectMapBox()
{
    return {u"Select Map"_s, u"Select a map in the table to load first"_s,
            DialogService::Icon::Information};
}

QList<CommandStep> loadMapSteps(const QString& name)
{
    // loadMap() takes the first step of this list without a check, so the list must never be
    // empty.
    return {{.command = u"map "_s + GameCommand::commandSafe(name),
             .quiet = true,
             .fireAndForget = true}};
}

QString loadStartLine(const QString& name)
{
    return u"Loading map "_s + name;
}

QString loadEndLine(const QString& name, bool answered, const QString& answer, qint64 limitSeconds)
{
    if (!answered) {
        return u"Map %1: the server did not answer within %2 s; it may still be loading it"_s
            .arg(name)
            .arg(limitSeconds);
    }
    // The game answers a load with nothing but the header (an engine that
    // passes on what it prints while loading, with that); a map it does not
    // hold with "Can't find map maps/mp/<name>.d3dbsp", a wrong password with
    // its refusal.
    const QString said = answer.trimmed();
    if (said.contains(u"Can't find map"_s, Qt::CaseInsensitive) || PasswordRefusal::refused(said)) {
        // Only the first line of the trimmed answer is quoted, which keeps the message to one log
        // line.
        return u"Map %1 was not loaded: %2"_s.arg(name, said.section(u'\n', 0, 0).trimmed());
    }
    return u"Map %1 loaded"_s.arg(name);
}

QString loadingNote(QStringView command)
{
    // The first word is compared whole, so "map_restart" is never taken for "map". For "map
    // mp_toujane" the blank is at 3, the verb is "map" and the name starts at 4; a bare "map" gets
    // the note without a name.
    const QStringView line = command.trimmed();
    const qsizetype blank = line.indexOf(u' ');
    const QStringView verb = blank < 0 ? line : line.first(blank);
    if (verb.compare(u"map_restart", Qt::CaseInsensitive) == 0 ||
        verb.compare(u"fast_restart", Qt::CaseInsensitive) == 0) {
        return u"Restarting the map\u2026"_s;
    }
    if (verb.compare(u"map_rotate", Qt::CaseInsensitive) == 0) {
        return u"Loading the next map of the rotation\u2026"_s;
    }
    if (verb.compare(u"map", Qt::CaseInsensitive) == 0) {
        const QString name = blank < 0 ? QString() : line.sliced(blank + 1).trimmed().toString();
        return name.isEmpty() ? u"Loading the map\u2026"_s : u"Loading map "_s + name + u"\u2026"_s;
    }
    return QString();
}

BoxText rotationHintBox()
{
    return {u"Set Server to EDIT"_s,
            u"The EDIT box still holds the example \""_s + kRotationHint.toString() +
                u"\", which is not a rotation the server can play.\r"
                u"Type the maps to play next, for example: gametype tdm map mp_toujane\r"
                u"Nothing was sent."_s,
            DialogService::Icon::Exclamation};
}

SendPlan rotationSteps(const QString& editText)
{
    if (editText.isEmpty()) {
        return {};
    }
    QString oneLine;
    oneLine.reserve(editText.size());
    for (qsizetype i = 0; i < editText.size(); ++i) {
        const QChar c = editText.at(i);
        if (c == u'\r' || c == u'\n') {
            // CR LF is consumed as a pair and gives one blank: "a\r\nb" becomes "a b", while
            // "a\n\nb" keeps two blanks.
            if (c == u'\r' && i + 1 < editText.size() && editText.at(i + 1) == u'\n') {
                ++i;
            }
            oneLine.append(u' ');
        } else if (c != QChar(0)) {
            oneLine.append(c);
        }
    }
    // simplified() and the case-insensitive compare recognise the example even when blanks, line
    // breaks or letter case were changed.
    if (oneLine.simplified().compare(kRotationHint, Qt::CaseInsensitive) == 0) {
        return SendPlan::refuse(rotationHintBox());
    }
    // Tested on the folded line, the same text that goes between the quotes below; a double quote
    // inside it would end the value early.
    if (const auto bad = GameCommand::unsendableIn(oneLine, true)) {
        return SendPlan::refuse(SendPlanBoxes::unsendableIn(kRotationEditLabel.toString(), *bad));
    }
    return SendPlan::of(
        {{.command = GameCommand::spaced(u"sv_maprotationcurrent", u"\""_s + oneLine + u"\""_s),
          .quiet = true,
          .logLine = u"Set Map rotation to Custom choice."_s}});
}

QCoro::Task<PopulateResult> populate(RconLink& link, Outputs& outputs)
{
    // Lives as long as the coroutine body, so each co_return below also ends the reading.
    const ReadingScope reading(link, outputs, askingProgress());
    PopulateResult result;
    for (int attempt = 1; attempt <= kListAttempts; ++attempt) {
        // Not quiet: the question's echo reaches the pane, the listing does not.
        const RconLink::Reply answer = co_await link.sendinfo(kListQuestion.toString());
        // On the first attempt shown is still unset and the list keeps its names. After an earlier
        // answer that was no listing, shown already holds an empty list, so the list ends up
        // emptied.
        if (!answer.answered()) {
            co_return result;
        }
        const Listing listing = parseListing(answer.text);
        if (listing.listed) {
            result.shown = listing.names;
            co_return result;
        }
        // An answer that is no listing empties the list all the same.
        result.shown = QStringList();
    }
    // Reached only when every attempt was answered without a listing; a missing answer has
    // returned earlier and brings no box.
    link.exchange().showAfter(noListBox());
    co_return result;
}

QCoro::Task<LoadResult> loadMap(RconLink& link, Outputs& outputs, QString name)
{
    // The load holds the line until its answer or the load limit; the window
    // shows the load meanwhile (RconLink::loadingMap), the log says it began
    // and how it ended.
    outputs.AddMessageLog(loadStartLine(name));
    // Copied out, because the list returned by loadMapSteps() is gone at the end of this
    // statement.
    const CommandStep step = loadMapSteps(name).constFirst();
    const RconLink::Reply reply = co_await link.sendOnce(step.command, step.quiet);
    // Any other outcome gets no closing line here, so the log then holds only the start line. The
    // caller still sees answered = false.
    if (reply.answered() || reply.outcome == RconLink::Outcome::NoAnswer) {
        outputs.AddMessageLog(
            loadEndLine(name, reply.answered(), reply.text, RconLink::LoadLimitMs / 1000));
    }
    co_return LoadResult{.answered = reply.answered(), .answer = reply.text};
}

// The steps are taken by value, so they belong to the coroutine and do not depend on the caller's
// list while it is suspended.
QCoro::Task<bool> setRotation(CommandRunner& runner, QList<CommandStep> steps)
{
    co_return co_await runner.run(std::move(steps));
}

} // namespace MapList
