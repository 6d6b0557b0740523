#include "protocol/CommandKind.h"

#include "common/PasswordRefusal.h"

#include <QRegularExpression>

#include <algorithm>
#include <array>

using namespace Qt::StringLiterals;

namespace CommandKind {

namespace {

constexpr std::array<QStringView, 9> kActs = {
    u"say",     u"tell",        u"clientkick", u"banclient", u"tempbanclient",
    u"banuser", u"tempbanuser", u"kick",       u"exec",
};
constexpr std::array<QStringView, 4> kLoads = {u"map", u"map_restart", u"map_rotate",
                                               u"fast_restart"};

// Console commands that take words after them and set no dvar by them.
bool isKnownCommand(QStringView verb);
bool isDvarName(QStringView verb);

QStringView verbOf(QStringView command)
{
    QStringView verb = command.trimmed();
    const qsizetype blank = verb.indexOf(u' ');
    if (blank >= 0) {
        verb = verb.first(blank);
    }
    return verb;
}

bool is(QStringView verb, QStringView name)
{
    return verb.compare(name, Qt::CaseInsensitive) == 0;
}

// The first word after the verb ("clientkick 4" -> "4").
QStringView argumentOf(QStringView command)
{
    QStringView rest = command.trimmed().sliced(verbOf(command).size()).trimmed();
    const qsizetype blank = rest.indexOf(u' ');
    return blank >= 0 ? rest.first(blank) : rest;
}

// What the game prints for other commands, by which a late answer is told when
// it comes while a command waits that it cannot belong to.
bool isAnotherCommandsAnswer(QStringView text)
{
    static const QRegularExpression shapes(
        uR"(^map: |^num score ping|^Server info settings|"\s*$|^\d+ total dvars|files listed$|^Directory of |EXE_PLAYERKICKED|^execing |^couldn't exec |^Bad slot number|^Client \d+ is not active|^Can't ban user|already banned$|was kicked for cheating$|^-{15}$)"_s,
        QRegularExpression::MultilineOption);
    return shapes.match(text).hasMatch();
}

// What only the status table, serverinfo, a kick or ban and exec print: no
// listing, directory or dvar's line ever looks like it.
bool isTableKickExecOrInfo(QStringView text)
{
    static const QRegularExpression shapes(
        uR"(^map: |^num score ping|^Server info settings|EXE_PLAYERKICKED|^execing |^couldn't exec |^Bad slot number|^Client \d+ is not active|^Can't ban user|already banned$|was kicked for cheating$|^-{3} -{5} -{4} )"_s,
        QRegularExpression::MultilineOption);
    return shapes.match(text).hasMatch();
}

// The closing lines of the listings: dvarlist's count, fdir's count, dir's heading.
bool isListingEnd(QStringView text, bool dvars, bool files, bool directory)
{
    static const QRegularExpression total(uR"(^\d+ total dvars)"_s,
                                          QRegularExpression::MultilineOption);
    static const QRegularExpression listed(uR"(files listed$)"_s,
                                           QRegularExpression::MultilineOption);
    static const QRegularExpression heading(uR"(^Directory of )"_s,
                                            QRegularExpression::MultilineOption);
    return (!dvars && total.match(text).hasMatch()) || (!files && listed.match(text).hasMatch()) ||
           (!directory && heading.match(text).hasMatch());
}

// The kick and ban commands' answers: the kick line naming the slot, the
// game's refusals for it, or nothing at all (a zombie's slot, a listen
// server's host; ioquake3 prints nothing for a kick).
bool isKickAnswer(QStringView slot, QStringView text)
{
    if (text.isEmpty()) {
        return true;
    }
    const QRegularExpression kicked(u"^\\s*"_s + QRegularExpression::escape(slot) + u":"_s);
    static const QRegularExpression refused(
        uR"(^(Bad slot number|Bad client slot|Client \d+ is not active|Can't ban user, GUID is 0|This GUID \(\d+\) is already banned|Cannot kick host player))"_s);
    return (kicked.match(text).hasMatch() && text.contains(u"EXE_PLAYERKICKED"_s)) ||
           refused.match(text).hasMatch();
}

// A dvar's name, as the game names them: a prefix and an underscore
// (scr_friendlyfire, sv_maxclients, g_gametype); the console's own commands
// are single words (addbot, status), the loads aside.
bool isDvarName(QStringView verb)
{
    const qsizetype underscore = verb.indexOf(u'_');
    return underscore > 0 && underscore + 1 < verb.size() && !isKnownCommand(verb);
}

bool isKnownCommand(QStringView verb)
{
    static constexpr std::array<QStringView, 12> known = {
        u"status",   u"serverinfo",  u"dvarlist", u"cvarlist",   u"fdir", u"dir",
        u"dumpuser", u"writeconfig", u"kick",     u"systeminfo", u"vstr", u"toggle",
    };
    if (std::any_of(known.cbegin(), known.cend(), [verb](QStringView k) { return is(verb, k); })) {
        return true;
    }
    return Kind::Question != of(verb);
}

} // namespace

