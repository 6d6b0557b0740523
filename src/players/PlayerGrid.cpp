#include "players/PlayerGrid.h"

#include "common/CellCompare.h"
#include "players/ColourCodes.h"
#include "players/QueryReply.h"
#include "players/StatusReply.h"

#include <algorithm>
#include <numeric>

using namespace Qt::StringLiterals;

namespace PlayerGrid {

QList<ColumnLayout> parseLayout(QStringView layout)
{
    QList<ColumnLayout> result;
    for (QStringView part : layout.split(u'|')) {
        ColumnLayout column;
        if (part.startsWith(u'<')) {
            column.alignment = Alignment::Left;
            part = part.sliced(1);
        } else if (part.startsWith(u'>')) {
            column.alignment = Alignment::Right;
            part = part.sliced(1);
        }
        column.header = part.toString();
        column.width = static_cast<int>(part.size());
        result.append(std::move(column));
    }
    return result;
}

QList<ColumnLayout> columns()
{
    return parseLayout(LayoutString);
}

QStringList statusRowCells(const StatusRow& row, bool removeColour)
{
    return {QString(), row.num,    row.guid,    row.shownName(removeColour),
            row.ping,  row.score,  row.address, row.qport,
            row.rate,  row.lastmsg};
}

QStringList queryRowCells(const QueryRow& row, bool removeColour)
{
    QStringList cells(ColumnCount);
    cells[Player] = removeColour ? StripColourCodes(row.name) : row.name;
    cells[Ping] = row.ping;
    cells[Score] = row.score;
    return cells;
}

QString rowText(const QStringList& cells)
{
    QString text;
    for (qsizetype i = 0; i < cells.size(); ++i) {
        if (i > 0) {
            text.append(u'\t');
        }
        QString cell = cells.at(i);
        text.append(cell.replace(u'\t', u' '));
    }
    return text;
}

QString statusRowText(const StatusRow& row, bool removeColour)
{
    return rowText(statusRowCells(row, removeColour));
}

QString queryRowText(const QueryRow& row, bool removeColour)
{
    return rowText(queryRowCells(row, removeColour));
}

QStringList sortEntries()
{
    return {u"Num"_s,     u"Guid"_s, u"Player"_s, u"Ping"_s,    u"Score"_s,
            u"Address"_s, u"Port"_s, u"Rate"_s,   u"Message!"_s};
}

int sortColumn(int entryIndex)
{
    if (entryIndex < 0 || entryIndex >= LastMessage) {
        return Fixed;
    }
    return entryIndex + 1;
}

bool sortsDescending(int column)
{
    return column == Score;
}

QList<qsizetype> sortOrder(const QList<QStringList>& rows, int entryIndex)
{
    QList<qsizetype> order(rows.size());
    std::iota(order.begin(), order.end(), qsizetype(0));
    const int column = sortColumn(entryIndex);
    const bool descending = sortsDescending(column);
    const auto key = [&](qsizetype row) -> QString {
        const QStringList& cells = rows.at(row);
        return column < cells.size() ? cells.at(column) : QString();
    };
    std::stable_sort(order.begin(), order.end(), [&](qsizetype a, qsizetype b) {
        const int c = compareCells(key(a), key(b));
        return descending ? c > 0 : c < 0;
    });
    return order;
}

bool sortRows(QList<QStringList>& rows, int entryIndex)
{
    if (rows.size() < 2) {
        return false;
    }
    const QList<qsizetype> order = sortOrder(rows, entryIndex);
    QList<QStringList> sorted;
    sorted.reserve(rows.size());
    for (qsizetype i : order) {
        sorted.append(std::move(rows[i]));
    }
    rows = std::move(sorted);
    return true;
}

} // namespace PlayerGrid
