// One operation on the line at a time, across the whole window: a second one
// asked for while the first waits for the practice server (throttle on) runs
// whole, after the first, with its own answer; a timer's work asked for then
// is skipped. What the server ran matches the message log.
#include "gui/WindowFixture.h"
#include "link/ServerConnection.h"
#include "messages/MessageCycler.h"
#include "practice-server/PracticeServer.h"
#include "ui/main/Console.h"
#include "ui/main/MainOutputs.h"
#include "ui/maps/MapsTab.h"
#include "ui/messages/MessagesTab.h"
#include "ui/misc/MiscTab.h"
#include "ui/players/PlayersTab.h"
#include "ui/server/ServerTab.h"
#include "ui/toolkit/FlexGrid.h"
#include "ui/toolkit/PasswordBox.h"
#include "ui/toolkit/Tag.h"
#include "ui/toolkit/TaggedCheckBox.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

// One thing a user (or a timer) asks for, and what of the window shows its outcome.
struct Op
{
    QString name;
    // Runs before anything is measured (a list to act on, say).
    std::function<void(WindowFixture&)> prepare;
    std::function<void(WindowFixture&)> ask;
    // What the operation filled or left on screen.
    std::function<QString(WindowFixture&)> shows;
    // Timer-driven: asked for while the line is taken, it is skipped.
    bool timer = false;
};

QString listed(const QListWidget* list)
{
    QStringList items;
    for (int i = 0; i < list->count(); ++i) {
        items.append(list->item(i)->text());
    }
    return items.join(u'|');
}

QString gridText(const FlexGrid* grid)
{
    QStringList rows;
    for (int r = 1; r < grid->gridRows(); ++r) {
        rows.append(grid->rowCells(r).join(u','));
    }
    return rows.join(u'|');
}

QString boxes(WindowFixture& f, const QStringList& names)
{
    QStringList values;
    for (const QString& name : names) {
        if (auto* box = f.window->findChild<TaggedCheckBox*>(name)) {
            values.append(QString::number(box->value()));
        } else {
            values.append(f.find<QLineEdit>(name)->text());
        }
    }
    return values.join(u'|');
}

void click(WindowFixture& f, const QString& name)
{
    f.find<QPushButton>(name)->click();
}

// Picks a stock map in the list and asks for its load.
void loadMap(WindowFixture& f, const QString& map)
{
    QListWidget* maps = f.window->maps().lstmaps();
    if (maps->count() == 0) {
        f.window->maps().cmddefmaps_Click();
    }
    const QList<QListWidgetItem*> found = maps->findItems(map, Qt::MatchExactly);
    QVERIFY(!found.isEmpty());
    maps->setCurrentItem(found.constFirst());
    click(f, u"cmdmapload"_s);
}

// Picks one of the server's configuration files and asks for its exec.
void execCfg(WindowFixture& f, const QString& file)
{
    QComboBox* cfgs = f.window->misc().lstcfgs();
    const int index = cfgs->findText(file);
    QVERIFY2(index >= 0, qPrintable(file));
    cfgs->setCurrentIndex(index);
    f.dialogs.allow(u"Exec CFG"_s);
    click(f, u"cmdcfgexec"_s);
}

