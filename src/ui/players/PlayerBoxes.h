#pragma once

#include "common/DialogService.h"
#include "players/PlayerTexts.h"

// Shows one of the Players tab's boxes with its OK button.
inline void showPlayerBox(DialogService& dialogs, const PlayerBox& box)
{
    dialogs.msgBox(box.text, DialogService::Buttons::Ok, box.icon, box.title);
}
