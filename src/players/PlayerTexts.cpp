#include "PlayerTexts.h"

using namespace Qt::StringLiterals;

namespace PlayerTexts {

PlayerBox notConnected()
{
    return {u"Not Connected"_s, u"You need to connect to a server first"_s,
            DialogService::Icon::Exclamation};
}

PlayerBox noPlayers()
{
    return {u"No players"_s, u"No players on server"_s, DialogService::Icon::Information};
}

PlayerBox slowServerResponse()
{
    return {u"Slow Server Response"_s,
            u"The server is not responding quickly enough\rTry populate again"_s,
            DialogService::Icon::Exclamation};
}

PlayerBox queryNoResponse()
{
    return {u"No response"_s, u"No response from server in 5 seconds with standard Query method"_s,
            DialogService::Icon::Exclamation};
}

QString askingForPlayers()
{
    return u"Asking server for player list..."_s;
}

} // namespace PlayerTexts