const QList<Op>& ops()
{
    static const QList<Op> table = {
        {u"Server Populate"_s, nullptr, [](WindowFixture& f) { click(f, u"cmdservpop"_s); },
         [](WindowFixture& f) {
             return boxes(f, {u"txtservername"_s, u"txtservermotd"_s, u"txtmaxclients"_s});
         }},
        {u"Maps Populate"_s, nullptr, [](WindowFixture& f) { click(f, u"cmdpopmaps"_s); },
         [](WindowFixture& f) { return listed(f.window->maps().lstmaps()); }},
        {u"Weapons Populate"_s, nullptr, [](WindowFixture& f) { click(f, u"cmdpopwep"_s); },
         [](WindowFixture& f) {
             return boxes(f, {u"chkm1garand"_s, u"chkkar98ksniper"_s, u"chkshotgun"_s});
         }},
        {u"Grenades Populate"_s, nullptr, [](WindowFixture& f) { click(f, u"cmdCodOther_1"_s); },
         [](WindowFixture& f) {
             return boxes(f, {u"chkCodOther_0"_s, u"chkCodOther_1"_s});
         }},
        {u"Players Populate"_s, nullptr, [](WindowFixture& f) { click(f, u"cmdplypop"_s); },
         [](WindowFixture& f) { return gridText(f.window->players().msfplayers()); }},
        {u"Server Send"_s,
         [](WindowFixture& f) {
             f.find<QLineEdit>(u"txtmaxclients"_s)->setText(u"18"_s);
             f.dialogs.allow(u"Send to Server?"_s);
         },
         [](WindowFixture& f) { click(f, u"cmdservsetbasics"_s); },
         [](WindowFixture& f) { return boxes(f, {u"txtmaxclients"_s}); }},
        {u"Menu Friendly Fire Off"_s, nullptr,
         [](WindowFixture& f) { f.window->findChild<QAction*>(u"commFFOFF"_s)->trigger(); },
         nullptr},
        {u"Typed command"_s, nullptr,
         [](WindowFixture& f) {
             f.find<QComboBox>(u"comdirect"_s)->setEditText(u"serverinfo"_s);
             f.window->console().cmdsend_Click();
         },
         [](WindowFixture& f) {
             return QString::number(f.pane().count(u"Server info settings:"_s));
         }},
        {u"Kick"_s,
         [](WindowFixture& f) {
             click(f, u"cmdplypop"_s);
             QTRY_VERIFY(!f.link().exchange().busy());
             f.window->players().msfplayers()->setGridRow(1);
         },
         [](WindowFixture& f) { click(f, u"cmdplykick"_s); },
         [](WindowFixture& f) { return gridText(f.window->players().msfplayers()); }},
        {u"One-off message"_s, [](WindowFixture& f) { f.dialogs.expectInput(u"Anyone?"_s); },
         [](WindowFixture& f) { f.window->messages().cmdmessage_Click(); }, nullptr},
        {u"Map Restart"_s, nullptr, [](WindowFixture& f) { click(f, u"cmdrestartmap"_s); },
         nullptr},
        // Another map, another file: another request, which waits its turn.
        {u"Load Toujane"_s, nullptr, [](WindowFixture& f) { loadMap(f, u"mp_toujane"_s); },
         nullptr},
        {u"Load Carentan"_s, nullptr, [](WindowFixture& f) { loadMap(f, u"mp_carentan"_s); },
         nullptr},
        {u"Exec server"_s, nullptr, [](WindowFixture& f) { execCfg(f, u"server"_s); }, nullptr},
        {u"Exec match"_s, nullptr, [](WindowFixture& f) { execCfg(f, u"match"_s); }, nullptr},
        {u"Player refresh"_s, nullptr,
         [](WindowFixture& f) { f.window->players().tmrplayer_Timer(); },
         [](WindowFixture& f) { return gridText(f.window->players().msfplayers()); }, true},
    };
    return table;
}

const Op& op(const QString& name)
{
    for (const Op& o : ops()) {
        if (o.name == name) {
            return o;
        }
    }
    qFatal("no operation %s", qPrintable(name));
}

// What one run left: the server's record, the message log, what each shows.
struct Run
{
    QList<QByteArray> ran;
    QStringList log;
    QStringList shows;
    QString pane;
    QStringList serverLog;
};

} // namespace

class TestLine : public QObject
{
    Q_OBJECT

private:
    // Nothing runs or waits on the line and the boxes it left have been shown.
    static bool settled(const WindowFixture& f)
    {
        return !f.link().exchange().busy() && !f.link().exchange().boxesPending();
    }

