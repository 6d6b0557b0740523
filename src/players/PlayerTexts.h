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

} // namespace PlayerTexts
