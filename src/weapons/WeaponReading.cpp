/*
 * Turns the server's listing into box values in two stages: parsing yields a list whose index is
 * the row, and filling copies that list into the boxes. A short list is how the first stage tells
 * the second where reading failed.
 */
#include "weapons/WeaponReading.h"

#include "common/SettingValues.h"
#include "link/Outputs.h"
#include "link/ReplyText.h"
#include "weapons/WeaponBoxes.h"
#include "weapons/WeaponTable.h"

namespace WeaponReading {

std::optional<int> boxValue(QStringView reply, QStringView dvar)
{
    const std::optional<QString> text = ReplyText::listedValue(reply, dvar);
    if (!text) {
        return std::nullopt;
    }
    return SettingValues::checkBoxValue(*text);
}

QList<int> readReply(QStringView reply)
{
    QList<int> values;
    for (const WeaponTable::Weapon& weapon : WeaponTable::rows()) {
        const std::optional<int> value = boxValue(reply, weapon.dvar);
        if (!value) {
            // Skipping the weapon instead would shift each later value onto the wrong row.
            break;
        }
        values.append(*value);
    }
    return values;
}

bool fill(WeaponBoxes& boxes, const QList<int>& values, Outputs& outputs)
{
    for (int row = 0; row < WeaponTable::kCount; ++row) {
        if (row > 0) {
            if (const auto line = WeaponTable::progressBefore(row)) {
                outputs.ShowProgress(line->text, line->mode);
            }
        }
        // Checked after the progress line: with 6 values, "Russians..." is still shown before row
        // 6 fails.
        if (row >= values.size()) {
            return false;
        }
        boxes.setValue(row, values[row]);
        // Must follow setValue, which raises the flag when the value differs.
        boxes.setChanged(row, false);
    }
    return true;
}

} // namespace WeaponReading
