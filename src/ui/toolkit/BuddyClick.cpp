/*
 * Passes a left click on a label to its buddy button through an event filter installed on each
 * label. The release decides: it must land inside the label, and a disabled buddy is left alone.
 */
#include "ui/toolkit/BuddyClick.h"

#include <QAbstractButton>
#include <QEvent>
#include <QLabel>
#include <QMouseEvent>

namespace {

class BuddyClick final : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::MouseButtonRelease) {
            const auto* label = qobject_cast<QLabel*>(watched);
            const auto* mouse = static_cast<QMouseEvent*>(event);
            if (label && mouse->button() == Qt::LeftButton &&
                label->rect().contains(mouse->position().toPoint())) {
                if (auto* box = qobject_cast<QAbstractButton*>(label->buddy());
                    box && box->isEnabled()) {
                    box->click();
                }
            }
        }
        // The label still gets the release, since the base filter returns false.
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

void clickThroughToBuddies(const QList<QLabel*>& labels)
{
    for (QLabel* label : labels) {
        // Parented to the label, so each filter is deleted with it.
        label->installEventFilter(new BuddyClick(label));
    }
}
