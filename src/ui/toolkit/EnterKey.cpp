#include "ui/toolkit/EnterKey.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>

namespace {

bool isEnter(const QEvent* event)
{
    if (event->type() != QEvent::KeyPress) {
        return false;
    }
    const auto* key = static_cast<const QKeyEvent*>(event);
    const Qt::KeyboardModifiers mods = key->modifiers() & ~Qt::KeypadModifier;
    return (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && mods == Qt::NoModifier;
}

// Moves the focus on as the Tab key does.
void focusNext(QWidget* from)
{
    // A widget that hands its focus to another (the line edit of a drop-down
    // hands it to the drop-down) is skipped, as the Tab key skips it.
    QWidget* next = from->nextInFocusChain();
    while (next && next != from &&
           (!(next->focusPolicy() & Qt::TabFocus) || !next->isVisible() || !next->isEnabled() ||
            next->focusProxy())) {
        next = next->nextInFocusChain();
    }
    if (next && next != from) {
        next->setFocus(Qt::TabFocusReason);
    }
}

// Watches every key press of the program (buttons are made after the window,
// the pages among them), acting on those on a button of its window.
class FocusedButtons final : public QObject
{
public:
    explicit FocusedButtons(QWidget* window) : QObject(window), m_window(window) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (isEnter(event)) {
            auto* button = qobject_cast<QAbstractButton*>(watched);
            if (button && button->window() == m_window && button->hasFocus()) {
                // A greyed button takes no focus; one greyed while focused does nothing.
                button->click();
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QPointer<QWidget> m_window;
};

class MovesOn final : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (isEnter(event)) {
            focusNext(static_cast<QWidget*>(watched));
            return true;
        }
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

namespace EnterKey {

void pressesFocusedButtons(QWidget* window)
{
    qApp->installEventFilter(new FocusedButtons(window));
}

void pressesButton(QLineEdit* box, QAbstractButton* button)
{
    QObject::connect(box, &QLineEdit::returnPressed, button, &QAbstractButton::click);
}

void movesOn(QWidget* box)
{
    box->installEventFilter(new MovesOn(box));
}

} // namespace EnterKey
