#pragma once

#include <QString>
#include <QStringView>

// The game pads its tables with spaces only. Other white space, such as the
// no-break space some players put around their names, is part of the text, so
// these trim and collapse the space character alone.
namespace Spaces {

// A blank where the server or the user may put one between words and around a
// value: a space or a tab.
inline bool isBlank(QChar c)
{
    return c == u' ' || c == u'\t';
}

inline QStringView trimmed(QStringView text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && text.at(begin) == u' ') {
        ++begin;
    }
    while (end > begin && text.at(end - 1) == u' ') {
        --end;
    }
    return text.sliced(begin, end - begin);
}

// Every run of spaces becomes one space.
inline QString collapsed(QStringView text)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text.at(i) == u' ' && i > 0 && text.at(i - 1) == u' ') {
            continue;
        }
        out.append(text.at(i));
    }
    return out;
}

} // namespace Spaces
