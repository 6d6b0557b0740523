/*
 * Reads an INI file into a linked list of lines, looks values up by section and key, and writes
 * the lines back with unedited ones byte for byte as they were. Each Line points into one of two
 * buffers: m_source holds the bytes read, m_added the text written since. Lines are known by their
 * index in m_lines, which never changes, while `next` gives their order in the file. fromBytes()
 * records only the section headers, and a section's keys are indexed when it is first asked for.
 * setValue() keeps the list and the index in step.
 */
#include "settings/IniDocument.h"

#include "common/Cp1252.h"

namespace {

constexpr QByteArrayView kUtf8Bom("\xEF\xBB\xBF");

// The blanks are ASCII, and no other byte of Windows-1252 stands for one, so
// lines are taken apart on their bytes and only names and values are decoded.
bool isIniBlank(char c)
{
    // The line feed is missing because lines are already split there. A carriage return counts, so
    // a stray one at the end of a line doesn't become part of a name or value.
    return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f';
}

bool isIniBlank(QChar c)
{
    const char16_t u = c.unicode();
    // The range test must come before the cast: U+0120 cut down to one byte would be 0x20 and pass
    // for a space.
    return u < 0x80 && isIniBlank(static_cast<char>(u));
}

template <class View> View trimBlanks(View text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isIniBlank(text[begin])) {
        ++begin;
    }
    while (end > begin && isIniBlank(text[end - 1])) {
        --end;
    }
    return text.sliced(begin, end - begin);
}

QByteArrayView trimBlanksRight(QByteArrayView text)
{
    qsizetype end = text.size();
    while (end > 0 && isIniBlank(text[end - 1])) {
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
    QByteArrayView name;
};

// The views returned point into `line` and last only as long as its buffer stays put. Blank lines
// and those starting with ';' are Kind::Other.
Parsed parseLine(QByteArrayView line)
{
    const QByteArrayView text = trimBlanks(line);
    if (text.isEmpty() || text.front() == ';') {
        return {};
    }
    if (text.front() == '[') {
        // The last bracket closes the name, so "[a]b]" names the section "a]b", and text after
        // that bracket is ignored. Blanks inside the brackets stay part of the name.
        const qsizetype close = text.lastIndexOf(']');
        if (close > 0) {
            return {Kind::Section, text.sliced(1, close - 1)};
        }
        // Without a closing bracket the profile routines take the line as a key.
    }
    const qsizetype eq = text.indexOf('=');
    if (eq < 0) {
        return {Kind::Key, text};
    }
    return {Kind::Key, trimBlanksRight(text.first(eq))};
}

// Names are looked up by their case-folded form. Most are ASCII, folded here
// without the general (and slower) Unicode path.
QString folded(QStringView name)
{
    QString out(name.size(), Qt::Uninitialized);
    QChar* dst = out.data();
    for (qsizetype i = 0; i < name.size(); ++i) {
        const char16_t c = name[i].unicode();
        if (c >= 0x80) {
            return name.toString().toCaseFolded();
        }
        dst[i] = QChar(c >= u'A' && c <= u'Z' ? c + (u'a' - u'A') : c);
    }
    return out;
}

// Must fold to the same text as the overload above: this one makes the index entries from file
// bytes, the other the names being looked up.
QString folded(QByteArrayView name)
{
    QString out(name.size(), Qt::Uninitialized);
    QChar* dst = out.data();
    for (qsizetype i = 0; i < name.size(); ++i) {
        const auto c = static_cast<unsigned char>(name[i]);
        if (c >= 0x80) {
            return Cp1252::decode(name).toCaseFolded();
        }
        dst[i] = QChar(char16_t(c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c));
    }
    return out;
}

// The value part of a key line as it reads: blanks and enclosing quotes gone.
QString valueOf(QByteArrayView line)
{
    const qsizetype eq = line.indexOf('=');
    if (eq < 0) {
        return QString();
    }
    QByteArrayView v = trimBlanks(line.sliced(eq + 1));
    // Two characters are needed, so a lone double quote stays as the value. Just one pair is
    // removed, and blanks inside it survive: `" a "` reads as " a ".
    if (v.size() >= 2 && v.front() == '"' && v.back() == '"') {
        v = v.sliced(1, v.size() - 2);
    }
    return Cp1252::decode(v);
}

// What a value written as it is reads back as.
QString asRead(QStringView value)
{
    QStringView v = trimBlanks(value);
    if (v.size() >= 2 && v.front() == u'"' && v.back() == u'"') {
        v = v.sliced(1, v.size() - 2);
    }
    // Encoding and decoding again gives the text the file can really hold, so a character
    // Windows-1252 lacks is compared in the form it would be read back in.
    return Cp1252::decode(Cp1252::encode(v));
}

} // namespace

