#pragma once

#include "common/BoxText.h"
#include "link/CommandRunner.h"

#include <QString>

#include <functional>

class WeaponBoxes;

// Send current to server: the boxes whose changed flag is raised, one command
// each, in processing order. The tab: check the connection (one "Not Connected"
// box and nothing else when not), ask question() with OK and Cancel (Cancel:
// nothing is sent, no flag changes), raise ExchangeBusy, then
// sendChanged(boxes, [&](const CommandStep& s) { return runner.run(s); }).
namespace WeaponSend {

// Runs one command with its log line; true once the server answered it.
using Sender = std::function<bool(const CommandStep&)>;

// The weapon command: the dvar directly followed by the digit in double quotes,
// scr_allow_kar98k"1".
QString command(int row, int value);

// Send's step for one box: not quiet, so the pane shows the echo and the answer,
// and the box's log line once the server answered.
CommandStep step(int row, int value);

BoxText question();

// Sends the changed boxes, lowering each box's flag once its command was
// answered. A command without an answer ends the send there: that box and those
// after it keep their raised flags for the next Send. True when every changed
// box was sent (also when none was).
bool sendChanged(WeaponBoxes& boxes, const Sender& send);

} // namespace WeaponSend
