#pragma once

#include <QString>
#include <QStringList>

// What the program remembers of the last run beside the window's size and
// place, in the same file of the user's configuration folder: the server last
// used (address and port; its password comes from the Saved List, if it is
// there), the Rcon Direct history, the message interval and the player sort.
// Not the settings file of the working folder, whose layout is fixed.
struct SessionMemory
{
    // The most Rcon Direct commands kept, the newest.
    static constexpr qsizetype kHistoryKept = 50;

    QString server;
    QString port;
    QStringList history;
    QString interval;
    // The entry of "Sort on", -1 for none.
    int sort = -1;

    static SessionMemory read(const QString& file);
    // The history is cut to its newest kHistoryKept commands, every rcon
    // password in it masked: that of the server (`password`) and any value
    // given to the rcon password dvar. Goes through prepareFile first: nothing
    // is written when it refuses. Returns why nothing was written, or empty.
    QString write(const QString& file, const QString& password) const;

    // Readies the file for a QSettings write by anyone (the window's size and
    // place go in it too): a symbolic link at its name is refused, since
    // QSettings would replace the link's target; folders made for it are 0700
    // and the file 0600, older ones too (QSettings keeps the mode of the file
    // it replaces). Returns why the file must not be written, or empty.
    static QString prepareFile(const QString& file);
};