bool canBeginAnswer(QStringView command, QStringView text)
{
    const QStringView verb = verbOf(command);
    const QStringView line = text.trimmed();
    // The server runs nothing for a refused password, whatever the command.
    // Nothing known of the command: nothing to tell its answer by.
    if (PasswordRefusal::refused(line) || verb.isEmpty()) {
        return true;
    }
    if (is(verb, u"status")) {
        // The table opens with its map line; a refusal is one line without
        // quotes, and a listing of values, a table or a directory is not.
        return line.startsWith(u"map:") ||
               (!line.isEmpty() && !line.contains(u'\n') && !line.contains(u'"'));
    }
    if (is(verb, u"serverinfo")) {
        // The game always prints its settings, never another command's table,
        // kick line or listing.
        if (line.startsWith(u"Server info settings")) {
            return true;
        }
        return !line.isEmpty() && !isTableKickExecOrInfo(line) &&
               !isListingEnd(line, false, false, false);
    }
    if (is(verb, u"clientkick") || is(verb, u"banclient") || is(verb, u"tempbanclient")) {
        return isKickAnswer(argumentOf(command), line);
    }
    if (is(verb, u"exec")) {
        return line.startsWith(u"execing ") || line.startsWith(u"couldn't exec ");
    }
    const bool setsAValue = is(verb, u"set") || is(verb, u"seta") || is(verb, u"sets") ||
                            (isDvarName(verb) && !argumentOf(command).isEmpty());
    if (is(verb, u"say") || is(verb, u"tell") || setsAValue || Kind::MapLoad == of(command)) {
        // Their answer is empty or a line of their own ("Can't find map ...",
        // "... will be changed upon restarting."): never another's table,
        // listing or kick line. A dvar's name and a value ("scr_friendlyfire
        // 1") sets it.
        return !isAnotherCommandsAnswer(line);
    }
    // The listings, a dvar's name alone (its value line) and whatever else:
    // never the table, serverinfo, a kick line, exec's line, or the closing
    // line of another listing.
    if (isTableKickExecOrInfo(line)) {
        return false;
    }
    return !isListingEnd(line, is(verb, u"dvarlist") || is(verb, u"cvarlist"), is(verb, u"fdir"),
                         is(verb, u"dir"));
}

bool answerIsShaped(QStringView command)
{
    const QStringView verb = verbOf(command);
    // A kick's or ban's answer may be empty (a zombie's slot): a late empty
    // answer could be taken for it.
    return is(verb, u"status") || is(verb, u"exec");
}

Kind of(QStringView command)
{
    const QStringView verb = verbOf(command);
    for (QStringView load : kLoads) {
        if (is(verb, load)) {
            return Kind::MapLoad;
        }
    }
    for (QStringView act : kActs) {
        if (is(verb, act)) {
            return Kind::Act;
        }
    }
    return Kind::Question;
}

bool answerEndsHere(QStringView command, QStringView text)
{
    const QStringView verb = verbOf(command);
    QStringView last;
    if (is(verb, u"fdir")) {
        last = u" files listed\n";
    } else if (is(verb, u"dvarlist")) {
        last = u" total dvars\n";
    } else {
        return false;
    }
    if (!text.endsWith(last)) {
        return false;
    }
    // The count stands alone on its line.
    const QStringView head = text.first(text.size() - last.size());
    qsizetype start = head.size();
    while (start > 0 && head.at(start - 1).isDigit()) {
        --start;
    }
    return start < head.size() && (start == 0 || head.at(start - 1) == u'\n');
}

} // namespace CommandKind
