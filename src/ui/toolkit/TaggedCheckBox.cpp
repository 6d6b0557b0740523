/*
 * Maps Qt's three check states to the numbers 0, 1 and 2 and flags each change of state, whoever
 * made it.
 */
#include "ui/toolkit/TaggedCheckBox.h"

TaggedCheckBox::TaggedCheckBox(QWidget* parent) : QCheckBox(parent)
{
    setTristate(true);
    connect(this, &QCheckBox::stateChanged, this, [this] {
        m_dataChanged = true;
        Q_EMIT valueChanged(value());
    });
}

int TaggedCheckBox::value() const
{
    switch (checkState()) {
    case Qt::Checked:
        return 1;
    case Qt::PartiallyChecked:
        return 2;
    case Qt::Unchecked:
        break;
    }
    return 0;
}

void TaggedCheckBox::setValue(int value)
{
    const Qt::CheckState state = value == 1   ? Qt::Checked
                                 : value == 2 ? Qt::PartiallyChecked
                                              : Qt::Unchecked;
    setCheckState(state);
}

void TaggedCheckBox::nextCheckState()
{
    // The stock tristate cycle would let a click reach the greyed state; here a greyed box becomes
    // ticked, then alternates.
    setCheckState(checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
}
