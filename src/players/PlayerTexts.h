#pragma once

#include "common/BoxText.h"

#include <QString>

// The fixed texts of the populate.
namespace PlayerTexts {

// Neither "status" nor the query listed a player.
BoxText noPlayers();
// The query got no answer in its five seconds.
BoxText queryNoResponse();
// Progress text while a populate waits for the server.
QString askingForPlayers();

// A failure inside the ping-999 counting: the error, how far the counting got
// ("Top", "Not Found", "Got Found") and the bounds of the tracking list.
BoxText add999Error(int code, const QString& description, const QString& section, int lowerBound,
                    int upperBound);

} // namespace PlayerTexts
