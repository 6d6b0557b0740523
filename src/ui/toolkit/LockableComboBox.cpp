/*
 * Blocks each way of changing the choice separately while the lock is on: the line edit turns
 * read-only, the popup does not open, and the wheel and list keys are ignored.
 */
#include "ui/toolkit/LockableComboBox.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QWheelEvent>

LockableComboBox::LockableComboBox(QWidget* parent) : QComboBox(parent)
{
    setEditable(true);
}

void LockableComboBox::setLocked(bool locked)
{
    m_locked = locked;
    if (lineEdit()) {
        lineEdit()->setReadOnly(locked);
    }
}

void LockableComboBox::showPopup()
{
    if (!m_locked) {
        QComboBox::showPopup();
    }
}

void LockableComboBox::keyPressEvent(QKeyEvent* event)
{
    if (m_locked) {
        switch (event->key()) {
        case Qt::Key_Up:
        case Qt::Key_Down:
        case Qt::Key_PageUp:
        case Qt::Key_PageDown:
        case Qt::Key_Home:
        case Qt::Key_End:
        case Qt::Key_F4:
            // An ignored event can go on to the parent widget. Keys not listed here still reach
            // the base class, so copying keeps working.
            event->ignore();
            return;
        default:
            break;
        }
    }
    QComboBox::keyPressEvent(event);
}

void LockableComboBox::wheelEvent(QWheelEvent* event)
{
    if (m_locked) {
        event->ignore();
        return;
    }
    QComboBox::wheelEvent(event);
}
