/*
 * Puts a log event into words and decides whether it is listed. The functions share no state and
 * can be called in any order, but actor() and detail() fit together: for a kill the first gives
 * the attacker and the second names the victim. The wording keeps colour codes, while listed()
 * compares names without them.
 */
#include "gamelog/EventText.h"

#include "players/ColourCodes.h"

using Kind = LogEvent::Kind;

namespace EventText {

QString kindWord(const LogEvent& e)
{
    switch (e.kind) {
    case Kind::InitGame:
        return QStringLiteral("Map start");
    case Kind::ShutdownGame:
        return QStringLiteral("Map end");
    case Kind::ExitLevel:
        return QStringLiteral("Next map");
    case Kind::Join:
        return QStringLiteral("Join");
    case Kind::Quit:
        return QStringLiteral("Quit");
    case Kind::Kill:
        return QStringLiteral("Kill");
    case Kind::Damage:
        return QStringLiteral("Damage");
    case Kind::Say:
        return QStringLiteral("Say");
    case Kind::SayTeam:
        return QStringLiteral("Team say");
    case Kind::Tell:
        return QStringLiteral("Tell");
    case Kind::Winners:
        return QStringLiteral("Winners");
    case Kind::Losers:
        return QStringLiteral("Losers");
    case Kind::Action:
        return QStringLiteral("Action");
    case Kind::Weapon:
        return QStringLiteral("Weapon");
    case Kind::RoundStart:
        return QStringLiteral("Round start");
    case Kind::RoundEnd:
        return QStringLiteral("Round end");
    case Kind::Raw:
        break;
    }
    // A raw event goes by its own tag, or by "Line" when the reader found no usable one.
    return e.tag.isEmpty() ? QStringLiteral("Line") : e.tag;
}

LogPlayer actor(const LogEvent& e)
{
    // In a hit `player` is the victim and `other` the attacker, so the two are swapped here.
    if (e.kind == Kind::Kill || e.kind == Kind::Damage) {
        return e.other;
    }
    return e.player;
}

QString detail(const LogEvent& e)
{
    switch (e.kind) {
    case Kind::InitGame: {
        QString text = e.setting(QStringLiteral("mapname"));
        const QString type = e.setting(QStringLiteral("g_gametype"));
        if (!type.isEmpty()) {
            text += QStringLiteral(" (") + type + u')';
        }
        return text;
    }
    case Kind::Kill:
    case Kind::Damage: {
        const QString verb =
            e.kind == Kind::Kill ? QStringLiteral("killed ") : QStringLiteral("hurt ");
        QString how = e.weapon;
        if (!e.hitLocation.isEmpty() && e.hitLocation != u"none") {
            how += QStringLiteral(", ") + e.hitLocation;
        }
        // Slot and guid must both match. The verb is dropped, so a kill and a hurt read alike:
        // "himself (frag_grenade_mp)".
        if (e.player.slot == e.other.slot && e.player.guid == e.other.guid) {
            return QStringLiteral("himself (") + how + u')';
        }
        // The ^7 sets the colour back to white, so a colour in the name does not run on into the
        // rest.
        return verb + e.player.name + QStringLiteral("^7 (") + how + u')';
    }
    case Kind::Tell:
        return QStringLiteral("to ") + e.other.name + QStringLiteral("^7: ") + e.text;
    case Kind::Winners:
    case Kind::Losers: {
        QStringList names;
        for (const LogPlayer& p : e.players) {
            names.append(p.name);
        }
        // Team allies with Alpha and Bravo gives "allies: Alpha^7, Bravo".
        return (e.team.isEmpty() ? QString() : e.team + QStringLiteral(": ")) +
               names.join(QStringLiteral("^7, "));
    }
    case Kind::Weapon:
        return e.weapon;
    default:
        break;
    }
    // The reader clears the text of a join or a quit, so their detail is empty.
    return e.text;
}

bool listed(const LogEvent& e, const Filter& filter)
{
    // Tested before the filter, so no filter setting brings these back.
    if (e.kind == Kind::Damage || e.kind == Kind::Weapon) {
        return false;
    }
    if (filter.chatOnly && !e.isChat()) {
        return false;
    }
    if (!filter.player.trimmed().isEmpty()) {
        const QString wanted = filter.player.trimmed();
        const auto named = [&wanted](const LogPlayer& p) {
            return StripColourCodes(p.name).contains(wanted, Qt::CaseInsensitive);
        };
        // Either side may match: "bra" finds kills by Bravo and kills of him. The players of a
        // winners' or losers' line are not searched, so a name filter hides those lines.
        if (!named(e.player) && !named(e.other)) {
            return false;
        }
    }
    return true;
}

} // namespace EventText
