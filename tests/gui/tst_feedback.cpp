// What the window tells the administrator while the server works, against the
// practice server: a map load in the status bar and the progress window and
// its two log lines, the tool-tips of what restarts the map, the player list's
// count, time and refresh with the reasons of the greyed buttons, and the COD2
// Modes tab filled from the server's values by its Populate.
#include "common/TimeText.h"
#include "gui/WindowFixture.h"
#include "practice-server/PracticeServer.h"
#include "serverconfig/GameModes.h"
#include "serverconfig/MapList.h"
#include "support/Captions.h"
#include "ui/main/MainOutputs.h"
#include "ui/maps/MapsTab.h"
#include "ui/modes/ModesTab.h"
#include "ui/players/PlayersTab.h"
#include "ui/toolkit/FlexGrid.h"
#include "ui/toolkit/PasswordBox.h"
#include "ui/toolkit/TaggedCheckBox.h"
#include "ui/toolkit/TaggedTextBox.h"
#include "ui/windows/ProgressWindow.h"

#include <QAction>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QRegularExpression>
#include <QStatusBar>
#include <QTabWidget>
#include <QTimer>

#include <functional>

using namespace Qt::StringLiterals;
using namespace GameModes;

class TestFeedback : public QObject
{
    Q_OBJECT

    std::unique_ptr<WindowFixture> f;
    std::unique_ptr<PracticeServer> practice;

