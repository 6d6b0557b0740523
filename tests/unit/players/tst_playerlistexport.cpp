/*
 * Saves player grids as CSV into temporary directories and compares the files byte for byte. Tests
 * that save build grid rows, pass them to append on an exporter whose clock and locale the test
 * supplies, then read the file back, so the expected stamps do not depend on the machine. Others
 * call the static functions for stamps, month names, fields and texts directly. The later saving
 * tests first put an obstacle at the file's path, such as a directory, a link or a loose file
 * mode, and then check both the returned result and what is left on disk.
 */
#include "common/Cp1252.h"
#include "players/PlayerGrid.h"
#include "players/PlayerListExport.h"

#include "support/TestFiles.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QtTest>

#ifdef Q_OS_LINUX
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#endif
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// Typed out here rather than taken from the exporter, so a changed heading shows up as a failure;
// texts() compares the two. It ends in CR LF like the rows.
const QByteArray Heading =
    "\"Date/Time\",\"Server IP:Port\",\"Player IP\",\"Player GUID\",\"Player Name\"\r\n";

// Fills four cells and leaves the others null. The "1" in Num appears in no expected line, because
// the export leaves that column out.
QStringList gridRow(const QString& guid, const QString& name, const QString& address)
{
    // Sized up front, so that the assignments by column index below are in range.
    QStringList cells(PlayerGrid::ColumnCount);
    cells[PlayerGrid::Num] = u"1"_s;
    cells[PlayerGrid::Guid] = guid;
    cells[PlayerGrid::Player] = name;
    cells[PlayerGrid::Address] = address;
    return cells;
}

QByteArray readAll(const QString& path)
{
    QFile f(path);
    // The marker keeps a file that cannot be opened from passing for an empty one in a comparison.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

// A clock the test moves by hand.
struct FixedClock
{
    // The 12 seconds matter to firstAndSecondSave: 40 more stay within 14:07, and another 60 reach
    // 14:08.
    QDateTime now{QDate(2005, 11, 5), QTime(14, 7, 12)};
    // The returned function reads now through this, so a later change of now reaches an exporter
    // already built. The clock must therefore outlive the exporter, which is why the tests declare
    // it first.
    PlayerListExport::Now fn()
    {
        return [this] { return now; };
    }
};

} // namespace

// Slots that save make their own temporary directory, so no playerlist.csv carries over from one
// test or data row to the next.
class TestPlayerListExport : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void firstAndSecondSave();
    void queryModeFields();
    void quotesCommasAndCodePage();
    void emptyGrid();
    void timeStamp_data();
    void timeStamp();
    void monthsOfEveryLocale();
    void formulasStayText_data();
    void formulasStayText();
    void formulaInTheFile();
    void readOnlyFileIsReported();
    void directoryInTheWay();
    void fullDisk();
    void neverWritesThroughALink_data();
    void neverWritesThroughALink();
    void fileIsTheOwnersAlone_data();
    void fileIsTheOwnersAlone();
    void texts();

private:
    // Passed to the exporters in place of the system's locale, which would otherwise decide the
    // month names in the expected lines.
    const QLocale m_english{QLocale::English, QLocale::UnitedKingdom};
};

