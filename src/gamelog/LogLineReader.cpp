#include "gamelog/LogLineReader.h"

#include "common/Cp1252.h"

#include <QByteArray>
#include <QList>

namespace {

using Fields = QList<QByteArrayView>;

QString text(QByteArrayView bytes)
{
    return Cp1252::decode(bytes);
}

Fields split(QByteArrayView body)
{
    Fields fields;
    qsizetype start = 0;
    for (qsizetype i = 0; i <= body.size(); ++i) {
        if (i == body.size() || body[i] == ';') {
            fields.append(body.sliced(start, i - start));
            start = i + 1;
        }
    }
    return fields;
}

// Fields [from, to) joined back with the ';' the split took out: a name or a
// text that holds one.
QString joined(const Fields& f, qsizetype from, qsizetype to)
{
    QByteArray out;
    for (qsizetype i = from; i < to && i < f.size(); ++i) {
        if (i > from) {
            out += ';';
        }
        out += f[i];
    }
    return text(out);
}

bool isNumber(QByteArrayView v, bool allowSign)
{
    qsizetype i = 0;
    if (allowSign && !v.isEmpty() && v[0] == '-') {
        i = 1;
    }
    if (i >= v.size() || v.size() > 20) {
        return false;
    }
    for (; i < v.size(); ++i) {
        if (v[i] < '0' || v[i] > '9') {
            return false;
        }
    }
    return true;
}

int toInt(QByteArrayView v, int otherwise = -1)
{
    bool ok = false;
    const int n = QByteArray(v.data(), v.size()).toInt(&ok);
    return ok ? n : otherwise;
}

bool isGuid(QByteArrayView v)
{
    return v.isEmpty() || isNumber(v, false);
}

bool isTeam(QByteArrayView v)
{
    return v.isEmpty() || v == "allies" || v == "axis" || v == "spectator" || v == "world" ||
           v == "none" || v == "free";
}

bool isMeans(QByteArrayView v)
{
    return v.startsWith("MOD_");
}

// K; and D;: victim guid;slot;team;name, attacker guid;slot;team;name,
// weapon;damage;means;hit location, then whatever a mod adds. A name may hold
// ';', so the line is read around the means of death, the one field known by
// its shape. `nameBeforeTeam`: a match mod's Kill; and Damage; order.
bool readHit(const Fields& f, LogEvent& e, bool nameBeforeTeam)
{
    qsizetype means = -1;
    for (qsizetype i = 10; i < f.size(); ++i) {
        if (isMeans(f[i]) && isNumber(f[i - 1], true)) {
            means = i;
            break;
        }
    }
    if (means < 0) {
        return false;
    }
    // The attacker's guid;slot and team stand somewhere between the victim's
    // name and the weapon; the first place they fit is taken (no ';' in the
    // victim's name, the usual case).
    const qsizetype weapon = means - 2;
    const auto fits = [&](qsizetype j) {
        if (nameBeforeTeam) {
            // guid;slot;name;team: the team stands just before the weapon.
            return isGuid(f[j]) && isNumber(f[j + 1], true) && isTeam(f[weapon - 1]);
        }
        return isGuid(f[j]) && isNumber(f[j + 1], true) && isTeam(f[j + 2]);
    };
    qsizetype attacker = -1;
    for (qsizetype j = 4; j + 3 <= weapon; ++j) {
        if (fits(j)) {
            attacker = j;
            break;
        }
    }
    if (attacker < 0 || !isGuid(f[0]) || !isNumber(f[1], true)) {
        return false;
    }
    e.player.guid = text(f[0]);
    e.player.slot = toInt(f[1]);
    if (nameBeforeTeam) {
        e.player.name = joined(f, 2, attacker - 1);
        e.player.team = text(f[attacker - 1]);
        e.other.guid = text(f[attacker]);
        e.other.slot = toInt(f[attacker + 1]);
        e.other.name = joined(f, attacker + 2, weapon - 1);
        e.other.team = text(f[weapon - 1]);
    } else {
        e.player.team = text(f[2]);
        e.player.name = joined(f, 3, attacker);
        e.other.guid = text(f[attacker]);
        e.other.slot = toInt(f[attacker + 1]);
        e.other.team = text(f[attacker + 2]);
        e.other.name = joined(f, attacker + 3, weapon);
    }
    e.weapon = text(f[weapon]);
    e.damage = toInt(f[means - 1], 0);
    e.means = text(f[means]);
    if (means + 1 < f.size()) {
        e.hitLocation = text(f[means + 1]);
    }
    return true;
}

// guid;slot;name: J;, Q; and a match mod's Connected;. The name takes the rest.
bool readPlayer(const Fields& f, LogEvent& e)
{
    if (f.size() < 3 || !isGuid(f[0]) || !isNumber(f[1], true)) {
        return false;
    }
    e.player.guid = text(f[0]);
    e.player.slot = toInt(f[1]);
    e.player.name = joined(f, 2, f.size());
    return true;
}

// say; sayteam; (guid;slot;name;text) and tell; (guid;slot;name;target
// guid;slot;name;text). The text begins with byte 0x15, which says where it
// starts when a name holds ';'.
bool readChat(const Fields& f, LogEvent& e, bool tell)
{
    const qsizetype least = tell ? 7 : 4;
    if (f.size() < least || !isGuid(f[0]) || !isNumber(f[1], true)) {
        return false;
    }
    qsizetype start = -1;
    for (qsizetype i = least - 1; i < f.size(); ++i) {
        if (f[i].startsWith('\x15')) {
            start = i;
            break;
        }
    }
    if (start < 0) {
        start = least - 1;
    }
    e.player.guid = text(f[0]);
    e.player.slot = toInt(f[1]);
    if (tell) {
        // The target's guid;slot: the first place after the speaker's name they fit.
        qsizetype target = -1;
        for (qsizetype j = 3; j + 2 < start; ++j) {
            if (isGuid(f[j]) && isNumber(f[j + 1], true)) {
                target = j;
                break;
            }
        }
        if (target < 0) {
            return false;
        }
        e.player.name = joined(f, 2, target);
        e.other.guid = text(f[target]);
        e.other.slot = toInt(f[target + 1]);
        e.other.name = joined(f, target + 2, start);
    } else {
        e.player.name = joined(f, 2, start);
    }
    QString said = joined(f, start, f.size());
    if (said.startsWith(QChar(0x15))) {
        said.remove(0, 1);
    }
    e.text = said;
    return true;
}

// W; L;: team;guid;name;guid;name… Some scripts leave the guids out, so a
// field that is not a number is a name on its own.
void readTeam(const Fields& f, LogEvent& e)
{
    e.team = f.isEmpty() ? QString() : text(f[0]);
    for (qsizetype i = 1; i < f.size(); ++i) {
        LogPlayer p;
        if (isNumber(f[i], false) && i + 1 < f.size()) {
            p.guid = text(f[i]);
            p.name = text(f[i + 1]);
            ++i;
        } else if (f[i].isEmpty() && i + 1 < f.size()) {
            // deathmatch's "W;;guid;name": the empty team field is read above;
            // an empty guid stands for one left out.
            p.name = text(f[i + 1]);
            ++i;
        } else {
            p.name = text(f[i]);
        }
        if (!p.name.isEmpty() || !p.guid.isEmpty()) {
            e.players.append(p);
        }
    }
}

// A;: guid;slot;team;name;action. The action is the last field: mods put free
// text there, the name takes what stands between.
bool readAction(const Fields& f, LogEvent& e)
{
    if (f.size() < 5 || !isGuid(f[0]) || !isNumber(f[1], true)) {
        return false;
    }
    e.player.guid = text(f[0]);
    e.player.slot = toInt(f[1]);
    e.player.team = text(f[2]);
    e.player.name = joined(f, 3, f.size() - 1);
    e.text = text(f.last());
    return true;
}

// Weapon;: guid;slot;name;weapon.
bool readWeapon(const Fields& f, LogEvent& e)
{
    if (f.size() < 4 || !isGuid(f[0]) || !isNumber(f[1], true)) {
        return false;
    }
    e.player.guid = text(f[0]);
    e.player.slot = toInt(f[1]);
    e.player.name = joined(f, 2, f.size() - 1);
    e.weapon = text(f.last());
    return true;
}

void readSettings(QByteArrayView body, LogEvent& e)
{
    QList<QByteArrayView> parts;
    qsizetype start = -1;
    for (qsizetype i = 0; i <= body.size(); ++i) {
        if (i == body.size() || body[i] == '\\') {
            if (start >= 0) {
                parts.append(body.sliced(start, i - start));
            }
            start = i + 1;
        }
    }
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        e.settings.append({text(parts[i]), text(parts[i + 1])});
    }
}

