#pragma once

#include <QColor>

// The colours the game draws for its colour codes ^0 to ^9, and the ground the
// player names are drawn on.
namespace GameColours {

// The colour of code `digit` (0 to 9); any other value gives the game's default
// white, which is what text before the first code is drawn in.
QColor colour(int digit);

// A dark ground, as the game's scoreboard has: the light colours stand out on
// it, and those that do not read well enough on it as text (^0 black, ^4
// blue, ^1 red, ^6 magenta) get an outline (see below).
QColor background();

// Whether text of `colour` needs an outline to be read on background(): true
// when the two differ by less than the contrast ratio text needs (4.5).
bool needsOutline(const QColor& colour);
// The light outline drawn around such text.
QColor outline();

// The contrast ratio of two colours (1 to 21), by their relative luminance.
double contrast(const QColor& a, const QColor& b);

} // namespace GameColours
