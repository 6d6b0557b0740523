#include "link/SecretMask.h"

#include "common/Spaces.h"

#include <array>

using namespace Qt::StringLiterals;

namespace {

// The game's name and ioquake3's.
constexpr std::array<QStringView, 2> kDvarNames = {u"rcon_password", u"rconpassword"};

bool isNameChar(QChar c)
{
    return c.isLetterOrNumber() || c == u'_';
}

// Where the next name of the password dvar starts in `line` at or after
// `from`, standing as a word of its own; -1 when there is none.
qsizetype findDvarName(QStringView line, qsizetype from, qsizetype* nameLength)
{
    qsizetype best = -1;
    for (const QStringView name : kDvarNames) {
        for (qsizetype at = line.indexOf(name, from, Qt::CaseInsensitive); at >= 0;
             at = line.indexOf(name, at + 1, Qt::CaseInsensitive)) {
            const qsizetype end = at + name.size();
            const bool alone = (at == 0 || !isNameChar(line[at - 1])) &&
                               (end == line.size() || !isNameChar(line[end]));
            if (alone) {
                if (best < 0 || at < best) {
                    best = at;
                    *nameLength = name.size();
                }
                break;
            }
        }
    }
    return best;
}

// The part of one line (without its line end) that holds a value of the
// password dvar, after the name that ends at `nameEnd`: {start, end}, or
// start < 0 when the name stands without a value there.
struct Span
{
    qsizetype start = -1;
    qsizetype end = -1;
};

Span valueAfter(QStringView line, qsizetype nameEnd)
{
    // The server's echo: "rcon_password" is:"value^7" default:"^7"
    if (nameEnd < line.size() && line[nameEnd] == u'"') {
        qsizetype p = nameEnd + 1;
        while (p < line.size() && Spaces::isBlank(line[p])) {
            ++p;
        }
        if (line.sliced(p).startsWith(u"is:\"")) {
            const qsizetype start = p + 4;
            qsizetype end = line.indexOf(u"\" default:\"", start);
            if (end < 0) {
                end = line.indexOf(u"\", the default", start);
            }
            if (end < 0) {
                end = line.lastIndexOf(u'"');
                end = end >= start ? end : line.size();
            }
            return {start, end};
        }
    }
    qsizetype p = nameEnd;
    while (p < line.size() && Spaces::isBlank(line[p])) {
        ++p;
    }
    if (p == line.size()) {
        return {};
    }
    // A dvarlist line and a quoted command: name "value", name"value".
    if (line[p] == u'"') {
        const qsizetype close = line.lastIndexOf(u'"');
        return {p + 1, close > p ? close : line.size()};
    }
    // A serverinfo line and a typed command: name   value (to the end of the line).
    if (p > nameEnd) {
        qsizetype end = line.size();
        while (end > p && Spaces::isBlank(line[end - 1])) {
            --end;
        }
        return {p, end};
    }
    return {};
}

// Masks the dvar values of one line without its line end.
QString maskLine(QStringView line)
{
    QString out;
    qsizetype done = 0;
    qsizetype from = 0;
    qsizetype nameLength = 0;
    for (qsizetype at = findDvarName(line, from, &nameLength); at >= 0;
         at = findDvarName(line, from, &nameLength)) {
        const Span value = valueAfter(line, at + nameLength);
        if (value.start < 0) {
            from = at + nameLength;
            continue;
        }
        out += line.sliced(done, value.start - done);
        if (value.end > value.start) {
            out += SecretMask::kMask;
        }
        done = value.end;
        from = value.end;
    }
    if (done == 0) {
        return line.toString();
    }
    out += line.sliced(done);
    return out;
}

bool namesDvar(QStringView text)
{
    qsizetype nameLength = 0;
    return findDvarName(text, 0, &nameLength) >= 0;
}

// The length of the longest end of `text` that may begin a secret: a start of
// the password (or the whole of it) or of a dvar name.
qsizetype heldEnd(QStringView text, QStringView password)
{
    qsizetype longest = 0;
    const auto consider = [&](QStringView secret, Qt::CaseSensitivity cs) {
        for (qsizetype n = qMin(secret.size(), text.size()); n > longest; --n) {
            if (text.sliced(text.size() - n).compare(secret.first(n), cs) == 0) {
                longest = n;
                break;
            }
        }
    };
    if (!password.isEmpty()) {
        consider(password, Qt::CaseSensitive);
    }
    for (const QStringView name : kDvarNames) {
        consider(name, Qt::CaseInsensitive);
    }
    return longest;
}

} // namespace

QString SecretMask::mask(QStringView text, QStringView password)
{
    QString out;
    out.reserve(text.size());
    qsizetype pos = 0;
    while (pos < text.size()) {
        qsizetype lf = text.indexOf(u'\n', pos);
        const qsizetype next = lf < 0 ? text.size() : lf + 1;
        qsizetype end = lf < 0 ? text.size() : lf;
        if (end > pos && text[end - 1] == u'\r') {
            --end;
        }
        out += maskLine(text.sliced(pos, end - pos));
        out += text.sliced(end, next - end);
        pos = next;
    }
    // After the dvar values, so that a password that is part of the dvar's
    // name cannot hide the value behind it.
    if (!password.isEmpty()) {
        out.replace(password.toString(), kMask.toString());
    }
    return out;
}

SecretMask::SecretMask(QString password) : m_password(std::move(password)) {}

void SecretMask::setPassword(QString password)
{
    m_password = std::move(password);
}

QString SecretMask::take(QStringView piece)
{
    QString text = m_held;
    text.append(piece);
    m_held.clear();
    QString out;
    qsizetype pos = 0;
    if (m_maskingLine) {
        const qsizetype lf = text.indexOf(u'\n');
        if (lf < 0) {
            return out;
        }
        m_maskingLine = false;
        pos = lf;
    }
    const qsizetype lastLf = text.lastIndexOf(u'\n');
    if (lastLf >= pos) {
        out += mask(QStringView(text).sliced(pos, lastLf + 1 - pos), m_password);
        pos = lastLf + 1;
    }
    const QStringView tail = QStringView(text).sliced(pos);
    if (namesDvar(tail)) {
        if (tail.size() <= kMaxHeld) {
            m_held = tail.toString();
        } else {
            out += mask(tail, m_password);
            if (!out.endsWith(kMask)) {
                out += kMask;
            }
            m_maskingLine = true;
        }
        return out;
    }
    qsizetype cut = tail.size() - heldEnd(tail, m_password);
    // Not inside a whole password either (they may overlap): that one is held
    // and masked with what follows. The cut only moves back, so this ends.
    for (bool moved = !m_password.isEmpty(); moved;) {
        moved = false;
        for (qsizetype at = tail.indexOf(m_password); at >= 0 && at < cut;
             at = tail.indexOf(m_password, at + 1)) {
            if (at + m_password.size() > cut) {
                cut = at;
                moved = true;
                break;
            }
        }
    }
    out += mask(tail.first(cut), m_password);
    m_held = tail.sliced(cut).toString();
    return out;
}

QString SecretMask::flush()
{
    QString out = m_maskingLine ? QString() : mask(m_held, m_password);
    m_held.clear();
    m_maskingLine = false;
    return out;
}
