/*
 * Builds the texts an admin sees around a penalty: the title, what the server will do, the warning
 * sent to the player and the log line. serverAction() is the central one and picks its wording by
 * kind, then by whether the GUID is known, then by whether the ban is temporary. The functions
 * only return text; sending and storing happen elsewhere.
 */
#include "bans/PenaltyQuestion.h"

#include "common/GameCommand.h"
#include "players/ColourCodes.h"
#include "players/PlayerHistory.h"

using namespace Qt::StringLiterals;

namespace PenaltyTexts {

QString title(Penalty::Kind kind)
{
    switch (kind) {
    case Penalty::Kind::Ban:
        return u"Ban player"_s;
    case Penalty::Kind::TempBan:
        return u"Temporary ban"_s;
    case Penalty::Kind::Warning:
        return u"Warn player"_s;
    case Penalty::Kind::Kick:
        return u"Kick player"_s;
    case Penalty::Kind::Unban:
        break;
    }
    return u"Lift ban"_s;
}

// Shows at most two units and drops the rest: 90 gives "1 min 30 s", 5400 gives "1 h 30 min", 3630
// gives "1 h" as 30 seconds make no full minute, and 129600 (36 hours) gives "1 day".
QString duration(qint64 seconds)
{
    if (seconds < 60) {
        return u"%1 s"_s.arg(seconds);
    }
    if (seconds < 3600) {
        return u"%1 min"_s.arg(seconds / 60) +
               (seconds % 60 ? u" %1 s"_s.arg(seconds % 60) : QString());
    }
    if (seconds < 86400) {
        return u"%1 h"_s.arg(seconds / 3600) +
               (seconds % 3600 >= 60 ? u" %1 min"_s.arg((seconds % 3600) / 60) : QString());
    }
    const qint64 days = seconds / 86400;
    return days == 1 ? u"1 day"_s : u"%1 days"_s.arg(days);
}

QString serverAction(const PenaltyQuestion& q)
{
    const QString name = GameCommand::commandSafe(StripColourCodes(q.name));
    const QString guid = PlayerHistory::knownGuid(q.guid);
    // Used by temporary bans alone. A negative kickBanTime means unknown, so the text promises a
    // reading before the ban and shows no number.
    const QString length =
        q.kickBanTime >= 0
            ? u"for %1 (the server's sv_kickBanTime)"_s.arg(duration(q.kickBanTime))
            : u"for the server's sv_kickBanTime, read from it before the ban is sent"_s;
    switch (q.kind) {
    case Penalty::Kind::Warning:
        return u"The server sends %1 a private message with the reason; the team keeps a "
               u"warning."_s.arg(name);
    case Penalty::Kind::Kick:
        return u"The server kicks %1; he may come straight back."_s.arg(name);
    case Penalty::Kind::Ban:
    case Penalty::Kind::TempBan:
        break;
    case Penalty::Kind::Unban:
        // Lifting a ban has no text here, so the caller gets an empty string.
        return QString();
    }
    const bool temp = q.kind == Penalty::Kind::TempBan;
    // Without a GUID the ban rests on the team's side, by IP when there is one and otherwise by
    // name.
    if (guid.isEmpty()) {
        const QString by = q.ip.isEmpty() ? u"by his name"_s : u"by his IP "_s + q.ip;
        // Giving arg() all its texts in one call fills them in a single pass, so a "%2" inside a
        // player's name is not taken for a placeholder.
        return u"The server cannot ban %1: his GUID is 0, so it only kicks him.\n"
               u"The team keeps the ban %2 %3: Tallowmere kicks him when it sees him while "
               u"connected."_s.arg(name, by, temp ? length : u"for good"_s);
    }
    if (temp) {
        return u"The server kicks %1 and bans GUID %2 %3.\nThe team keeps the ban for as long."_s
            .arg(name, guid, length);
    }
    return u"The server kicks %1 and bans GUID %2 for good (in its ban list).\nThe team keeps "
           u"the ban until an admin lifts it."_s.arg(name, guid);
}

QString warningMessage(const QString& reason)
{
    // %P% goes out as it stands; nothing here replaces it.
    return u"^1Warning^7 %P%: "_s + reason;
}

// A temporary ban of 300 seconds for Foe with the reason Camping gives "Temp ban kept for [Foe]:
// Camping (5 min)".
QString keptLogLine(const Penalty& p)
{
    const QString name = GameCommand::commandSafe(p.name);
    QString line = PenaltyKind::shown(p.kind) + u" kept for ["_s + name + u']';
    if (!p.reason.isEmpty()) {
        line += u": "_s + GameCommand::commandSafe(p.reason);
    }
    if (p.kind == Penalty::Kind::TempBan) {
        line += u" ("_s + duration(p.durationSeconds) + u')';
    }
    return line;
}

} // namespace PenaltyTexts
