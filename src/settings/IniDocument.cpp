#include "settings/IniDocument.h"

#include "common/Cp1252.h"

namespace {

constexpr QByteArrayView kUtf8Bom("\xEF\xBB\xBF");

bool isBlank(QChar c)
{
    const char16_t u = c.unicode();
    return u == u' ' || u == u'\t' || u == u'\r' || u == u'\v' || u == u'\f';
}

QStringView trimBlanks(QStringView text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isBlank(text[begin])) {
        ++begin;
    }
    while (end > begin && isBlank(text[end - 1])) {
        --end;
    }
    return text.sliced(begin, end - begin);
}

QStringView trimBlanksRight(QStringView text)
{
    qsizetype end = text.size();
    while (end > 0 && isBlank(text[end - 1])) {
        --end;
    }
    return text.first(end);
}

enum class Kind
{
    Other,
    Section,
    Key
};

struct Parsed
{
    Kind kind = Kind::Other;
    QStringView name;
};

Parsed parseLine(QStringView line)
{
    const QStringView text = trimBlanks(line);
    if (text.isEmpty() || text.front() == u';') {
        return {};
    }
    if (text.front() == u'[') {
        const qsizetype close = text.lastIndexOf(u']');
        if (close > 0) {
            return {Kind::Section, text.sliced(1, close - 1)};
        }
        // Without a closing bracket the profile routines take the line as a key.
    }
    const qsizetype eq = text.indexOf(u'=');
    if (eq < 0) {
        return {Kind::Key, text};
    }
    return {Kind::Key, trimBlanksRight(text.first(eq))};
}

QString folded(QStringView name)
{
    return name.toString().toCaseFolded();
}

QByteArrayView endBytes(bool crlf)
{
    return crlf ? QByteArrayView("\r\n") : QByteArrayView("\n");
}

} // namespace

IniDocument IniDocument::fromBytes(QByteArrayView bytes)
{
    IniDocument doc;
    if (bytes.startsWith(kUtf8Bom)) {
        doc.m_byteOrderMark = true;
        bytes = bytes.sliced(kUtf8Bom.size());
    }
    bool endSeen = false;
    qsizetype pos = 0;
    while (pos < bytes.size()) {
        const qsizetype lf = bytes.indexOf('\n', pos);
        Line line;
        qsizetype textEnd = bytes.size();
        if (lf >= 0) {
            const bool crlf = lf > pos && bytes[lf - 1] == '\r';
            line.end = crlf ? LineEnd::CrLf : LineEnd::Lf;
            textEnd = crlf ? lf - 1 : lf;
            if (!endSeen) {
                doc.m_newLineEnd = line.end;
                endSeen = true;
            }
        }
        line.text = Cp1252::decode(bytes.sliced(pos, textEnd - pos));
        doc.m_lines.append(std::move(line));
        pos = lf >= 0 ? lf + 1 : bytes.size();
    }
    doc.reindex();
    return doc;
}

QByteArray IniDocument::toBytes() const
{
    QByteArray out;
    if (m_byteOrderMark) {
        out.append(kUtf8Bom);
    }
    for (const Line& line : m_lines) {
        out.append(Cp1252::encode(line.text));
        if (line.end != LineEnd::None) {
            out.append(endBytes(line.end == LineEnd::CrLf));
        }
    }
    return out;
}

void IniDocument::reindex()
{
    m_sections.clear();
    m_sectionByName.clear();
    Section* current = nullptr; // keys above the first section belong to none
    for (qsizetype i = 0; i < m_lines.size(); ++i) {
        const Parsed parsed = parseLine(m_lines.at(i).text);
        if (parsed.kind == Kind::Section) {
            m_sections.append(Section{i, i, {}});
            const QString name = folded(parsed.name);
            if (!m_sectionByName.contains(name)) {
                m_sectionByName.insert(name, m_sections.size() - 1);
            }
            current = &m_sections.last();
        } else if (parsed.kind == Kind::Key && current) {
            current->lastKey = i;
            const QString name = folded(parsed.name);
            if (!current->keys.contains(name)) {
                current->keys.insert(name, i);
            }
        }
    }
}

std::optional<QString> IniDocument::value(QStringView section, QStringView key) const
{
    const auto s = m_sectionByName.constFind(folded(section));
    if (s == m_sectionByName.cend()) {
        return std::nullopt;
    }
    const Section& sec = m_sections.at(s.value());
    const auto k = sec.keys.constFind(folded(key));
    if (k == sec.keys.cend()) {
        return std::nullopt;
    }
    const QStringView line = m_lines.at(k.value()).text;
    const qsizetype eq = line.indexOf(u'=');
    if (eq < 0) {
        return QString();
    }
    QStringView v = trimBlanks(line.sliced(eq + 1));
    if (v.size() >= 2 && v.front() == u'"' && v.back() == u'"') {
        v = v.sliced(1, v.size() - 2);
    }
    return v.toString();
}

void IniDocument::insertLine(qsizetype at, QString text)
{
    if (at > 0 && m_lines.at(at - 1).end == LineEnd::None) {
        Line& last = m_lines[at - 1];
        last.end = m_newLineEnd;
        // A lone CR at the very end joins the new LF: the bytes stay, and the
        // line reads back the way a fresh read of the file will see it.
        if (last.end == LineEnd::Lf && last.text.endsWith(u'\r')) {
            last.text.chop(1);
            last.end = LineEnd::CrLf;
        }
    }
    m_lines.insert(at, Line{std::move(text), m_newLineEnd});
}

void IniDocument::setValue(QStringView section, QStringView key, QStringView value)
{
    const auto s = m_sectionByName.constFind(folded(section));
    if (s == m_sectionByName.cend()) {
        insertLine(m_lines.size(), u'[' + section.toString() + u']');
        insertLine(m_lines.size(), key.toString() + u'=' + value.toString());
        reindex();
        return;
    }
    const Section& sec = m_sections.at(s.value());
    const auto k = sec.keys.constFind(folded(key));
    if (k == sec.keys.cend()) {
        insertLine(sec.lastKey + 1, key.toString() + u'=' + value.toString());
        reindex();
        return;
    }
    QString& line = m_lines[k.value()].text;
    const qsizetype eq = line.indexOf(u'=');
    if (eq < 0) {
        line = trimBlanksRight(line).toString() + u'=' + value.toString();
    } else {
        line = line.first(eq + 1) + value.toString();
    }
    // Line numbers stay; the index is still right.
}

bool IniDocument::isValidSectionName(QStringView name)
{
    if (name.isEmpty() || name != trimBlanks(name)) {
        return false;
    }
    for (const QChar c : name) {
        if (c == u'\n' || c == u'\r' || c == u']') {
            return false;
        }
    }
    return true;
}

bool IniDocument::isValidKeyName(QStringView name)
{
    if (name.isEmpty() || name != trimBlanks(name) || name.front() == u'[' ||
        name.front() == u';') {
        return false;
    }
    for (const QChar c : name) {
        if (c == u'\n' || c == u'\r' || c == u'=') {
            return false;
        }
    }
    return true;
}

bool IniDocument::isValidValue(QStringView value)
{
    return !value.contains(u'\n') && !value.contains(u'\r');
}
