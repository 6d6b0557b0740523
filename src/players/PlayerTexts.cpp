#include "players/PlayerTexts.h"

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

PlayerBox add999Error(int code, const QString& description, const QString& section, int lowerBound,
                      int upperBound)
{
    return {u"ADD999 Error"_s,
            u"Error in ADD999 Routines\rError code "_s + QString::number(code) + u" Descr: "_s +
                description + u"\rSection "_s + section + u"\rLBound Player999 "_s +
                QString::number(lowerBound) + u"\rUBound Player999 "_s +
                QString::number(upperBound),
            DialogService::Icon::Exclamation};
}

} // namespace PlayerTexts
