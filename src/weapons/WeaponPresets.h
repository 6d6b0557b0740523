#pragma once

#include "common/BoxText.h"
#include "common/CommandStep.h"

#include <QCoroTask>
#include <QList>
#include <QString>

#include <functional>

class WeaponBoxes;

// The two weapon policies applied in one step: the boxes change on screen and
// are sent at once. The tab: check the connection (one "Not Connected" box and
// nothing else when not), ask question() with OK and Cancel (Cancel: nothing
// changes), then, as one operation on the line, run(plan(preset), boxes, sender)
// (WeaponOperations::applyPreset) and, when it ends with true, write the plan's
// summary line to the message log. Neither preset raises a reading frame:
// their answers show in the pane.
namespace WeaponPresets {

// Runs one command, inside the operation; true once the server answered it.
using Sender = std::function<QCoro::Task<bool>(CommandStep)>;

enum class Preset
{
    RiflesOnly,
    NoSnipers
};

struct Assignment
{
    int row = 0;
    int value = 0;

    bool operator==(const Assignment&) const = default;
};

struct Step
{
    int row = 0;
    int value = 0;
    // Sent whatever the box's flag; otherwise only when its flag is raised.
    bool always = false;

    bool operator==(const Step&) const = default;
};

struct Plan
{
    // Set in this order before anything is sent.
    QList<Assignment> setFirst;
    // Then one at a time: the box is set to the value (a box is set only once
    // the command before it was answered) and sent when the step says so.
    QList<Step> steps;
    // For the message log once every step is done.
    QString summary;
};

// Rifles Only: the three bolt-action rifles allowed, the other 18 weapons not,
// all 21 set and sent in processing order. No Snipers: the four scoped weapons
// cleared first, then sent where that left their flag raised, in the order
// Springfield, Scoped Mosin Nagant, Scoped Kar98k, Lee Enfield Sniper.
Plan plan(Preset preset);

BoxText question(Preset preset);

// A preset's command for one box: not quiet, and without the box's log line
// (the preset writes only its summary).
CommandStep step(int row, int value);

// Walks the plan. A box sent and answered has its flag lowered. A command
// without an answer ends the preset there: that box keeps the value it was set
// to and its flag, the boxes after it are neither set nor sent, and the result
// is false, so the summary line is not written.
[[nodiscard]] QCoro::Task<bool> run(Plan plan, WeaponBoxes& boxes, Sender send);

} // namespace WeaponPresets
