#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QHash>
#include <QList>
#include <QString>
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
//   as it was, comments, blank lines, line ends and unknown keys included.
// Bytes are Windows-1252 text; a UTF-8 byte-order mark at the start is kept as it is.
class IniDocument
{
public:
    IniDocument() = default;

    static IniDocument fromBytes(QByteArrayView bytes);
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

    qsizetype lineCount() const { return m_lines.size(); }
    // The text of line i without its line end.
    const QString& lineText(qsizetype i) const { return m_lines.at(i).text; }

private:
    enum class LineEnd : quint8
    {
        None,
        Lf,
        CrLf
    };
    struct Line
    {
        QString text;
        LineEnd end = LineEnd::None;
    };
    struct Section
    {
        qsizetype header = 0;
        qsizetype lastKey = 0;          // the header itself while the section has no key
        QHash<QString, qsizetype> keys; // case-folded name -> line of its first occurrence
    };

    void reindex();
    void insertLine(qsizetype at, QString text);

    QList<Line> m_lines;
    QList<Section> m_sections;
    QHash<QString, qsizetype> m_sectionByName; // case-folded name -> first section
    LineEnd m_newLineEnd = LineEnd::CrLf;      // for inserted lines: the file's own
    bool m_byteOrderMark = false;
};