// Three saves to one file: the first creates it with the heading, the second appends within the
// same minute, the third in the next one.
void TestPlayerListExport::firstAndSecondSave()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    FixedClock clock;
    const PlayerListExport exporter(dir.path(), clock.fn(), m_english);
    QCOMPARE(exporter.filePath(), QDir(dir.path()).filePath(u"playerlist.csv"_s));

    // The expected lines show the order of the file: address, GUID, name. The colour code in ^1Ace
    // is kept as it is.
    const QList<QStringList> rows{gridRow(u"815335"_s, u"^1Ace"_s, u"81.12.34.56:28960"_s),
                                  gridRow(u"0"_s, u"Joe"_s, u"10.0.0.7:28961"_s)};
    PlayerListExport::Result r = exporter.append(u"cod.example.org"_s, u"28960"_s, rows, false);
    QVERIFY(r.ok);
    QVERIFY(r.headingWritten);
    QCOMPARE(r.rowsWritten, 2);
    const QByteArray first =
        Heading +
        "\"05-Nov-2005 14:07\",\"cod.example.org:28960\",\"81.12.34.56:28960\",\"815335\","
        "\"^1Ace\"\r\n"
        "\"05-Nov-2005 14:07\",\"cod.example.org:28960\",\"10.0.0.7:28961\",\"0\",\"Joe\"\r\n";
    QCOMPARE(readAll(exporter.filePath()), first);

    // Later in the same minute: same stamp, no second heading.
    clock.now = clock.now.addSecs(40);
    // mid(1) drops the first row, so this save adds Joe alone.
    r = exporter.append(u"cod.example.org"_s, u"28960"_s, rows.mid(1), false);
    QVERIFY(r.ok);
    QVERIFY(!r.headingWritten);
    QCOMPARE(readAll(exporter.filePath()),
             first + "\"05-Nov-2005 14:07\",\"cod.example.org:28960\",\"10.0.0.7:28961\",\"0\","
                     "\"Joe\"\r\n");

    // From 14:07:52 to 14:08:52. The stamp before this step still read 14:07, so seconds are cut
    // off and not rounded.
    clock.now = clock.now.addSecs(60);
    r = exporter.append(u"h"_s, u"1"_s, rows.mid(1), false);
    QVERIFY(readAll(exporter.filePath())
                .endsWith("\"05-Nov-2005 14:08\",\"h:1\",\"10.0.0.7:28961\","
                          "\"0\",\"Joe\"\r\n"));
}

// The last argument of append picks the fields: true leaves address and GUID out and gives three
// fields, false writes both, here as empty strings. The heading is the same either way and is not
// repeated when the mode changes between saves.
void TestPlayerListExport::queryModeFields()
{
    QTemporaryDir dir;
    FixedClock clock;
    const PlayerListExport exporter(dir.path(), clock.fn(), m_english);
    // A row filled in query mode, saved with the box ticked and then cleared.
    QStringList queryRow(PlayerGrid::ColumnCount);
    queryRow[PlayerGrid::Player] = u"Tom"_s;
    // Set to show that the ping does not get into the file, even in query mode.
    queryRow[PlayerGrid::Ping] = u"50"_s;
    QVERIFY(exporter.append(u"h"_s, u"1"_s, {queryRow}, true).ok);
    QVERIFY(exporter.append(u"h"_s, u"1"_s, {queryRow}, false).ok);
    QCOMPARE(readAll(exporter.filePath()),
             Heading + "\"05-Nov-2005 14:07\",\"h:1\",\"Tom\"\r\n"
                       "\"05-Nov-2005 14:07\",\"h:1\",\"\",\"\",\"Tom\"\r\n");
}

void TestPlayerListExport::quotesCommasAndCodePage()
{
    QTemporaryDir dir;
    FixedClock clock;
    const PlayerListExport exporter(dir.path(), clock.fn(), m_english);
    // The second row has two cells instead of ColumnCount. Cells missing from a short row must
    // come out as empty fields, not be read past the end of the list.
    QVERIFY(exporter
                .append(u"h"_s, u"1"_s,
                        {gridRow(u"1"_s, u"Smith, \"The\" J\u00fcrgen \u20ac"_s, u"a"_s),
                         QStringList{QString(), u"2"_s}},
                        false)
                .ok);
    // The file holds Windows-1252, one byte per character: \xfc is the u with two dots and \x80
    // the euro sign. A hex escape in C++ takes in all hex digits that follow, so it matters that
    // "r" comes after \xfc; a letter from a to f would be swallowed.
    QCOMPARE(readAll(exporter.filePath()),
             Heading + "\"05-Nov-2005 14:07\",\"h:1\",\"a\",\"1\",\"Smith, \"\"The\"\" J\xfcrgen "
                       "\x80\"\r\n"
                       "\"05-Nov-2005 14:07\",\"h:1\",\"\",\"\",\"\"\r\n");
}

