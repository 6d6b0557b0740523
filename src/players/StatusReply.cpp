#include "players/StatusReply.h"

#include "common/SettingValues.h"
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

namespace {

// The game prints the address padded to 22 characters and the qport with %5i
// right after it, so an address of 22 characters ("123.123.123.123:-28960")
// meets a five-digit qport with no blank between them.
constexpr qsizetype AddressWidth = 22;
constexpr qsizetype QportWidth = 5;

bool isWholeNumber(QStringView text)
{
    return SettingValues::isDigits(text.startsWith(u'-') ? text.sliced(1) : text);
}

} // namespace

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

    // The words from the right end, each no further left than the name's start.
    qsizetype rpos = n;
    const auto wordBefore = [&]() -> std::optional<QStringView> {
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
        return line.sliced(rpos, end - rpos);
    };

    StatusRow row;
    const std::optional<QStringView> rate = wordBefore();
    const std::optional<QStringView> qport = wordBefore();
    if (!rate || !qport) {
        return std::nullopt;
    }
    row.rate = rate->toString();
    if (qport->contains(u':')) {
        // A qport is a number: the address is stuck to it, and the qport is the
        // last five characters. Shorter addresses keep a blank of padding.
        const QStringView stuck = *qport;
        if (stuck.size() < AddressWidth + QportWidth ||
            !SettingValues::isDigits(stuck.last(QportWidth))) {
            return std::nullopt;
        }
        row.address = stuck.chopped(QportWidth).toString();
        row.qport = stuck.last(QportWidth).toString();
    } else {
        const std::optional<QStringView> address = wordBefore();
        if (!address) {
            return std::nullopt;
        }
        row.qport = qport->toString();
        row.address = address->toString();
    }

    const std::optional<QStringView> lastmsg = wordBefore();
    if (!lastmsg) {
        return std::nullopt;
    }
    qsizetype nameEnd = rpos;
    row.lastmsg = lastmsg->toString();
    if (!isWholeNumber(*lastmsg)) {
        // The name is not padded past 16 drawn characters, so a lastmsg of
        // seven digits meets the "^7" the game puts after every name.
        const qsizetype codeAt = lastmsg->lastIndexOf(QStringView(u"^7"));
        if (codeAt >= 0 && isWholeNumber(lastmsg->sliced(codeAt + 2))) {
            row.lastmsg = lastmsg->sliced(codeAt + 2).toString();
            nameEnd = rpos + codeAt + 2;
        }
    }

    const QStringView name = Spaces::trimmed(line.sliced(nameStart, nameEnd - nameStart));
    if (name.isEmpty()) {
        // Eight words only: there is no name between guid and lastmsg.
        return std::nullopt;
    }

    row.num = left[0];
    row.score = left[1];
    row.ping = left[2];
    row.guid = left[3];
    // The arrival handler reduces runs of spaces per datagram, so where the game
    // cut its output inside a run two spaces meet again in the joined text.
    row.name = Spaces::collapsed(name);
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
