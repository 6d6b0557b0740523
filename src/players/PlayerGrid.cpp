/*
 * Turns rows of the "status" and query replies into grid cells and into tab-joined text, and
 * supplies the column layout and the sort rules. Both kinds of row become a list in Column order
 * first, and rowText() joins either one, so grid and text agree on the order.
 */
#include "players/PlayerGrid.h"

#include "players/ColourCodes.h"
#include "players/QueryReply.h"
#include "players/StatusReply.h"

using namespace Qt::StringLiterals;

namespace PlayerGrid {

QList<GridLayout::Column> columns()
{
    return GridLayout::parse(LayoutString);
}

QStringList statusRowCells(const StatusRow& row, bool removeColour)
{
    // The order must follow the Column enum, as cells are addressed by it; the empty first cell
    // stands for Fixed.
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
        // The replacement works on a copy, so the caller's cells keep their tabs.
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
    // Index 4 ("Score") gives column 5 and index 8 ("Message!") gives 9, the last column; -1 and 9
    // both give Fixed.
    if (entryIndex < 0 || entryIndex >= LastMessage) {
        return Fixed;
    }
    return entryIndex + 1;
}

bool sortsDescending(int column)
{
    return column == Score;
}

} // namespace PlayerGrid
