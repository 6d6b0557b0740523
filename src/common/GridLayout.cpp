/*
 * Turns a layout string into column descriptions and works out the order of sorted rows without
 * moving the rows themselves.
 */
#include "common/GridLayout.h"

#include "common/CellCompare.h"

#include <algorithm>
#include <numeric>

namespace GridLayout {

// "<Name  |>Score" gives Name, left, 6 wide, and Score, right, 5 wide. Two separators in a row
// give an empty column of width 0.
QList<Column> parse(QStringView layout)
{
    QList<Column> result;
    for (QStringView part : layout.split(u'|')) {
        Column column;
        if (part.startsWith(u'<')) {
            column.alignment = Alignment::Left;
        } else if (part.startsWith(u'>')) {
            column.alignment = Alignment::Right;
        } else if (part.startsWith(u'^')) {
            column.alignment = Alignment::Centre;
        }
        if (column.alignment != Alignment::General) {
            part = part.sliced(1);
        }
        column.header = part.toString();
        column.width = static_cast<int>(part.size());
        result.append(std::move(column));
    }
    return result;
}

QList<qsizetype> sortOrder(const QList<QStringList>& rows, int col, bool descending)
{
    QList<qsizetype> order(rows.size());
    std::iota(order.begin(), order.end(), qsizetype(0));
    const auto key = [&](qsizetype row) -> QString {
        const QStringList& cells = rows.at(row);
        return col >= 0 && col < cells.size() ? cells.at(col) : QString();
    };
    std::stable_sort(order.begin(), order.end(), [&](qsizetype a, qsizetype b) {
        const int c = compareCells(key(a), key(b));
        // Swapping the test, not reversing the result, keeps tied rows in their order; a tie must
        // be false both ways for std::stable_sort.
        return descending ? c > 0 : c < 0;
    });
    return order;
}

} // namespace GridLayout
