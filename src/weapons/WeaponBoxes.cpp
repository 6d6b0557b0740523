/*
 * Raises a box's flag only on a real change of value; bulk setting and the search for changed rows
 * go through the abstract interface alone, so they work with any implementation.
 */
#include "weapons/WeaponBoxes.h"

void WeaponBoxStates::setValue(int row, int value)
{
    int& current = m_values.at(static_cast<size_t>(row));
    if (current == value) {
        return;
    }
    current = value;
    // Setting never lowers the flag: 0 to 1 and back to 0 leaves it raised.
    m_changed.at(static_cast<size_t>(row)) = true;
}

namespace WeaponBoxOps {

void setAll(WeaponBoxes& boxes, int value)
{
    for (int row = 0; row < WeaponTable::kCount; ++row) {
        boxes.setValue(row, value);
    }
}

QList<int> changedRows(const WeaponBoxes& boxes)
{
    QList<int> list;
    for (int row = 0; row < WeaponTable::kCount; ++row) {
        if (boxes.changed(row)) {
            list.append(row);
        }
    }
    return list;
}

} // namespace WeaponBoxOps
