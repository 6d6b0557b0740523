#include "ColourCodes.h"

namespace {

bool isAsciiDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

} // namespace

QString StripColourCodes(const QString& name)
{
    QString out;
    out.reserve(name.size());
    const qsizetype n = name.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = name.at(i);
        if (c == u'^' && i + 1 < n && isAsciiDigit(name.at(i + 1))) {
            ++i;
            continue;
        }
        out.append(c);
    }
    return out;
}
