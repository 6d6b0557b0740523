#pragma once

#include <QString>
#include <QStringView>

// The line under the player grid that says what the grid holds and how fresh
// it is ("12 players · read 21:14:03 · refreshing every 10 s"), and why the
// buttons the automatic refresh greys are greyed.
namespace PlayerListLine {

enum class Read
{
    None,       // no list read since the connection was made
    Whole,      // the server's list arrived whole
    Incomplete, // part of it did not arrive or could not be read
    NoAnswer    // the server did not answer the question
};

struct State
{
    Read read = Read::None;
    // Rows the grid holds now (a kick of the refresh takes one out).
    int players = 0;
    // The time of day of the read, as the log shows times.
    QString at;
    // The automatic refresh's interval while it runs; 0 when it does not.
    int refreshSeconds = 0;
    // The server ("address:port") the list was read from: after a disconnect
    // the rows stay, and say whose they are.
    QString server;
};

QString text(const State& state);

// The tool-tip of a button of the Players tab (cmdplypop, cmdplykick, ...)
// while the automatic refresh, every `seconds`, keeps it greyed.
QString greyedTip(QStringView button, int seconds);

} // namespace PlayerListLine