// Saving an empty grid succeeds and still creates the file with its heading. The second save finds
// that heading and adds nothing, so the file stays exactly one line long.
void TestPlayerListExport::emptyGrid()
{
    QTemporaryDir dir;
    FixedClock clock;
    const PlayerListExport exporter(dir.path(), clock.fn(), m_english);
    PlayerListExport::Result r = exporter.append(u"h"_s, u"1"_s, {}, false);
    QVERIFY(r.ok);
    QVERIFY(r.headingWritten);
    QCOMPARE(r.rowsWritten, 0);
    r = exporter.append(u"h"_s, u"1"_s, {}, false);
    QVERIFY(r.ok);
    QCOMPARE(readAll(exporter.filePath()), Heading);
}

void TestPlayerListExport::timeStamp_data()
{
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QDateTime>("when");
    QTest::addColumn<QString>("stamp");

    const QLocale english = m_english;
    // Just after midnight, with 59 seconds: shows the 24-hour clock, the leading zeros and that
    // the seconds are dropped, giving 00:03.
    const QTime morning(0, 3, 59);
    QTest::newRow("january") << english << QDateTime(QDate(2024, 1, 9), morning)
                             << u"09-Jan-2024 00:03"_s;
    QTest::newRow("last minute of the year")
        << english << QDateTime(QDate(2024, 12, 31), QTime(23, 59, 59)) << u"31-Dec-2024 23:59"_s;
    // British locale data may shorten this month to "Sept", four letters; the stamp must have
    // three.
    QTest::newRow("british september")
        << english << QDateTime(QDate(2005, 9, 5), QTime(14, 7)) << u"05-Sep-2005 14:07"_s;
    QTest::newRow("american september")
        << QLocale(QLocale::English, QLocale::UnitedStates)
        << QDateTime(QDate(2005, 9, 5), QTime(14, 7)) << u"05-Sep-2005 14:07"_s;
    // The system's language where its months make three letters of their own.
    const QLocale german(QLocale::German, QLocale::Germany);
    // The a with two dots is not ASCII but exists in Windows-1252, so the German name is kept.
    QTest::newRow("german march") << german << QDateTime(QDate(2024, 3, 1), morning)
                                  << u"01-M\u00e4r-2024 00:03"_s;
    QTest::newRow("german october")
        << german << QDateTime(QDate(2024, 10, 1), morning) << u"01-Okt-2024 00:03"_s;
    // The small first letter is the locale's own and is not raised to match the English names.
    QTest::newRow("spanish september")
        << QLocale(QLocale::Spanish, QLocale::Spain) << QDateTime(QDate(2024, 9, 1), morning)
        << u"01-sep-2024 00:03"_s;
    QTest::newRow("hungarian september")
        << QLocale(QLocale::Hungarian, QLocale::Hungary) << QDateTime(QDate(2024, 9, 1), morning)
        << u"01-sze-2024 00:03"_s;
    // Else English: "juin" and "juil." would both be "jui"; Cyrillic, "pa\u017a"
    // and "1\u6708" cannot be written as three letters of Windows-1252.
    const QLocale french(QLocale::French, QLocale::France);
    QTest::newRow("french july") << french << QDateTime(QDate(2024, 7, 14), morning)
                                 << u"14-Jul-2024 00:03"_s;
    QTest::newRow("french june") << french << QDateTime(QDate(2024, 6, 1), morning)
                                 << u"01-Jun-2024 00:03"_s;
    QTest::newRow("russian") << QLocale(QLocale::Russian, QLocale::Russia)
                             << QDateTime(QDate(2024, 11, 7), morning) << u"07-Nov-2024 00:03"_s;
    QTest::newRow("polish") << QLocale(QLocale::Polish, QLocale::Poland)
                            << QDateTime(QDate(2024, 1, 7), morning) << u"07-Jan-2024 00:03"_s;
    QTest::newRow("japanese") << QLocale(QLocale::Japanese, QLocale::Japan)
                              << QDateTime(QDate(2024, 1, 7), morning) << u"07-Jan-2024 00:03"_s;
    // Digits of other scripts would become "?" in the file.
    QTest::newRow("arabic digits")
        << QLocale(QLocale::Arabic, QLocale::Egypt) << QDateTime(QDate(2024, 1, 9), QTime(21, 45))
        << u"09-Jan-2024 21:45"_s;
}

