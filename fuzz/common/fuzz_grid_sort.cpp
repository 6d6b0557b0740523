// The player grid's sort on cells the server supplied: any rows, any column
// (also one past the cells of a row, or none), either direction. Checked: the
// order is a permutation of the rows; where the keys of a column are all numbers
// or all text (so that the comparison is a true order) the rows come sorted, and
// rows with equal keys keep their order, also when descending.
//
// Input: a byte for the column and direction, then rows one a line, cells
// separated by tabs (Windows-1252).
#include "common/CellCompare.h"
#include "common/Cp1252.h"
#include "common/GridLayout.h"

#include <QStringList>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

using namespace Qt::StringLiterals;

namespace {

void check(bool ok, const char* what)
{
    if (!ok) {
        std::fprintf(stderr, "fuzz_grid_sort: %s\n", what);
        std::abort();
    }
}

bool isNumber(const QString& cell)
{
    bool ok = false;
    const double value = cell.trimmed().toDouble(&ok);
    return ok && std::isfinite(value);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0) {
        return 0;
    }
    const int col = static_cast<int>(data[0] & 0x0f) - 1;
    const bool descending = data[0] & 0x10;
    const QString text = Cp1252::decode(QByteArrayView(data + 1, static_cast<qsizetype>(size - 1)));
    QList<QStringList> rows;
    for (const QString& line : text.split(u'\n')) {
        rows.append(line.split(u'\t'));
    }

    const QList<qsizetype> order = GridLayout::sortOrder(rows, col, descending);
    check(order.size() == rows.size(), "the order has another length");
    QList<bool> used(rows.size(), false);
    for (const qsizetype i : order) {
        check(i >= 0 && i < rows.size() && !used[i], "the order is no permutation");
        used[i] = true;
    }

    const auto key = [&](qsizetype row) {
        return col >= 0 && col < rows.at(row).size() ? rows.at(row).at(col) : QString();
    };
    qsizetype numbers = 0;
    for (qsizetype i = 0; i < rows.size(); ++i) {
        numbers += isNumber(key(i)) ? 1 : 0;
    }
    if (numbers != 0 && numbers != rows.size()) {
        return 0;
    }
    for (qsizetype i = 1; i < order.size(); ++i) {
        const int c = compareCells(key(order[i - 1]), key(order[i]));
        check(descending ? c >= 0 : c <= 0, "rows out of order");
        if (c == 0) {
            check(order[i - 1] < order[i], "rows with equal keys changed places");
        }
    }
    return 0;
}
