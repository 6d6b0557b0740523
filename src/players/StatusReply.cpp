#include "players/StatusReply.h"

#include "common/Spaces.h"
#include "players/ColourCodes.h"

QString StatusRow::cleanName() const
{
    return StripColourCodes(name);
}

QString StatusRow::shownName(bool removeColour) const
{
    return removeColour ? cleanName() : name;
}

std::optional<StatusRow> cutStatusLine(QStringView line)
{
    const qsizetype n = line.size();

    // Words are separated by one space, or by two where two datagrams meet.
    QString left[4];
    qsizetype pos = 0;
    for (QString& word : left) {
        while (pos < n && line.at(pos) == u' ') {
            ++pos;
        }
        if (pos >= n) {
            return std::nullopt;
        }
        const qsizetype start = pos;
        while (pos < n && line.at(pos) != u' ') {
            ++pos;
        }
        word = line.sliced(start, pos - start).toString();
    }
    const qsizetype nameStart = pos;

    QString right[4];
    qsizetype rpos = n;
    for (QString& word : right) {
        while (rpos > nameStart && line.at(rpos - 1) == u' ') {
            --rpos;
        }
        if (rpos <= nameStart) {
            return std::nullopt;
        }
        const qsizetype end = rpos;
        while (rpos > nameStart && line.at(rpos - 1) != u' ') {
            --rpos;
        }
        word = line.sliced(rpos, end - rpos).toString();
    }

    const QStringView name = Spaces::trimmed(line.sliced(nameStart, rpos - nameStart));
    if (name.isEmpty()) {
        // Eight words only: there is no name between guid and lastmsg.
        return std::nullopt;
    }

    StatusRow row;
    row.num = left[0];
    row.score = left[1];
    row.ping = left[2];
    row.guid = left[3];
    // The arrival handler reduces runs of spaces per datagram, so where the game
    // cut its output inside a run two spaces meet again in the joined text.
    row.name = Spaces::collapsed(name);
    row.rate = right[0];
    row.qport = right[1];
    row.address = right[2];
    row.lastmsg = right[3];
    return row;
}

StatusReply parseStatusReply(QStringView reply)
{
    StatusReply result;

    // "map: ...", the column names and the dashes come first.
    qsizetype p = -1;
    for (int i = 0; i < 3; ++i) {
        p = reply.indexOf(u'\n', p + 1);
        if (p < 0) {
            return result;
        }
    }
    qsizetype start = p + 1;
    if (reply.size() - start < 4 || reply.at(start) == u'\n') {
        return result;
    }

    result.outcome = StatusOutcome::Players;
    for (;;) {
        const qsizetype lf = reply.indexOf(u'\n', start);
        if (lf < 0) {
            // The game sends every line with its line feed and the table with an
            // empty line after it; text that stops short is a lost datagram.
            result.outcome = StatusOutcome::Failed;
            return result;
        }
        std::optional<StatusRow> row = cutStatusLine(reply.sliced(start, lf - start));
        if (!row) {
            result.outcome = StatusOutcome::Failed;
            return result;
        }
        result.rows.append(std::move(*row));
        // The table ends at an empty line, or where the text ends after a
        // complete line.
        if (lf + 1 >= reply.size() || reply.at(lf + 1) == u'\n') {
            return result;
        }
        start = lf + 1;
    }
}
