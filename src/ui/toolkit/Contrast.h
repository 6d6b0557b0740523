#pragma once

#include <QColor>

// Whether text reads on its ground, by the contrast ratio of their relative
// luminance (1 to 21; 4.5 is what ordinary text needs).
namespace Contrast {

inline constexpr double kText = 4.5;

double ratio(const QColor& a, const QColor& b);

// `colour`, lightened or darkened (whichever the ground allows) just enough to
// reach `minimum` against `ground`; `colour` itself when it reads already.
QColor readableOn(const QColor& colour, const QColor& ground, double minimum = kText);

} // namespace Contrast