    // A shown window connected to a fresh practice server.
    void connectToPractice(const std::function<void(PracticeOptions&)>& tune = nullptr)
    {
        PracticeOptions options;
        options.clock = &f->clock;
        options.simulate = false;
        options.loadSeconds = 0.2;
        if (tune) {
            tune(options);
        }
        practice = std::make_unique<PracticeServer>(options);
        QVERIFY(practice->listen(QHostAddress(QHostAddress::LocalHost), 0));
        f->find<QComboBox>(u"comserver"_s)->setEditText(u"127.0.0.1"_s);
        f->find<QComboBox>(u"comport"_s)->setEditText(QString::number(practice->port()));
        f->find<PasswordBox>(u"txtPWD"_s)->setText(u"practice"_s);
        f->find<QPushButton>(u"cmdconnect"_s)->click();
        f->settle();
        QVERIFY(QTest::qWaitFor([this] { return !f->link().exchange().busy(); }, 10'000));
        QVERIFY(f->state().connected());
        practice->clearRanCommands();
    }
    QStringList logLines() const
    {
        auto* outputs = dynamic_cast<MainOutputs*>(&f->outputs());
        QStringList lines;
        // Oldest first, without "Time: <time> ".
        const QStringList shown = outputs->messageLines();
        for (auto it = shown.crbegin(); it != shown.crend(); ++it) {
            lines.append(it->section(u' ', 2));
        }
        return lines;
    }
    void showPage(const QWidget* page) const { f->window->showPage(page); }
    QString statusLine() const { return f->window->statusBar()->currentMessage(); }
    void waitForTheLine() const
    {
        QVERIFY(QTest::qWaitFor([this] { return !f->link().exchange().busy(); }, 10'000));
    }

private Q_SLOTS:
    void init()
    {
        f = std::make_unique<WindowFixture>();
        f->state().changeOptions([&](Options& o) { o.clearrconnew = false; });
        f->state().changeOptions([&](Options& o) { o.clearmessnew = false; });
        f->dialogs.allow(u"Connected"_s);
        f->window->resize(1280, 800);
        f->window->show();
        QVERIFY(QTest::qWaitForWindowExposed(f->window.get()));
    }
    void cleanup()
    {
        f->verifyNoUnexpectedBoxes();
        QCOMPARE(f->dialogs.pending(), 0);
        f.reset();
        practice.reset();
    }

    // The load holds the line until its answer or the load limit; meanwhile the
    // status bar and the progress window name the map, and the log says when
    // the load began and how it ended.
    void mapLoadShowsItselfUntilItEnds_data()
    {
        QTest::addColumn<QString>("map");
        QTest::addColumn<double>("loadSeconds");
        QTest::addColumn<bool>("loads");
        QTest::addColumn<QString>("endLine");
        QTest::newRow("loaded") << u"mp_decoy"_s << 4.0 << true << u"Map mp_decoy loaded"_s;
        QTest::newRow("the load limit passes")
            << u"mp_decoy"_s << 45.0 << true
            << u"Map mp_decoy: the server did not answer within 30 s; it may still be loading it"_s;
        QTest::newRow("a map the server does not hold")
            << u"mp_nowhere"_s << 4.0 << false
            << u"Map mp_nowhere was not loaded: Can't find map maps/mp/mp_nowhere.d3dbsp"_s;
    }
    void mapLoadShowsItselfUntilItEnds()
    {
        QFETCH(QString, map);
        QFETCH(double, loadSeconds);
        QFETCH(bool, loads);
        QFETCH(QString, endLine);
        connectToPractice([loadSeconds](PracticeOptions& o) {
            o.loadSeconds = loadSeconds;
            o.keepDuringLoad = true;
        });
        MapsTab& maps = f->window->maps();
        showPage(&maps);
        maps.lstmaps()->addItems(MapList::stockMaps());
        maps.lstmaps()->addItem(u"mp_nowhere"_s);
        maps.lstmaps()->setCurrentItem(
            maps.lstmaps()->findItems(map, Qt::MatchExactly).constFirst());

        // What the window shows while the load holds the line, looked at from
        // the event loop the wait pumps.
        QStringList statusSeen;
        QStringList progressSeen;
        QTimer look;
        look.setInterval(2);
        connect(&look, &QTimer::timeout, this, [&] {
            statusSeen.append(statusLine());
            const ProgressWindow& progress = f->window->progress();
            if (progress.isVisible()) {
                progressSeen.append(progress.text() + u'|' + progress.stepText());
            }
        });
        look.start();
        const qsizetype logBefore = logLines().size();
        f->find<QPushButton>(u"cmdmapload"_s)->click();
        f->settle();
        look.stop();

        const QString note = u"Loading map "_s + map + u"\u2026"_s;
        if (loads) {
            QVERIFY2(statusSeen.contains(note), qPrintable(statusSeen.join(u'\n')));
            QVERIFY2(progressSeen.contains(note + u'|'), qPrintable(progressSeen.join(u'\n')));
        }
        QCOMPARE(logLines().mid(logBefore), (QStringList{u"Loading map "_s + map, endLine}));
        QCOMPARE(practice->ranCommands().constFirst(), (u"map "_s + map).toLatin1());
        // Over: nothing of it is left on show.
        QVERIFY(!f->window->progress().isVisible());
        QVERIFY2(!statusLine().contains(u"Loading"_s), qPrintable(statusLine()));
        if (loadSeconds > RconLink::LoadLimitMs / 1000) {
            // Its answer comes after all, as one no command waits for.
            QTRY_VERIFY(f->pane().contains(RconLink::lateNote().trimmed()));
        }
    }

    void whatRestartsTheMapSaysSoInItsTip()
    {
        QStringList tips;
        for (int i = 0; i < switches().size(); ++i) {
            tips.append(f->find<QPushButton>(switches().at(i).control)->toolTip());
        }
        for (const MenuItem& item : menuItems()) {
            tips.append(f->find<QAction>(item.name)->toolTip());
        }
        tips.append(f->find<QPushButton>(u"cmdservsetpass"_s)->toolTip());
        for (const QString& tip : std::as_const(tips)) {
            QVERIFY2(tip.contains(u"restarts the map"_s), qPrintable(tip));
        }
        // The menu shows its items' tips; each names the mode it switches to.
        QVERIFY(f->find<QMenu>(u"mnugamemode"_s)->toolTipsVisible());
        QVERIFY(f->find<QAction>(u"gmsd"_s)->toolTip().contains(u"Search & Destroy"_s));
        QVERIFY(f->find<QAction>(u"gmdm"_s)->toolTip().contains(u" Deathmatch"_s));
        // Removing the password restarts nothing.
        QVERIFY(!f->find<QPushButton>(u"cmdservrempass"_s)->toolTip().contains(u"restart"_s));
    }

    // "12 players · read 21:14:03", on the clock's time of day; "refreshing
    // every N s" while Auto Update runs, and the buttons it greys say why.
    void playerListSaysWhatItHoldsAndWhenItWasRead()
    {
        PlayersTab& players = f->window->players();
        QLabel* line = f->find<QLabel>(u"lblplayercount"_s);
        QCOMPARE(line, players.lblplayercount());
        QCOMPARE(line->text(), u"No player list read yet"_s);
        // The connect's own read of the table fills the list, naming the server.
        connectToPractice();
        showPage(&players);
        const QString server = u"127.0.0.1:"_s + QString::number(practice->port());
        QVERIFY2(line->text().startsWith(QString::number(players.msfplayers()->gridRows() - 1) +
                                         u" players on "_s + server + u" \u00b7 read "_s),
                 qPrintable(line->text()));

        f->clock.setWallTime(QDateTime(QDate(2026, 12, 19), QTime(21, 14, 3)));
        const QTime before = f->clock.wallTime().time();
        f->find<QPushButton>(u"cmdplypop"_s)->click();
        f->settle();
        const QTime after = f->clock.wallTime().time();
        const int rows = players.msfplayers()->gridRows() - 1;
        QVERIFY(rows > 1);
        const QRegularExpression shape(u"^(\\d+) players on "_s +
                                       QRegularExpression::escape(server) +
                                       u" \u00b7 read (.+)$"_s);
        QRegularExpressionMatch read = shape.match(line->text());
        QVERIFY2(read.hasMatch(), qPrintable(line->text()));
        QCOMPARE(read.captured(1).toInt(), rows);
        QStringList times;
        for (QTime t = before; t <= after.addSecs(1); t = t.addSecs(1)) {
            times.append(TimeText::timeOfDay(t));
        }
        QVERIFY2(times.contains(read.captured(2)), qPrintable(line->text()));

        auto* kick = f->find<QPushButton>(u"cmdplykick"_s);
        auto* populate = players.cmdplypop();
        const QString ownTip = populate->toolTip();
        f->state().changeOptions([&](Options& o) { o.autoqplayerint = 10; });
        players.chkautoupdate()->setValue(1);
        QVERIFY(line->text().endsWith(u" \u00b7 refreshing every 10 s"_s));
        QVERIFY(!populate->isEnabled());
        QCOMPARE(populate->toolTip(),
                 u"Greyed while Auto Update reads the list every 10 s: clear Auto Update to "
                 u"populate by hand"_s);
        // The actions are not greyed: the line keeps them apart from the refresh.
        QVERIFY(kick->isEnabled());
        QVERIFY2(!kick->toolTip().contains(u"Greyed"_s), qPrintable(kick->toolTip()));
        // The next tick reads the list again, at a later time.
        const QString first = line->text();
        f->clock.setWallTime(QDateTime(QDate(2026, 12, 19), QTime(22, 0, 0)));
        QTRY_VERIFY_WITH_TIMEOUT(line->text() != first, 5000);
        read = QRegularExpression(u"^\\d+ players? on [^ ]+ \u00b7 read (.+) \u00b7 "_s)
                   .match(line->text());
        QVERIFY2(read.hasMatch(), qPrintable(line->text()));
        times.clear();
        for (int s = 0; s <= 12; ++s) {
            times.append(TimeText::timeOfDay(QTime(22, 0, 0).addSecs(s)));
        }
        QVERIFY2(times.contains(read.captured(1)), qPrintable(line->text()));
        QVERIFY(line->text().endsWith(u" \u00b7 refreshing every 10 s"_s));
        waitForTheLine();

        players.chkautoupdate()->setValue(0);
        QVERIFY(populate->isEnabled());
        QCOMPARE(populate->toolTip(), ownTip);
        QVERIFY(kick->toolTip().isEmpty());
        QVERIFY2(!line->text().contains(u"refreshing"_s), qPrintable(line->text()));

        // A server that does not answer: the line says so, and when it asked.
        PracticeFaults silent;
        silent.silent = true;
        practice->setFaults(silent);
        f->dialogs.expect(u"No response"_s);
        f->dialogs.allow(u"No players"_s);
        populate->click();
        f->settle();
        QVERIFY2(line->text().startsWith(u"No answer to the player list on "_s + server +
                                         u" \u00b7 asked "_s),
                 qPrintable(line->text()));
    }

    // One read of every scr_ dvar fills all five frames with what the server
    // holds, blanks and all, changed flags down; F5 on the page presses it; a
    // Set then sends what is shown, not the stock values.
    void modesPopulateShowsTheServersLimits()
    {
        connectToPractice();
        practice->dvars().set("scr_ctf_timelimit", "45");
        practice->dvars().set("scr_dm_scorelimit", "  75");
        practice->dvars().set("scr_sd_graceperiod", "");
        practice->dvars().set("scr_hq_scorelimit", "300");
        ModesTab& modes = f->window->modes();
        showPage(&modes);
        QCOMPARE(f->find<QPushButton>(kPopulateButton.toString()), modes.cmdmodespop());
        QCOMPARE(shownCaption(modes.cmdmodespop()->text()), kPopulateCaption.toString());
        modes.limitField(Mode::CaptureTheFlag, 0)->setText(u"9"_s);

        QTest::keySequence(f->window.get(), QKeySequence(u"F5"_s));
        waitForTheLine();
        QCOMPARE(practice->ranCommands(), QList<QByteArray>{"dvarlist scr_*"});
        for (const Frame& fr : frames()) {
            for (int i = 0; i < fr.fields.size(); ++i) {
                const TaggedTextBox* box = modes.limitField(fr.mode, i);
                const QString dvar = fr.fields.at(i).dvar;
                QCOMPARE(box->text(),
                         QString::fromLatin1(practice->dvars().value(dvar.toLatin1())));
                QVERIFY2(!box->dataChanged(), qPrintable(dvar));
            }
        }
        QCOMPARE(modes.limitField(Mode::Deathmatch, 0)->text(), u"  75"_s);
        QVERIFY(modes.limitField(Mode::SearchAndDestroy, 0)->text().isEmpty());
        // The progress window said what was asked and is gone.
        QVERIFY(!f->window->progress().isVisible());

        practice->clearRanCommands();
        f->find<QPushButton>(u"cmdsetctf"_s)->click();
        f->settle();
        waitForTheLine();
        QCOMPARE(practice->dvars().value("scr_ctf_scorelimit"), QByteArray("5"));
        QCOMPARE(practice->dvars().value("scr_ctf_timelimit"), QByteArray("45"));
    }
};

QTEST_MAIN(TestFeedback)
#include "tst_feedback.moc"
