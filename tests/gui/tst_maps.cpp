// The Maps tab against a scripted game server and the practice server: the
// stock list, the server's listing with its attempts, loading a map, restart
// and next map, and what happens without a connection or an answer.
#include "gui/TabFixture.h"
#include "practice-server/PracticeServer.h"
#include "serverconfig/MapList.h"
#include "support/GameScript.h"
#include "ui/maps/MapsTab.h"

#include <QElapsedTimer>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>

using namespace Qt::StringLiterals;

namespace {

// The tests click the Maps tab's buttons and compare four things: the rows of its list, the
// commands a local responder received, the dialog boxes shown and the text sent to the outputs.
// Before each test init builds a fresh fixture whose server handler notes whether the link was
// busy, then lets the game script answer. Tests that talk to that server connect first and drop
// the commands of connecting, so that what remains belongs to the click. Two tests depart from
// this: the listing test swaps in its own handler after connecting, and the last test connects to
// a practice server instead.
const QByteArray kQuestion = "dir maps/mp d3dbsp";

// Row texts from top to bottom, so a comparison checks order and repeats as well as content. A
// list without rows gives an empty QStringList.
QStringList items(const QListWidget* list)
{
    QStringList out;
    for (int i = 0; i < list->count(); ++i) {
        out.append(list->item(i)->text());
    }
    return out;
}

} // namespace

class TestMaps : public QObject
{
    Q_OBJECT

private:
    // Rebuilt by init for each test and data row. The server handlers reach the link through it.
    std::unique_ptr<TabFixture<MapsTab>> f;
    GameScript game;
    // One entry per request the handler saw. connectToGame leaves it alone, so requests made while
    // connecting are covered by the busy check too.
    QList<bool> busyAtRequest;

    MapsTab& tab() const { return *f->tab; }
    QListWidget* list() const { return tab().lstmaps(); }
    QPushButton* button(const QString& name) const { return f->find<QPushButton>(name); }
    // Clears the commands after connecting, so a test can compare the whole list with what its own
    // click sent.
    void connectToGame()
    {
        f->connectToServer();
        game.commands.clear();
    }

private Q_SLOTS:
    void init()
    {
        // Answers inserted by an earlier test, such as the silent one for the listing, must not
        // carry over into the next.
        game = GameScript();
        busyAtRequest.clear();
        f = std::make_unique<TabFixture<MapsTab>>();
        f->server.setHandler([this](const QByteArray& request) {
            // Sampled when the request arrives, while the operation behind the click is still
            // under way.
            busyAtRequest.append(f->link.exchange().busy());
            return game(request);
        });
    }
    void cleanup()
    {
        // The check needs the fixture, so it has to come before the reset.
        f->verifyQuiescent();
        f.reset();
    }

    void frameAndCaptions()
    {
        QCOMPARE(f->find<QGroupBox>(MapList::kFrame.toString())->title(),
                 MapList::kFrameCaption.toString());
        // The control table drives the loop: each control must sit directly in the frame, while
        // captions are compared for buttons and labels alone.
        for (const MapList::Control& c : MapList::controls()) {
            QWidget* w = f->find<QWidget>(c.name);
            QCOMPARE(w->parentWidget()->objectName(), MapList::kFrame.toString());
            if (auto* b = qobject_cast<QPushButton*>(w)) {
                QCOMPARE(b->text(), c.caption);
            } else if (auto* l = qobject_cast<QLabel*>(w)) {
                QCOMPARE(l->text(), c.caption);
            }
        }
        QCOMPARE(list()->selectionMode(), QAbstractItemView::SingleSelection);
        QCOMPARE(list()->count(), 0);
    }

    // The second click must replace the rows: appending would give 24 instead of 12. It also shows
    // that the stock list needs no connection.
    void defaultMapsTwiceListThemOnce()
    {
        button(u"cmddefmaps"_s)->click();
        button(u"cmddefmaps"_s)->click();
        QCOMPARE(items(list()), MapList::stockMaps());
        QCOMPARE(list()->count(), 12);
        QVERIFY(f->server.received().isEmpty());
    }

