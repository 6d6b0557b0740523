/*
 * Builds each box's title, text and icon anew at every call and returns them by value, so callers
 * share no state.
 */
#include "players/PlayerTexts.h"

using namespace Qt::StringLiterals;

namespace PlayerTexts {

BoxText noPlayers()
{
    return {u"No players"_s, u"No players on server"_s, DialogService::Icon::Information};
}

BoxText queryNoResponse()
{
    // The 5 is part of the text, not read from a timeout, so a change to the wait must be made
    // here too.
    return {u"No response"_s, u"No response from server in 5 seconds with standard Query method"_s,
            DialogService::Icon::Exclamation};
}

QString askingForPlayers()
{
    return u"Asking server for player list..."_s;
}

} // namespace PlayerTexts

BoxText PlayerTexts::listIncomplete()
{
    return {u"Slow Server Response"_s,
            u"The server is not responding quickly enough\r"
            u"The player list arrived incomplete: only the players shown were read\r"
            u"Try populate again"_s,
            DialogService::Icon::Exclamation};
}