void TestPlayerListExport::timeStamp()
{
    QFETCH(QLocale, locale);
    QFETCH(QDateTime, when);
    QFETCH(QString, stamp);
    QCOMPARE(PlayerListExport::timeStamp(when, locale), stamp);
}

void TestPlayerListExport::monthsOfEveryLocale()
{
    // Whatever the system's language: twelve different months of three letters
    // that the file can hold, in a stamp of the digits 0-9.
    const QRegularExpression shape(u"^[0-9]{2}-(...)-[0-9]{4} [0-9]{2}:[0-9]{2}$"_s);
    // The three Any values match all the locales Qt has data for.
    const QList<QLocale> locales =
        QLocale::matchingLocales(QLocale::AnyLanguage, QLocale::AnyScript, QLocale::AnyTerritory);
    // Guards against a short or empty list, with which the loop would pass having checked next to
    // nothing.
    QVERIFY(locales.size() > 100);
    for (const QLocale& locale : locales) {
        QStringList months;
        // Day 28 exists in all twelve months, and 9:05 needs a leading zero in both parts, as in
        // "28-Feb-2024 09:05" for English.
        for (int month = 1; month <= 12; ++month) {
            const QString stamp =
                PlayerListExport::timeStamp(QDateTime(QDate(2024, month, 28), QTime(9, 5)), locale);
            const QRegularExpressionMatch m = shape.match(stamp);
            QVERIFY2(m.hasMatch(), qPrintable(locale.name() + u": "_s + stamp));
            const QString name = m.captured(1);
            QVERIFY2(std::all_of(name.cbegin(), name.cend(), [](QChar c) { return c.isLetter(); }),
                     qPrintable(locale.name() + u": "_s + stamp));
            // A character the code page lacks does not survive encoding, so the decoded name would
            // differ from the original.
            QVERIFY2(Cp1252::decode(Cp1252::encode(name)) == name,
                     qPrintable(locale.name() + u": "_s + stamp));
            // Ignoring case, since "Mar" and "mar" would be no help in telling two months apart.
            QVERIFY2(!months.contains(name, Qt::CaseInsensitive),
                     qPrintable(locale.name() + u": "_s + stamp));
            // The abbreviation asked for by number must be the one the stamp used, fallback to
            // English included.
            QCOMPARE(PlayerListExport::monthAbbreviation(month, locale), name);
            months.append(name);
        }
    }
    // Months outside 1 to 12 give an empty string instead of an invalid lookup.
    QCOMPARE(PlayerListExport::monthAbbreviation(0, m_english), QString());
    QCOMPARE(PlayerListExport::monthAbbreviation(13, m_english), QString());
}

