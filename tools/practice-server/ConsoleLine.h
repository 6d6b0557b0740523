#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>

// How the game's console cuts and matches text. Everything is bytes: names on the wire are
// Windows-1252 and the server never decodes them.
namespace ConsoleLine {

struct Token
{
    QByteArray text;
    qsizetype start = 0; // offset in the line of its first byte (an opening quote)
    qsizetype end = 0;   // offset just past it (past a closing quote)
};

// The game's tokenizer: blanks and control bytes separate tokens, a double quote starts a
// token that runs to the next double quote, a quote inside a word ends the word (so
// name"value" is two tokens), and // or /* start a comment. At most 1024 tokens.
QList<Token> tokenize(QByteArrayView line);

// The game's wildcard match without case: '*' any run, '?' one byte. Like the game it
// accepts a name once the pattern is used up, so "sv_max" also matches "sv_maxclients".
bool filterMatches(QByteArrayView pattern, QByteArrayView name);

// Characters a name takes on screen: colour codes (^ and a digit) take none.
int drawLength(QByteArrayView text);

// The lines a config file runs as: line ends and semicolons outside quotes end a command.
QList<QByteArray> splitCommands(QByteArrayView text);

// Bytes for a log line: printable ASCII as it is, \n, \\ and \xNN for the rest, cut after
// `maxBytes` input bytes with a note of how many were left out.
QByteArray escaped(QByteArrayView bytes, qsizetype maxBytes = 400);

} // namespace ConsoleLine
