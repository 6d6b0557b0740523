/*
 * Finds values, map names and file names in the text a game server prints, by searching for marks
 * such as quotes, backslashes and line ends instead of parsing the whole answer. hasPacketHeader
 * and arrivedText work on the raw bytes of a datagram, the other functions on text already
 * decoded. listedValue and listsDvar share listingLine, which finds the line that lists a dvar;
 * listedValue then hands that line to dvarValue to read between the quotes. No function keeps
 * state between calls.
 */
#include "protocol/ReplyText.h"

#include "common/Cp1252.h"
#include "common/Spaces.h"

using namespace Qt::StringLiterals;

namespace ReplyText {

std::optional<QString> dvarValue(QStringView buffer, QStringView name)
{
    const qsizetype at = buffer.indexOf(name, 0, Qt::CaseInsensitive);
    if (at < 0) {
        return QString();
    }
    // The value's quotes follow the whole name.
    const qsizetype open = buffer.indexOf(u'"', at + name.size());
    if (open < 0) {
        return std::nullopt;
    }
    const qsizetype close = buffer.indexOf(u'"', open + 1);
    if (close < 0) {
        return std::nullopt;
    }
    return buffer.mid(open + 1, close - open - 1).toString();
}

QString infoValue(QStringView buffer, QStringView key)
{
    const qsizetype at = buffer.indexOf(key, 0, Qt::CaseInsensitive);
    if (at < 0) {
        return QString();
    }
    // Skips the key and the one separator after it: for key "pure" in "\pure\1\x\2", at is 1 and
    // start is 1 + 4 + 1 = 6, the "1", and the scan stops at the backslash at 7.
    const qsizetype start = at + key.size() + 1;
    if (start >= buffer.size()) {
        return QString();
    }
    qsizetype end = start;
    while (end < buffer.size() && buffer[end] != u'\\' && buffer[end] != u'\n' &&
           buffer[end] != u'\r') {
        ++end;
    }
    return buffer.mid(start, end - start).toString();
}

CfgListing cfgFileNames(QStringView buffer)
{
    CfgListing listing;
    qsizetype mark = buffer.indexOf(u'\n');
    listing.hasLineFeed = mark >= 0;
    // mark is the line feed before the next candidate, so names on the first line are passed over
    // unless the text has no line feed at all.
    if (mark < 0) {
        mark = 0;
    }
    while (true) {
        const qsizetype cfg = buffer.indexOf(u".cfg", mark + 1, Qt::CaseInsensitive);
        if (cfg < 0) {
            break;
        }
        // With the line feed at 10, "/server.cfg" has its slash at 11 and ".cfg" at 18, so mid(12,
        // 6) gives "server".
        if (mark + 1 < buffer.size() && buffer[mark + 1] == u'/') {
            listing.names.append(buffer.mid(mark + 2, cfg - mark - 2).toString());
        }
        mark = buffer.indexOf(u'\n', cfg);
        if (mark < 0) {
            break;
        }
    }
    return listing;
}

bool hasPacketHeader(QByteArrayView datagram)
{
    return datagram.startsWith(QByteArrayView("\xff\xff\xff\xff", 4));
}

QString statusMap(QStringView reply)
{
    const QStringView prefix = u"map: ";
    if (!reply.startsWith(prefix)) {
        return QString();
    }
    QStringView line = reply.sliced(prefix.size());
    const qsizetype lf = line.indexOf(u'\n');
    if (lf < 0) {
        // The line may go on in a datagram that did not arrive.
        return QString();
    }
    line = line.first(lf);
    while (line.endsWith(u'\r')) {
        line.chop(1);
    }
    return line.toString();
}

QString arrivedText(QByteArrayView datagram, bool capture)
{
    // The length is four 0xFF bytes plus the six of "print" and its line feed.
    static constexpr QByteArrayView printHeader("\xff\xff\xff\xffprint\n", 10);
    if (datagram.startsWith(printHeader)) {
        datagram = datagram.sliced(printHeader.size());
    }
    QString text = Cp1252::decode(datagram);
    if (capture) {
        return Spaces::collapsed(text);
    }
    text.replace(u'\n', u"\r\n"_s);
    return text;
}

namespace {

bool isLineEnd(QChar c)
{
    return c == u'\n' || c == u'\r';
}

// The line of a dvarlist answer that lists `dvar` (any case), from its name on;
// nullopt when none does.
std::optional<QStringView> listingLine(QStringView reply, QStringView dvar)
{
    // An empty name would be found at every position.
    if (dvar.isEmpty()) {
        return std::nullopt;
    }
    qsizetype from = 0;
    while (true) {
        const qsizetype at = reply.indexOf(dvar, from, Qt::CaseInsensitive);
        if (at < 0) {
            return std::nullopt;
        }
        // Moved on before the checks below, so that each continue searches further instead of
        // finding the same place again.
        from = at + 1;
        // The flag columns (letters or blanks) and one blank come before the
        // name on its line.
        if (at > 0 && !Spaces::isBlank(reply[at - 1]) && !isLineEnd(reply[at - 1])) {
            continue;
        }
        qsizetype lineEnd = at + dvar.size();
        while (lineEnd < reply.size() && !isLineEnd(reply[lineEnd])) {
            ++lineEnd;
        }
        const QStringView line = reply.sliced(at, lineEnd - at);
        qsizetype after = dvar.size();
        if (after < line.size() && !Spaces::isBlank(line[after]) && line[after] != u'"') {
            // A longer name that begins with this one.
            continue;
        }
        while (after < line.size() && Spaces::isBlank(line[after])) {
            ++after;
        }
        // A line that ends right after the name passes; dvarValue then finds no quotes in it and
        // listedValue gives nullopt.
        if (after < line.size() && line[after] != u'"') {
            // The name in some other text, not a listing line.
            continue;
        }
        return line;
    }
}

} // namespace

std::optional<QString> listedValue(QStringView reply, QStringView dvar)
{
    const std::optional<QStringView> line = listingLine(reply, dvar);
    // The line starts with the name, so dvarValue cannot stop at an earlier, longer one. An empty
    // result means an empty value or an unlisted dvar; listsDvar tells which.
    return line ? dvarValue(*line, dvar) : QString();
}

bool listsDvar(QStringView reply, QStringView dvar)
{
    return listingLine(reply, dvar).has_value();
}

} // namespace ReplyText
