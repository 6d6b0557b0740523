#pragma once

#include "weapons/WeaponTable.h"

#include <array>

// The 21 weapon boxes as the operations see them, by row of WeaponTable: a value
// (0 clear, 1 ticked, 2 greyed) and the changed flag. The tab implements it over
// its check boxes, whose own changed flag behaves the same way; tests and the
// operations' own checks use WeaponBoxStates.
class WeaponBoxes
{
public:
    virtual ~WeaponBoxes() = default;

    virtual int value(int row) const = 0;
    // A different value raises the changed flag; setting the value a box
    // already has is no change at all.
    virtual void setValue(int row, int value) = 0;
    virtual bool changed(int row) const = 0;
    virtual void setChanged(int row, bool changed) = 0;
};

// The boxes in memory. They start as the window opens: all clear, no flag raised.
class WeaponBoxStates final : public WeaponBoxes
{
public:
    int value(int row) const override { return m_values.at(static_cast<size_t>(row)); }
    void setValue(int row, int value) override;
    bool changed(int row) const override { return m_changed.at(static_cast<size_t>(row)); }
    void setChanged(int row, bool changed) override
    {
        m_changed.at(static_cast<size_t>(row)) = changed;
    }

private:
    std::array<int, WeaponTable::kCount> m_values{};
    std::array<bool, WeaponTable::kCount> m_changed{};
};

namespace WeaponBoxOps {

// Select all (1) and De-select all (0): every box to `value`; only the boxes
// whose value changes thereby get their flag raised. Nothing is sent.
void setAll(WeaponBoxes& boxes, int value);

// The rows whose changed flag is raised, in processing order.
QList<int> changedRows(const WeaponBoxes& boxes);

} // namespace WeaponBoxOps
