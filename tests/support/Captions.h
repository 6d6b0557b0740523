#pragma once

#include <QString>

// A caption as it shows: without the marker of its underlined letter ("&&"
// shows one "&").
inline QString shownCaption(const QString& caption)
{
    QString out;
    for (qsizetype i = 0; i < caption.size(); ++i) {
        if (caption.at(i) == u'&' && i + 1 < caption.size()) {
            ++i;
        }
        out += caption.at(i);
    }
    return out;
}

// A caption without the marker of its underlined letter, written as the
// toolkit takes it ("&&" stays "&&").
inline QString withoutMnemonic(const QString& caption)
{
    QString out;
    for (qsizetype i = 0; i < caption.size(); ++i) {
        if (caption.at(i) == u'&' && i + 1 < caption.size()) {
            if (caption.at(i + 1) == u'&') {
                out += u"&&";
            } else {
                out += caption.at(i + 1);
            }
            ++i;
            continue;
        }
        out += caption.at(i);
    }
    return out;
}