    void populateReadsTheListing_data()
    {
        QTest::addColumn<QList<QByteArray>>("answers"); // one per attempt; null: silent
        QTest::addColumn<QStringList>("maps");
        QTest::addColumn<int>("asked");
        QTest::addColumn<QStringList>("boxes");

        // Ends with the line feed after the dashes, so the first map name starts a line of its
        // own.
        const QByteArray head = "Directory of maps/mp d3dbsp\n---------------\n";
        QTest::newRow("the game's layout, the first name after the dashes")
            << QList<QByteArray>{head + "mp_toujane.d3dbsp\nmp_carentan.d3dbsp\n"}
            << QStringList{u"mp_toujane"_s, u"mp_carentan"_s} << 1 << QStringList{};
        // The extension is cut off whatever its case, and the end of the text closes the last name
        // as a line feed would.
        QTest::newRow("upper-case extension, last name without a line feed")
            << QList<QByteArray>{head + "mp_decoy.D3DBSP\nmp_pavlov.d3dbsp"}
            << QStringList{u"mp_decoy"_s, u"mp_pavlov"_s} << 1 << QStringList{};
        // The dashes are there but no names follow: one question, no box, and the stock rows are
        // gone.
        QTest::newRow("an empty listing is a listing")
            << QList<QByteArray>{head} << QStringList{} << 1 << QStringList{};
        // The first answer has the heading but no dashes, so it does not count as a listing. After
        // three such answers the list is left empty, whereas a silent server leaves the old rows
        // in place.
        QTest::newRow("answers without a listing: three attempts, then the box")
            << QList<QByteArray>{"Directory of maps/mp d3dbsp\n", "junk\nmore\n", "\n"}
            << QStringList{} << 3 << QStringList{u"No response"_s};
        QTest::newRow("the second attempt lists")
            << QList<QByteArray>{"two\nlines\n", head + "mp_dawnville.d3dbsp\n"}
            << QStringList{u"mp_dawnville"_s} << 2 << QStringList{};
    }
    void populateReadsTheListing()
    {
        QFETCH(QList<QByteArray>, answers);
        QFETCH(QStringList, maps);
        QFETCH(int, asked);
        QFETCH(QStringList, boxes);
        connectToGame();
        // Rows to start from, so that an expected empty list proves they were cleared.
        button(u"cmddefmaps"_s)->click();
        // Installed after connecting, so that n counts listing questions from 0 and the first one
        // gets the first answer.
        f->server.setHandler([this, answers, n = 0](const QByteArray& request) mutable {
            busyAtRequest.append(f->link.exchange().busy());
            // This handler bypasses the script, which would have recorded the command itself.
            game.commands.append(UdpResponder::command(request));
            // value() tolerates a question past the end of the answers; the count of commands then
            // shows it as one too many.
            return QList<QByteArray>{UdpResponder::print(answers.value(n++))};
        });
        // Announced before the click, because the boxes open while the operation runs.
        for (const QString& title : boxes) {
            f->dialogs.expect(title);
        }
        button(u"cmdpopmaps"_s)->click();
        f->settle();
        QCOMPARE(items(list()), maps);
        QCOMPARE(game.commands, QList<QByteArray>(asked, kQuestion));
        QCOMPARE(f->dialogs.titles(), boxes);
        if (!boxes.isEmpty()) {
            QCOMPARE(f->dialogs.boxes().constFirst().text,
                     u"Asked server 3 times for list and none returned"_s);
            QCOMPARE(f->dialogs.boxes().constFirst().icon, DialogService::Icon::Information);
        }
        QVERIFY(!busyAtRequest.contains(false));
        QCOMPARE(f->outputs.progress.constFirst().first, MapList::askingProgress());
        // Not quiet: the question's echo reaches the pane, the listing does not.
        QCOMPARE(f->outputs.pane.count(u"dir maps/mp d3dbsp"_s), asked);
        QVERIFY(!f->outputs.pane.contains(u"Directory of"_s));
        QVERIFY(f->outputs.log.isEmpty());
    }

    void populateWithoutAnAnswerKeepsTheList()
    {
        connectToGame();
        button(u"cmddefmaps"_s)->click();
        // Set after connecting, so that the silence concerns the listing question.
        game.answers.insert(kQuestion, QByteArray()); // silent
        f->dialogs.expect(u"No response"_s);
        button(u"cmdpopmaps"_s)->click();
        f->settle();
        QCOMPARE(items(list()), MapList::stockMaps());
        // sendinfo's five tries of one attempt; no second attempt.
        QCOMPARE(game.commands, QList<QByteArray>(5, kQuestion));
    }

    void loadSelectedMapGoesOutOnceWithoutWaiting()
    {
        connectToGame();
        button(u"cmddefmaps"_s)->click();
        list()->setCurrentRow(5);
        // Row 5 is the sixth stock map; this check ties it to the name in the command and the log
        // below.
        QCOMPARE(list()->currentItem()->text(), u"mp_decoy"_s);
        // Counts real time. Multiplied by the fixture's Speed it becomes time on the fixture's
        // clock: at a Speed of 20, 40 real milliseconds count as 800.
        QElapsedTimer wall;
        wall.start();
        button(u"cmdmapload"_s)->click();
        // Waited for without a poll's steps, which would count in the time.
        QVERIFY(OnLine::waitUntil([this] { return !f->link.exchange().busy(); }));
        // The load's answer ends it: well under one of sendinfo's one-second waits.
        QVERIFY(wall.elapsed() * TabFixture<MapsTab>::Speed < 900);
        QCOMPARE(game.commands, QList<QByteArray>{"map mp_decoy"});
        // The load is logged when it begins and when its answer came.
        QCOMPARE(f->outputs.log,
                 (QStringList{u"Loading map mp_decoy"_s, u"Map mp_decoy loaded"_s}));
        QVERIFY(f->outputs.pane.isEmpty());
    }

