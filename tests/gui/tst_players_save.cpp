// The export of the player list to playerlist.csv, against a scripted game
// server.
#include "common/Cp1252.h"
#include "gui/PlayersFixture.h"
#include "players/PlayerGrid.h"
#include "support/TestFiles.h"

#include <QDateTime>
#include <QDir>
#include <QFile>

#include <sys/stat.h>

using namespace Qt::StringLiterals;

namespace {

// Start of a query reply: four 0xff bytes, the reply's name and one line of settings. A test
// appends its player lines to it.
const QByteArray QueryHead = QByteArray(4, '\xff') + "statusResponse\n\\mapname\\mp_toujane\n";

// The fields of one CSV line, with the doubled quotes read back.
QStringList csvFields(const QString& line)
{
    // Walks the line with one flag that tells whether it is inside quotes. The text "a, ""b""",c
    // gives the two fields a, "b" and c.
    QStringList fields;
    QString field;
    bool quoted = false;
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar c = line.at(i);
        if (quoted) {
            // Inside quotes, two quotes in a row stand for one. The second is skipped, or it would
            // be taken for the end of the field.
            if (c == u'"' && i + 1 < line.size() && line.at(i + 1) == u'"') {
                field.append(u'"');
                ++i;
            } else if (c == u'"') {
                quoted = false;
            } else {
                field.append(c);
            }
        } else if (c == u'"') {
            quoted = true;
        } else if (c == u',') {
            fields.append(field);
            field.clear();
        } else {
            field.append(c);
        }
    }
    // No comma follows the last field, so it is added after the loop. An empty line therefore
    // gives one empty field.
    fields.append(field);
    return fields;
}

} // namespace

// The tests fill the grid through scripted replies, save through the button and then read the file
// back from the fixture's work folder.
class TestPlayersSave : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<PlayersFixture> p;

    FlexGrid* grid() const { return p->grid(); }
    PlayersTab& tab() const { return p->tab(); }
    QString csvPath() const { return p->f->filePath(u"playerlist.csv"_s); }

    void listPlayers(const QList<StatusReplyBuilder::Player>& players) { p->listPlayers(players); }
    void listThree() { p->listThree(); }
    // Accepts the save question and expects the outcome box.
    void save(const QString& outcome = u"Players saved"_s)
    {
        // Both boxes are queued before the click, in the order they appear, because the click runs
        // the save through to its outcome. Nothing pending afterwards shows that both really came
        // up.
        p->f->dialogs.expect(u"Save list"_s, DialogService::Answer::Ok);
        p->f->dialogs.expect(outcome);
        p->button(u"cmdsavenames"_s)->click();
        QCOMPARE(p->f->dialogs.pending(), 0);
    }
    // Each line ends with a carriage return and line feed, so the split leaves an empty piece at
    // the end. It is dropped to make the size equal the number of lines, heading included.
    QStringList csvLines() const
    {
        QStringList lines = Cp1252::decode(fileBytes(csvPath())).split(u"\r\n"_s);
        if (!lines.isEmpty() && lines.constLast().isEmpty()) {
            lines.removeLast();
        }
        return lines;
    }
    QString server() const { return u"127.0.0.1:"_s + QString::number(p->f->server.port()); }

