/*
 * Raises the changed flag whenever the text really becomes different.
 */
#include "ui/toolkit/TaggedTextBox.h"

TaggedTextBox::TaggedTextBox(QWidget* parent) : QLineEdit(parent)
{
    connect(this, &QLineEdit::textChanged, this, [this] { m_dataChanged = true; });
}