    void loadWithNothingSelected()
    {
        connectToGame();
        button(u"cmddefmaps"_s)->click();
        // The list has rows but none is current, and the connection is up, so the missing
        // selection is what stops the load.
        f->dialogs.expect(u"Select Map"_s);
        button(u"cmdmapload"_s)->click();
        f->settle();
        QCOMPARE(f->dialogs.boxes().constFirst().text,
                 u"Select a map in the table to load first"_s);
        QVERIFY(game.commands.isEmpty());
    }

    void restartAndNextMap_data()
    {
        QTest::addColumn<QString>("buttonName");
        QTest::addColumn<QByteArray>("command");
        QTest::addColumn<QString>("logLine");
        QTest::newRow("restart") << u"cmdrestartmap"_s << QByteArray("map_restart")
                                 << u"Map Restart"_s;
        QTest::newRow("next") << u"cmdrotatemap"_s << QByteArray("map_rotate") << u"Map Rotate"_s;
    }
    void restartAndNextMap()
    {
        QFETCH(QString, buttonName);
        QFETCH(QByteArray, command);
        QFETCH(QString, logLine);
        connectToGame();
        button(buttonName)->click();
        f->settle();
        QCOMPARE(game.commands, QList<QByteArray>{command});
        QCOMPARE(f->outputs.log, QStringList{logLine});
    }

    void everyOperationNeedsAConnection_data()
    {
        QTest::addColumn<QString>("buttonName");
        // The stock list button is left out because it works without a connection.
        for (const QString& name :
             {u"cmdpopmaps"_s, u"cmdmapload"_s, u"cmdrestartmap"_s, u"cmdrotatemap"_s}) {
            QTest::newRow(qPrintable(name)) << name;
        }
    }
    void everyOperationNeedsAConnection()
    {
        QFETCH(QString, buttonName);
        button(u"cmddefmaps"_s)->click();
        // With a map selected, the load button has no reason to ask for one and must report the
        // missing connection.
        list()->setCurrentRow(2);
        f->dialogs.expect(u"Not Connected"_s);
        button(buttonName)->click();
        f->settle();
        QCOMPARE(f->dialogs.titles(), QStringList{u"Not Connected"_s});
        QVERIFY(f->server.received().isEmpty());
        QVERIFY(f->outputs.log.isEmpty());
        QVERIFY(f->outputs.progress.isEmpty());
        QCOMPARE(items(list()), MapList::stockMaps());
    }

    void practiceServerListsAndLoadsItsMaps()
    {
        PracticeOptions options;
        // Tab and server run on the same clock, so the load time passes at the fixture's speed.
        options.clock = &f->clock;
        options.simulate = false;
        options.throttle = false;
        options.loadSeconds = 1.0;
        PracticeServer practice(options);
        // Port 0 lets the system choose a free port, which is read back for the connection.
        QVERIFY(practice.listen(QHostAddress(QHostAddress::LocalHost), 0));
        // Has to be set before connecting, since this server has its own password.
        f->password = QString::fromLatin1(practice.password());
        f->connectToServer(practice.port());

        button(u"cmdpopmaps"_s)->click();
        f->settle();
        // The 12 stock maps, each looked up below, and five more.
        QCOMPARE(list()->count(), 17);
        // The server's own order is kept: mp_decoy, also listed, would come first in an
        // alphabetical one.
        QCOMPARE(list()->item(0)->text(), u"mp_pavlov"_s);
        for (const QString& stock : MapList::stockMaps()) {
            QVERIFY2(!list()->findItems(stock, Qt::MatchExactly).isEmpty(), qPrintable(stock));
        }
        QSignalSpy loads(&practice, &PracticeServer::mapLoaded);
        list()->setCurrentItem(list()->findItems(u"mp_decoy"_s, Qt::MatchExactly).constFirst());
        button(u"cmdmapload"_s)->click();
        f->settle();
        // The answer to the command and the end of the load are separate events, so the signal is
        // waited for.
        QTRY_COMPARE(loads.count(), 1);
        QCOMPARE(practice.dvars().value("mapname"), QByteArray("mp_decoy"));
        // Once loaded, the server answers again.
        QTRY_VERIFY(!practice.isLoading());
        button(u"cmdrestartmap"_s)->click();
        f->settle();
        // A restart counts as another load of the map, hence two signals, but it logs a single
        // line where a load logs two.
        QTRY_COMPARE(loads.count(), 2);
        QCOMPARE(f->outputs.log, (QStringList{u"Loading map mp_decoy"_s, u"Map mp_decoy loaded"_s,
                                              u"Map Restart"_s}));
    }
};

// Supplies main() with the QApplication that widgets need. The moc file is included below because
// the Q_OBJECT class is declared in this source file.
QTEST_MAIN(TestMaps)
#include "tst_maps.moc"
