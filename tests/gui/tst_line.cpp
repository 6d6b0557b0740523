// One operation on the line at a time, across the whole window: a second one
// asked for while the first waits for the practice server (throttle on) runs
// whole, after the first, with its own answer; a timer's work asked for then
// is skipped. What the server ran matches the message log.
#include "gui/WindowFixture.h"
#include "practice-server/PracticeServer.h"
#include "ui/main/Console.h"
#include "ui/main/MainOutputs.h"
#include "ui/maps/MapsTab.h"
#include "ui/messages/MessagesTab.h"
#include "ui/players/PlayersTab.h"
#include "ui/server/ServerTab.h"
#include "ui/toolkit/FlexGrid.h"
#include "ui/toolkit/PasswordBox.h"
#include "ui/toolkit/Tag.h"
#include "ui/toolkit/TaggedCheckBox.h"

#include <QAction>
#include <QListWidget>
#include <QTimer>

#include <functional>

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
        if (!QTest::qWaitFor([&] { return !f.link().exchange().busy(); }, 10'000)) {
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
        if (!QTest::qWaitFor(
                [&] { return (!inside || secondAsked) && !f.link().exchange().busy(); }, 30'000)) {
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
    void dripEndsAtTheAnswerLimit()
    {
        const Run run = runOps({u"Players Populate"_s, u"Maps Populate"_s}, true,
                               [](PracticeOptions& o) { o.faults.dripMs = 250; });
        QVERIFY2(run.pane.contains(u"was cut: it went on for over 10 seconds"_s),
                 qPrintable(run.pane.right(400)));
        QVERIFY(run.ran.contains("dir maps/mp d3dbsp"));
    }
};

QTEST_MAIN(TestLine)
#include "tst_line.moc"
