#include "players/StatusReply.h"

#include "common/SettingValues.h"
#include "common/Spaces.h"
#include "players/ColourCodes.h"

#include <QSet>

#include <algorithm>

using namespace Qt::StringLiterals;

QString StatusRow::cleanName() const
{
    return StripColourCodes(name);
}

QString StatusRow::shownName(bool removeColour) const
{
    return removeColour ? cleanName() : name;
}

bool StatusRow::isBot() const
{
    return address == u"00000000.000000000000:0" || address == u"bot";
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

constexpr qsizetype NameWidth = 16;

// A number printed with "%<width>i" at `pos`: right-aligned in `width`
// characters, or wider without a blank when it does not fit. Returns where it
// ends, or -1.
qsizetype numberEnd(QStringView line, qsizetype pos, qsizetype width)
{
    const qsizetype n = line.size();
    if (pos + width > n) {
        return -1;
    }
    if (isWholeNumber(Spaces::trimmed(line.sliced(pos, width))) &&
        line.at(pos + width - 1) != u' ') {
        if (pos + width == n || line.at(pos + width) == u' ') {
            return pos + width;
        }
    }
    // Wider than its field: no leading blank, digits up to the next blank.
    qsizetype end = pos;
    while (end < n && line.at(end) != u' ') {
        ++end;
    }
    return end - pos > width && isWholeNumber(line.sliced(pos, end - pos)) ? end : -1;
}

// The same read from the right: the field ends at `end`. Returns its start.
qsizetype numberStart(QStringView line, qsizetype end, qsizetype width)
{
    if (end - width < 0) {
        return -1;
    }
    const QStringView field = line.sliced(end - width, width);
    if (field.back() == u' ' || !isWholeNumber(Spaces::trimmed(field))) {
        return -1;
    }
    return end - width;
}

bool isOctet(QStringView text)
{
    bool ok = false;
    return !text.isEmpty() && text.size() <= 3 && SettingValues::isDigits(text) &&
           text.toInt(&ok) <= 255 && ok;
}

bool isHex(QStringView text)
{
    for (QChar c : text) {
        if (!((c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F'))) {
            return false;
        }
    }
    return !text.isEmpty();
}

// "ip:port" as the game prints a client's address (ports above 32767
// negative); the address printer's IPX form, "00000000.000000000000:0", which
// the game gives its bots; or a word such as "bot" (ioquake3's bots),
// "loopback" (a listen server's own player) or "unknown" (the older engine's
// demo client) for clients without one.
bool isAddress(QStringView text)
{
    if (text.isEmpty()) {
        return false;
    }
    const qsizetype colon = text.indexOf(u':');
    if (colon == 21 && text.at(8) == u'.' && isHex(text.first(8)) && isHex(text.sliced(9, 12))) {
        return isWholeNumber(text.sliced(colon + 1));
    }
    if (colon < 0) {
        for (QChar c : text) {
            if (c < u'a' || c > u'z') {
                return false;
            }
        }
        return true;
    }
    const QStringView port = text.sliced(colon + 1);
    bool ok = false;
    const int number = port.toInt(&ok);
    if (!isWholeNumber(port) || !ok || number < -32768 || number > 65535) {
        return false;
    }
    const QStringView host = text.first(colon);
    int parts = 0;
    for (QStringView octet : host.tokenize(u'.', Qt::KeepEmptyParts)) {
        if (!isOctet(octet)) {
            return false;
        }
        ++parts;
    }
    return parts == 4;
}

bool isPing(QStringView text)
{
    return text == u"CNCT" || text == u"ZMBI" || isWholeNumber(text);
}

enum class CodeRule
{
    AnyButCaret,  // "^" and any character but another "^"
    LetterOrDigit // "^" and a letter or a digit (ioquake3)
};

// Characters the engine draws of a name, by one reading of what a colour code
// is. The engines count the padding of the name by their own reading, and the
// names that tell the readings apart ("^" before a letter, "_" or ";", mixed
// with codes of digits) must read all the same: every reading's padding is
// taken.
qsizetype drawn(QStringView name, CodeRule rule)
{
    const auto isCode = [rule](QChar c) {
        if (rule == CodeRule::AnyButCaret) {
            return c != u'^';
        }
        return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
    };
    qsizetype count = 0;
    for (qsizetype i = 0; i < name.size(); ++i) {
        if (name.at(i) == u'^' && i + 1 < name.size() && isCode(name.at(i + 1))) {
            ++i;
            continue;
        }
        ++count;
    }
    return count;
}

// `minimum` is the blanks printed whatever the name's length: none in the
// game's table, one in ioquake3's.
bool paddingFits(QStringView name, qsizetype padding, qsizetype minimum = 0)
{
    const auto expected = [minimum](qsizetype count) {
        return std::max<qsizetype>(minimum, NameWidth - count);
    };
    return padding == expected(StripColourCodes(name.toString()).size()) ||
           padding == expected(drawn(name, CodeRule::AnyButCaret)) ||
           padding == expected(drawn(name, CodeRule::LetterOrDigit)) ||
           (minimum > 0 && padding == expected(name.size()));
}

// The fields every reading checks: a row that holds another kind of text in
// one of them is two rows joined, or not a row.
bool fieldsFit(const StatusRow& row)
{
    return row.num.size() <= 3 && SettingValues::isDigits(row.num) && isWholeNumber(row.score) &&
           isPing(row.ping) && isWholeNumber(row.guid) && row.name.endsWith(u"^7") &&
           isWholeNumber(row.lastmsg) && isAddress(row.address) &&
           SettingValues::isDigits(row.qport) && SettingValues::isDigits(row.rate);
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

namespace {

// The head both engines print alike: the slot (`slotWidth` wide), the score
// and the ping (or CNCT, ZMBI), each followed by a blank. Returns where the
// blank after the ping stands, or -1.
qsizetype readRowHead(QStringView line, int slotWidth, StatusRow& row)
{
    qsizetype pos = numberEnd(line, 0, slotWidth);
    if (pos < 0 || pos >= line.size()) {
        return -1;
    }
    row.num = Spaces::trimmed(line.first(pos)).toString();
    const qsizetype scoreAt = pos + 1;
    pos = numberEnd(line, scoreAt, 5);
    if (pos < 0 || pos >= line.size()) {
        return -1;
    }
    row.score = Spaces::trimmed(line.sliced(scoreAt, pos - scoreAt)).toString();
    const qsizetype pingAt = pos + 1;
    if (pingAt + 4 <= line.size() &&
        (line.sliced(pingAt, 4) == u"CNCT" || line.sliced(pingAt, 4) == u"ZMBI")) {
        pos = pingAt + 4;
    } else {
        pos = numberEnd(line, pingAt, 4);
    }
    if (pos < 0 || pos >= line.size() || line.at(pos) != u' ') {
        return -1;
    }
    row.ping = Spaces::trimmed(line.sliced(pingAt, pos - pingAt)).toString();
    return pos;
}

} // namespace

std::optional<StatusRow> readStatusRow(QStringView line)
{
    StatusRow row;
    // From the left: slot, score, ping, guid, each followed by one blank.
    qsizetype pos = readRowHead(line, 3, row);
    if (pos < 0) {
        return std::nullopt;
    }
    const qsizetype guidAt = pos + 1;
    pos = numberEnd(line, guidAt, 6);
    if (pos < 0 || pos >= line.size()) {
        return std::nullopt;
    }
    row.guid = Spaces::trimmed(line.sliced(guidAt, pos - guidAt)).toString();
    const qsizetype nameAt = pos + 1;

    // From the right: " %5i" rate, "%5i" qport, the address padded to 22.
    qsizetype end = numberStart(line, line.size(), 5);
    if (end < 1 || line.at(end - 1) != u' ') {
        return std::nullopt;
    }
    row.rate = Spaces::trimmed(line.sliced(end, line.size() - end)).toString();
    const qsizetype qportEnd = end - 1;
    const qsizetype qportAt = numberStart(line, qportEnd, 5);
    if (qportAt < 0) {
        return std::nullopt;
    }
    row.qport = Spaces::trimmed(line.sliced(qportAt, qportEnd - qportAt)).toString();
    qsizetype addressEnd = qportAt;
    while (addressEnd > nameAt && line.at(addressEnd - 1) == u' ') {
        --addressEnd;
    }
    qsizetype addressAt = addressEnd;
    while (addressAt > nameAt && line.at(addressAt - 1) != u' ') {
        --addressAt;
    }
    const qsizetype addressLength = addressEnd - addressAt;
    if (addressLength == 0 ||
        qportAt - addressEnd != std::max<qsizetype>(0, AddressWidth - addressLength)) {
        return std::nullopt;
    }
    row.address = line.sliced(addressAt, addressLength).toString();
    // "%7i " before the address.
    if (addressAt < 1 || line.at(addressAt - 1) != u' ') {
        return std::nullopt;
    }
    // The name, the "^7" after it and its padding fill what is left before
    // lastmsg. A client silent for hours has a lastmsg of eight digits or more,
    // wider than its field: it meets the padding, or the "^7" of a long name,
    // and each width is tried until the name before it fits.
    const qsizetype lastmsgEnd = addressAt - 1;
    qsizetype digitsAt = lastmsgEnd;
    while (digitsAt > nameAt && line.at(digitsAt - 1) >= u'0' && line.at(digitsAt - 1) <= u'9') {
        --digitsAt;
    }
    const auto nameFits = [&](qsizetype lastmsgAt) {
        const QStringView field = line.sliced(nameAt, lastmsgAt - nameAt);
        qsizetype nameEnd = field.size();
        while (nameEnd > 0 && field.at(nameEnd - 1) == u' ') {
            --nameEnd;
        }
        const QStringView name = field.first(nameEnd);
        if (!name.endsWith(u"^7") || !paddingFits(name.chopped(2), field.size() - nameEnd)) {
            return false;
        }
        row.name = name.toString();
        row.lastmsg = Spaces::trimmed(line.sliced(lastmsgAt, lastmsgEnd - lastmsgAt)).toString();
        return true;
    };
    const qsizetype fieldAt = numberStart(line, lastmsgEnd, 7);
    bool fits = fieldAt >= nameAt && nameFits(fieldAt);
    for (qsizetype at = lastmsgEnd - 8; !fits && at >= digitsAt; --at) {
        fits = nameFits(at);
    }
    if (!fits) {
        return std::nullopt;
    }
    if (!fieldsFit(row)) {
        return std::nullopt;
    }
    return row;
}

namespace {

// ioquake3's table: slot %2i, score %5i, ping %4i (or CNCT, ZMBI), the name
// padded to 16 drawn characters with at least one blank, "^7" and the address
// padded to 39, a blank and the rate %5i. No guid, lastmsg or qport: those
// fields stay empty.
constexpr qsizetype IoqAddressWidth = 39;

bool ioqAddressPaddingFits(qsizetype length, qsizetype blanks)
{
    // An address as wide as its column or wider is followed by one blank, or two.
    return length < IoqAddressWidth ? blanks == IoqAddressWidth - length + 1
                                    : blanks == 1 || blanks == 2;
}

bool ioqFieldsFit(const StatusRow& row)
{
    return row.num.size() <= 3 && SettingValues::isDigits(row.num) && isWholeNumber(row.score) &&
           isPing(row.ping) && !row.name.isEmpty() && isAddress(row.address) &&
           SettingValues::isDigits(row.rate);
}

std::optional<StatusRow> readIoqRow(QStringView line)
{
    StatusRow row;
    qsizetype pos = readRowHead(line, 2, row);
    if (pos < 0) {
        return std::nullopt;
    }
    const qsizetype nameAt = pos + 1;

    // From the right: the rate, the address's padding, "^7" and the address.
    const qsizetype rateAt = numberStart(line, line.size(), 5);
    if (rateAt <= nameAt) {
        return std::nullopt;
    }
    row.rate = Spaces::trimmed(line.sliced(rateAt)).toString();
    qsizetype addressEnd = rateAt;
    while (addressEnd > nameAt && line.at(addressEnd - 1) == u' ') {
        --addressEnd;
    }
    qsizetype addressAt = addressEnd;
    while (addressAt > nameAt && line.at(addressAt - 1) != u' ') {
        --addressAt;
    }
    const QStringView word = line.sliced(addressAt, addressEnd - addressAt);
    if (!word.startsWith(u"^7") || !ioqAddressPaddingFits(word.size() - 2, rateAt - addressEnd)) {
        return std::nullopt;
    }
    row.address = word.sliced(2).toString();

    const QStringView field = line.sliced(nameAt, addressAt - nameAt);
    qsizetype nameEnd = field.size();
    while (nameEnd > 0 && field.at(nameEnd - 1) == u' ') {
        --nameEnd;
    }
    const QStringView name = field.first(nameEnd);
    if (name.isEmpty() || !paddingFits(name, field.size() - nameEnd, 1)) {
        return std::nullopt;
    }
    row.name = name.toString();
    if (!ioqFieldsFit(row)) {
        return std::nullopt;
    }
    return row;
}

// The same row with its runs of blanks reduced: three words from the left, the
// rate and the "^7"-led address from the right, the name between.
std::optional<StatusRow> cutIoqLine(QStringView line)
{
    const QStringView text = Spaces::trimmed(line);
    const qsizetype rateAt = text.lastIndexOf(u' ');
    if (rateAt < 0) {
        return std::nullopt;
    }
    const QStringView rest = Spaces::trimmed(text.first(rateAt));
    const qsizetype addressAt = rest.lastIndexOf(u' ');
    if (addressAt < 0) {
        return std::nullopt;
    }
    const QStringView word = rest.sliced(addressAt + 1);
    if (!word.startsWith(u"^7")) {
        return std::nullopt;
    }
    StatusRow row;
    row.rate = text.sliced(rateAt + 1).toString();
    row.address = word.sliced(2).toString();
    QStringView left = rest.first(addressAt);
    for (QString* field : {&row.num, &row.score, &row.ping}) {
        left = Spaces::trimmed(left);
        const qsizetype blank = left.indexOf(u' ');
        if (blank < 0) {
            return std::nullopt;
        }
        *field = left.first(blank).toString();
        left = left.sliced(blank + 1);
    }
    row.name = Spaces::collapsed(Spaces::trimmed(left));
    if (!ioqFieldsFit(row)) {
        return std::nullopt;
    }
    return row;
}

const QString IoqHeadingWords = u"cl score ping name address rate"_s;
const QString IoqRawHeading =
    u"cl score ping name            address                                 rate "_s;
const QString IoqDashWords =
    u"-- ----- ---- --------------- --------------------------------------- -----"_s;

const QString HeadingWords = u"num score ping guid name lastmsg address qport rate"_s;
const QString RawHeading =
    u"num score ping guid   name            lastmsg address               qport rate"_s;
// The game pads every slot to three characters, and no server has a hundred
// slots: a row begins with a blank (two where datagrams join inside the
// padding) and its digits. A piece of a row after a lost datagram that begins
// inside "12" must not read as the row of slot 2.
// ioquake3 pads the slot to two characters, so slots from 10 on begin the line.
bool reducedRowStart(QStringView line, bool ioq)
{
    qsizetype blanks = 0;
    while (blanks < line.size() && line.at(blanks) == u' ') {
        ++blanks;
    }
    if (ioq && blanks == 0) {
        return line.size() > 2 && SettingValues::isDigits(line.first(2)) && line.at(2) == u' ';
    }
    return (blanks == 1 || blanks == 2) && blanks < line.size() &&
           SettingValues::isDigits(line.sliced(blanks, 1));
}

const QString DashWords =
    u"--- ----- ---- ------ --------------- ------- --------------------- ----- -----"_s;

} // namespace

StatusReply parseStatusReply(QStringView reply)
{
    StatusReply result;
    // The heading as the game prints it says that the blanks are as sent;
    // without it (its datagram lost), the runs of blanks the game pads every
    // row with do, as reducing them on arrival leaves none longer than two
    // where datagrams of 1294 bytes join.
    bool headingSeen = false;
    bool rawHeading = false;
    bool ioq = false;
    for (qsizetype at = 0, n = 0; n < 3; ++n) {
        const qsizetype lf = reply.indexOf(u'\n', at);
        if (lf < 0) {
            break;
        }
        QStringView line = reply.sliced(at, lf - at);
        if (line.endsWith(u'\r')) {
            line.chop(1);
        }
        const QString words = Spaces::collapsed(Spaces::trimmed(line));
        rawHeading = rawHeading || line == RawHeading || line == IoqRawHeading;
        ioq = ioq || words == IoqHeadingWords;
        headingSeen = headingSeen || words == HeadingWords || words == IoqHeadingWords;
        at = lf + 1;
    }
    const bool asSent = rawHeading || (!headingSeen && reply.contains(u"   "));

    QList<QStringView> lines;
    bool lastHasEnd = true;
    for (qsizetype start = 0; start < reply.size();) {
        const qsizetype lf = reply.indexOf(u'\n', start);
        QStringView line = reply.sliced(start, (lf < 0 ? reply.size() : lf) - start);
        if (line.endsWith(u'\r')) {
            line.chop(1);
        }
        lines.append(line);
        if (lf < 0) {
            lastHasEnd = false;
            break;
        }
        start = lf + 1;
    }

    // A text of line ends alone is the end of a table whose rows were lost.
    bool onlyLineEnds = !lines.isEmpty();
    for (const QStringView line : lines) {
        onlyLineEnds = onlyLineEnds && line.isEmpty();
    }

    qsizetype i = 0;
    bool whole = true;
    bool sawTable = false;
    if (i < lines.size() && reply.startsWith(u"map: ") && (i + 1 < lines.size() || lastHasEnd)) {
        result.map = lines.at(i).sliced(5).toString();
        sawTable = true;
        ++i;
    } else {
        whole = false;
        // The text begins inside the table: a line end that closes a line of a
        // datagram that did not arrive is no empty line ending the table.
        if (!lines.isEmpty() && lines.at(0).isEmpty() && lines.size() > 1) {
            ++i;
        }
    }
    for (const QString& words :
         {ioq ? IoqHeadingWords : HeadingWords, ioq ? IoqDashWords : DashWords}) {
        if (i < lines.size() && (i + 1 < lines.size() || lastHasEnd) &&
            Spaces::collapsed(Spaces::trimmed(lines.at(i))) == words) {
            sawTable = true;
            ++i;
        } else {
            whole = false;
        }
    }

    bool ended = false;
    QSet<int> slots;
    for (; i < lines.size(); ++i) {
        const QStringView line = lines.at(i);
        const bool cutShort = i + 1 == lines.size() && !lastHasEnd;
        if (line.isEmpty() && !cutShort) {
            ended = true;
            break;
        }
        if (cutShort) {
            // The rest of this row is in a datagram that did not arrive.
            whole = false;
            break;
        }
        // Without the heading (its datagram lost) a row of either table is
        // taken: neither reads as the other, whose fields do not fit it.
        const auto gameRow = [&]() -> std::optional<StatusRow> {
            if (asSent) {
                return readStatusRow(line);
            }
            std::optional<StatusRow> cut =
                reducedRowStart(line, false) ? cutStatusLine(line) : std::nullopt;
            return cut && fieldsFit(*cut) ? cut : std::nullopt;
        };
        const auto ioqRow = [&]() -> std::optional<StatusRow> {
            if (asSent) {
                return readIoqRow(line);
            }
            return reducedRowStart(line, true) ? cutIoqLine(line) : std::nullopt;
        };
        std::optional<StatusRow> row = ioq ? ioqRow() : gameRow();
        if (!row && !headingSeen) {
            row = ioqRow();
        }
        // The game lists each slot once (in ascending order); a slot read
        // again is a datagram that came twice, or a row joined to another.
        if (!row || slots.contains(row->num.toInt())) {
            whole = false;
            continue;
        }
        slots.insert(row->num.toInt());
        result.rows.append(std::move(*row));
        const qsizetype start = line.data() - reply.data();
        const qsizetype lineFeed = reply.indexOf(u'\n', start);
        result.spans.append({start, lineFeed < 0 ? reply.size() : lineFeed});
    }
    if (!ended) {
        whole = false;
    }
    // Rows, an empty line after other lines, or text that stops in the middle
    // of a line are parts of a table whose other datagrams did not arrive.
    if (!result.rows.isEmpty() || (ended && i > 0) || !lastHasEnd || onlyLineEnds) {
        sawTable = true;
    }
    if (!sawTable) {
        // No line of a status table: a refusal, or no answer at all.
        result.outcome = StatusOutcome::NoPlayers;
    } else if (!whole) {
        result.outcome = StatusOutcome::Incomplete;
    } else {
        result.outcome = result.rows.isEmpty() ? StatusOutcome::NoPlayers : StatusOutcome::Players;
    }
    return result;
}
