#pragma once

#include <QByteArrayView>
#include <QString>

#include <optional>

// What one answer to the public "getstatus" query tells about a server at a
// glance: its name with the colour codes, map, game type and who is on it.
struct ServerGlance
{
    // Each text is cut to this many characters: a server that sends more gets
    // its first ones shown and nothing else.
    static constexpr qsizetype kTextLimit = 128;
    // Player lines counted at most; more on one server are not believed.
    static constexpr int kPlayerLimit = 256;

    QString hostName; // sv_hostname, with its colour codes
    QString map;      // mapname
    QString gameType; // g_gametype
    // sv_maxclients; -1 when the answer does not say.
    int maxClients = -1;
    // Every player line, and of them the bots and the ones still connecting or
    // loading the map (ping 999). The query gives no addresses, so a bot is a
    // line at ping 0 (ioquake3's bots, and the practice server's), or one at 999
    // named as the game names its bots, "bot" and a number ("bot0", "bot12"):
    // the game shows its bots at 999 as long as they are in. A player loading
    // under such a name is counted as a bot.
    int players = 0;
    int bots = 0;
    int connecting = 0;
};

// Reads one datagram as it arrived: four 0xFF bytes, "statusResponse", a line
// feed, the info string of backslash-separated keys and values, a line feed,
// then one `score ping "name"` line per player. nullopt when the datagram does
// not start with that header; otherwise what could be read, a missing key
// reading as empty and a player line that breaks the layout not counted.
std::optional<ServerGlance> parseServerGlance(QByteArrayView datagram);