void TestPlayerListExport::formulasStayText_data()
{
    // text is the raw value, field the whole CSV field with its surrounding quotes.
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("field");

    // Both rules at once: an apostrophe goes in front of the equals sign, inside the opening
    // quote, and the quotes in the text are doubled.
    QTest::newRow("hyperlink") << u"=HYPERLINK(\"http://x\",\"y\")"_s
                               << u"\"'=HYPERLINK(\"\"http://x\"\",\"\"y\"\")\""_s;
    QTest::newRow("plus") << u"+1+1"_s << u"\"'+1+1\""_s;
    QTest::newRow("clan tag with a minus") << u"-=Clan=-Bob"_s << u"\"'-=Clan=-Bob\""_s;
    QTest::newRow("at") << u"@SUM(A1)"_s << u"\"'@SUM(A1)\""_s;
    QTest::newRow("tab") << u"\t=1"_s << u"\"'\t=1\""_s;
    QTest::newRow("carriage return") << u"\r=1"_s << u"\"'\r=1\""_s;
    QTest::newRow("only an equals sign") << u"="_s << u"\"'=\""_s;
    // Text that no spreadsheet runs stays as it is.
    QTest::newRow("equals inside") << u"a=b"_s << u"\"a=b\""_s;
    // Only the first character decides: here it is ^, so the equals sign behind the colour code
    // does not count.
    QTest::newRow("colour code first") << u"^1=x"_s << u"\"^1=x\""_s;
    QTest::newRow("blank first") << u" =1"_s << u"\" =1\""_s;
    // The opening quote followed by the doubled one makes three in a row; no apostrophe is added.
    QTest::newRow("quote first") << u"\"=1"_s << u"\"\"\"=1\""_s;
    QTest::newRow("apostrophe first") << u"'=1"_s << u"\"'=1\""_s;
    QTest::newRow("empty") << QString() << u"\"\""_s;
}

void TestPlayerListExport::formulasStayText()
{
    QFETCH(QString, text);
    QFETCH(QString, field);
    QCOMPARE(PlayerListExport::csvField(text), field);
}

// Checks that append applies the csvField rule to server, address, GUID and name, in both modes.
// The server is judged after host and port are joined: -h and 1 become '-h:1, with one apostrophe
// in front.
void TestPlayerListExport::formulaInTheFile()
{
    QTemporaryDir dir;
    FixedClock clock;
    const PlayerListExport exporter(dir.path(), clock.fn(), m_english);
    QVERIFY(exporter
                .append(u"-h"_s, u"1"_s,
                        {gridRow(u"=1+1"_s, u"=HYPERLINK(\"http://x\")"_s, u"@a"_s)}, false)
                .ok);
    QVERIFY(exporter.append(u"h"_s, u"1"_s, {gridRow(u"0"_s, u"+Tom"_s, u"b"_s)}, true).ok);
    QCOMPARE(readAll(exporter.filePath()), Heading +
                                               "\"05-Nov-2005 14:07\",\"'-h:1\",\"'@a\",\"'=1+1\","
                                               "\"'=HYPERLINK(\"\"http://x\"\")\"\r\n"
                                               "\"05-Nov-2005 14:07\",\"h:1\",\"'+Tom\"\r\n");
}

void TestPlayerListExport::readOnlyFileIsReported()
{
    QTemporaryDir dir;
    FixedClock clock;
    const PlayerListExport exporter(dir.path(), clock.fn(), m_english);
    QVERIFY(exporter.append(u"h"_s, u"1"_s, {gridRow(u"1"_s, u"a"_s, u"b"_s)}, false).ok);
    const QByteArray before = readAll(exporter.filePath());
    // If the file stayed writable the save would succeed, and the checks below would say nothing
    // about the export.
    if (!makeReadOnly(exporter.filePath(), true)) {
        QSKIP("cannot make a file read-only here");
    }
    // Makes the file writable again even when a failed check returns early. Being declared after
    // dir, the guard runs before the directory is removed.
    const auto restore = qScopeGuard([&] { makeReadOnly(exporter.filePath(), false); });

    const PlayerListExport::Result r =
        exporter.append(u"h"_s, u"1"_s, {gridRow(u"2"_s, u"c"_s, u"d"_s)}, false);
    QVERIFY(!r.ok);
    QVERIFY(r.errorCode != 0);
    QVERIFY(!r.errorText.isEmpty());
    // The failed save must not leave part of a row behind.
    QCOMPARE(readAll(exporter.filePath()), before);
}

