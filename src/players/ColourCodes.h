#pragma once

#include <QList>
#include <QString>

// The game colours text with "^" and one digit. Removes every such pair; a "^"
// that is not followed by a digit stays, and the character after it is judged
// on its own, so "^^12" becomes "^2" (the first "^" stays, "^1" goes).
QString StripColourCodes(const QString& name);

// True when the name holds at least one colour code.
bool hasColourCodes(const QString& name);

// One stretch of a name that the game draws in one colour.
struct ColourRun
{
    QString text;
    // The digit of the code in force, or -1 before the first code (drawn in the
    // game's default white).
    int code = -1;

    bool operator==(const ColourRun&) const = default;
};

// The name as the game draws it: the codes read by the same walk as
// StripColourCodes, so the texts of the runs joined give exactly its result.
// Codes that colour nothing (one straight after another, or at the end) make no
// run of their own.
QList<ColourRun> colourRuns(const QString& name);
