#include "players/PlayerGrid.h"
#include "players/PlayerListExport.h"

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
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

const QByteArray Heading =
    "\"Date/Time\",\"Server IP:Port\",\"Player IP\",\"Player GUID\",\"Player Name\"\r\n";

QStringList gridRow(const QString& guid, const QString& name, const QString& address)
{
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
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

// Makes a file impossible to change. File permissions do not bind the
// superuser (tests often run as root in containers), the immutable flag does.
bool makeReadOnly(const QString& path, bool readOnly)
{
    if (::geteuid() != 0) {
        return QFile::setPermissions(path, readOnly ? QFile::ReadOwner
                                                    : QFile::ReadOwner | QFile::WriteOwner);
    }
#ifdef Q_OS_LINUX
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY);
    if (fd < 0) {
        return false;
    }
    int flags = 0;
    bool ok = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    if (ok) {
        flags = readOnly ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
        ok = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    }
    ::close(fd);
    return ok;
#else
    return false;
#endif
}

// A clock the test moves by hand.
struct FixedClock
{
    QDateTime now{QDate(2005, 11, 5), QTime(14, 7, 12)};
    PlayerListExport::Now fn()
    {
        return [this] { return now; };
    }
};

} // namespace

class TestPlayerListExport : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void firstAndSecondSave();
    void queryModeFields();
    void quotesCommasAndCodePage();
    void emptyGrid();
    void timeStamp();
    void readOnlyFileIsReported();
    void directoryInTheWay();
    void fullDisk();
    void texts();

private:
    const QLocale m_english{QLocale::English, QLocale::UnitedKingdom};
};

void TestPlayerListExport::firstAndSecondSave()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    FixedClock clock;
    const PlayerListExport exporter(dir.path(), clock.fn(), m_english);
    QCOMPARE(exporter.filePath(), QDir(dir.path()).filePath(u"playerlist.csv"_s));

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
    r = exporter.append(u"cod.example.org"_s, u"28960"_s, rows.mid(1), false);
    QVERIFY(r.ok);
    QVERIFY(!r.headingWritten);
    QCOMPARE(readAll(exporter.filePath()),
             first + "\"05-Nov-2005 14:07\",\"cod.example.org:28960\",\"10.0.0.7:28961\",\"0\","
                     "\"Joe\"\r\n");

    clock.now = clock.now.addSecs(60);
    r = exporter.append(u"h"_s, u"1"_s, rows.mid(1), false);
    QVERIFY(readAll(exporter.filePath())
                .endsWith("\"05-Nov-2005 14:08\",\"h:1\",\"10.0.0.7:28961\","
                          "\"0\",\"Joe\"\r\n"));
}

void TestPlayerListExport::queryModeFields()
{
    QTemporaryDir dir;
    FixedClock clock;
    const PlayerListExport exporter(dir.path(), clock.fn(), m_english);
    // A row filled in query mode, saved with the box ticked and then cleared.
    QStringList queryRow(PlayerGrid::ColumnCount);
    queryRow[PlayerGrid::Player] = u"Tom"_s;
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
    QVERIFY(exporter
                .append(u"h"_s, u"1"_s,
                        {gridRow(u"1"_s, u"Smith, \"The\" J\u00fcrgen \u20ac"_s, u"a"_s),
                         QStringList{QString(), u"2"_s}},
                        false)
                .ok);
    QCOMPARE(readAll(exporter.filePath()),
             Heading + "\"05-Nov-2005 14:07\",\"h:1\",\"a\",\"1\",\"Smith, \"\"The\"\" J\xfcrgen "
                       "\x80\"\r\n"
                       "\"05-Nov-2005 14:07\",\"h:1\",\"\",\"\",\"\"\r\n");
}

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