private Q_SLOTS:
    void init()
    {
        p = std::make_unique<PlayersFixture>();
        // The rows keep their colour codes unless a test says otherwise.
        tab().chkremcol()->setValue(0);
    }
    void cleanup()
    {
        p->f->verifyQuiescent();
        p.reset();
    }

    void firstSaveWritesTheHeading()
    {
        // The first name carries a colour code. The second has a comma, quotes and letters outside
        // ASCII, which test the quoting and the encoding.
        listPlayers(
            {statusPlayer(0, u"^1Ace"_s), statusPlayer(4, u"Jo, \"the\" J\u00fcrgen\u20ac"_s)});
        // The saved time is exact to the minute only, and the minute may change during the save,
        // so the time before or the time after may match.
        const QDateTime before = QDateTime::currentDateTime();
        save();
        const QDateTime after = QDateTime::currentDateTime();
        QCOMPARE(p->f->dialogs.boxes().constLast().text, u"Players appended"_s);
        QCOMPARE(p->f->dialogs.boxes().constLast().icon, DialogService::Icon::Information);
        // The outcome box came last, so the question is the one before it.
        const ScriptedDialogs::Box& ask =
            p->f->dialogs.boxes().at(p->f->dialogs.boxes().size() - 2);
        QCOMPARE(ask.text, u"Append current list of players and GUIDs to playerlist.csv"_s);
        QCOMPARE(ask.icon, DialogService::Icon::Question);
        QCOMPARE(ask.buttons, DialogService::Buttons::OkCancel);

        const QStringList lines = csvLines();
        QCOMPARE(lines.size(), 3);
        QCOMPARE(
            lines[0],
            u"\"Date/Time\",\"Server IP:Port\",\"Player IP\",\"Player GUID\",\"Player Name\""_s);
        const QStringList first = csvFields(lines[1]);
        const QStringList second = csvFields(lines[2]);
        QCOMPARE(first.size(), 5);
        const QString format = u"dd-MMM-yyyy hh:mm"_s;
        const QLocale locale = QLocale::system();
        QVERIFY2(first[0] == locale.toString(before, format) ||
                     first[0] == locale.toString(after, format),
                 qPrintable(first[0]));
        // The date was checked above and is left out. The name ends with the ^7 that the server's
        // reply puts after it.
        QCOMPARE(first.mid(1),
                 (QStringList{server(), u"10.0.0.1:28960"_s, u"100000"_s, u"^1Ace^7"_s}));
        // A comma and quotes stay inside the one field; the text is Windows-1252.
        QCOMPARE(second.size(), 5);
        QCOMPARE(second[4], u"Jo, \"the\" J\u00fcrgen\u20ac^7"_s);
        // Checked in the raw bytes: in Windows-1252 the u with dots and the euro sign take one
        // byte each, where UTF-8 would need two and three.
        QVERIFY(fileBytes(csvPath()).contains("J\xfcrgen\x80"));
        // Saving chose nobody: no row is selected after it either.
        QCOMPARE(grid()->gridRow(), 0);
    }

    void saveLeavesTheSelectionAsItWas_data()
    {
        QTest::addColumn<int>("selected");
        // Row 0 is the heading and stands for no selection.
        QTest::newRow("nobody chosen") << 0;
        QTest::newRow("the second row chosen") << 2;
    }
    void saveLeavesTheSelectionAsItWas()
    {
        QFETCH(int, selected);
        listThree();
        if (selected > 0) {
            grid()->setGridRow(selected);
        }
        save();
        QCOMPARE(grid()->gridRow(), selected);
        // The next Kick acts on the chosen player, or asks for one.
        if (selected == 0) {
            // Without a selection the kick stops at this box, so it is expected in that case only.
            p->f->dialogs.expect(u"No player"_s);
        }
        p->button(u"cmdplykick"_s)->click();
        p->f->settle();
        // With the second row chosen, the kick first asks for the status again and then names slot
        // 4, the slot of that row. With nobody chosen nothing may be sent.
        const QList<QByteArray> sent =
            selected == 0 ? QList<QByteArray>{} : QList<QByteArray>{"status", "clientkick 4"};
        QCOMPARE(p->game.commands, sent);
    }

    void laterSavesAppendWithoutHeading()
    {
        listPlayers({statusPlayer(0, u"Ace"_s)});
        save();
        const QByteArray first = fileBytes(csvPath());
        save();
        const QByteArray both = fileBytes(csvPath());
        // The bytes of the first save must still open the file, which shows that the second one
        // appended and did not rewrite it.
        QVERIFY(both.startsWith(first));
        // The heading and the same player twice: a repeated save does not drop duplicates.
        QCOMPARE(csvLines().size(), 3);
        QCOMPARE(csvLines().count(csvLines()[0]), 1);
    }

    void fieldsFollowQueryModeAtTheMomentOfSaving()
    {
        p->connectToGame();
        tab().chkplyq()->setValue(1);
        // The query reply has to be queued before the populate asks for it.
        p->queryAnswers.enqueue(QueryHead + "5 48 \"A\"\n");
        tab().cmdplypop_Click();
        p->f->settle();
        save();
        // In query mode a line has three fields: date, server and name.
        QCOMPARE(csvFields(csvLines()[1]).mid(1), (QStringList{server(), u"A"_s}));
        // Only the mode changes here and the grid is not filled again. The same row is now saved
        // with five fields, with the player's address and GUID empty because the query gave none.
        tab().chkplyq()->setValue(0);
        save();
        QCOMPARE(csvFields(csvLines()[2]).mid(1),
                 (QStringList{server(), QString(), QString(), u"A"_s}));
    }

    void cancelWritesNothing()
    {
        listPlayers({statusPlayer(0, u"Ace"_s)});
        // Only the question is expected, so an outcome box after the cancel would be one too many.
        p->f->dialogs.expect(u"Save list"_s, DialogService::Answer::Cancel);
        p->button(u"cmdsavenames"_s)->click();
        QVERIFY(!QFile::exists(csvPath()));
    }

    void emptyGridWritesOnlyTheHeading()
    {
        // With no players the save still reports success and creates the file with its heading.
        save();
        QCOMPARE(csvLines().size(), 1);
    }

    void failedAppendIsReportedAndKeepsTheFile_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("read-only file") << u"read-only"_s;
        QTest::newRow("full disk") << u"full"_s;
        QTest::newRow("a folder in the way") << u"folder"_s;
    }
    void failedAppendIsReportedAndKeepsTheFile()
    {
        QFETCH(QString, kind);
        listPlayers({statusPlayer(0, u"Ace"_s)});
        QByteArray kept;
        if (kind == u"read-only"_s) {
            // A normal save comes first, so that there are earlier contents which the failed
            // append must leave alone.
            save();
            kept = fileBytes(csvPath());
            QFile::setPermissions(csvPath(), QFileDevice::ReadOwner | QFileDevice::ReadUser);
            // Root may write in spite of the permissions, so the append would not fail. Opening
            // the file for appending finds that out without changing it.
            QFile probe(csvPath());
            if (probe.open(QIODevice::Append)) {
                QSKIP("the file stays writable for this user (root)");
            }
        } else if (kind == u"full"_s) {
            if (!QFile::exists(u"/dev/full"_s)) {
                QSKIP("no /dev/full here");
            }
            // The device itself at the file's name: a link to it is refused
            // before anything is written.
            struct stat full
            {};
            QVERIFY(::stat("/dev/full", &full) == 0);
            // A node with the device number of /dev/full can be opened, but each write fails for
            // lack of space. This tests a failure after the open. Making a node usually needs
            // special rights, hence the skip.
            if (::mknod(QFile::encodeName(csvPath()).constData(), S_IFCHR | 0600, full.st_rdev) !=
                0) {
                QSKIP("cannot make a device node here");
            }
        } else {
            // A folder of that name cannot be opened as a file, so this append fails before
            // anything is written.
            QVERIFY(QDir(p->f->work.path()).mkdir(u"playerlist.csv"_s));
        }
        save(u"Players not saved"_s);
        const ScriptedDialogs::Box& box = p->f->dialogs.boxes().constLast();
        QCOMPARE(box.icon, DialogService::Icon::Exclamation);
        // Only the start of the text is compared, since the error code depends on the kind of
        // failure. The two lines are parted by a carriage return alone.
        QVERIFY2(box.text.startsWith(u"Could not append to playerlist.csv\rError code "_s),
                 qPrintable(box.text));
        if (kind == u"read-only"_s) {
            QCOMPARE(fileBytes(csvPath()), kept);
        }
        // The program goes on: the next action works.
        grid()->setGridRow(1);
        p->button(u"cmdplykick"_s)->click();
        p->f->settle();
        // The kick goes through as usual for slot 0, the player in the first row, so the failed
        // save has left nothing blocked.
        QCOMPARE(p->game.commands, (QList<QByteArray>{"status", "clientkick 0"}));
    }
};

QTEST_MAIN(TestPlayersSave)
#include "tst_players_save.moc"
