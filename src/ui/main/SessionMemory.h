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
    // given to the rcon password dvar.
    void write(const QString& file, const QString& password) const;
};
