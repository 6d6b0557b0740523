/*
 * Turns a preset into a list of box rows and values, then walks it with one command in flight at a
 * time. Control passes from plan() to run(), which sets each box, hands its command to the
 * caller's sender and waits for the answer. The changed flags of the boxes are the shared state:
 * they can decide what is sent, and they show what is still unsent.
 */
#include "weapons/WeaponPresets.h"

#include "weapons/WeaponBoxes.h"
#include "weapons/WeaponSend.h"
#include "weapons/WeaponTable.h"

using namespace Qt::StringLiterals;

namespace WeaponPresets {

namespace {

int rowOf(QStringView checkBox)
{
    // A name missing from the table makes value() throw std::bad_optional_access instead of
    // yielding a wrong row.
    return WeaponTable::rowOfCheckBox(checkBox).value();
}

Plan riflesOnly()
{
    const QList<int> rifles = {rowOf(u"chknagant"), rowOf(u"chkenfield"), rowOf(u"chkkar98k")};
    Plan p;
    for (int row = 0; row < WeaponTable::kCount; ++row) {
        // Sent even when the box already holds the value, so the result does not depend on what
        // the boxes showed before.
        p.steps.append({row, rifles.contains(row) ? 1 : 0, true});
    }
    p.summary = u"Server set to rifles only"_s;
    return p;
}

Plan noSnipers()
{
    const int springfield = rowOf(u"chkspringfield");
    const int enfieldSniper = rowOf(u"chkenfieldsniper");
    const int nagantSniper = rowOf(u"chknagantsniper");
    const int kar98kSniper = rowOf(u"chkkar98ksniper");
    Plan p;
    // Clearing 1 to 0 raises the flag here, so that step is sent later; a box already at 0 with
    // its flag down is skipped.
    for (int row : {springfield, enfieldSniper, nagantSniper, kar98kSniper}) {
        p.setFirst.append({row, 0});
    }
    for (int row : {springfield, nagantSniper, kar98kSniper, enfieldSniper}) {
        p.steps.append({row, 0, false});
    }
    p.summary = u"No snipers set on server."_s;
    return p;
}

} // namespace

Plan plan(Preset preset)
{
    return preset == Preset::RiflesOnly ? riflesOnly() : noSnipers();
}

BoxText question(Preset preset)
{
    if (preset == Preset::RiflesOnly) {
        return {u"Rifles only?"_s,
                u"Set weapons to rifles only on server?\rScreen will reflect changes"_s,
                DialogService::Icon::Information};
    }
    return {u"No Snipers"_s, u"Disable snipers on server"_s, DialogService::Icon::Question};
}

CommandStep step(int row, int value)
{
    CommandStep s;
    s.command = WeaponSend::command(row, value);
    s.quiet = false;
    return s;
}

// The plan is taken by value so that it lives in the coroutine across each wait; the boxes are
// only referenced and must outlive the run.
QCoro::Task<bool> run(Plan plan, WeaponBoxes& boxes, Sender send)
{
    for (const Assignment& a : plan.setFirst) {
        boxes.setValue(a.row, a.value);
    }
    for (const Step& s : plan.steps) {
        boxes.setValue(s.row, s.value);
        if (!s.always && !boxes.changed(s.row)) {
            continue;
        }
        if (!co_await send(step(s.row, boxes.value(s.row)))) {
            co_return false;
        }
        boxes.setChanged(s.row, false);
    }
    co_return true;
}

} // namespace WeaponPresets
