#pragma once

#include "common/GridLayout.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

struct QueryRow;
struct StatusRow;

// The player grid `msfplayers`: its columns, the cells of a row and the sort.
// Rows are handled as lists of ten cells; row 0 of the grid (the header) is
// never part of them.
namespace PlayerGrid {

enum Column
{
    Fixed = 0, // the grid's fixed first column, empty in every row
    Num = 1,
    Guid = 2,
    Player = 3,
    Ping = 4,
    Score = 5,
    Address = 6,
    Qport = 7,
    Rate = 8,
    LastMessage = 9,
    ColumnCount = 10,
};

// "|" separates the columns; a leading "<" or ">" aligns one left or right.
inline constexpr QStringView LayoutString =
    u"  |Num|>Guid          |<Player                                |>Ping     |>Score     "
    u"|>Address                 |>Qport    |> Rate   | Last Message";

// The ten columns of the player grid, parsed from LayoutString.
QList<GridLayout::Column> columns();

// The ten cells of a row filled from "status": the name shown per `removeColour`.
QStringList statusRowCells(const StatusRow& row, bool removeColour);
// The ten cells of a row filled in query mode: only Player, Ping and Score.
QStringList queryRowCells(const QueryRow& row, bool removeColour);
// The row as one text, the cells joined by tabs (so it starts with a tab). A tab
// inside a cell would shift the columns after it and becomes a space.
QString rowText(const QStringList& cells);
QString statusRowText(const StatusRow& row, bool removeColour);
QString queryRowText(const QueryRow& row, bool removeColour);

// The entries of the "Sort on" drop-down `complayersort`, in order.
QStringList sortEntries();
// The key column for a drop-down index counted from 0; -1 (no entry chosen)
// gives the empty fixed column, on which all rows are equal.
int sortColumn(int entryIndex);
// Score sorts highest first; every other column lowest first.
bool sortsDescending(int column);
} // namespace PlayerGrid
