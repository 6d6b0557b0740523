#pragma once

#include <QStyledItemDelegate>

// Draws a player name that keeps its colour codes as the game draws it: each
// stretch in its code's colour, the codes themselves hidden, on a dark ground.
// Only the drawing changes: the cell's text keeps its codes, so the actions,
// the sort and the export see exactly what the populate put there. Names
// without codes are drawn as any other cell.
class PlayerNameDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    explicit PlayerNameDelegate(QObject* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};
