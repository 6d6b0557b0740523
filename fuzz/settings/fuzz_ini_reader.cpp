// Feeds arbitrary settings-file bytes to the reader and one write, and checks
// what the profile-file rules promise: the bytes come back unchanged when
// nothing is written, a write touches only its own line (or adds its lines),
// and what was written reads back after the file is read again.
//
// Then more writes on the same copy, as one batch does, and the copy must read
// line for line and value for value like a fresh read of its bytes.
//
// Input: the file bytes, optionally followed by NUL, section, NUL, key, NUL,
// value for the write (Windows-1252), and by further section, key, value
// triples, each part after a NUL, for the batch.
#include "common/Cp1252.h"
#include "settings/IniDocument.h"

#include <QList>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

void check(bool ok)
{
    if (!ok) {
        std::abort();
    }
}

QList<QString> linesOf(const IniDocument& doc)
{
    return doc.lines();
}

// The reader's view of a written value, stated independently of the reader.
QString asRead(const QString& written)
{
    const auto blank = [](QChar c) {
        return c == u' ' || c == u'\t' || c == u'\r' || c == u'\v' || c == u'\f';
    };
    qsizetype begin = 0;
    qsizetype end = written.size();
    while (begin < end && blank(written[begin])) {
        ++begin;
    }
    while (end > begin && blank(written[end - 1])) {
        --end;
    }
    QString v = written.mid(begin, end - begin);
    if (v.size() >= 2 && v.front() == u'"' && v.back() == u'"') {
        v = v.mid(1, v.size() - 2);
    }
    return v;
}

// What the file keeps of a name or value: one Windows-1252 byte per character.
QString throughCodePage(const QString& text)
{
    return Cp1252::decode(Cp1252::encode(text));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArrayView input(data, static_cast<qsizetype>(size));
    const qsizetype nul = input.indexOf('\0');
    const QByteArrayView fileBytes = nul < 0 ? input : input.first(nul);

    QString section = QStringLiteral("servers");
    QString key = QStringLiteral("server1");
    QString value = QStringLiteral("10.0.0.1");
    QList<QByteArray> parts;
    if (nul >= 0) {
        parts = input.sliced(nul + 1).toByteArray().split('\0');
        if (parts.size() > 0 && IniDocument::isValidSectionName(Cp1252::decode(parts.at(0)))) {
            section = Cp1252::decode(parts.at(0));
        }
        if (parts.size() > 1 && IniDocument::isValidKeyName(Cp1252::decode(parts.at(1)))) {
            key = Cp1252::decode(parts.at(1));
        }
        if (parts.size() > 2 && IniDocument::isValidValue(Cp1252::decode(parts.at(2)))) {
            value = Cp1252::decode(parts.at(2));
        }
    }

    // Reading changes nothing.
    const IniDocument original = IniDocument::fromBytes(fileBytes.toByteArray());
    check(original.toBytes() == fileBytes);
    const std::optional<QString> before = original.value(section, key);
    if (before) {
        check(!before->contains(u'\n'));
    }

    IniDocument changed = original;
    changed.setValue(section, key, value);
    const QByteArray written = changed.toBytes();
    const IniDocument reread = IniDocument::fromBytes(written);
    check(reread.toBytes() == written);

    // The value reads back as the reader takes it.
    const std::optional<QString> after = reread.value(section, key);
    check(after.has_value());
    check(*after == asRead(throughCodePage(value)));

    // Every other line is still there, in its order.
    const QList<QString> now = linesOf(reread);
    const auto linesKept = [&](const QList<QString>& old) {
        qsizetype first = 0;
        while (first < old.size() && first < now.size() && old.at(first) == now.at(first)) {
            ++first;
        }
        if (before) {
            // Changed in place.
            if (now.size() != old.size()) {
                return false;
            }
            QList<QString> a = old;
            QList<QString> b = now;
            if (first < a.size()) {
                a.removeAt(first);
                b.removeAt(first);
            }
            return a == b;
        }
        if (now.size() == old.size() + 1) {
            // A new key in an existing section.
            QList<QString> b = now;
            b.removeAt(first);
            return b == old;
        }
        // A new section at the end.
        return now.size() == old.size() + 2 && now.mid(0, old.size()) == old &&
               now.at(old.size()) == u'[' + throughCodePage(section) + u']';
    };
    QList<QString> old = linesOf(original);
    bool kept = linesKept(old);
    // When a line end is added to a last line that ends in a lone CR, in a file
    // of LF line ends, that CR and the new LF read back as one CR LF: the bytes
    // are all kept, the line's text loses the CR.
    if (!kept && !fileBytes.endsWith('\n') && !old.isEmpty() && old.last().endsWith(u'\r')) {
        old.last().chop(1);
        kept = linesKept(old);
    }
    check(kept);

    // Other values are what they were.
    for (const QString& other : {QStringLiteral("server2"), QStringLiteral("port1"),
                                 QStringLiteral("name"), QStringLiteral("savercon")}) {
        if (other.compare(key, Qt::CaseInsensitive) != 0) {
            check(reread.value(section, other) == original.value(section, other));
        }
    }

    // The rest of the batch, on the copy that took the first write.
    struct Written
    {
        QString section;
        QString key;
    };
    QList<Written> batch{{section, key}};
    for (qsizetype i = 3; i + 2 < parts.size() && batch.size() < 16; i += 3) {
        const QString s = Cp1252::decode(parts.at(i));
        const QString k = Cp1252::decode(parts.at(i + 1));
        const QString v = Cp1252::decode(parts.at(i + 2));
        if (IniDocument::isValidSectionName(s) && IniDocument::isValidKeyName(k) &&
            IniDocument::isValidValue(v)) {
            changed.setValue(s, k, v);
            check(changed.value(s, k) == asRead(throughCodePage(v)));
            batch.append({s, k});
        }
    }
    const IniDocument fresh = IniDocument::fromBytes(changed.toBytes());
    check(fresh.lines() == changed.lines());
    for (const Written& w : std::as_const(batch)) {
        check(fresh.value(w.section, w.key) == changed.value(w.section, w.key));
        check(fresh.value(w.section, QStringLiteral("server2")) ==
              changed.value(w.section, QStringLiteral("server2")));
    }
    return 0;
}
