#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <optional>

// The text of an INI-style settings file held line by line, read and changed
// the way the Windows profile routines (GetPrivateProfileStringA,
// WritePrivateProfileStringA) treat such files:
// - "[name]" opens a section; "key=value" holds a value; section and key names
//   match without regard to letter case; the first section of a name and the
//   first key of a name within it are the ones that count.
// - Blanks around a value are dropped and one pair of double quotes around the
//   whole value is removed.
// - A line starting with ';' is a comment; a line without '=' is a key with no
//   value.
// - A change touches one line or inserts lines: an existing key keeps its line
//   (and the spelling of its name), a new key goes after the last key of its
//   section, a new section goes at the end. Every other byte of the file stays
//   as it was, comments, blank lines, line ends and unknown keys included. A
//   key that already reads as the value it is given keeps its line untouched.
// Bytes are Windows-1252 text; a UTF-8 byte-order mark at the start is kept as it is.
//
// The file's bytes are kept as they were read and each line is a reference
// into them, so a big file costs little more than its own size; the keys of a
// section are indexed the first time that section is asked for, so the lines of
// sections nobody reads (another tool's) are never indexed. A change costs the
// same however big the file is.
class IniDocument
{
public:
    IniDocument() = default;

    static IniDocument fromBytes(const QByteArray& bytes);
    QByteArray toBytes() const;

    // The value with blanks and enclosing quotes removed; an empty string when
    // the key exists without a value; nullopt when the section or key does not
    // exist.
    std::optional<QString> value(QStringView section, QStringView key) const;

    // Writes `value` as it is. The names and the value must pass the checks
    // below; the caller checks them first.
    void setValue(QStringView section, QStringView key, QStringView value);

    // A name that a settings line can hold so that it reads back as itself.
    static bool isValidSectionName(QStringView name);
    static bool isValidKeyName(QStringView name);
    // A value must stay on its line.
    static bool isValidValue(QStringView value);

    // The text of every line, in file order, without line ends.
    QStringList lines() const;

private:
    enum class LineEnd : quint8
    {
        None,
        Lf,
        CrLf
    };
    // A line's text is a slice of the bytes read (or of the bytes added since);
    // lines form a chain in file order, so that a line can be put between two
    // others without moving the rest.
    struct Line
    {
        qsizetype offset = 0;
        qint32 length = 0;
        qint32 next = -1; // the following line; -1 after the last
        bool added = false;
        LineEnd end = LineEnd::None;
    };
    struct Section
    {
        qint32 header = 0;
        // Filled on first use: the last key line (the header itself while the
        // section has none) and each key's first line by case-folded name.
        bool indexed = false;
        qint32 lastKey = 0;
        QHash<QString, qint32> keys;
    };

    QByteArrayView textOf(const Line& line) const;
    Section* sectionNamed(QStringView name) const;
    void index(Section& section) const;
    qint32 addLine(QByteArrayView text);
    // Puts `id` after `after` (-1: at the very start) in the chain.
    void linkAfter(qint32 after, qint32 id);

    QByteArray m_source;
    QByteArray m_added;
    QList<Line> m_lines; // by id: the lines read in file order, then the ones added
    qint32 m_first = -1;
    qint32 m_last = -1;
    mutable QList<Section> m_sections;
    QHash<QString, qsizetype> m_sectionByName; // case-folded name -> first section
    LineEnd m_newLineEnd = LineEnd::CrLf;      // for inserted lines: the file's own
    bool m_byteOrderMark = false;
};
