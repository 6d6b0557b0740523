#include "weapons/WeaponOperations.h"

#include "common/SettingValues.h"
#include "link/CommandRunner.h"
#include "link/Outputs.h"
#include "link/RconLink.h"
#include "link/ReadingScope.h"
#include "protocol/ReplyText.h"
#include "weapons/WeaponBoxes.h"
#include "weapons/WeaponSend.h"
#include "weapons/WeaponTable.h"

#include <optional>

namespace WeaponOperations {

namespace {

// sendinfo has shown its own box for these ("No response", "Not connected",
// "No Route", "Command too long"); a second box about a slow server would only
// repeat it, and there is no answer to read.
bool reportedBySendinfo(RconLink::Outcome outcome)
{
    switch (outcome) {
    case RconLink::Outcome::NoAnswer:
    case RconLink::Outcome::NotOpen:
    case RconLink::Outcome::NoRoute:
    case RconLink::Outcome::TooLong:
        return true;
    case RconLink::Outcome::Answered:
    case RconLink::Outcome::SendFailed:
        break;
    }
    return false;
}

// The box's digit from the line of the answer that lists its switch; nullopt
// when none lists it, the value is empty or it is no digit a box can hold.
std::optional<int> listedDigit(const QString& reply, int row)
{
    const std::optional<QString> value =
        ReplyText::listedValue(reply, WeaponTable::rows().at(row).dvar);
    if (!value || value->isEmpty()) {
        return std::nullopt;
    }
    return SettingValues::checkBoxValue(*value);
}

} // namespace

QCoro::Task<Populated> populate(RconLink& link, Outputs& outputs, WeaponBoxes& boxes)
{
    Populated result;
    const ReadingScope reading(link, outputs, WeaponTable::progressBefore(0)->text);
    const RconLink::Reply answer =
        co_await link.sendinfo(WeaponTable::kListCommand.toString(), true);
    if (reportedBySendinfo(answer.outcome)) {
        co_return result;
    }
    result.read = true;
    // The answer of the 21 switches fits in one datagram, so the values are
    // read as soon as sendinfo returns.
    for (int row = 0; row < WeaponTable::kCount; ++row) {
        if (row > 0) {
            if (const auto line = WeaponTable::progressBefore(row)) {
                outputs.ShowProgress(line->text, line->mode);
            }
        }
        const std::optional<int> digit = listedDigit(answer.text, row);
        if (!digit) {
            co_return result;
        }
        boxes.setValue(row, *digit);
        boxes.setChanged(row, false);
        ++result.filled;
    }
    result.complete = true;
    co_return result;
}

QCoro::Task<Sent> sendChanged(CommandRunner& runner, WeaponBoxes& boxes)
{
    Sent result;
    for (int row = 0; row < WeaponTable::kCount; ++row) {
        if (!boxes.changed(row)) {
            continue;
        }
        if (!co_await runner.run(WeaponSend::step(row, boxes.value(row)))) {
            result.complete = false;
            co_return result;
        }
        boxes.setChanged(row, false);
        ++result.sent;
    }
    co_return result;
}

QCoro::Task<Selected> selectAll(WeaponBoxes& boxes, int value)
{
    Selected result;
    for (int row = 0; row < WeaponTable::kCount; ++row) {
        if (boxes.value(row) != value) {
            ++result.changed;
        }
    }
    WeaponBoxOps::setAll(boxes, value);
    co_return result;
}

QCoro::Task<PresetApplied> applyPreset(CommandRunner& runner, WeaponBoxes& boxes,
                                       WeaponPresets::Preset preset)
{
    const WeaponPresets::Plan plan = WeaponPresets::plan(preset);
    PresetApplied result;
    result.summary = plan.summary;
    result.done = co_await WeaponPresets::run(
        plan, boxes, [&runner](CommandStep step) { return runner.run(std::move(step)); });
    co_return result;
}

} // namespace WeaponOperations
