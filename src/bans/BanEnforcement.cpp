/*
 * Finds which players of a status list fall under a ban in force, and words the log line and the
 * question for each of them. hits() goes through the players and asks matches() about each running
 * ban, keeping one ban per player. Both texts end in the same description from banWords(). Nothing
 * here kicks anyone or keeps state; the caller acts on the hits.
 */
#include "bans/BanEnforcement.h"

#include "common/GameCommand.h"
#include "players/ColourCodes.h"
#include "players/PlayerHistory.h"

using namespace Qt::StringLiterals;

namespace BanEnforcement {

bool matches(const Penalty& ban, const StatusRow& row, const QString& server)
{
    if (!ban.server.isEmpty() && ban.server != server) {
        return false;
    }
    // Stands before the switch, so bots are exempt from name bans as well.
    if (row.isBot()) {
        return false;
    }
    switch (ban.match) {
    case Penalty::Match::Guid: {
        const QString guid = PlayerHistory::knownGuid(row.guid);
        // An empty GUID is refused before comparing, or a player and a ban both lacking one would
        // count as equal. The IP and name cases do the same.
        return !guid.isEmpty() && guid == PlayerHistory::knownGuid(ban.guid);
    }
    case Penalty::Match::Ip: {
        const QString ip = PlayerHistory::ipOf(row.address);
        return !ip.isEmpty() && ip == ban.ip;
    }
    case Penalty::Match::Name:
        break;
    }
    const QString name = PlayerHistory::plainName(row.name);
    return !name.isEmpty() && name == PlayerHistory::plainName(ban.name);
}

QList<Hit> hits(const QList<Penalty>& bans, const QList<StatusRow>& rows, const QString& server)
{
    QList<Hit> out;
    // A temporary ban that ran out since the bans were read holds nobody.
    const QDateTime now = QDateTime::currentDateTimeUtc();
    for (const StatusRow& row : rows) {
        const Penalty* newest = nullptr;
        for (const Penalty& ban : bans) {
            // With bans from 10:00 and 11:00 on one player, the 11:00 one is kept; at equal times
            // the one earlier in the list stays.
            if (ban.runsAt(now) && matches(ban, row, server) && (!newest || ban.at > newest->at)) {
                newest = &ban;
            }
        }
        if (newest) {
            out.append({row, *newest});
        }
    }
    return out;
}

namespace {

// Admin "ops" and no reason give "team ban by ops: no reason given".
QString banWords(const Penalty& ban)
{
    const QString by = ban.admin.isEmpty() ? QString() : u" by "_s + ban.admin;
    const QString reason =
        ban.reason.isEmpty() ? u"no reason given"_s : GameCommand::commandSafe(ban.reason);
    return u"team ban"_s + by + u": "_s + reason;
}

} // namespace

QString kickLogLine(const Hit& hit)
{
    return u"Player Kicked >"_s + GameCommand::commandSafe(hit.row.name) + u"< (slot "_s +
           hit.row.num + u") on a "_s + banWords(hit.ban);
}

QString askText(const Hit& hit)
{
    return GameCommand::commandSafe(StripColourCodes(hit.row.name)) + u" (slot "_s + hit.row.num +
           u") is on a "_s + banWords(hit.ban) + u"\rKick him now?"_s;
}

} // namespace BanEnforcement