QByteArrayView trimmed(QByteArrayView v)
{
    while (!v.isEmpty() && (v.front() == ' ' || v.front() == '\t')) {
        v = v.sliced(1);
    }
    while (!v.isEmpty() && (v.back() == ' ' || v.back() == '\t' || v.back() == '\r')) {
        v.chop(1);
    }
    return v;
}

bool isDashes(QByteArrayView v)
{
    if (v.size() < 3) {
        return false;
    }
    for (const char c : v) {
        if (c != '-') {
            return false;
        }
    }
    return true;
}

} // namespace

namespace LogLineReader {

qint64 readUptime(QByteArrayView line, QByteArrayView& rest)
{
    rest = line;
    qsizetype i = 0;
    while (i < line.size() && line[i] == ' ') {
        ++i;
    }
    const qsizetype minutesAt = i;
    while (i < line.size() && line[i] >= '0' && line[i] <= '9') {
        ++i;
    }
    const qsizetype minuteDigits = i - minutesAt;
    if (minuteDigits == 0 || minuteDigits > 9 || i + 3 > line.size() || line[i] != ':' ||
        line[i + 1] < '0' || line[i + 1] > '5' || line[i + 2] < '0' || line[i + 2] > '9') {
        return -1;
    }
    const qint64 minutes = QByteArray(line.data() + minutesAt, minuteDigits).toLongLong();
    const qint64 seconds = (line[i + 1] - '0') * 10 + (line[i + 2] - '0');
    i += 3;
    if (i < line.size() && line[i] == ' ') {
        ++i;
    }
    rest = line.sliced(i);
    return minutes * 60 + seconds;
}

std::optional<LogEvent> read(QByteArrayView line)
{
    LogEvent e;
    QByteArrayView body;
    e.uptime = readUptime(line, body);
    body = trimmed(body);
    if (body.isEmpty() || isDashes(body)) {
        return std::nullopt;
    }
    e.text = text(body);
    if (body.startsWith("InitGame:")) {
        e.kind = LogEvent::Kind::InitGame;
        e.tag = QStringLiteral("InitGame");
        e.text.clear();
        readSettings(trimmed(body.sliced(9)), e);
        return e;
    }
    if (body.startsWith("ShutdownGame:")) {
        e.kind = LogEvent::Kind::ShutdownGame;
        e.tag = QStringLiteral("ShutdownGame");
        e.text.clear();
        return e;
    }
    if (body.startsWith("ExitLevel:")) {
        e.kind = LogEvent::Kind::ExitLevel;
        e.tag = QStringLiteral("ExitLevel");
        e.text = text(trimmed(body.sliced(10)));
        return e;
    }
    const qsizetype semicolon = body.indexOf(';');
    if (semicolon <= 0) {
        // A line of its own ("RoundStart" with nothing after it in some mods)
        // or words a script printed.
        const qsizetype colon = body.indexOf(':');
        const QByteArrayView head = colon > 0 ? body.first(colon) : body;
        e.tag = head.size() <= 32 && !head.contains(' ') ? text(head) : QString();
        return e;
    }
    const QByteArrayView tag = body.first(semicolon);
    const Fields f = split(body.sliced(semicolon + 1));
    e.tag = text(tag);
    LogEvent read = e;
    bool ok = true;
    if (tag == "K" || tag == "Kill") {
        read.kind = LogEvent::Kind::Kill;
        ok = readHit(f, read, tag == "Kill");
    } else if (tag == "D" || tag == "Damage") {
        read.kind = LogEvent::Kind::Damage;
        ok = readHit(f, read, tag == "Damage");
    } else if (tag == "J" || tag == "Connected") {
        read.kind = LogEvent::Kind::Join;
        ok = readPlayer(f, read);
    } else if (tag == "Q") {
        read.kind = LogEvent::Kind::Quit;
        ok = readPlayer(f, read);
    } else if (tag == "say") {
        read.kind = LogEvent::Kind::Say;
        ok = readChat(f, read, false);
    } else if (tag == "sayteam") {
        read.kind = LogEvent::Kind::SayTeam;
        ok = readChat(f, read, false);
    } else if (tag == "tell") {
        read.kind = LogEvent::Kind::Tell;
        ok = readChat(f, read, true);
    } else if (tag == "W") {
        read.kind = LogEvent::Kind::Winners;
        read.text.clear();
        readTeam(f, read);
    } else if (tag == "L") {
        read.kind = LogEvent::Kind::Losers;
        read.text.clear();
        readTeam(f, read);
    } else if (tag == "A") {
        read.kind = LogEvent::Kind::Action;
        ok = readAction(f, read);
    } else if (tag == "Weapon") {
        read.kind = LogEvent::Kind::Weapon;
        ok = readWeapon(f, read);
    } else if (tag == "RoundStart") {
        read.kind = LogEvent::Kind::RoundStart;
    } else if (tag == "RoundEnd") {
        read.kind = LogEvent::Kind::RoundEnd;
    } else {
        ok = false;
    }
    if (!ok) {
        return e;
    }
    if (read.kind != LogEvent::Kind::Raw && read.kind != LogEvent::Kind::RoundStart &&
        read.kind != LogEvent::Kind::RoundEnd && !read.isChat() &&
        read.kind != LogEvent::Kind::Action) {
        read.text.clear();
    }
    return read;
}

} // namespace LogLineReader
