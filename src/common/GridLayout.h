#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

// The layout string of a grid and its sort, kept apart from any widget.
namespace GridLayout {

enum class Alignment
{
    General, // text left, numbers right
    Left,
    Right,
    Centre
};

struct Column
{
    QString header; // with its trailing spaces
    int width = 0;  // in characters: the length of the header
    Alignment alignment = Alignment::General;
};

// "|" separates the columns; a leading "<", ">" or "^" aligns one left, right
// or centred; a column is as wide as its header text including its trailing
// spaces.
QList<Column> parse(QStringView layout);

// The new order of `rows` (indexes into it) sorted on column `col` alone with
// the grid's generic comparison (numbers as numbers, else text). Rows with equal
// keys keep their order, also when descending; a row too short for `col` sorts
// as an empty cell.
QList<qsizetype> sortOrder(const QList<QStringList>& rows, int col, bool descending);

} // namespace GridLayout