void TestPlayerListExport::directoryInTheWay()
{
    QTemporaryDir dir;
    // A directory with the file's name exists but cannot be opened for writing, so the save fails
    // before a heading is written.
    QVERIFY(QDir(dir.path()).mkdir(u"playerlist.csv"_s));
    FixedClock clock;
    const PlayerListExport exporter(dir.path(), clock.fn(), m_english);
    const PlayerListExport::Result r =
        exporter.append(u"h"_s, u"1"_s, {gridRow(u"2"_s, u"c"_s, u"d"_s)}, false);
    QVERIFY(!r.ok);
    QVERIFY(r.errorCode != 0);
    QVERIFY(!r.errorText.isEmpty());
    QVERIFY(!r.headingWritten);
    // The save must not clear the directory away to make room for its file.
    QVERIFY(QFileInfo(exporter.filePath()).isDir());
}

// Linux's /dev/full can be opened but answers writes with "no space left", so this reaches the
// failure of the write itself, which the tests with a directory or a link in the way do not.
void TestPlayerListExport::fullDisk()
{
    if (!QFile::exists(u"/dev/full"_s)) {
        QSKIP("no /dev/full here");
    }
    QTemporaryDir dir;
    // The device itself at the file's name: a link to it is not written through.
    struct stat full
    {};
    // Needed for the device number in st_rdev, from which mknod makes a second node for the same
    // device.
    QVERIFY(::stat("/dev/full", &full) == 0);
    // Creating a device node takes privileges that ordinary users lack, hence the skip instead of
    // a failure.
    if (::mknod(QFile::encodeName(QDir(dir.path()).filePath(u"playerlist.csv"_s)).constData(),
                S_IFCHR | 0600, full.st_rdev) != 0) {
        QSKIP("cannot make a device node here");
    }
    FixedClock clock;
    const PlayerListExport exporter(dir.path(), clock.fn(), m_english);
    const PlayerListExport::Result r =
        exporter.append(u"h"_s, u"1"_s, {gridRow(u"2"_s, u"c"_s, u"d"_s)}, false);
    QVERIFY(!r.ok);
    // No space left on the device.
    QCOMPARE(r.errorCode, int(QFileDevice::ResourceError));
    QVERIFY(!r.errorText.isEmpty());

    const QString text = PlayerListExport::failedText(r);
    // A bare carriage return parts the sentence from the error code, and the system's error text
    // closes the message.
    QVERIFY(text.startsWith(u"Could not append to playerlist.csv\rError code "_s));
    QVERIFY(text.endsWith(r.errorText));
}

// A link planted at playerlist.csv in a shared working folder would have the
// addresses and GUIDs of the grid appended to its target: the save fails with
// the link named and the target stays as it was.
void TestPlayerListExport::neverWritesThroughALink_data()
{
    QTest::addColumn<bool>("targetExists");
    QTest::newRow("link to a file") << true;
    QTest::newRow("dangling link") << false;
}

void TestPlayerListExport::neverWritesThroughALink()
{
    QFETCH(bool, targetExists);
    QTemporaryDir home;
    QTemporaryDir shared;
    // The target lies in a different directory from the link, so a write through the link would
    // show up outside the folder of the export.
    const QString target = home.filePath(u".bashrc"_s);
    if (targetExists) {
        QFile t(target);
        QVERIFY(t.open(QIODevice::WriteOnly));
        t.write("alias ls='ls -F'\n");
    }
    FixedClock clock;
    const PlayerListExport exporter(shared.path(), clock.fn(), m_english);
    // Creating a link does not need its target to exist, so this works for the dangling case too.
    QVERIFY(QFile::link(target, exporter.filePath()));
    const PlayerListExport::Result r =
        exporter.append(u"h"_s, u"1"_s, {gridRow(u"2"_s, u"c"_s, u"d"_s)}, false);
    QVERIFY(!r.ok);
    QVERIFY(r.errorCode != 0);
    QVERIFY2(r.errorText.contains(u"symbolic link"_s), qPrintable(r.errorText));
    QVERIFY(!r.headingWritten);
    QCOMPARE(r.rowsWritten, 0);
    QVERIFY(PlayerListExport::failedText(r).endsWith(r.errorText));
    // The link itself is left in place, neither removed nor replaced by a regular file.
    QVERIFY(QFileInfo(exporter.filePath()).isSymLink());
    if (targetExists) {
        QCOMPARE(readAll(target), QByteArray("alias ls='ls -F'\n"));
    } else {
        // Opening a dangling link for writing with creation allowed would make the target, so its
        // absence shows that the link was not followed.
        QVERIFY(!QFileInfo::exists(target));
    }
}

