#pragma once

#include <QList>
#include <QString>
#include <QStringView>

#include <optional>

// One player line of the console "status" table, every field as the server
// printed it. `name` still carries its colour codes (and the "^7" the server
// appends to every name).
struct StatusRow
{
    QString num;
    QString score;
    QString ping;
    QString guid;
    QString name;
    QString lastmsg;
    QString address;
    QString qport;
    QString rate;

    // The name without colour codes: the key of the ping-999 tracker.
    QString cleanName() const;
    // The text of the Player cell: cleanName() when "Remove colour id" is ticked.
    QString shownName(bool removeColour) const;
};

enum class StatusOutcome
{
    Players,   // the table was read to its end
    NoPlayers, // no player lines follow the three heading lines
    Failed,    // a line could not be cut, or the answer stops in the middle of a line
};

struct StatusReply
{
    StatusOutcome outcome = StatusOutcome::NoPlayers;
    // With Failed: the lines read before the bad one, which stay in the grid.
    QList<StatusRow> rows;
};

// Reads the "status" answer as collected with capture on (rcon headers
// removed, LF line ends, runs of spaces reduced per datagram). The player lines
// start after the third line feed and end at the first empty line; a line that
// ends without its line feed means that the rest of the answer did not arrive.
StatusReply parseStatusReply(QStringView reply);

// Cuts one player line (without its line feed) into its nine fields: four words
// from the left, four from the right, and the name in between, which may hold
// spaces of its own. Where the game's fixed widths leave no blank, the fields
// are told apart by their widths: a 22-character address stuck to its qport
// (the qport is the last five characters), a long name stuck to a lastmsg of
// seven digits (the name ends at the "^7" the game appends to it). nullopt when
// the line does not hold nine fields.
std::optional<StatusRow> cutStatusLine(QStringView line);
