/*
 * Adds a control's shortcut keys to its tool-tip at the moment the tip is shown. The key texts are
 * stored in a dynamic property on the control, and an event filter builds the tip from them, so
 * later changes to the tool-tip or the keys show without attaching again.
 */
#include "ui/toolkit/ShortcutHint.h"

#include <QAbstractButton>
#include <QEvent>
#include <QHelpEvent>
#include <QObject>
#include <QToolTip>
#include <QVariant>
#include <QWidget>

using namespace Qt::StringLiterals;

namespace {

constexpr const char* kKeysProperty = "shortcutHintKeys";

class HintFilter final : public QObject
{
public:
    using QObject::QObject;

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::ToolTip) {
            return false;
        }
        auto* control = qobject_cast<QWidget*>(watched);
        const QString tip = ShortcutHint::tipOf(control);
        if (!control || tip.isEmpty()) {
            return false;
        }
        QToolTip::showText(static_cast<QHelpEvent*>(event)->globalPos(), tip, control);
        return true;
    }
};

} // namespace

namespace ShortcutHint {

void attach(QWidget* control, const QList<QKeySequence>& keys)
{
    QStringList texts;
    for (const QKeySequence& key : keys) {
        texts.append(key.toString(QKeySequence::NativeText));
    }
    QStringList held = control->property(kKeysProperty).toStringList();
    for (const QString& text : texts) {
        if (!held.contains(text)) {
            held.append(text);
        }
    }
    // Must be asked before setProperty makes the property valid. It keeps repeated calls to one
    // filter, while their keys are merged without duplicates; the control owns the filter.
    const bool first = !control->property(kKeysProperty).isValid();
    control->setProperty(kKeysProperty, held);
    if (first) {
        control->installEventFilter(new HintFilter(control));
    }
}

QString tipOf(const QWidget* control)
{
    if (!control) {
        return QString();
    }
    QString text = control->toolTip();
    if (text.isEmpty()) {
        if (const auto* button = qobject_cast<const QAbstractButton*>(control)) {
            // Drops the mnemonic marker, so "&Save" reads "Save".
            text = button->text().remove(u'&');
        }
    }
    const QStringList keys = control->property(kKeysProperty).toStringList();
    if (keys.isEmpty()) {
        return text;
    }
    // The two-argument arg fills both places in one pass, so a "%2" inside the control's own text
    // is left alone.
    return u"%1 (%2)"_s.arg(text, keys.join(u", "_s));
}

} // namespace ShortcutHint
