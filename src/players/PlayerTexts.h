#pragma once

#include "common/BoxText.h"

#include <QString>

// The fixed texts of the populate.
namespace PlayerTexts {

// Neither "status" nor the query listed a player.
BoxText noPlayers();
// The query got no answer in its five seconds.
BoxText queryNoResponse();
// A "status" answer read in part: rows missing or unreadable (a datagram that
// did not arrive). The rows that read right are shown with it.
BoxText listIncomplete();
// Progress text while a populate waits for the server.
QString askingForPlayers();

} // namespace PlayerTexts
