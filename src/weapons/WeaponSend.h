#pragma once

#include "common/BoxText.h"
#include "common/CommandStep.h"

#include <QString>

// Send current to server: the boxes whose changed flag is raised, one command
// each, in processing order. The tab: check the connection (one "Not Connected"
// box and nothing else when not), ask question() with OK and Cancel (Cancel:
// nothing is sent, no flag changes), then, as one operation on the line, send
// the changed boxes with step() (WeaponOperations::sendChanged), which stops at
// the first command without an answer.
namespace WeaponSend {

// The weapon command: the dvar directly followed by the digit in double quotes,
// scr_allow_kar98k"1".
QString command(int row, int value);

// Send's step for one box: not quiet, so the pane shows the echo and the answer,
// and the box's log line once the server answered.
CommandStep step(int row, int value);

BoxText question();

} // namespace WeaponSend
