#pragma once

#include <QString>
#include <QStringView>

// The line under the player grid that says what the grid holds, whose list it
// is and how fresh ("12 players on 10.0.0.1:28960 · read 21:14:03 · refreshing
// every 10 s"), and why the automatic refresh greys the Populate.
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

// The tool-tip of the Players tab's Populate while the automatic refresh, every
// `seconds`, keeps it greyed (the refresh populates; nothing else is greyed).
QString populateGreyedTip(int seconds);

} // namespace PlayerListLine
