#include "ui/toolkit/Contrast.h"

#include <QtMath>

namespace Contrast {

namespace {

double channel(double c)
{
    return c <= 0.03928 ? c / 12.92 : qPow((c + 0.055) / 1.055, 2.4);
}

double luminance(const QColor& c)
{
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}

} // namespace

double ratio(const QColor& a, const QColor& b)
{
    const double la = luminance(a);
    const double lb = luminance(b);
    return (qMax(la, lb) + 0.05) / (qMin(la, lb) + 0.05);
}

QColor readableOn(const QColor& colour, const QColor& ground, double minimum)
{
    if (ratio(colour, ground) >= minimum) {
        return colour;
    }
    // Towards white on a dark ground, towards black on a light one, keeping
    // the hue as long as it can.
    const bool darkGround = luminance(ground) < 0.18;
    QColor c = colour.toHsl();
    for (int step = 0; step < 100 && ratio(c, ground) < minimum; ++step) {
        const float lightness = c.lightnessF() + (darkGround ? 0.01F : -0.01F);
        c.setHslF(c.hslHueF(), c.hslSaturationF(), qBound(0.0F, lightness, 1.0F));
    }
    return c.toRgb();
}

} // namespace Contrast
