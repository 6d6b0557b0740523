#include "ui/toolkit/FlexGrid.h"

#include "common/GridLayout.h"

#include <QFontMetrics>
#include <QHeaderView>

FlexGrid::FlexGrid(QWidget* parent) : QTableWidget(parent)
{
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setWordWrap(false);
    // Tab and Shift+Tab leave the grid for the next control; only the arrow
    // keys move the selection from row to row.
    setTabKeyNavigation(false);
    verticalHeader()->hide();
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    horizontalHeader()->setSectionsClickable(false);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setStretchLastSection(true);
    connect(this, &QTableWidget::currentCellChanged, this, [this](int, int c) {
        if (c >= 0) {
            m_col = c;
        }
    });
}

QModelIndex FlexGrid::moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers)
{
    const QModelIndex next = QTableWidget::moveCursor(cursorAction, modifiers);
    if (!next.isValid() || next.column() != 0 || columnCount() < 2) {
        return next;
    }
    return model()->index(next.row(), qBound(1, m_col, columnCount() - 1));
}

void FlexGrid::setFormatString(const QString& format)
{
    const QList<GridLayout::Column> columns = GridLayout::parse(format);
    setColumnCount(static_cast<int>(columns.size()));
    m_align.clear();
    const int charWidth = fontMetrics().horizontalAdvance(u'0');
    for (int c = 0; c < columns.size(); ++c) {
        const GridLayout::Column& column = columns[c];
        m_align.append(column.alignment);
        auto* item = new QTableWidgetItem(column.header);
        item->setTextAlignment(column.alignment == Align::Right ? Qt::AlignRight | Qt::AlignVCenter
                                                                : Qt::AlignLeft | Qt::AlignVCenter);
        setHorizontalHeaderItem(c, item);
        // The width is counted in digits of the present font: 10 characters at 7 pixels each give
        // 10 * 7 + 8 = 78 pixels.
        setColumnWidth(c, charWidth * column.width + 8);
    }
}

void FlexGrid::fillRow(int tableRow, const QStringList& cells)
{
    for (int c = 0; c < columnCount(); ++c) {
        // A row with too few cells is padded with empty ones; cells beyond the last column are
        // dropped.
        const QString text = c < cells.size() ? cells[c] : QString();
        auto* item = new QTableWidgetItem(text);
        Align align = c < m_align.size() ? m_align[c] : Align::General;
        // General is settled cell by cell: "27" goes right, "abc" and an empty text go left, so
        // one column can hold both.
        if (align == Align::General) {
            bool number = false;
            text.trimmed().toDouble(&number);
            align = number ? Align::Right : Align::Left;
        }
        Qt::Alignment flags = Qt::AlignVCenter;
        flags |= align == Align::Right    ? Qt::AlignRight
                 : align == Align::Centre ? Qt::AlignHCenter
                                          : Qt::AlignLeft;
        item->setTextAlignment(flags);
        if (c == 0) {
            item->setFlags(Qt::ItemIsEnabled);
        }
        setItem(tableRow, c, item);
        // The design widths hold the usual values; a longer one (an address with
        // a negative port, a long name) widens its column rather than being cut.
        const int needed = fontMetrics().horizontalAdvance(text) + kCellPadding;
        if (columnWidth(c) < needed) {
            setColumnWidth(c, needed);
        }
    }
}

void FlexGrid::addGridRow(const QString& tabbedCells, int index)
{
    int tableRow = rowCount();
    if (index >= 1 && index <= rowCount()) {
        tableRow = index - 1;
    }
    insertRow(tableRow);
    fillRow(tableRow, tabbedCells.split(u'\t'));
}

bool FlexGrid::removeGridRow(int row)
{
    if (row < 1 || row > rowCount()) {
        return false;
    }
    removeRow(row - 1);
    // Qt would move the current row to a neighbour, unseen by the user: after a
    // player is taken out, nobody is selected.
    clearSelection();
    setCurrentIndex(QModelIndex());
    return true;
}

QString FlexGrid::gridText(int row, int col) const
{
    if (col < 0 || col >= columnCount()) {
        return QString();
    }
    if (row == 0) {
        const QTableWidgetItem* header = horizontalHeaderItem(col);
        return header ? header->text() : QString();
    }
    const QTableWidgetItem* cell = item(row - 1, col);
    return cell ? cell->text() : QString();
}

int FlexGrid::gridRow() const
{
    // Only a highlighted row is the selected player: a Ctrl+click can leave a
    // current row that nothing shows as chosen.
    const int r = currentRow();
    if (r < 0 || !selectionModel() || !selectionModel()->isRowSelected(r, QModelIndex())) {
        return 0;
    }
    return r + 1;
}

void FlexGrid::setGridRow(int row)
{
    if (row < 1 || row > rowCount()) {
        clearSelection();
        setCurrentIndex(QModelIndex());
        return;
    }
    setCurrentCell(row - 1, qMax(0, m_col));
}

int FlexGrid::gridCol() const
{
    return m_col;
}

void FlexGrid::setGridCol(int col)
{
    m_col = qBound(0, col, qMax(0, columnCount() - 1));
    if (const int row = gridRow(); row >= 1) {
        setCurrentCell(row - 1, m_col);
    }
}

QStringList FlexGrid::rowCells(int row) const
{
    QStringList cells;
    for (int c = 0; c < columnCount(); ++c) {
        cells.append(gridText(row, c));
    }
    return cells;
}

void FlexGrid::sortOn(int col, bool descending)
{
    QList<QStringList> rows;
    rows.reserve(rowCount());
    for (int r = 1; r <= rowCount(); ++r) {
        rows.append(rowCells(r));
    }
    // order[r] is the old index of the row that belongs at r: {2, 0, 1} puts the old third row on
    // top. The texts are all copied into rows beforehand, since fillRow overwrites rows that are
    // still to be moved.
    const QList<qsizetype> order = GridLayout::sortOrder(rows, col, descending);
    for (int r = 0; r < order.size(); ++r) {
        fillRow(r, rows[order[r]]);
    }
}