IniDocument IniDocument::fromBytes(const QByteArray& input)
{
    IniDocument doc;
    doc.m_source = input;
    QByteArrayView bytes = doc.m_source;
    qsizetype base = 0;
    // The mark is kept out of the first line, where it would stand before a '[' and hide the
    // header.
    if (bytes.startsWith(kUtf8Bom)) {
        doc.m_byteOrderMark = true;
        base = kUtf8Bom.size();
    }
    bool endSeen = false;
    qsizetype pos = base;
    while (pos < bytes.size()) {
        const qsizetype lf = bytes.indexOf('\n', pos);
        Line line;
        line.offset = pos;
        qsizetype textEnd = bytes.size();
        if (lf >= 0) {
            // The test against `pos` keeps an empty line from looking at the byte before its own
            // start.
            const bool crlf = lf > pos && bytes[lf - 1] == '\r';
            line.end = crlf ? LineEnd::CrLf : LineEnd::Lf;
            textEnd = crlf ? lf - 1 : lf;
            if (!endSeen) {
                // The first line end found sets the style for lines added later; existing lines
                // keep their own, even in a mixed file.
                doc.m_newLineEnd = line.end;
                endSeen = true;
            }
        }
        line.length = static_cast<qint32>(textEnd - pos);
        const auto id = static_cast<qint32>(doc.m_lines.size());
        if (id > 0) {
            doc.m_lines.last().next = id;
        }
        doc.m_lines.append(line);
        const Parsed parsed = parseLine(bytes.sliced(pos, textEnd - pos));
        if (parsed.kind == Kind::Section) {
            doc.m_sections.append(Section{id, false, id, {}});
            const QString name = folded(parsed.name);
            // When a section name occurs twice, the first one answers lookups. The later one still
            // gets its entry and its lines are written back.
            if (!doc.m_sectionByName.contains(name)) {
                doc.m_sectionByName.insert(name, doc.m_sections.size() - 1);
            }
        }
        pos = lf >= 0 ? lf + 1 : bytes.size();
    }
    if (!doc.m_lines.isEmpty()) {
        doc.m_first = 0;
        doc.m_last = static_cast<qint32>(doc.m_lines.size() - 1);
    }
    return doc;
}

QByteArray IniDocument::toBytes() const
{
    QByteArray out;
    out.reserve(m_source.size() + m_added.size() + 2 * m_lines.size());
    if (m_byteOrderMark) {
        out.append(kUtf8Bom);
    }
    for (qint32 id = m_first; id >= 0; id = m_lines.at(id).next) {
        const Line& line = m_lines.at(id);
        out.append(textOf(line));
        if (line.end == LineEnd::CrLf) {
            out.append("\r\n");
        } else if (line.end == LineEnd::Lf) {
            out.append('\n');
        }
    }
    return out;
}

QStringList IniDocument::lines() const
{
    QStringList out;
    for (qint32 id = m_first; id >= 0; id = m_lines.at(id).next) {
        out.append(Cp1252::decode(textOf(m_lines.at(id))));
    }
    return out;
}

QByteArrayView IniDocument::textOf(const Line& line) const
{
    const QByteArray& bytes = line.added ? m_added : m_source;
    return QByteArrayView(bytes).sliced(line.offset, line.length);
}

// The pointer stays good only until m_sections grows. Lookups are const, yet the first one for a
// section builds its key index.
IniDocument::Section* IniDocument::sectionNamed(QStringView name) const
{
    const auto s = m_sectionByName.constFind(folded(name));
    if (s == m_sectionByName.cend()) {
        return nullptr;
    }
    Section* section = &m_sections[s.value()];
    if (!section->indexed) {
        index(*section);
    }
    return section;
}

void IniDocument::index(Section& section) const
{
    section.indexed = true;
    // Starting at the header lets the first key of an empty section be linked directly below it.
    section.lastKey = section.header;
    qsizetype keys = 0;
    // This first pass only counts keys, so the hash can be reserved once before the second pass
    // fills it.
    for (qint32 id = m_lines.at(section.header).next; id >= 0; id = m_lines.at(id).next) {
        const Kind kind = parseLine(textOf(m_lines.at(id))).kind;
        if (kind == Kind::Section) {
            break;
        }
        keys += kind == Kind::Key ? 1 : 0;
    }
    section.keys.reserve(keys);
    for (qint32 id = m_lines.at(section.header).next; id >= 0; id = m_lines.at(id).next) {
        const Parsed parsed = parseLine(textOf(m_lines.at(id)));
        if (parsed.kind == Kind::Section) {
            break;
        }
        if (parsed.kind == Kind::Key) {
            section.lastKey = id;
            const QString name = folded(parsed.name);
            // The first of two equal keys is the one read and changed, but lastKey still moves on
            // to the later one, so new keys go below both.
            if (!section.keys.contains(name)) {
                section.keys.insert(name, id);
            }
        }
    }
}

