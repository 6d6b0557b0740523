#pragma once

#include "gamelog/LogEvent.h"

#include <QString>

// How the Journal tab words an event, and which ones it lists.
namespace EventText {

// "Say", "Team say", "Kill", "Join", "Map start", …
QString kindWord(const LogEvent& e);
// The player the event is about (the killer of a kill), colour codes kept.
LogPlayer actor(const LogEvent& e);
// What happened, colour codes kept: the chat text, "killed ^1Bravo (kar98k_mp,
// head)", "mp_toujane (sd)", the raw line of an unknown tag.
QString detail(const LogEvent& e);

struct Filter
{
    bool chatOnly = false;
    // Part of a player's name, colour codes and case ignored; empty: everyone.
    QString player;
};
// Damage and weapon pick-ups are not listed: a game writes them by the hundred.
bool listed(const LogEvent& e, const Filter& filter);

} // namespace EventText
