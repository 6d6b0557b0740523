#include "players/PlayerTexts.h"

using namespace Qt::StringLiterals;

namespace PlayerTexts {

BoxText noPlayers()
{
    return {u"No players"_s, u"No players on server"_s, DialogService::Icon::Information};
}

BoxText queryNoResponse()
{
    return {u"No response"_s, u"No response from server in 5 seconds with standard Query method"_s,
            DialogService::Icon::Exclamation};
}

QString askingForPlayers()
{
    return u"Asking server for player list..."_s;
}

BoxText add999Error(int code, const QString& description, const QString& section, int lowerBound,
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