// Addresses and GUIDs are the owner's alone: a new file is 0600 whatever the
// umask, and an older one left readable by others is made 0600 at the next save.
void TestPlayerListExport::fileIsTheOwnersAlone_data()
{
    QTest::addColumn<int>("mask");
    QTest::addColumn<int>("existing"); // mode of a file there before; 0: none
    // The masks and modes are octal. Mask 022 takes write permission from group and others, while
    // 0 takes nothing away, so the exporter itself has to restrict the new file.
    QTest::newRow("new, umask 022") << 022 << 0;
    QTest::newRow("new, umask 000") << 0 << 0;
    QTest::newRow("0644 before") << 022 << 0644;
    QTest::newRow("0666 before") << 0 << 0666;
}

void TestPlayerListExport::fileIsTheOwnersAlone()
{
    QFETCH(int, mask);
    QFETCH(int, existing);
    QTemporaryDir dir;
    FixedClock clock;
    const PlayerListExport exporter(dir.path(), clock.fn(), m_english);
    const QByteArray name = QFile::encodeName(exporter.filePath());
    if (existing != 0) {
        QFile old(exporter.filePath());
        QVERIFY(old.open(QIODevice::WriteOnly));
        // With the heading already there the save must count the file as started, which the
        // headingWritten check below relies on.
        old.write(Heading);
        old.close();
        // chmod is not subject to the umask, so the file gets exactly the mode of the data row.
        QVERIFY(::chmod(name.constData(), static_cast<mode_t>(existing)) == 0);
    }
    // The umask belongs to the whole process. It is put back right after append and before the
    // next check, because a failing check returns from the function and would leave it changed for
    // later tests.
    const mode_t oldMask = ::umask(static_cast<mode_t>(mask));
    const PlayerListExport::Result r =
        exporter.append(u"h"_s, u"1"_s, {gridRow(u"2"_s, u"c"_s, u"d"_s)}, false);
    ::umask(oldMask);
    QVERIFY2(r.ok, qPrintable(r.errorText));
    QCOMPARE(r.headingWritten, existing == 0);
    struct stat st
    {};
    // lstat looks at the entry itself, so a link at this path would not be mistaken for the file
    // behind it.
    QVERIFY(::lstat(name.constData(), &st) == 0);
    // The mask drops the file type bits and keeps the permissions with the setuid, setgid and
    // sticky bits: 0100600 becomes 0600.
    QCOMPARE(int(st.st_mode & 07777), 0600);
    QVERIFY(readAll(exporter.filePath()).startsWith(Heading));
}

void TestPlayerListExport::texts()
{
    QCOMPARE(PlayerListExport::askTitle(), u"Save list"_s);
    QCOMPARE(PlayerListExport::askText(),
             u"Append current list of players and GUIDs to playerlist.csv"_s);
    QCOMPARE(PlayerListExport::savedTitle(), u"Players saved"_s);
    QCOMPARE(PlayerListExport::savedText(), u"Players appended"_s);
    // Includes the CR LF, so the exporter's heading is a complete line.
    QCOMPARE(PlayerListExport::headingLine(), Heading);
}

// Runs with a core application only, so the test needs no display.
QTEST_GUILESS_MAIN(TestPlayerListExport)
#include "tst_playerlistexport.moc"
