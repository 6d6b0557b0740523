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
    int Rows() const { return rowCount() + 1; }
    // Cuts the grid back to the header row.
    void cutToHeader() { setRowCount(0); }
    // Adds a row at the end (index -1) or at position `index` (1 = under the header).
    void AddItem(const QString& tabbedCells, int index = -1);
    // Removes player row `row` (1 and up). Returns false when there is no such row.
    bool RemoveItem(int row);

    QString TextMatrix(int row, int col) const;

    // Current row and column; row 0 means no player row is selected (the current
    // row counts only while it is highlighted).
    int Row() const;
    void setRow(int row);
    int Col() const;
    void setCol(int col);

    // Sorts the player rows on column `col` alone: two numbers compare as numbers,
    // anything else as text. Rows with equal keys keep their order.
    void sortOn(int col, bool descending);

    QStringList rowCells(int row) const;

    // Room a cell's text needs beside its width: the style's margins on both sides.
    static constexpr int kCellPadding = 16;

private:
    using Align = GridLayout::Alignment;
    void fillRow(int tableRow, const QStringList& cells);

    QList<Align> m_align;
    int m_col = 0;
};
