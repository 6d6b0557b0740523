#pragma once

#include "common/DialogService.h"

#include <QString>

// A message box of the Players tab: title, text (lines split by CR or LF) and
// icon; the button is always OK unless said otherwise.
struct PlayerBox
{
    QString title;
    QString text;
    DialogService::Icon icon = DialogService::Icon::None;

    bool operator==(const PlayerBox&) const = default;
};

// The fixed texts of the populate.
namespace PlayerTexts {

// Populate while not connected.
PlayerBox notConnected();
// Neither "status" nor the query listed a player.
PlayerBox noPlayers();
// The "status" answer could not be read to its end.
PlayerBox slowServerResponse();
// The query got no answer in its five seconds.
PlayerBox queryNoResponse();
// Progress text while a populate waits for the server.
QString askingForPlayers();

// A failure inside the ping-999 counting: the error, how far the counting got
// ("Top", "Not Found", "Got Found") and the bounds of the tracking list.
PlayerBox add999Error(int code, const QString& description, const QString& section, int lowerBound,
                      int upperBound);

} // namespace PlayerTexts
