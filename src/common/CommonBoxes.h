#pragma once

#include "common/BoxText.h"

// The boxes that several tabs show in the same words.
namespace CommonBoxes {

// An operation that talks to the server, asked for while not connected.
inline BoxText notConnected()
{
    return {QStringLiteral("Not Connected"),
            QStringLiteral("You need to connect to a server first"),
            DialogService::Icon::Exclamation};
}

// A populate whose answer could not be read to its end.
inline BoxText slowServerResponse()
{
    return {QStringLiteral("Slow Server Response"),
            QStringLiteral("The server is not responding quickly enough\rTry populate again"),
            DialogService::Icon::Exclamation};
}

// The same, where a mod on the server may have replaced the variables read.
inline BoxText slowServerResponseOrMod()
{
    return {QStringLiteral("Slow Server Response"),
            QStringLiteral("The server is not responding quickly enough\r"
                           "or a server side mod has replaced the rcon variables\r"
                           "Try populate again"),
            DialogService::Icon::Exclamation};
}

} // namespace CommonBoxes