    // A practice server on the window's clock, without the player simulation.
    static PracticeOptions practiceOptions(const WindowFixture& f)
    {
        PracticeOptions options;
        options.clock = &f.clock;
        options.simulate = false;
        options.loadSeconds = 0.2;
        return options;
    }
    static void listenOrDie(PracticeServer& practice)
    {
        if (!practice.listen(QHostAddress(QHostAddress::LocalHost), 0)) {
            qFatal("no port for the practice server");
        }
    }
    // The connection row's Connect towards the practice server, to its end.
    static void connectWindow(WindowFixture& f, const PracticeServer& practice)
    {
        f.find<QComboBox>(u"comserver"_s)->setEditText(u"127.0.0.1"_s);
        f.find<QComboBox>(u"comport"_s)->setEditText(QString::number(practice.port()));
        f.find<PasswordBox>(u"txtPWD"_s)->setText(u"practice"_s);
        f.find<QPushButton>(u"cmdconnect"_s)->click();
        QTRY_VERIFY_WITH_TIMEOUT(settled(f), 10'000);
        QVERIFY(f.state().connected());
    }

    static QStringList logLines(WindowFixture& f)
    {
        auto* outputs = dynamic_cast<MainOutputs*>(&f.outputs());
        QStringList lines;
        // Newest first on screen; oldest first here, without the time stamps.
        const QStringList shown = outputs->messageLines();
        for (auto it = shown.crbegin(); it != shown.crend(); ++it) {
            lines.append(it->section(u' ', 2));
        }
        return lines;
    }

    // A fresh window and server; `first`, and `second` asked for inside the
    // first's wait when given.
    static Run
    runOps(const QList<QString>& names, bool inside,
           const std::function<void(PracticeOptions&)>& tune = nullptr,
           const std::function<void(WindowFixture&, PracticeServer&)>& meanwhile = nullptr)
    {
        Run run;
        WindowFixture f;
        f.state().changeOptions([&](Options& o) { o.clearrconnew = false; });
        f.state().changeOptions([&](Options& o) { o.clearmessnew = false; });
        f.dialogs.allow(u"Slow Server Response"_s);
        PracticeOptions options;
        options.clock = &f.clock;
        options.simulate = false;
        options.loadSeconds = 0.2;
        if (tune) {
            tune(options);
        }
        PracticeServer practice(options);
        if (!practice.listen(QHostAddress(QHostAddress::LocalHost), 0)) {
            qFatal("no port for the practice server");
        }
        QStringList serverLines;
        connect(&practice, &PracticeServer::logged, &practice,
                [&serverLines](const QString& line) { serverLines.append(line); });
        f.find<QComboBox>(u"comserver"_s)->setEditText(u"127.0.0.1"_s);
        f.find<QComboBox>(u"comport"_s)->setEditText(QString::number(practice.port()));
        f.find<PasswordBox>(u"txtPWD"_s)->setText(u"practice"_s);
        f.find<QPushButton>(u"cmdconnect"_s)->click();
        if (!QTest::qWaitFor([&] { return settled(f); }, 10'000)) {
            qFatal("connect did not end");
        }
        for (const QString& name : names) {
            if (op(name).prepare) {
                op(name).prepare(f);
            }
        }
        practice.clearRanCommands();
        const qsizetype logBefore = logLines(f).size();

        bool secondAsked = false;
        QMetaObject::Connection trigger;
        if (inside && names.size() >= 2) {
            trigger =
                connect(&practice, &PracticeServer::logged, &practice, [&](const QString& line) {
                    if (secondAsked || !line.contains(u"<- "_s)) {
                        return;
                    }
                    secondAsked = true;
                    QTimer::singleShot(0, f.window.get(), [&] {
                        for (qsizetype i = 1; i < names.size(); ++i) {
                            op(names.at(i)).ask(f);
                        }
                        if (meanwhile) {
                            meanwhile(f, practice);
                        }
                    });
                });
        }
        op(names.at(0)).ask(f);
        if (!inside) {
            for (qsizetype i = 1; i < names.size(); ++i) {
                op(names.at(i)).ask(f);
            }
        }
        // Whatever waited its turn runs from the event loop.
        if (!QTest::qWaitFor([&] { return (!inside || secondAsked) && settled(f); }, 30'000)) {
            run.log.append(u"THE LINE STAYED TAKEN"_s);
        }
        QTest::qWait(50);
        QObject::disconnect(trigger);
        run.ran = practice.ranCommands();
        run.pane = f.pane();
        run.serverLog = serverLines;
        run.log = logLines(f).mid(logBefore);
        for (const QString& name : names) {
            run.shows.append(op(name).shows ? op(name).shows(f) : QString());
        }
        if (!f.dialogs.unexpected().isEmpty()) {
            qWarning("unexpected boxes: %s", qPrintable(f.dialogs.unexpected().join(u'\n')));
            run.log.append(u"UNEXPECTED BOX"_s);
        }
        return run;
    }

private Q_SLOTS:
    void secondAskedInsideTheFirstsWait_data()
    {
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("second");
        const QList<QPair<QString, QString>> pairs = {
            {u"Server Populate"_s, u"Maps Populate"_s},
            {u"Maps Populate"_s, u"Server Populate"_s},
            {u"Weapons Populate"_s, u"Grenades Populate"_s},
            {u"Grenades Populate"_s, u"Weapons Populate"_s},
            {u"Server Send"_s, u"Menu Friendly Fire Off"_s},
            {u"Menu Friendly Fire Off"_s, u"Server Send"_s},
            {u"Players Populate"_s, u"Typed command"_s},
            {u"Typed command"_s, u"Server Populate"_s},
            {u"Kick"_s, u"One-off message"_s},
            {u"One-off message"_s, u"Maps Populate"_s},
            {u"Player refresh"_s, u"Typed command"_s},
            {u"Server Populate"_s, u"Player refresh"_s},
            {u"Weapons Populate"_s, u"Kick"_s},
            {u"Load Toujane"_s, u"Load Carentan"_s},
            {u"Exec server"_s, u"Exec match"_s},
        };
        for (const auto& [a, b] : pairs) {
            QTest::newRow(qPrintable(a + u" then "_s + b)) << a << b;
        }
    }
    void secondAskedInsideTheFirstsWait()
    {
        QFETCH(QString, first);
        QFETCH(QString, second);
        const Run alone1 = runOps({first}, false);
        const Run alone2 = runOps({second}, false);
        const Run pair = runOps({first, second}, true);

        QVERIFY2(!alone1.ran.isEmpty(), qPrintable(first));
        const bool skipped = op(second).timer;
        // Whole and in order: the first's commands, then the second's (a
        // timer's work asked for meanwhile is skipped, not run inside).
        QList<QByteArray> ran = alone1.ran;
        QStringList log = alone1.log;
        if (!skipped) {
            ran += alone2.ran;
            log += alone2.log;
        }
        QCOMPARE(pair.ran, ran);
        QCOMPARE(pair.log, log);
        // Each with its own answer: the screen shows what each showed alone.
        QCOMPARE(pair.shows.at(0), alone1.shows.at(0));
        if (!skipped) {
            QCOMPARE(pair.shows.at(1), alone2.shows.at(0));
        }
    }

    // One click, one action: asked again while it waits, it is not queued twice.
    void sameOperationAskedTwiceRunsOnce()
    {
        const Run first = runOps({u"Server Populate"_s}, false);
        const Run maps = runOps({u"Maps Populate"_s}, false);
        const Run pair =
            runOps({u"Server Populate"_s, u"Maps Populate"_s, u"Maps Populate"_s}, true);
        QCOMPARE(pair.ran, first.ran + maps.ran);
    }

    // The connection ends while an operation waits its turn: it does not run,
    // and the message log says so.
    void disconnectDropsWhatWaitsAndSaysSo()
    {
        const Run run = runOps({u"Server Populate"_s, u"Maps Populate"_s}, true, nullptr,
                               [](WindowFixture& f, PracticeServer&) {
                                   f.dialogs.allow(u"Not connected"_s);
                                   f.find<QPushButton>(u"cmdconnect"_s)->click();
                               });
        QVERIFY2(run.log.contains(u"Not run, the connection ended: Maps Populate"_s),
                 qPrintable(run.log.join(u'\n')));
        QVERIFY(!run.ran.contains("dir maps/mp d3dbsp"));
    }

    // A map load holds the line: nothing is sent until the load's answer comes,
    // whether the server would keep what came meanwhile or drop it.
    void mapLoadHoldsTheLine_data()
    {
        QTest::addColumn<bool>("keeps");
        QTest::newRow("a server that keeps what comes during a load") << true;
        QTest::newRow("a server that drops it") << false;
    }
    void mapLoadHoldsTheLine()
    {
        QFETCH(bool, keeps);
        const auto tune = [keeps](PracticeOptions& o) {
            o.loadSeconds = 4.0;
            o.keepDuringLoad = keeps;
        };
        const Run populate = runOps({u"Server Populate"_s}, false, tune);
        const Run pair = runOps({u"Map Restart"_s, u"Server Populate"_s}, true, tune);
        QCOMPARE(pair.ran, QList<QByteArray>{"map_restart"} + populate.ran);
        QCOMPARE(pair.log, QStringList{u"Map Restart"_s} + populate.log);
        QCOMPARE(pair.shows.at(1), populate.shows.at(0));
        for (const QString& line : pair.serverLog) {
            QVERIFY2(!line.contains(u"loading the map"_s), qPrintable(line));
        }
    }

    // An answer that comes after its command gave up on it (a question asked
    // again after 3 s, answered after 3.5 s) is shown as late, never taken for
    // the next command; a command that acts goes once and waits for it.
    void delayedAnswersBelongToTheirCommands()
    {
        const auto slow = [](PracticeOptions& o) { o.faults.delayMs = 3500; };
        const Run alone = runOps({u"Server Populate"_s}, false);
        const Run slowRun = runOps({u"Server Populate"_s, u"Kick"_s}, true, slow);
        QCOMPARE(slowRun.shows.at(0), alone.shows.at(0));
        QCOMPARE(slowRun.ran.count("clientkick 0") + slowRun.ran.count("clientkick 1"), 1);
        QVERIFY(slowRun.pane.contains(RconLink::lateNote().trimmed()));
        QVERIFY2(slowRun.log.constLast().startsWith(u"Player "_s) ||
                     slowRun.log.constLast().contains(u"kick"_s, Qt::CaseInsensitive),
                 qPrintable(slowRun.log.join(u'\n')));
    }

    // A server that never goes quiet: the answer ends at its time limit, says
    // it was cut, and the operation after it still runs.
    // A server that never goes quiet (a datagram every 250 ms) no longer
    // holds each answer to the ten-second limit: the game's last, shorter
    // piece ends it, and what comes after is shown as late.
    void dripDoesNotHoldTheAnswer()
    {
        const Run run = runOps({u"Players Populate"_s, u"Maps Populate"_s}, true,
                               [](PracticeOptions& o) { o.faults.dripMs = 250; });
        QVERIFY2(!run.pane.contains(u"was cut"_s), qPrintable(run.pane.right(400)));
        QVERIFY(run.pane.contains(RconLink::lateNote().trimmed()));
        QVERIFY(run.pane.contains(u"drip"_s));
        QVERIFY(run.ran.contains("dir maps/mp d3dbsp"));
    }

    // Disconnect while a map load keeps the server silent (20 s on the game's
    // clock): the load's operation ends there, quietly, and the next Connect's
    // first datagram goes out as soon as the send spacing allows, not once the
    // load is over.
    void connectAfterADisconnectDuringALoadGoesOutAtOnce()
    {
        WindowFixture f;
        f.dialogs.allow(u"Slow Server Response"_s);
        PracticeOptions options = practiceOptions(f);
        options.loadSeconds = 20.0;
        PracticeServer practice(options);
        listenOrDie(practice);
        connectWindow(f, practice);
        if (QTest::currentTestFailed()) {
            return;
        }
        bool loading = false;
        std::optional<qint64> connectAskedMs;
        std::optional<qint64> firstArrivalMs;
        std::optional<qint64> restartArrivalMs;
        connect(&practice, &PracticeServer::logged, &practice, [&](const QString& line) {
            if (line.contains(u"loading "_s)) {
                loading = true;
            }
            if (!restartArrivalMs && line.contains(u"<- "_s) && line.contains(u"map_restart"_s)) {
                restartArrivalMs = f.clock.nowMs();
            }
            if (connectAskedMs && !firstArrivalMs && line.contains(u"<- "_s)) {
                firstArrivalMs = f.clock.nowMs();
            }
        });
        bool loadOver = false;
        connect(&practice, &PracticeServer::logged, &practice,
                [&](const QString& line) { loadOver = loadOver || line.contains(u" loaded "_s); });
        auto* button = f.find<QPushButton>(u"cmdconnect"_s);
        click(f, u"cmdrestartmap"_s);
        QTRY_VERIFY_WITH_TIMEOUT(loading, 10'000);
        // The click only asked for the restart: the load is still on.
        QVERIFY(!loadOver);
        // Disconnect, then Connect at once.
        button->click();
        QVERIFY(!f.state().connected());
        connectAskedMs = f.clock.nowMs();
        button->click();
        QTRY_VERIFY_WITH_TIMEOUT(firstArrivalMs.has_value(), 10'000);
        // It went out without waiting for the load (20 s on this clock): how
        // soon, within one send spacing, bench_many_lines measures on a quiet
        // machine; here one real millisecond of a loaded machine counts twenty.
        const qint64 after = *firstArrivalMs - *connectAskedMs;
        QVERIFY2(after < 5'000, qPrintable(QString::number(after)));
        // Not so soon that the game's throttle would drop it.
        QVERIFY(restartArrivalMs.has_value());
        const qint64 gap = *firstArrivalMs - *restartArrivalMs;
        QVERIFY2(gap >= RconLink::ServerThrottleMs, qPrintable(QString::number(gap)));
        // The new connect's questions would wait out the load: the user ends it.
        f.window->connection().disconnect();
        QTRY_VERIFY_WITH_TIMEOUT(settled(f), 10'000);
        QVERIFY2(f.dialogs.boxes().isEmpty(), qPrintable(f.dialogs.titles().join(u", "_s)));
        f.verifyNoUnexpectedBoxes();
    }

    // A "No response" box left open does not hold the line: the player refresh
    // and the message cycler's tick that came due while the operation waited
    // run while the box is still open, and neither is lost.
    void timersRunWhileANoResponseBoxIsOpen()
    {
        // A saved set of messages for the cycle.
        QTemporaryDir keys;
        QTemporaryDir work;
        {
            QFile ini(QDir(work.path()).filePath(u"tallowmere.ini"_s));
            QVERIFY(ini.open(QIODevice::WriteOnly | QIODevice::Truncate));
            ini.write("[options]\nsavercon=0\nsavemessages=0\n"
                      "[set0]\nname=A\nmess0=cycled one\nmess1=cycled two\nmess2=\n");
        }
        WindowFixture f(keys.path(), work.path());
        f.window->load();
        f.dialogs.allow(u"Slow Server Response"_s);
        PracticeServer practice(practiceOptions(f));
        listenOrDie(practice);
        connectWindow(f, practice);
        if (QTest::currentTestFailed()) {
            return;
        }
        PlayersTab& players = f.window->players();
        MessageCycler& cycler = f.window->messages().cycler();
        f.dialogs.expect(u"Start Message Cycler"_s);
        f.window->messages().cmdmessstart()->click();
        QVERIFY(cycler.running());
        QStringList ended;
        connect(&f.link().exchange(), &Exchange::operationEnded, &practice,
                [&ended](const QString&, const QString& label, Exchange::Ended how) {
                    if (how == Exchange::Ended::Finished) {
                        ended.append(label);
                    }
                });
        QList<MessageCycler::Tick> ticks;
        connect(&cycler, &MessageCycler::tickEnded, &practice,
                [&ticks](MessageCycler::Tick tick) { ticks.append(tick); });
        const auto bothRan = [&ended] {
            return ended.contains(u"Player Refresh"_s) && ended.contains(u"Message Cycle"_s);
        };

        bool ranWhileOpen = false;
        bool lineFreeWhileOpen = false;
        f.dialogs.expect(u"No response"_s);
        f.dialogs.setWhileOpen([&](const ScriptedDialogs::Box& box) {
            if (box.title != u"No response"_s) {
                return;
            }
            // The populate that left it has let go of the line (another may
            // have started since: the box holds nothing back).
            lineFreeWhileOpen = f.link().exchange().running() != u"Server Populate"_s;
            // The server answers again, and the refresh's next tick comes
            // while the box is open; the cycler tries its held tick again itself.
            practice.setFaults({});
            // The line frees itself while the box stays open (the cycler's
            // retry may take it first); the refresh's tick then runs.
            const bool freed =
                QTest::qWaitFor([&f] { return !f.link().exchange().busy(); }, 10'000);
            lineFreeWhileOpen = lineFreeWhileOpen && freed;
            players.tmrplayer_Timer();
            ranWhileOpen = QTest::qWaitFor(bothRan, 10'000);
        });

        bool dueAsked = false;
        connect(&practice, &PracticeServer::logged, &practice, [&](const QString& line) {
            if (dueAsked || !line.contains(u"ignored: silent fault"_s)) {
                return;
            }
            dueAsked = true;
            // Both come due while the operation waits for the silent server.
            QTimer::singleShot(0, &practice, [&] {
                players.tmrplayer_Timer();
                cycler.tmrmessage_Timer();
            });
        });
        PracticeFaults silent;
        silent.silent = true;
        practice.setFaults(silent);
        click(f, u"cmdservpop"_s);
        QTRY_VERIFY_WITH_TIMEOUT(settled(f) && f.dialogs.pending() == 0, 30'000);
        f.dialogs.setWhileOpen({});

        QVERIFY(dueAsked);
        QVERIFY(lineFreeWhileOpen);
        QVERIFY2(ranWhileOpen, qPrintable(ended.join(u", "_s)));
        // The tick held by the operation was tried again, not dropped.
        QVERIFY(!ticks.isEmpty());
        QCOMPARE(ticks.constFirst(), MessageCycler::Tick::LinkBusy);
        QVERIFY(ticks.constLast() != MessageCycler::Tick::LinkBusy);
        QCOMPARE(ended.count(u"Message Cycle"_s), 1);
        f.verifyNoUnexpectedBoxes();
    }

    // Two servers, two links, each with its own line: an operation on each at
    // once takes about as long as the longer of the two alone.
    void twoLinesRunSideBySide()
    {
        ScriptedDialogs dialogs;
        ScaledClock clock(WindowFixture::Speed);
        struct Server
        {
            std::unique_ptr<PracticeServer> practice;
            std::unique_ptr<RconLink> link;
            int commands = 0;
        };
        QList<std::shared_ptr<Server>> servers;
        for (int commands : {4, 6}) {
            auto server = std::make_shared<Server>();
            PracticeOptions options;
            options.clock = &clock;
            options.simulate = false;
            server->practice = std::make_unique<PracticeServer>(options);
            listenOrDie(*server->practice);
            server->link = std::make_unique<RconLink>(dialogs, clock);
            server->link->setPasswordSource([] { return u"practice"_s; });
            server->commands = commands;
            RconLink& link = *server->link;
            const quint16 port = server->practice->port();
            const std::optional<QString> opened =
                OnLine::run(link, [&link, port] { return link.open(u"127.0.0.1"_s, port); });
            QVERIFY(opened && opened->isEmpty());
            servers.append(server);
        }
        // Its commands, one after the other, each answered; the time it took.
        const auto ask = [](Server& server, bool& answeredAll) {
            RconLink& link = *server.link;
            return link.exchange().request(
                u"Ask"_s, u"Ask"_s,
                [&link, &answeredAll, n = server.commands]() -> QCoro::Task<void> {
                    for (int i = 0; i < n; ++i) {
                        const RconLink::Reply reply = co_await link.sendinfo(u"serverinfo"_s, true);
                        answeredAll = answeredAll && reply.answered();
                    }
                });
        };
        const auto timed = [&](const QList<int>& which) {
            QList<bool> all(servers.size(), true);
            const qint64 start = clock.nowMs();
            for (int i : which) {
                bool& flag = all[i];
                ask(*servers.at(i), flag);
            }
            const bool ended = QTest::qWaitFor(
                [&] {
                    return std::none_of(servers.cbegin(), servers.cend(), [](const auto& s) {
                        return s->link->exchange().busy() || s->link->exchange().boxesPending();
                    });
                },
                60'000);
            const bool ok =
                ended && std::all_of(all.cbegin(), all.cend(), [](bool b) { return b; });
            return ok ? clock.nowMs() - start : qint64{-1};
        };
        const qint64 first = timed({0});
        const qint64 second = timed({1});
        const qint64 both = timed({0, 1});
        QVERIFY2(first > 0 && second > 0 && both > 0,
                 qPrintable(u"%1 %2 %3"_s.arg(first).arg(second).arg(both)));
        const qint64 longer = std::max(first, second);
        // Side by side, not one after the other.
        QVERIFY2(
            both < longer + std::min(first, second) / 2,
            qPrintable(u"alone %1 and %2 ms, together %3 ms"_s.arg(first).arg(second).arg(both)));
        QVERIFY2(
            static_cast<double>(both) <= 1.2 * static_cast<double>(longer),
            qPrintable(u"alone %1 and %2 ms, together %3 ms"_s.arg(first).arg(second).arg(both)));
        QVERIFY2(dialogs.boxes().isEmpty(), qPrintable(dialogs.titles().join(u", "_s)));
    }
};

QTEST_MAIN(TestLine)
#include "tst_line.moc"
