/*
 * Paints the label's text itself instead of leaving it to QLabel, taking the colour from the code
 * at each paint and adding an outline where the background would swallow it.
 */
#include "ui/messages/ColourCodeLabel.h"

#include "ui/players/GameColours.h"

#include <QPainter>
#include <QStyle>

ColourCodeLabel::ColourCodeLabel(QWidget* parent) : QLabel(parent)
{
    // Room for the outline around the glyphs.
    setContentsMargins(2, 1, 2, 1);
    setCode(m_code);
}

void ColourCodeLabel::setCode(int code)
{
    m_code = code;
    QPalette p = palette();
    p.setColor(QPalette::WindowText, colour());
    setPalette(p);
    update();
}

QColor ColourCodeLabel::colour() const
{
    return GameColours::colour(m_code);
}

void ColourCodeLabel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QRect area = contentsRect();
    const int flags = static_cast<int>(alignment()) | Qt::TextSingleLine;
    const QColor ink = colour();
    if (GameColours::needsOutline(ink)) {
        painter.setPen(GameColours::outline());
        // Four copies, each one pixel off in one direction, form the outline; the ink is drawn
        // last so that it covers their overlap.
        for (const QPoint offset : {QPoint(-1, 0), QPoint(1, 0), QPoint(0, -1), QPoint(0, 1)}) {
            painter.drawText(area.translated(offset), flags, text());
        }
    }
    painter.setPen(ink);
    painter.drawText(area, flags, text());
}
