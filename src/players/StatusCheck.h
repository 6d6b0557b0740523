#pragma once

#include "players/QueryReply.h"
#include "players/StatusReply.h"

#include <QStringView>

// A "status" table checked against the public query's list asked right after
// it on the same line. The query's answer is one datagram: it cannot be cut
// the way a long table is, where a lost datagram may join the start of one
// row to the end of a later one into a row that reads right. It lists every
// client from connecting on (not the zombies, the slots being freed) in slot
// order, each with the same name as the table.
namespace StatusCheck {

enum class Verdict
{
    Unchecked, // no query answer to check against, or no table: read by its layout alone
    Agrees,    // a whole table whose rows are the query's players, name for name
    Differs,   // rows missing, unreadable or not the query's: the table is incomplete
};

struct Checked
{
    Verdict verdict = Verdict::Unchecked;
    // With Agrees and Unchecked the table as read; with Differs an Incomplete
    // one holding only the rows that are the query's players where they stand
    // (never a zombie's, which the query does not list, nor one cut by a
    // datagram's end).
    StatusReply reply;
    // Rows read by the layout that Differs leaves out.
    int leftOut = 0;
};

// The name as the query lists it: the table's row without the "^7" the game
// puts after every name (not ioquake3's rows, whose "^7" is not in the name
// field), up to a quote as the query's reader takes it, blanks at either end
// and runs of blanks counted as one.
QString tableName(const StatusRow& row);
QString queryName(const QueryRow& row);

// A text that holds no table at all (a refusal, nothing): nothing to check.
bool isTable(const StatusReply& status);

// Checks the table read from `statusText` (parsed into `status`) against the
// query's list. `query` null, or a query answer that broke off, leaves the
// table Unchecked. A table agrees when its layout read whole and its rows,
// without the zombies, are the query's players in the same order. Otherwise
// the rows kept are those that line up with the query's list from its start
// and from its end, where the slot numbers leave room for the players between
// them; and of them, when the answer came in several of the game's pieces of
// `pieceBytes` characters, none whose line runs over the end of a piece (the
// piece after it may be one that came after a lost one).
Checked check(QStringView statusText, const StatusReply& status, const QueryReply* query,
              qsizetype pieceBytes);

} // namespace StatusCheck
