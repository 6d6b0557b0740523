#include "CellCompare.h"

int compareCells(const QString& a, const QString& b)
{
    bool okA = false;
    bool okB = false;
    const double na = a.trimmed().toDouble(&okA);
    const double nb = b.trimmed().toDouble(&okB);
    if (okA && okB) {
        return na < nb ? -1 : (na > nb ? 1 : 0);
    }
    return QString::compare(a, b, Qt::CaseInsensitive);
}
