#pragma once

#include <QList>
#include <QString>
#include <QStringView>

// One player line of the public status query: `score ping "name"`.
struct QueryRow
{
    QString score;
    QString ping;
    QString name; // with its colour codes
};

enum class QueryOutcome
{
    Players,    // every player line was read, the last one ending the text
    NoPlayers,  // the information line is the last line
    Incomplete, // the layout broke off; the rows before the break are kept
};

struct QueryReply
{
    QueryOutcome outcome = QueryOutcome::Incomplete;
    // In the order of the answer.
    QList<QueryRow> rows;
};

// Reads the answer to "getstatus" as the server sent it (a name keeps its runs
// of blanks): its own header line, the information line, then one line per player. Never fails: an
// answer that breaks the layout (no second line feed, a line without its two spaces or its closing
// quote, a last line without its line feed) ends the list at the break, keeping the rows read
// before it, and is never read again from the top.
QueryReply parseQueryReply(QStringView reply);
