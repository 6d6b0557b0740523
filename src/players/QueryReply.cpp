/*
 * Walks the reply once from the top: past two leading lines, then through the player lines,
 * cutting each at its first two spaces and the next quote. The outcome starts as Incomplete and
 * only two exits change it, so every other return reports a broken answer with the rows appended
 * so far.
 */
#include "players/QueryReply.h"

#include "common/Spaces.h"

QueryReply parseQueryReply(QStringView reply)
{
    QueryReply result;

    const qsizetype headerEnd = reply.indexOf(u'\n');
    if (headerEnd < 0) {
        return result;
    }
    const qsizetype infoEnd = reply.indexOf(u'\n', headerEnd + 1);
    if (infoEnd < 0) {
        return result;
    }
    // The second line feed is the last character: "h\ni\n" has size 4 and infoEnd 3.
    if (infoEnd == reply.size() - 1) {
        result.outcome = QueryOutcome::NoPlayers;
        return result;
    }

    qsizetype e = infoEnd;
    for (;;) {
        const qsizetype lineStart = e + 1;
        qsizetype lineEnd = reply.indexOf(u'\n', lineStart);
        const bool hasLineFeed = lineEnd >= 0;
        if (!hasLineFeed) {
            lineEnd = reply.size();
        }
        // Every search stays inside this line, so a broken line never borrows
        // the spaces or quotes of the next one.
        const QStringView line = reply.sliced(lineStart, lineEnd - lineStart);

        const qsizetype scoreEnd = line.indexOf(u' ');
        if (scoreEnd < 0) {
            return result;
        }
        const qsizetype pingEnd = line.indexOf(u' ', scoreEnd + 1);
        if (pingEnd < 0) {
            return result;
        }
        // Past the space and the opening quote.
        const qsizetype nameStart = pingEnd + 2;
        // For `5 40 ` pingEnd is 4 and nameStart 6, past the size of 5, so it stops here; a
        // nameStart equal to the size passes and fails at the quote search.
        if (nameStart > line.size()) {
            return result;
        }
        const qsizetype nameEnd = line.indexOf(u'"', nameStart);
        if (nameEnd < 0) {
            return result;
        }

        QueryRow row;
        row.score = Spaces::trimmed(line.first(scoreEnd)).toString();
        row.ping = Spaces::trimmed(line.sliced(scoreEnd + 1, pingEnd - scoreEnd - 1)).toString();
        row.name = Spaces::trimmed(line.sliced(nameStart, nameEnd - nameStart)).toString();
        result.rows.append(std::move(row));

        // The row just read is kept, but without its line feed the outcome stays Incomplete.
        if (!hasLineFeed) {
            return result;
        }
        if (lineEnd == reply.size() - 1) {
            result.outcome = QueryOutcome::Players;
            return result;
        }
        e = lineEnd;
    }
}
