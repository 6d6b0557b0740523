/*
 * Turns a State into one line of text: the read outcome picks the opening parts, a running refresh
 * adds the last one, and one join puts the separators between them.
 */
#include "players/PlayerListLine.h"

#include <QStringList>

using namespace Qt::StringLiterals;

namespace PlayerListLine {

namespace {

const QString kDot = u" \u00b7 "_s;

QString players(int count)
{
    // Only 1 takes the singular, so an empty grid gives "0 players".
    return count == 1 ? u"1 player"_s : u"%1 players"_s.arg(count);
}

QString onServer(const QString& server)
{
    // The blank belongs to the suffix, so an empty server leaves no trailing space.
    return server.isEmpty() ? QString() : u" on "_s + server;
}

} // namespace

QString text(const State& state)
{
    QStringList parts;
    switch (state.read) {
    case Read::None:
        parts.append(u"No player list read yet"_s);
        break;
    case Read::Whole:
        parts.append(players(state.players) + onServer(state.server));
        parts.append(u"read "_s + state.at);
        break;
    case Read::Incomplete:
        parts.append(players(state.players) + onServer(state.server));
        parts.append(u"read "_s + state.at);
        parts.append(u"the list came in part"_s);
        break;
    case Read::NoAnswer:
        parts.append(u"No answer to the player list"_s + onServer(state.server));
        parts.append(u"asked "_s + state.at);
        break;
    }
    // Outside the switch, so the interval follows every outcome, even Read::None; 0 adds no part
    // and no separator.
    if (state.refreshSeconds > 0) {
        parts.append(u"refreshing every %1 s"_s.arg(state.refreshSeconds));
    }
    return parts.join(kDot);
}

QString populateGreyedTip(int seconds)
{
    return u"Greyed while Auto Update reads the list every %1 s: clear Auto Update to populate "
           u"by hand"_s.arg(seconds);
}

} // namespace PlayerListLine
