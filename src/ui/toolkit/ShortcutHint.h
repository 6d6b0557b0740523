#pragma once

#include <QKeySequence>
#include <QList>

class QWidget;

// Shows the keys that work a control in its tool-tip: "Get current player list
// from server (F5, Ctrl+R)". The control's toolTip stays its own text; the keys
// are added as the tip is shown. A control without a tool-tip shows its caption.
namespace ShortcutHint {

void attach(QWidget* control, const QList<QKeySequence>& keys);
// The tip as shown.
QString tipOf(const QWidget* control);

} // namespace ShortcutHint