void TestPlayerListExport::timeStamp()
{
    const QDateTime t(QDate(2024, 1, 9), QTime(0, 3, 59));
    QCOMPARE(PlayerListExport::timeStamp(t, m_english), u"09-Jan-2024 00:03"_s);
    QCOMPARE(PlayerListExport::timeStamp(QDateTime(QDate(2024, 12, 31), QTime(23, 59)), m_english),
             u"31-Dec-2024 23:59"_s);
    // The month is named in the locale's language.
    const QLocale french(QLocale::French, QLocale::France);
    QCOMPARE(PlayerListExport::timeStamp(t, french),
             u"09-"_s + french.monthName(1, QLocale::ShortFormat) + u"-2024 00:03"_s);
}

void TestPlayerListExport::readOnlyFileIsReported()
{
    QTemporaryDir dir;
    FixedClock clock;
    const PlayerListExport exporter(dir.path(), clock.fn(), m_english);
    QVERIFY(exporter.append(u"h"_s, u"1"_s, {gridRow(u"1"_s, u"a"_s, u"b"_s)}, false).ok);
    const QByteArray before = readAll(exporter.filePath());
    if (!makeReadOnly(exporter.filePath(), true)) {
        QSKIP("cannot make a file read-only here");
    }
    const auto restore = qScopeGuard([&] { makeReadOnly(exporter.filePath(), false); });

    const PlayerListExport::Result r =
        exporter.append(u"h"_s, u"1"_s, {gridRow(u"2"_s, u"c"_s, u"d"_s)}, false);
    QVERIFY(!r.ok);
    QVERIFY(r.errorCode != 0);
    QVERIFY(!r.errorText.isEmpty());
    QCOMPARE(readAll(exporter.filePath()), before);
}

void TestPlayerListExport::directoryInTheWay()
{
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkdir(u"playerlist.csv"_s));
    FixedClock clock;
    const PlayerListExport exporter(dir.path(), clock.fn(), m_english);
    const PlayerListExport::Result r =
        exporter.append(u"h"_s, u"1"_s, {gridRow(u"2"_s, u"c"_s, u"d"_s)}, false);
    QVERIFY(!r.ok);
    QVERIFY(r.errorCode != 0);
    QVERIFY(!r.errorText.isEmpty());
    QVERIFY(!r.headingWritten);
    QVERIFY(QFileInfo(exporter.filePath()).isDir());
}

void TestPlayerListExport::fullDisk()
{
    if (!QFile::exists(u"/dev/full"_s)) {
        QSKIP("no /dev/full here");
    }
    QTemporaryDir dir;
    QVERIFY(QFile::link(u"/dev/full"_s, QDir(dir.path()).filePath(u"playerlist.csv"_s)));
    FixedClock clock;
    const PlayerListExport exporter(dir.path(), clock.fn(), m_english);
    // Opening a device for appending makes Qt try to seek to its end.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(u"Cannot call seek"_s));
    const PlayerListExport::Result r =
        exporter.append(u"h"_s, u"1"_s, {gridRow(u"2"_s, u"c"_s, u"d"_s)}, false);
    QVERIFY(!r.ok);
    // No space left on the device.
    QCOMPARE(r.errorCode, int(QFileDevice::ResourceError));
    QVERIFY(!r.errorText.isEmpty());

    const QString text = PlayerListExport::failedText(r);
    QVERIFY(text.startsWith(u"Could not append to playerlist.csv\rError code "_s));
    QVERIFY(text.endsWith(r.errorText));
}

void TestPlayerListExport::texts()
{
    QCOMPARE(PlayerListExport::askTitle(), u"Save list"_s);
    QCOMPARE(PlayerListExport::askText(),
             u"Append current list of players and GUIDs to playerlist.csv"_s);
    QCOMPARE(PlayerListExport::savedTitle(), u"Players saved"_s);
    QCOMPARE(PlayerListExport::savedText(), u"Players appended"_s);
    QCOMPARE(PlayerListExport::headingLine(), Heading);
}

QTEST_GUILESS_MAIN(TestPlayerListExport)
#include "tst_playerlistexport.moc"
