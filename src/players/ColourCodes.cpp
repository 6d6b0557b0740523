/*
 * Walks a name once from left to right, with isCodeAt() as the one test for a colour code, so
 * stripping, detecting and splitting agree on what a code is.
 */
#include "players/ColourCodes.h"

namespace {

bool isAsciiDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

bool isCodeAt(const QString& name, qsizetype i)
{
    // The size check comes before the look ahead, so a "^" at the very end is ordinary text.
    return name.at(i) == u'^' && i + 1 < name.size() && isAsciiDigit(name.at(i + 1));
}

} // namespace

QString StripColourCodes(const QString& name)
{
    QString out;
    out.reserve(name.size());
    const qsizetype n = name.size();
    for (qsizetype i = 0; i < n; ++i) {
        if (isCodeAt(name, i)) {
            // Together with the loop's own step this passes both characters of the pair.
            ++i;
            continue;
        }
        out.append(name.at(i));
    }
    return out;
}

bool hasColourCodes(const QString& name)
{
    for (qsizetype i = 0; i < name.size(); ++i) {
        if (isCodeAt(name, i)) {
            return true;
        }
    }
    return false;
}

QList<ColourRun> colourRuns(const QString& name)
{
    QList<ColourRun> runs;
    ColourRun current;
    const qsizetype n = name.size();
    for (qsizetype i = 0; i < n; ++i) {
        if (isCodeAt(name, i)) {
            // A run is closed only if it has text: "^1^2Tom" gives the single run "Tom" with code
            // 2.
            if (!current.text.isEmpty()) {
                runs.append(current);
                current.text.clear();
            }
            current.code = name.at(i + 1).unicode() - u'0';
            ++i;
            continue;
        }
        current.text.append(name.at(i));
    }
    if (!current.text.isEmpty()) {
        runs.append(current);
    }
    return runs;
}
