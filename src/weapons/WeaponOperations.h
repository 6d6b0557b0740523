#pragma once

#include "weapons/WeaponPresets.h"

#include <QCoroTask>
#include <QString>

class CommandRunner;
class Outputs;
class RconLink;
class WeaponBoxes;

// The operations of the Weapons tab, each one body on the line: the tab checks
// the connection and asks its question at the click, requests the operation,
// and shows what it returns. The boxes are the ones on screen: they change as
// the operation goes, so a box shows what the server has been told.
namespace WeaponOperations {

struct Populated
{
    // The server's answer came and was read; false when sendinfo has told the
    // user already ("No response", "Not connected", "No Route", "Command too
    // long") and nothing was read.
    bool read = false;
    // Boxes filled, from the first on.
    int filled = 0;
    // Every box was filled. Read but not complete: the answer was cut short or
    // a mod has replaced the switches, and the tab says so.
    bool complete = false;
};

// Populate: asks for the 21 switches in one quiet command, the reading frame
// up, and fills the boxes in processing order (each filled box's flag
// lowered) up to the first value a box cannot hold or the answer lacks. The
// progress window adds each nation as its first box is reached.
[[nodiscard]] QCoro::Task<Populated> populate(RconLink& link, Outputs& outputs, WeaponBoxes& boxes);

struct Sent
{
    // Boxes sent and answered (their flags lowered).
    int sent = 0;
    // No box was left unsent for want of an answer.
    bool complete = true;
};

// Send current to server: each box whose flag is raised, in processing order,
// with its value at the moment it goes. A command without an answer ends the
// Send there: that box keeps its flag, so the next Send tries it again.
[[nodiscard]] QCoro::Task<Sent> sendChanged(CommandRunner& runner, WeaponBoxes& boxes);

struct Selected
{
    // The boxes whose value changed, and whose flag was raised thereby.
    int changed = 0;
};

// Select all (1) and De-select all (0). Nothing is sent.
[[nodiscard]] QCoro::Task<Selected> selectAll(WeaponBoxes& boxes, int value);

struct PresetApplied
{
    // Every step of the plan was done: the summary goes to the message log.
    bool done = false;
    QString summary;
};

// One of the two weapon policies, set on the boxes and sent as it goes
// (WeaponPresets::run).
[[nodiscard]] QCoro::Task<PresetApplied> applyPreset(CommandRunner& runner, WeaponBoxes& boxes,
                                                     WeaponPresets::Preset preset);

} // namespace WeaponOperations
