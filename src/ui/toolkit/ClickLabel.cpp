#include "ui/toolkit/ClickLabel.h"

#include "ui/toolkit/Contrast.h"

#include <QEvent>
#include <QMouseEvent>

ClickLabel::ClickLabel(QWidget* parent) : QLabel(parent)
{
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::PointingHandCursor);
    // Drawn as a link, in the theme's own link colour.
    QFont underlined = font();
    underlined.setUnderline(true);
    setFont(underlined);
    setForegroundRole(QPalette::Link);
    followTheme();
}

bool ClickLabel::event(QEvent* event)
{
    const bool handled = QLabel::event(event);
    switch (event->type()) {
    case QEvent::PaletteChange:
    case QEvent::ApplicationPaletteChange:
    case QEvent::ParentChange:
        if (!m_following) {
            followTheme();
        }
        break;
    default:
        break;
    }
    return handled;
}

void ClickLabel::followTheme()
{
    m_following = true;
    // Back to what the theme and the parent give, then adjusted if need be.
    setPalette(QPalette());
    const QPalette theme = palette();
    const QColor ground = theme.color(backgroundRole());
    const QColor link = theme.color(QPalette::Link);
    // With some room over what text needs: the label may sit on a panel a
    // shade off the window's own ground (a group box).
    const QColor readable = Contrast::readableOn(link, ground, Contrast::kText + 1.5);
    if (readable != link) {
        QPalette adjusted = theme;
        adjusted.setColor(QPalette::Link, readable);
        setPalette(adjusted);
    }
    m_following = false;
}

void ClickLabel::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
        Q_EMIT clicked();
    }
    QLabel::mouseReleaseEvent(event);
}
