/*
 * Draws cells whose text holds colour codes piece by piece, each in its own colour, and leaves the
 * other cells to the base class. paint and sizeHint decide with the same test and use the same
 * margin, so a column sized by the hint has room for what is painted.
 */
#include "ui/players/PlayerNameDelegate.h"

#include "players/ColourCodes.h"
#include "ui/players/GameColours.h"

#include <QApplication>
#include <QPainter>
#include <QStyle>

namespace {

// The width of the highlight around the dark ground of a selected name.
constexpr int kSelectedFrame = 3;

// The text margin the styles leave inside a cell.
int textMargin(const QStyleOptionViewItem& option)
{
    // A style option may come without a widget, and then the application's style gives the margin.
    const QStyle* style = option.widget ? option.widget->style() : QApplication::style();
    return style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, option.widget) + 1;
}

} // namespace

PlayerNameDelegate::PlayerNameDelegate(QObject* parent) : QStyledItemDelegate(parent) {}

void PlayerNameDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                               const QModelIndex& index) const
{
    const QString text = index.data(Qt::DisplayRole).toString();
    if (!hasColourCodes(text)) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    QStyleOptionViewItem opt(option);
    initStyleOption(&opt, index);

    painter->save();
    painter->setClipRect(opt.rect);
    if (opt.state & QStyle::State_Selected) {
        // The row's highlight, as in every other cell of it, framing the dark
        // ground the colours need: this cell says whom an action will hit.
        painter->fillRect(opt.rect, opt.palette.color(QPalette::Active, QPalette::Highlight));
        // The frame takes 3 pixels from each side: a cell of 100 by 20 keeps a dark ground of 94
        // by 14.
        painter->fillRect(
            opt.rect.adjusted(kSelectedFrame, kSelectedFrame, -kSelectedFrame, -kSelectedFrame),
            GameColours::background());
    } else {
        painter->fillRect(opt.rect, GameColours::background());
    }

    painter->setFont(opt.font);
    const QFontMetrics metrics(opt.font);
    const int margin = textMargin(opt);
    const QRect area = opt.rect.adjusted(margin, 0, -margin, 0);
    // drawText at a point takes the baseline, not the top. In a cell 20 high with a font 14 high
    // and an ascent of 11, the text starts 3 down and the baseline lies at 14.
    const int baseline = area.top() + (area.height() - metrics.height()) / 2 + metrics.ascent();
    int x = area.left();
    for (const ColourRun& run : colourRuns(text)) {
        if (x > area.right()) {
            break;
        }
        const QColor colour = GameColours::colour(run.code);
        if (GameColours::needsOutline(colour)) {
            painter->setPen(GameColours::outline());
            // Four copies shifted by one pixel make the outline, and the coloured text must be
            // drawn after them to stay on top.
            for (const QPoint offset : {QPoint(-1, 0), QPoint(1, 0), QPoint(0, -1), QPoint(0, 1)}) {
                painter->drawText(QPoint(x, baseline) + offset, run.text);
            }
        }
        painter->setPen(colour);
        painter->drawText(QPoint(x, baseline), run.text);
        x += metrics.horizontalAdvance(run.text);
    }
    painter->restore();
}

QSize PlayerNameDelegate::sizeHint(const QStyleOptionViewItem& option,
                                   const QModelIndex& index) const
{
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    const QString text = index.data(Qt::DisplayRole).toString();
    if (hasColourCodes(text)) {
        const QFontMetrics metrics(option.font);
        // Measured without the codes, which are never drawn: 60 pixels of text with a margin of 3
        // ask for 60 + 6 + 2 = 68.
        size.setWidth(metrics.horizontalAdvance(StripColourCodes(text)) + 2 * textMargin(option) +
                      2);
    }
    return size;
}
