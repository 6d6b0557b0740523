/*
 * Checks IniFile against real files in a temporary folder, comparing whole files byte by byte
 * after a write, so that a lost comment, blank line or line end fails a test as surely as a wrong
 * value. Table functions ending in _data supply rows, and the function of the same name without
 * that ending runs once for each row. The usual path is to put a file down, build an IniFile on
 * its path, read or write, then look at both the bytes on disk and what the object now reads.
 * Later tests make the write fail, through size limits, permissions, links and folders, and expect
 * the old content untouched.
 */
#include "settings/IniFile.h"

#include "support/TestFiles.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

// QTest keeps table cells by their meta-type, so both column types are declared here, ahead of the
// class whose addColumn and QFETCH calls use them.
Q_DECLARE_METATYPE(std::optional<QString>)
Q_DECLARE_METATYPE(QList<IniChange>)

class TestIniFile : public QObject
{
    Q_OBJECT

private:
    // Gives only a path and creates nothing; a test that needs a file calls putFile first. It uses
    // m_dir, so it is valid only once init() has run.
    QString iniPath() const { return m_dir->filePath(u"tallowmere.ini"_s); }

    // Owns the folder of the current row. Replacing or destroying it deletes the folder with its
    // content, so no test has to clean up.
    std::unique_ptr<QTemporaryDir> m_dir;

private Q_SLOTS:
    // QTest calls this before each test function and again before each data row, so a file left by
    // one row is never seen by the next.
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
    }

    void read_data()
    {
        QTest::addColumn<QByteArray>("file"); // empty: no file at all
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("key");
        QTest::addColumn<int>("limit");
        QTest::addColumn<std::optional<QString>>("value");
        // QTest demands that a cell has exactly the type of its column, so expected texts are
        // wrapped in an optional here instead of being passed as plain QString.
        const auto is = [](const QString& s) { return std::optional<QString>(s); };
        const std::optional<QString> absent;

        QTest::newRow("missing file")
            << QByteArray() << u"servers"_s << u"server1"_s << 199 << absent;
        QTest::newRow("missing section")
            << "[ports]\r\nport1=28960\r\n"_ba << u"servers"_s << u"server1"_s << 199 << absent;
        QTest::newRow("missing key")
            << "[servers]\r\nserver2=a\r\n"_ba << u"servers"_s << u"server1"_s << 199 << absent;
        // An empty value counts as no value at all, so the caller's fallback applies to it; read()
        // checks that with its second comparison.
        QTest::newRow("empty value is absent")
            << "[options]\r\nsavercon=\r\n"_ba << u"options"_s << u"savercon"_s << 1 << absent;
        QTest::newRow("blank value is absent")
            << "[options]\r\nsavercon=   \r\n"_ba << u"options"_s << u"savercon"_s << 1 << absent;
        QTest::newRow("empty quotes are absent")
            << "[a]\nk=\"\"\n"_ba << u"a"_s << u"k"_s << 199 << absent;
        QTest::newRow("key without equals sign is absent")
            << "[a]\nk\n"_ba << u"a"_s << u"k"_s << 199 << absent;
        QTest::newRow("blanks around value and name dropped")
            << "[a]\n  k \t=  some value \t\r\n"_ba << u"a"_s << u"k"_s << 199
            << is(u"some value"_s);
        // The order matters: blanks outside the quotes go first, then the quotes, and nothing is
        // trimmed after that. The value `" padded " ` therefore becomes ` padded ` with its inner
        // blanks.
        QTest::newRow("quotes removed, blanks inside kept")
            << "[a]\nk = \" padded \" \n"_ba << u"a"_s << u"k"_s << 199 << is(u" padded "_s);
        QTest::newRow("quotes only when they enclose the whole value")
            << "[a]\nk=say \"hi\"\n"_ba << u"a"_s << u"k"_s << 199 << is(u"say \"hi\""_s);
        // A single quote is the first and the last character at once. Taking it for an enclosing
        // pair would remove more than is there, so a pair needs two characters.
        QTest::newRow("lone quote stays")
            << "[a]\nk=\"\n"_ba << u"a"_s << u"k"_s << 199 << is(u"\""_s);
        // Only the first equals sign splits the line: `k=b=c` is key k with value b=c.
        QTest::newRow("equals sign in value")
            << "[a]\nk=b=c\n"_ba << u"a"_s << u"k"_s << 199 << is(u"b=c"_s);
        QTest::newRow("names without letter case") << "[SERVERS]\nSeRvEr1=host\n"_ba << u"servers"_s
                                                   << u"SERVER1"_s << 199 << is(u"host"_s);
        // The file holds 40 characters and the limit is 29, so the first 29 come back; a value
        // that is too long is cut, not refused.
        QTest::newRow("cut to the limit")
            << "[options]\nautoconnectserv=" + QByteArray(40, 'a') + "\n"
            << u"options"_s << u"autoconnectserv"_s << 29 << is(QString(29, u'a'));
        // Cutting `"abcdef"` to 3 before unquoting would leave `"ab`. The expected abc holds only
        // if the quotes are removed first and the limit then counts the characters of the text
        // itself.
        QTest::newRow("cut after the quotes are gone")
            << "[a]\nk=\"abcdef\"\n"_ba << u"a"_s << u"k"_s << 3 << is(u"abc"_s);
        QTest::newRow("limit of one keeps the first character")
            << "[options]\nsavercon=no\n"_ba << u"options"_s << u"savercon"_s << 1 << is(u"n"_s);
        // [A] is the same name as [a], but the search ends with the first such section. That one
        // has only x, so k=2 further down is not found.
        QTest::newRow("first of two sections counts")
            << "[a]\nx=1\n[b]\n[A]\nk=2\n"_ba << u"a"_s << u"k"_s << 199 << absent;
        QTest::newRow("first of two keys counts")
            << "[a]\nk=1\nK=2\n"_ba << u"a"_s << u"k"_s << 199 << is(u"1"_s);
        // Asks for the key by its full text, semicolon included, to show that a comment line
        // cannot be reached even under the name it seems to have.
        QTest::newRow("comment is no key")
            << "[a]\n;k=1\n"_ba << u"a"_s << u";k"_s << 199 << absent;
        QTest::newRow("keys above every section belong to none")
            << "k=1\n[a]\n"_ba << u"a"_s << u"k"_s << 199 << absent;
        QTest::newRow("text after the closing bracket")
            << "  [a] ; note\nk=1\n"_ba << u"a"_s << u"k"_s << 199 << is(u"1"_s);
        // Without its closing bracket `[b` opens no section, so k=1 still belongs to [a].
        QTest::newRow("unclosed bracket is a key of the section before")
            << "[a]\n[b\nk=1\n"_ba << u"a"_s << u"k"_s << 199 << is(u"1"_s);
        QTest::newRow("no line end after the last line")
            << "[a]\r\nk=last"_ba << u"a"_s << u"k"_s << 199 << is(u"last"_s);
        // In Windows-1252 byte 0x80 is the euro sign and 0xE9 is é. Reading the file as Latin-1
        // would get the second right and the first wrong, and neither byte is valid UTF-8 here.
        QTest::newRow("Windows-1252 text") << "[a]\nk=\x80 \xE9t\xE9\n"_ba << u"a"_s << u"k"_s
                                           << 199 << is(QString::fromUtf8("\u20AC \u00E9t\u00E9"));
        // The three mark bytes stand directly before the bracket; unless they are skipped, the
        // first line does not begin with `[` and the whole section is lost.
        QTest::newRow("UTF-8 byte-order mark before the first section")
            << "\xEF\xBB\xBF[a]\nk=1\n"_ba << u"a"_s << u"k"_s << 199 << is(u"1"_s);
    }

    void read()
    {
        QFETCH(QByteArray, file);
        QFETCH(QString, section);
        QFETCH(QString, key);
        QFETCH(int, limit);
        QFETCH(std::optional<QString>, value);
        if (!file.isEmpty()) {
            putFile(iniPath(), file);
        }
        const IniFile ini(iniPath());
        QCOMPARE(ini.read(section, key, limit), value);
        // The form with a fallback must agree with the form without one: it gives the fallback
        // exactly where the other gives nothing, and the stored value otherwise.
        QCOMPARE(ini.read(section, key, limit, u"fallback"_s), value.value_or(u"fallback"_s));
    }

    void write_data()
    {
        QTest::addColumn<QByteArray>("before"); // empty: no file at all
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QByteArray>("after");

        // Holds comments, blank lines and a section that the program does not know. Rows build the
        // expected file by replacing one piece in a copy of this text, so all other bytes must
        // come through unchanged.
        const QByteArray commented = "; saved by hand\r\n"
                                     "[servers]\r\n"
                                     "server1=10.0.0.1\r\n"
                                     "; the old box\r\n"
                                     "server2=10.0.0.2\r\n"
                                     "\r\n"
                                     "[unknown]\r\n"
                                     "anything=goes\r\n"
                                     "\r\n"
                                     "; ports follow\r\n"
                                     "[ports]\r\n"
                                     "port1=28960\r\n";

        QTest::newRow("existing key changed in place, the rest kept")
            << commented << u"servers"_s << u"server1"_s << u"192.168.1.5"_s
            << QByteArray(commented).replace("server1=10.0.0.1", "server1=192.168.1.5");
        // The new line goes directly after server2, before the blank line that parts the section
        // from [unknown]. Putting it right before the next header would leave it behind that blank
        // line.
        QTest::newRow("new key after the last key of its section")
            << commented << u"servers"_s << u"server3"_s << u"10.0.0.3"_s
            << QByteArray(commented).replace("server2=10.0.0.2\r\n",
                                             "server2=10.0.0.2\r\nserver3=10.0.0.3\r\n");
        QTest::newRow("new section at the end of the file")
            << commented << u"rcon"_s << u"rcon1"_s << u"x"_s
            << commented + "[rcon]\r\nrcon1=x\r\n";
        // With no file there are no line ends to follow, and the new file gets CRLF.
        QTest::newRow("missing file created") << QByteArray() << u"Remoteuser"_s << u"user"_s
                                              << u"Admin"_s << "[Remoteuser]\r\nuser=Admin\r\n"_ba;
        QTest::newRow("empty value leaves the equals sign")
            << commented << u"servers"_s << u"server2"_s << QString()
            << QByteArray(commented).replace("server2=10.0.0.2", "server2=");
        // Everything right of the equals sign is replaced, blanks included, while the left side
        // stays: `  Server1 = old ` becomes `  Server1 =new`.
        QTest::newRow("names matched without case, file spelling kept")
            << "[SERVERS]\n  Server1 = old \n"_ba << u"servers"_s << u"server1"_s << u"new"_s
            << "[SERVERS]\n  Server1 =new\n"_ba;
        // There is no last key to follow, so the line goes directly under [a] and the blank line
        // stays between it and [b].
        QTest::newRow("key in an empty section goes under its header")
            << "[a]\n\n[b]\nk=1\n"_ba << u"a"_s << u"k"_s << u"2"_s << "[a]\nk=2\n\n[b]\nk=1\n"_ba;
        QTest::newRow("first of two sections is written")
            << "[a]\nk=1\n[a]\nk=2\n"_ba << u"A"_s << u"k"_s << u"3"_s << "[a]\nk=3\n[a]\nk=2\n"_ba;
        QTest::newRow("key without equals sign gets its value")
            << "[a]\nk\n"_ba << u"a"_s << u"k"_s << u"v"_s << "[a]\nk=v\n"_ba;
        // The file uses LF alone, so the added header and key get LF too, not the CRLF of a new
        // file.
        QTest::newRow("line ends of the file are followed")
            << "[a]\nk=1\n"_ba << u"b"_s << u"k"_s << u"2"_s << "[a]\nk=1\n[b]\nk=2\n"_ba;
        // The old last line must be ended first, or the new key would run on as `k=1j=2`. The end
        // used is the CRLF found in the file.
        QTest::newRow("last line without line end")
            << "[a]\r\nk=1"_ba << u"a"_s << u"j"_s << u"2"_s << "[a]\r\nk=1\r\nj=2\r\n"_ba;
        // The file's own line end is LF. Added after the lone CR it makes `x\r\n`, so the line is
        // ended once and no empty line appears.
        QTest::newRow("lone CR at the end joins the new line end")
            << "[a]\nk=1\nx\r"_ba << u"b"_s << u"k"_s << u"2"_s << "[a]\nk=1\nx\r\n[b]\nk=2\n"_ba;
        QTest::newRow("keys above the first section stay there")
            << "k=0\n[a]\nk=1\n"_ba << u"a"_s << u"k"_s << u"2"_s << "k=0\n[a]\nk=2\n"_ba;
        QTest::newRow("byte-order mark kept") << "\xEF\xBB\xBF[a]\nk=1\n"_ba << u"a"_s << u"k"_s
                                              << u"2"_s << "\xEF\xBB\xBF[a]\nk=2\n"_ba;
        // The stored `"v"` with its blanks already reads as v, so the line keeps its quotes and
        // spacing instead of being rewritten as `k=v`.
        QTest::newRow("a key that reads as the value already keeps its line")
            << "[a]\r\nk = \"v\" \r\n"_ba << u"a"_s << u"k"_s << u"v"_s
            << "[a]\r\nk = \"v\" \r\n"_ba;
        // The line `k` and the line `k=` both read as absent, yet this write must change the file.
        // Comparing only what the key reads as is therefore not enough to decide that a line may
        // stay.
        QTest::newRow("a key without value and an empty one gets its equals sign")
            << "[a]\nk\n"_ba << u"a"_s << u"k"_s << QString() << "[a]\nk=\n"_ba;
        // The euro sign becomes 0x80 and é becomes 0xE9; U+4E2D has no place in the code page and
        // is stored as a question mark, with the write still counted as a success. The old 0x80
        // byte is kept as it is.
        QTest::newRow("Windows-1252 bytes, other characters as '?'")
            << "[a]\nold=\x80\n"_ba << u"a"_s << u"k"_s << QString::fromUtf8("\u20AC\u00E9\u4E2D")
            << "[a]\nold=\x80\nk=\x80\xE9?\n"_ba;
    }

    void write()
    {
        QFETCH(QByteArray, before);
        QFETCH(QString, section);
        QFETCH(QString, key);
        QFETCH(QString, value);
        QFETCH(QByteArray, after);
        if (!before.isEmpty()) {
            putFile(iniPath(), before);
        }
        IniFile ini(iniPath());
        const IniResult result = ini.write(section, key, value);
        QVERIFY2(result.ok(), qPrintable(result.errorLine()));
        QCOMPARE(result.errorNumber(), 0);
        QCOMPARE(fileBytes(iniPath()), after);
        // What was written reads back (an empty value as absent), also for a
        // fresh reader.
        const std::optional<QString> expected =
            value.isEmpty() ? std::nullopt
                            : std::optional<QString>(IniFile(iniPath()).read(section, key, 199));
        QCOMPARE(ini.read(section, key, 199), expected);
        // The comparison above only shows that two readers agree; this one compares with the text
        // handed in. It leaves out the empty value, which reads as absent, and the row with
        // U+4E2D, which reads back as a question mark.
        if (!value.isEmpty() && !value.contains(u'\u4E2D')) {
            QCOMPARE(ini.read(section, key, 199), std::optional<QString>(value));
        }
    }

    // One operation, one replacement: every change in its place, the file
    // rewritten once.
    void batchWrite_data()
    {
        QTest::addColumn<QByteArray>("before"); // empty: no file at all
        QTest::addColumn<QList<IniChange>>("changes");
        QTest::addColumn<QByteArray>("after");
        QTest::addColumn<int>("replacements");

        // Three sections parted by blank lines, so that a batch can touch the first two and the
        // rows show [other] and the comment at the top left alone.
        const QByteArray file = "; mine\r\n[servers]\r\nserver1=a\r\nserver2=b\r\n\r\n[ports]\r\n"
                                "port1=1\r\n\r\n[other]\r\nx=1\r\n";
        // Changes to one section are brought together though they are mixed in the list: rcon1 and
        // rcon2 share one new header. New sections come in the order of their first change, so
        // [rcon] stands before [zeta], and PORTS finds the existing [ports].
        QTest::newRow("keys changed, added after their section's last key, new sections at "
                      "the end in order")
            << file << QList<IniChange>{{u"servers"_s, u"server2"_s, u"B"_s},
                                        {u"rcon"_s, u"rcon1"_s, u"r1"_s},
                                        {u"servers"_s, u"server3"_s, u"c"_s},
                                        {u"PORTS"_s, u"port2"_s, u"2"_s},
                                        {u"rcon"_s, u"rcon2"_s, u"r2"_s},
                                        {u"servers"_s, u"server4"_s, u"d"_s},
                                        {u"zeta"_s, u"k"_s, u"z"_s}}
            << "; mine\r\n[servers]\r\nserver1=a\r\nserver2=B\r\nserver3=c\r\nserver4=d\r\n\r\n"
               "[ports]\r\nport1=1\r\nport2=2\r\n\r\n[other]\r\nx=1\r\n[rcon]\r\nrcon1=r1\r\n"
               "rcon2=r2\r\n[zeta]\r\nk=z\r\n"_ba
            << 1;
        // Both changes name one key, since case does not count. One line is added, with the
        // spelling of the first change and the value of the second.
        QTest::newRow("the same key twice: the last value counts")
            << file
            << QList<IniChange>{{u"servers"_s, u"server9"_s, u"first"_s},
                                {u"servers"_s, u"SERVER9"_s, u"last"_s}}
            << QByteArray(file).replace("server2=b\r\n", "server2=b\r\nserver9=last\r\n") << 1;
        QTest::newRow("into a missing file") << QByteArray()
                                             << QList<IniChange>{{u"a"_s, u"k"_s, u"1"_s},
                                                                 {u"b"_s, u"k"_s, u"2"_s},
                                                                 {u"a"_s, u"j"_s, u"3"_s}}
                                             << "[a]\r\nk=1\r\nj=3\r\n[b]\r\nk=2\r\n"_ba << 1;
        // The value ` 1 ` has blanks that reading would drop, so it equals the stored 1. With no
        // real difference left, the file is not replaced and the count stays 0.
        QTest::newRow("every key as it was: the file is left alone")
            << file
            << QList<IniChange>{{u"servers"_s, u"server1"_s, u"a"_s},
                                {u"ports"_s, u"port1"_s, u" 1 "_s}}
            << file << 0;
        QTest::newRow("nothing to write") << file << QList<IniChange>() << file << 0;
    }

    void batchWrite()
    {
        QFETCH(QByteArray, before);
        QFETCH(QList<IniChange>, changes);
        QFETCH(QByteArray, after);
        QFETCH(int, replacements);
        if (!before.isEmpty()) {
            putFile(iniPath(), before);
        }
        IniFile ini(iniPath());
        const IniResult result = ini.write(changes);
        QVERIFY2(result.ok(), qPrintable(result.errorLine()));
        QCOMPARE(fileBytes(iniPath()), after);
        // The count tells one rewrite for the whole batch from one rewrite for each change, which
        // the final bytes alone could not show.
        QCOMPARE(ini.replacements(), replacements);
        // The kept copy reads like a fresh reader.
        const IniFile fresh(iniPath());
        for (const IniChange& c : changes) {
            QCOMPARE(ini.read(c.section, c.key, 199), fresh.read(c.section, c.key, 199));
        }
        // Also looks at a key outside the batch, in case the kept copy lost or moved a section
        // that was not written. For the rows without [other] both sides are simply absent.
        QCOMPARE(ini.read(u"other", u"x", 199), fresh.read(u"other", u"x", 199));
    }

    // The second of three changes holds a line break. The first, valid by itself, must not reach
    // the disk or the copy in memory, so the whole list has to be checked before anything is
    // changed.
    void batchWithOneBadChangeWritesNothing()
    {
        const QByteArray before = "[a]\r\nk=1\r\n";
        putFile(iniPath(), before);
        IniFile ini(iniPath());
        const IniResult result = ini.write(
            {{u"a"_s, u"k"_s, u"2"_s}, {u"a"_s, u"j"_s, u"x\ny"_s}, {u"b"_s, u"k"_s, u"3"_s}});
        QCOMPARE(result.errorNumber(), int(IniResult::BadValue));
        QCOMPARE(fileBytes(iniPath()), before);
        QCOMPARE(ini.read(u"a", u"k", 199), std::optional<QString>(u"1"_s));
        QCOMPARE(ini.replacements(), 0);
    }

    // What a replacement cut short leaves beside the file is removed at the
    // next start; nothing else is.
    void leftoversOfAnInterruptedWrite_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("kind"); // file, link, folder, foreign
        QTest::addColumn<bool>("removed");
        // A leftover is named after the file itself, then a dot and exactly six letters or digits.
        // The rows below break one part of that rule at a time.
        QTest::newRow("temporary copy") << u"tallowmere.ini.OBBjEM"_s << u"file"_s << true;
        QTest::newRow("temporary copy with digits")
            << u"tallowmere.ini.a1B2c3"_s << u"file"_s << true;
        QTest::newRow("five characters") << u"tallowmere.ini.abcde"_s << u"file"_s << false;
        QTest::newRow("seven characters") << u"tallowmere.ini.abcdefg"_s << u"file"_s << false;
        QTest::newRow("not letters or digits") << u"tallowmere.ini.ab-d.f"_s << u"file"_s << false;
        QTest::newRow("another file's copy") << u"other.ini.OBBjEM"_s << u"file"_s << false;
        // This name and the next two fit the pattern, so only what stands under the name, or who
        // owns it, keeps it from being removed.
        QTest::newRow("a link of that name") << u"tallowmere.ini.LinkEd"_s << u"link"_s << false;
        QTest::newRow("a folder of that name")
            << u"tallowmere.ini.FoLder"_s << u"folder"_s << false;
        QTest::newRow("another user's file") << u"tallowmere.ini.NotMiN"_s << u"foreign"_s << false;
    }

    void leftoversOfAnInterruptedWrite()
    {
        QFETCH(QString, name);
        QFETCH(QString, kind);
        QFETCH(bool, removed);
        // Giving a file away needs root, so this row is skipped for ordinary users and the
        // ownership rule is tested only in a root run.
        if (kind == u"foreign"_s && geteuid() != 0) {
            QSKIP("only root can give a file to another user");
        }
        putFile(iniPath(), "[a]\r\nk=1\r\n");
        const QString path = m_dir->filePath(name);
        const QString target = m_dir->filePath(u"target.txt"_s);
        // Written for every row, not just the link row, so that the last check can compare it
        // without asking for the kind.
        putFile(target, "the link's target");
        if (kind == u"link"_s) {
            QVERIFY(QFile::link(target, path));
        } else if (kind == u"folder"_s) {
            QVERIFY(QDir(m_dir->path()).mkdir(name));
        } else {
            putFile(path, "[a]\r\nk=2\r\n");
            if (kind == u"foreign"_s) {
                // The test runs as root at this point, so an owner other than 0 makes the file
                // someone else's.
                QVERIFY(::chown(QFile::encodeName(path).constData(), 65534, 65534) == 0);
            }
        }
        const IniFile ini(iniPath());
        // The result lists bare file names without the folder, which is why it is compared with
        // `name` and not with `path`.
        const QStringList gone = ini.removeLeftovers();
        QCOMPARE(gone, removed ? QStringList{name} : QStringList());
        // QFileInfo::exists follows links and answers false for one whose target is gone, so the
        // link itself is asked for as well.
        QCOMPARE(QFileInfo::exists(path) || QFileInfo(path).isSymLink(), !removed);
        QCOMPARE(fileBytes(iniPath()), "[a]\r\nk=1\r\n"_ba);
        QCOMPARE(fileBytes(target), "the link's target"_ba);
    }

    void rejectedNamesAndValues_data()
    {
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        QTest::addColumn<int>("number");
        // Stored as it is, the second line of this value would read as a section header, and one
        // value would change the structure of the file.
        QTest::newRow("line break in value")
            << u"a"_s << u"k"_s << u"one\r\n[evil]"_s << int(IniResult::BadValue);
        // Reading splits at the first equals sign, so a line for the key `k=x` would come back as
        // key k with a value starting with x.
        QTest::newRow("equals sign in key")
            << u"a"_s << u"k=x"_s << u"v"_s << int(IniResult::BadName);
        QTest::newRow("bracket in section")
            << u"a]"_s << u"k"_s << u"v"_s << int(IniResult::BadName);
        QTest::newRow("empty key") << u"a"_s << QString() << u"v"_s << int(IniResult::BadName);
        // A line beginning with a semicolon is a comment, so this key could be written but never
        // read again.
        QTest::newRow("comment key") << u"a"_s << u";k"_s << u"v"_s << int(IniResult::BadName);
    }

    void rejectedNamesAndValues()
    {
        QFETCH(QString, section);
        QFETCH(QString, key);
        QFETCH(QString, value);
        QFETCH(int, number);
        const QByteArray before = "[a]\nk=1\n";
        putFile(iniPath(), before);
        IniFile ini(iniPath());
        const IniResult result = ini.write(section, key, value);
        QVERIFY(!result.ok());
        QCOMPARE(result.errorNumber(), number);
        QVERIFY(!result.errorText().isEmpty());
        QCOMPARE(fileBytes(iniPath()), before);
    }

    // Makes the write fail through the limit on file size and expects the error number, the
    // system's own text, the old bytes and the old value in memory.
    void failedWriteLeavesTheOldFileWhole()
    {
        const QByteArray before = "; keep me\r\n[servers]\r\nserver1=10.0.0.1\r\n";
        putFile(iniPath(), before);
        IniFile ini(iniPath());
        // Reading first gives the object a copy to hold, so the same read after the failure shows
        // that the refused value did not slip into it.
        QCOMPARE(ini.read(u"servers", u"server1", 199), std::optional<QString>(u"10.0.0.1"_s));
        // Declared outside the block because the limit ends with the block, while the result is
        // examined after it.
        IniResult result;
        {
            // The new text is longer than any file may now grow.
            const FileSizeLimit limit(static_cast<rlim_t>(before.size()));
            // The old file has 40 bytes and the limit is set to that. The new host is 31
            // characters in place of 8, which makes 63 bytes, so the write must run into the
            // limit.
            result = ini.write(u"servers", u"server1", u"a.much.longer.host.name.example");
        }
        QVERIFY(!result.ok());
        QVERIFY(result.errorNumber() != 0);
        QCOMPARE(result.errorText(), QString::fromLocal8Bit(std::strerror(EFBIG)));
        QVERIFY(result.errorLine().startsWith(
            u"Error code "_s + QString::number(result.errorNumber()) + u" Descr: "_s));
        QCOMPARE(fileBytes(iniPath()), before);
        QCOMPARE(ini.read(u"servers", u"server1", 199), std::optional<QString>(u"10.0.0.1"_s));
        // Nothing half-written is left beside it.
        QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files), QStringList{u"tallowmere.ini"_s});
    }

    void writeIntoReadOnlyFolderFails()
    {
        if (geteuid() == 0) {
            QSKIP("root writes into read-only folders");
        }
        const QByteArray before = "[a]\nk=1\n";
        putFile(iniPath(), before);
        // Only the folder loses its write permission; the file in it stays writable. The failure
        // therefore shows that a write needs to make a new entry in the folder and does not fall
        // back to changing the file in place.
        QVERIFY(QFile::setPermissions(m_dir->path(), QFile::ReadOwner | QFile::ExeOwner));
        IniFile ini(iniPath());
        const IniResult result = ini.write(u"a", u"k", u"2");
        // Restored before the checks, because a failed QVERIFY leaves the function at once and the
        // temporary folder could then not be emptied.
        QFile::setPermissions(m_dir->path(),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QVERIFY(!result.ok());
        QCOMPARE(fileBytes(iniPath()), before);
    }

    void missingFolderIsNotCreated()
    {
        const QString path = m_dir->filePath(u"no/such/folder/tallowmere.ini"_s);
        IniFile ini(path);
        const IniResult result = ini.write(u"a", u"k", u"1");
        QVERIFY(!result.ok());
        // Looks for the topmost missing folder, so even a partly created path would be noticed.
        QVERIFY(!QFileInfo::exists(m_dir->filePath(u"no"_s)));
        QCOMPARE(ini.read(u"a", u"k", 199), std::nullopt);
    }

    void folderInPlaceOfTheFile()
    {
        QVERIFY(QDir(m_dir->path()).mkdir(u"tallowmere.ini"_s));
        IniFile ini(iniPath());
        QCOMPARE(ini.read(u"a", u"k", 199), std::nullopt);
        QVERIFY(!ini.write(u"a", u"k", u"1").ok());
        QVERIFY(QFileInfo(iniPath()).isDir());
    }

    void oversizedFileIsNeitherReadNorReplaced()
    {
        QByteArray big = "[a]\nk=1\n";
        // The first line pair takes 8 bytes, so the file ends up 8 bytes over the limit. The key
        // stands at the very top; reading nothing shows that the file is refused as a whole, not
        // read up to the limit.
        big.append(QByteArray(IniFile::kMaxFileSize, ';'));
        putFile(iniPath(), big);
        IniFile ini(iniPath());
        QCOMPARE(ini.read(u"a", u"k", 199), std::nullopt);
        const IniResult result = ini.write(u"a", u"k", u"2");
        QCOMPARE(result.errorNumber(), int(IniResult::TooLarge));
        QCOMPARE(QFileInfo(iniPath()).size(), big.size());
    }

    void rewriteKeepsThePermissions()
    {
        putFile(iniPath(), "[a]\nk=1\n");
        const QFile::Permissions owner = QFile::ReadOwner | QFile::WriteOwner;
        QVERIFY(QFile::setPermissions(iniPath(), owner));
        IniFile ini(iniPath());
        QVERIFY(ini.write(u"a", u"k", u"2").ok());
        // permissions() also reports the rights of the current user, which were not part of what
        // was set, so those flags are masked out. The mode is 0600 before and after; a wider mode
        // is not kept, as writtenFileIsTheOwnersAlone shows.
        QCOMPARE(QFile::permissions(iniPath()) & ~(QFile::ReadUser | QFile::WriteUser), owner);
    }

    // Addresses and passwords are the owner's alone: a new file and a
    // replaced one are 0600 whatever the umask and the old file's mode.
    void writtenFileIsTheOwnersAlone_data()
    {
        QTest::addColumn<int>("mask");
        QTest::addColumn<int>("existing"); // mode of the file there before; 0: none
        QTest::newRow("new, umask 022") << 022 << 0;
        QTest::newRow("new, umask 000") << 0 << 0;
        QTest::newRow("0644 before") << 022 << 0644;
        QTest::newRow("0666 before") << 0 << 0666;
    }

    void writtenFileIsTheOwnersAlone()
    {
        QFETCH(int, mask);
        QFETCH(int, existing);
        const QByteArray name = QFile::encodeName(iniPath());
        if (existing != 0) {
            putFile(iniPath(), "[a]\nk=1\n");
            // Set explicitly because the mode of a newly created file depends on the umask the
            // test was started with.
            QVERIFY(::chmod(name.constData(), static_cast<mode_t>(existing)) == 0);
        }
        // The umask belongs to the whole process, so it is put back right after the write, before
        // any check that could return early.
        const mode_t oldMask = ::umask(static_cast<mode_t>(mask));
        IniFile ini(iniPath());
        const IniResult result = ini.write(u"a", u"k", u"2");
        ::umask(oldMask);
        QVERIFY2(result.ok(), qPrintable(result.errorLine()));
        struct stat st
        {};
        QVERIFY(::lstat(name.constData(), &st) == 0);
        // The mask 07777 drops the file type but keeps the set-id and sticky bits, so those must
        // be clear as well.
        QCOMPARE(int(st.st_mode & 07777), 0600);
        QCOMPARE(ini.read(u"a", u"k", IniFile::kNoLimit), std::optional<QString>(u"2"_s));
    }

    // A tallowmere.ini that is a symbolic link is not written through: the
    // write fails with the link's own number and the target stays as it was.
    void linkIsNotWrittenThrough_data()
    {
        QTest::addColumn<bool>("targetExists");
        QTest::newRow("link to a file") << true;
        QTest::newRow("dangling link") << false;
    }

    void linkIsNotWrittenThrough()
    {
        QFETCH(bool, targetExists);
        // A folder of its own for the target, so that the link leads out of the folder in which
        // the write works.
        QTemporaryDir elsewhere;
        const QString target = elsewhere.filePath(u"target.ini"_s);
        if (targetExists) {
            putFile(target, "[a]\nk=1\n");
        }
        QVERIFY(QFile::link(target, iniPath()));
        IniFile ini(iniPath());
        const IniResult result = ini.write(u"a", u"k", u"2");
        QVERIFY(!result.ok());
        QCOMPARE(result.errorNumber(), int(IniResult::Link));
        QVERIFY2(result.errorText().contains(u"symbolic link"_s), qPrintable(result.errorLine()));
        // Replacing the file by renaming would put a plain file where the link was; the link must
        // still be there.
        QVERIFY(QFileInfo(iniPath()).isSymLink());
        if (targetExists) {
            QFile t(target);
            QVERIFY(t.open(QIODevice::ReadOnly));
            QCOMPARE(t.readAll(), QByteArray("[a]\nk=1\n"));
        } else {
            // A dangling link must not lead to the target being created.
            QVERIFY(!QFileInfo::exists(target));
        }
        QCOMPARE(ini.replacements(), 0);
    }

    void changesOfAnotherWriterAreSeenAndKept()
    {
        putFile(iniPath(), "[a]\nk=1\n");
        IniFile ini(iniPath());
        // The first read fills the object's copy; the reads below must notice that it is out of
        // date.
        QCOMPARE(ini.read(u"a", u"k", 199), std::optional<QString>(u"1"_s));
        // Another program rewrites the file: a longer file...
        putFile(iniPath(), "[a]\nk=22\nother=x\n");
        QCOMPARE(ini.read(u"a", u"k", 199), std::optional<QString>(u"22"_s));
        // ...and one of the same size with another modification time.
        putFile(iniPath(), "[a]\nk=33\nother=x\n");
        QFile file(iniPath());
        QVERIFY(file.open(QIODevice::ReadWrite));
        // Both texts are 17 bytes long, and two quick writes may carry the same time. Moving the
        // time back an hour makes the difference certain, so the test does not depend on the
        // clock's resolution.
        QVERIFY(file.setFileTime(QDateTime::currentDateTime().addSecs(-3600),
                                 QFileDevice::FileModificationTime));
        file.close();
        QCOMPARE(ini.read(u"a", u"k", 199), std::optional<QString>(u"33"_s));
        // A write starts from the file as it is now, not from what was read.
        putFile(iniPath(), "[a]\nk=33\nother=x\nadded=later\n");
        // The line `added=later` came after the last read. Writing from the older copy would wipe
        // it out.
        QVERIFY(ini.write(u"a", u"k", u"4").ok());
        QCOMPARE(fileBytes(iniPath()), "[a]\nk=4\nother=x\nadded=later\n"_ba);
        QCOMPARE(ini.read(u"a", u"added", 199), std::optional<QString>(u"later"_s));
    }

    void fileDeletedBetweenReads()
    {
        putFile(iniPath(), "[a]\nk=1\n");
        IniFile ini(iniPath());
        QCOMPARE(ini.read(u"a", u"k", 199), std::optional<QString>(u"1"_s));
        QVERIFY(QFile::remove(iniPath()));
        // A held copy must not outlive its file: once the file is gone, the key is absent.
        QCOMPARE(ini.read(u"a", u"k", 199), std::nullopt);
    }
};

// Runs with a QCoreApplication only, so no display is needed. The include below brings in the moc
// output, which must be compiled here because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestIniFile)
#include "tst_inifile.moc"
