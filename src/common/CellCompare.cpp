#include "common/CellCompare.h"

#include <cmath>

int compareCells(const QString& a, const QString& b)
{
    bool okA = false;
    bool okB = false;
    const double na = a.trimmed().toDouble(&okA);
    const double nb = b.trimmed().toDouble(&okB);
    // "nan" and "inf" read as numbers to toDouble, but not to a player.
    if (okA && okB && std::isfinite(na) && std::isfinite(nb)) {
        return na < nb ? -1 : (na > nb ? 1 : 0);
    }
    return QString::compare(a, b, Qt::CaseInsensitive);
}