// A missing section or key gives nullopt, while a key line without an equals sign gives an empty
// string.
std::optional<QString> IniDocument::value(QStringView section, QStringView key) const
{
    const Section* sec = sectionNamed(section);
    if (!sec) {
        return std::nullopt;
    }
    const auto k = sec->keys.constFind(folded(key));
    if (k == sec->keys.cend()) {
        return std::nullopt;
    }
    return valueOf(textOf(m_lines.at(k.value())));
}

// The new line belongs to no place in the file until linkAfter() is called with the id returned.
// Growing m_lines can move its elements, so don't hold a reference to a Line across this call.
qint32 IniDocument::addLine(QByteArrayView text)
{
    Line line;
    line.offset = m_added.size();
    line.length = static_cast<qint32>(text.size());
    line.added = true;
    line.end = m_newLineEnd;
    m_added.append(text);
    m_lines.append(line);
    return static_cast<qint32>(m_lines.size() - 1);
}

// A negative `after` puts the line first, which is also how an empty document gets its first line.
void IniDocument::linkAfter(qint32 after, qint32 id)
{
    if (after < 0) {
        m_lines[id].next = m_first;
        m_first = id;
        if (m_last < 0) {
            m_last = id;
        }
        return;
    }
    Line& previous = m_lines[after];
    // A last line without a line end needs one now, or the new text would run on from it.
    if (previous.end == LineEnd::None) {
        previous.end = m_newLineEnd;
        // A lone CR at the very end joins the new LF: the bytes stay, and the
        // line reads back the way a fresh read of the file will see it.
        if (previous.end == LineEnd::Lf && previous.length > 0 && textOf(previous).back() == '\r') {
            --previous.length;
            previous.end = LineEnd::CrLf;
        }
    }
    m_lines[id].next = previous.next;
    previous.next = id;
    if (m_last == after) {
        m_last = id;
    }
}

void IniDocument::setValue(QStringView section, QStringView key, QStringView value)
{
    const QByteArray keyLine = Cp1252::encode(key) + '=' + Cp1252::encode(value);
    Section* sec = sectionNamed(section);
    if (!sec) {
        const qint32 header = addLine(QByteArray('[' + Cp1252::encode(section) + ']'));
        // The new section goes to the very end of the file, with its key directly below the
        // header.
        linkAfter(m_last, header);
        const qint32 line = addLine(keyLine);
        linkAfter(header, line);
        m_sections.append(Section{header, true, line, {}});
        m_sections.last().keys.insert(folded(key), line);
        m_sectionByName.insert(folded(section), m_sections.size() - 1);
        return;
    }
    const QString name = folded(key);
    const auto k = sec->keys.constFind(name);
    if (k == sec->keys.cend()) {
        const qint32 line = addLine(keyLine);
        // Linking after the last key, not at the section's end, leaves trailing blank lines and
        // comments below the new key.
        linkAfter(sec->lastKey, line);
        sec->lastKey = line;
        sec->keys.insert(name, line);
        return;
    }
    Line& line = m_lines[k.value()];
    const QByteArrayView text = textOf(line);
    const qsizetype eq = text.indexOf('=');
    // A value that already reads the same leaves the line untouched, quotes and blanks included:
    // `Port = "5"` set to 5 stays as it is. A line without an equals sign is rewritten even for an
    // empty value, so "Port" becomes "Port=".
    if (eq >= 0 && valueOf(text) == asRead(value)) {
        return;
    }
    // The name keeps its spelling and the blanks before the equals sign.
    const QByteArray changed =
        (eq < 0 ? trimBlanksRight(text).toByteArray() + '=' : text.first(eq + 1).toByteArray()) +
        Cp1252::encode(value);
    // Only the text's place changes. The line keeps its id, its line end and its successor, so the
    // key index needs no update.
    line.offset = m_added.size();
    line.length = static_cast<qint32>(changed.size());
    line.added = true;
    m_added.append(changed);
}

// A line break would split the header in two. The check is on the name alone, without its
// brackets.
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

// A leading ';' would turn the line into a comment, a leading '[' could make it a header, and with
// an equals sign inside, "a=b" would read back as the key "a".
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

// A line break would turn the rest of the value into a line of its own. Empty values pass, and so
// do outer blanks or quotes, although reading strips them.
bool IniDocument::isValidValue(QStringView value)
{
    return !value.contains(u'\n') && !value.contains(u'\r');
}
