#pragma once

#include "common/GridLayout.h"

#include <QStringList>
#include <QTableWidget>

// The grid control behind the player list, addressed as the program thinks of it: row 0 is the
// fixed header row and counts as a row, column 0 is a fixed empty column, every cell is text. Rows
// are handed over as one text with the cells joined by tabs.
class FlexGrid : public QTableWidget
{
    Q_OBJECT

public:
    explicit FlexGrid(QWidget* parent = nullptr);

    // Headers, alignments and widths from a layout string (GridLayout::parse).
    void setFormatString(const QString& format);

    // Rows including the header row.
    int gridRows() const { return rowCount() + 1; }
    // Cuts the grid back to the header row.
    void cutToHeader() { setRowCount(0); }
    // Adds a row at the end (index -1) or at grid row `index` (1 = under the header).
    void addGridRow(const QString& tabbedCells, int index = -1);
    // Removes grid row `row` (1 and up, the header being row 0). Returns false when there is no
    // such row.
    bool removeGridRow(int row);

    // The text of grid row `row` (0 = the header) in column `col`.
    QString gridText(int row, int col) const;

    // Current grid row and column; row 0 means no player row is selected (the current
    // row counts only while it is highlighted).
    int gridRow() const;
    void setGridRow(int row);
    int gridCol() const;
    void setGridCol(int col);

    // Sorts the player rows on column `col` alone: two numbers compare as numbers,
    // anything else as text. Rows with equal keys keep their order.
    void sortOn(int col, bool descending);

    // The cells of grid row `row` (0 = the header), column 0 first.
    QStringList rowCells(int row) const;

    // Room a cell's text needs beside its width: the style's margins on both sides.
    static constexpr int kCellPadding = 16;

protected:
    // The arrow keys move from row to row in the column last chosen, never
    // onto the fixed first column, whose cells cannot be selected: a row
    // reached by the keys is a chosen row.
    QModelIndex moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) override;

private:
    using Align = GridLayout::Alignment;
    void fillRow(int tableRow, const QStringList& cells);

    QList<Align> m_align;
    int m_col = 0;
};
