#pragma once

#include <QString>

// The game colours text with "^" and one digit. Removes every such pair; a "^"
// that is not followed by a digit stays, and the character after it is judged
// on its own, so "^^12" becomes "^2" (the first "^" stays, "^1" goes).
QString StripColourCodes(const QString& name);
