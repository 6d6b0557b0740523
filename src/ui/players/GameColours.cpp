#include "ui/players/GameColours.h"

#include "ui/toolkit/Contrast.h"

#include <QtMath>

#include <array>

namespace GameColours {

namespace {

// ^0 to ^7 are the engine's fixed table. ^8 takes its colour from the map the
// server runs (a team colour), which the grid cannot know; a khaki stands in
// for it. ^9 is the game's grey.
const std::array<QColor, 10> kColours = {
    QColor(0, 0, 0),      QColor(255, 0, 0),     QColor(0, 255, 0),   QColor(255, 255, 0),
    QColor(0, 0, 255),    QColor(0, 255, 255),   QColor(255, 0, 255), QColor(255, 255, 255),
    QColor(200, 160, 80), QColor(128, 128, 128),
};

} // namespace

QColor colour(int digit)
{
    if (digit < 0 || digit >= static_cast<int>(kColours.size())) {
        return kColours[7];
    }
    return kColours[static_cast<std::size_t>(digit)];
}

QColor background()
{
    return QColor(40, 44, 52);
}

double contrast(const QColor& a, const QColor& b)
{
    return Contrast::ratio(a, b);
}

bool needsOutline(const QColor& colour)
{
    return contrast(colour, background()) < Contrast::kText;
}

QColor outline()
{
    return QColor(200, 200, 200);
}

} // namespace GameColours
