#pragma once

#include <QString>

// The player grid's generic comparison: two cells that both read as numbers
// compare as numbers, otherwise they compare as text.
// Returns <0, 0 or >0.
int compareCells(const QString& a, const QString& b);
