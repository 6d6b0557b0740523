#include "link/ServerGlance.h"

#include "common/Cp1252.h"

namespace {

constexpr QByteArrayView kHeader = "\xff\xff\xff\xffstatusResponse";

QString limited(QByteArrayView bytes)
{
    // Cut before decoding: Cp1252 has one byte per character, so 128 bytes give at most 128
    // characters.
    return Cp1252::decode(bytes.first(qMin(bytes.size(), ServerGlance::kTextLimit)));
}

// The info string's pairs, each key and value up to the next backslash.
void readInfo(QByteArrayView info, ServerGlance& glance)
{
    // A leading backslash would otherwise read as an empty key and shift every pair after it. Once
    // it is gone, mapname\abc has keyEnd 7 and valueEnd 11, so the value is the 3 bytes from 8.
    if (info.startsWith('\\')) {
        info = info.sliced(1);
    }
    qsizetype at = 0;
    while (at < info.size()) {
        qsizetype keyEnd = info.indexOf('\\', at);
        if (keyEnd < 0) {
            return;
        }
        const QByteArrayView key = info.sliced(at, keyEnd - at);
        qsizetype valueEnd = info.indexOf('\\', keyEnd + 1);
        if (valueEnd < 0) {
            valueEnd = info.size();
        }
        const QByteArrayView value = info.sliced(keyEnd + 1, valueEnd - keyEnd - 1);
        if (key.compare("sv_hostname", Qt::CaseInsensitive) == 0) {
            glance.hostName = limited(value);
        } else if (key.compare("mapname", Qt::CaseInsensitive) == 0) {
            glance.map = limited(value);
        } else if (key.compare("g_gametype", Qt::CaseInsensitive) == 0) {
            glance.gameType = limited(value);
        } else if (key.compare("sv_maxclients", Qt::CaseInsensitive) == 0) {
            bool ok = false;
            // At most six bytes are converted, so the number fits an int; an empty, non-numeric or
            // negative value gives -1.
            const int n = value.first(qMin<qsizetype>(value.size(), 6)).toInt(&ok);
            glance.maxClients = ok && n >= 0 ? n : -1;
        }
        at = valueEnd + 1;
    }
}

struct PlayerLine
{
    int ping = 0;
    QByteArrayView name;
};

// The names the game gives its bots: "bot" and the bot's number.
bool botName(QByteArrayView name)
{
    if (!name.startsWith("bot") || name.size() == 3 || name.size() > 6) {
        return false;
    }
    for (const char c : name.sliced(3)) {
        if (c < '0' || c > '9') {
            return false;
        }
    }
    return true;
}

// A player line: score, a blank, ping, a blank, the name in double quotes.
// The ping and the name are kept; the line counts when its layout holds.
std::optional<PlayerLine> playerLine(QByteArrayView line)
{
    const qsizetype scoreEnd = line.indexOf(' ');
    if (scoreEnd <= 0) {
        return std::nullopt;
    }
    const qsizetype pingEnd = line.indexOf(' ', scoreEnd + 1);
    if (pingEnd < 0 || pingEnd + 1 >= line.size() || line.at(pingEnd + 1) != '"') {
        return std::nullopt;
    }
    const qsizetype nameEnd = line.indexOf('"', pingEnd + 2);
    if (nameEnd < 0) {
        return std::nullopt;
    }
    bool ok = false;
    const QByteArrayView ping = line.sliced(scoreEnd + 1, pingEnd - scoreEnd - 1);
    const int value = ping.first(qMin<qsizetype>(ping.size(), 6)).toInt(&ok);
    if (!ok) {
        return std::nullopt;
    }
    return PlayerLine{value, line.sliced(pingEnd + 2, nameEnd - pingEnd - 2)};
}

} // namespace

std::optional<ServerGlance> parseServerGlance(QByteArrayView datagram)
{
    if (!datagram.startsWith(kHeader)) {
        return std::nullopt;
    }
    QByteArrayView rest = datagram.sliced(kHeader.size());
    // The header line ends with a line feed; some servers put a blank or a
    // carriage return before it.
    const qsizetype headerEnd = rest.indexOf('\n');
    if (headerEnd < 0 || !rest.first(headerEnd).trimmed().isEmpty()) {
        return std::nullopt;
    }
    rest = rest.sliced(headerEnd + 1);

    ServerGlance glance;
    qsizetype infoEnd = rest.indexOf('\n');
    if (infoEnd < 0) {
        infoEnd = rest.size();
    }
    QByteArrayView info = rest.first(infoEnd);
    if (info.endsWith('\r')) {
        info.chop(1);
    }
    readInfo(info, glance);

    qsizetype at = infoEnd + 1;
    while (at < rest.size() && glance.players < ServerGlance::kPlayerLimit) {
        qsizetype lineEnd = rest.indexOf('\n', at);
        if (lineEnd < 0) {
            lineEnd = rest.size();
        }
        if (const std::optional<PlayerLine> player = playerLine(rest.sliced(at, lineEnd - at))) {
            ++glance.players;
            // The query gives no address: ioquake3 shows its bots at ping 0, and
            // the game shows its own at 999 under the names it gives them.
            if (player->ping == 0 || (player->ping == 999 && botName(player->name))) {
                ++glance.bots;
            } else if (player->ping == 999) {
                ++glance.connecting;
            }
        }
        at = lineEnd + 1;
    }
    return glance;
}
