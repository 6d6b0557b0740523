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
    // A bot: the address the game's printer gives its test clients
    // (00000000.000000000000:0), or ioquake3's "bot". The game shows its bots at
    // ping 999 for good, so the ping-999 rule leaves them alone.
    bool isBot() const;
};

enum class StatusOutcome
{
    Players,    // the table arrived whole: map line, heading, rows, the empty line
    NoPlayers,  // a whole table without rows, or no table at all (a refusal, nothing)
    Incomplete, // part of the table is missing or could not be read
};

struct StatusReply
{
    StatusOutcome outcome = StatusOutcome::NoPlayers;
    // The rows that read right, slots ascending. With Incomplete they are shown
    // with a word that the list is short.
    QList<StatusRow> rows;
    // The map of the "map:" line, empty when that line did not arrive.
    QString map;
    // Where each row's line lies in the text read, parallel to rows: its first
    // character and the line feed that ends it.
    struct Span
    {
        qsizetype start = 0;
        qsizetype end = 0;
    };
    QList<Span> spans;
};

// Reads the "status" answer by the game's layout: "map: <name>", the column
// heading, the dashes, then one row a player in ascending slot order in the
// game's fixed widths, and an empty line. A row that does not fit (two rows
// joined where a datagram went missing, a row cut short, a slot out of order)
// is not read, and the reply is Incomplete; so is a table without its start or
// its empty line. The text is the answer as the server sent it (LF or CR LF
// line ends); text whose runs of blanks were reduced on arrival is read word by
// word instead, where fewer joins can be told from a row.
// ioquake3's table (its heading "cl score ping name address rate") is read by
// its own layout: slot %2i, score %5i, ping, the name padded to 16 drawn
// characters with at least one blank, "^7" and the address padded to 39, a
// blank and the rate; its rows leave guid, lastmsg and qport empty.
// Clients without an internet address are rows like any other: the game's bots
// (the IPX form "00000000.000000000000:0"), ioquake3's "bot", "loopback" and
// "unknown".
StatusReply parseStatusReply(QStringView reply);

// One row in the game's fixed layout (without its line end): slot %3i, score
// %5i, ping %4i (or CNCT, ZMBI), guid %6i, the name and "^7" padded to 16 drawn
// characters, lastmsg %7i (wider without a blank before it, for a client silent
// for hours), the address padded to 22, qport %5i, rate " %5i". The padding of
// the name may be counted by any engine's reading of colour codes. nullopt when
// any field or padding does not fit.
std::optional<StatusRow> readStatusRow(QStringView line);

// Cuts one player line (without its line feed) into its nine fields: four words
// from the left, four from the right, and the name in between, which may hold
// spaces of its own. Where the game's fixed widths leave no blank, the fields
// are told apart by their widths: a 22-character address stuck to its qport
// (the qport is the last five characters), a long name stuck to a lastmsg of
// seven digits (the name ends at the "^7" the game appends to it). nullopt when
// the line does not hold nine fields.
std::optional<StatusRow> cutStatusLine(QStringView line);
