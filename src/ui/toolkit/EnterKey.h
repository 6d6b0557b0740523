#pragma once

class QAbstractButton;
class QLineEdit;
class QWidget;

// What Enter does is the box's own: nothing in the window presses a button on
// behalf of the box the key was pressed in. A box that acts on Enter says so
// here (or through its own returnPressed); any other box lets Enter go.
namespace EnterKey {

// Enter on a focused button of `window` (a push button, a check box) presses it.
void pressesFocusedButtons(QWidget* window);
// Enter in `box` presses `button`, the box's own (nothing when it is greyed).
void pressesButton(QLineEdit* box, QAbstractButton* button);
// Enter in `box` (a line, or a drop-down and its line) moves the focus on as Tab does.
void movesOn(QWidget* box);

} // namespace EnterKey
