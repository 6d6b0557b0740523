// Scheduled tasks: when each is due, the [tasks] section, a week of them on the
// fast clock (each at its minute, none twice), the ones missed while the program
// was closed (told once, not run late), and a run through the lines against
// practice servers.
#include "common/Clock.h"
#include "link/RconLink.h"
#include "practice-server/PracticeServer.h"
#include "settings/IniFile.h"
#include "state/SharedState.h"
#include "support/OnLine.h"
#include "support/RecordingOutputs.h"
#include "support/ScriptedDialogs.h"
#include "tasks/TaskRunner.h"
#include "tasks/TaskScheduler.h"
#include "tasks/TaskStore.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Monday 4 January 2027, midnight.
const QDateTime kMonday(QDate(2027, 1, 4), QTime(0, 0));

// A text that doesn't parse ends the whole test program through qFatal instead of failing one
// test, so pass only valid forms here. The invalid ones are checked in storedForms, which calls
// fromStored itself.
TaskWhen when(QStringView stored)
{
    const std::optional<TaskWhen> w = TaskWhen::fromStored(stored);
    if (!w) {
        qFatal("not a time: %s", qPrintable(stored.toString()));
    }
    return *w;
}

// Sets only name, server, action and time. The other fields, such as enabled and handledUpTo, keep
// the defaults of ScheduledTask, so a test that needs a starting point for the scheduler sets
// handledUpTo itself.
ScheduledTask task(const QString& name, QStringView stored)
{
    ScheduledTask t;
    t.name = name;
    t.servers = {u"127.0.0.1:28960"_s};
    t.action = {FleetAction::Kind::Command, u"g_gametype"_s};
    t.when = when(stored);
    return t;
}

// The week's tasks of the tests, and an oracle that knows their rules minute by minute.
QList<ScheduledTask> weekTasks()
{
    // The positions matter: dueAt switches on the same indexes, and the tests name the tasks by
    // them, so a new or moved entry needs the matching change there.
    return {task(u"nightly"_s, u"daily 03:30"), task(u"noon"_s, u"weekdays 1,3,5 12:00"),
            task(u"three-hourly"_s, u"every 180"), task(u"once"_s, u"once 2027-01-06T18:45")};
}
// States the rules of weekTasks a second time without using TaskWhen, so the week's test doesn't
// check the scheduler against its own arithmetic. The minute must have zero seconds, since the
// times are compared exactly. An index without a case is never due.
bool dueAt(int index, const QDateTime& minute)
{
    const QTime t = minute.time();
    // Qt numbers the days from Monday as 1 to Sunday as 7, the same numbers the stored weekdays
    // form uses.
    const int day = minute.date().dayOfWeek();
    switch (index) {
    case 0:
        return t == QTime(3, 30);
    case 1:
        return (day == 1 || day == 3 || day == 5) && t == QTime(12, 0);
    case 2:
        // Slots count from midnight: 12:00 is minute 720, and 720 % 180 is 0. Midnight is a slot
        // too, which makes eight a day.
        return (t.hour() * 60 + t.minute()) % 180 == 0;
    case 3:
        return minute == QDateTime(QDate(2027, 1, 6), QTime(18, 45));
    }
    return false;
}

} // namespace

// Qt Test runs each private slot as a test and takes a slot ending in _data as the rows for its
// namesake. The class has no fields, so each test builds its own clock, scheduler, files and
// servers, and none depends on another having run.
class TestTasks : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The rows hold nextAfter to a time strictly later than the one given: exactly at a due
    // minute, or seconds into it, the answer is the following run. An invalid QDateTime in the
    // last column means there is no further run.
    void nextAfter_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QDateTime>("after");
        QTest::addColumn<QDateTime>("next");
        const QDate mon = kMonday.date();
        const auto at = [](QDate d, int h, int m, int s = 0) {
            return QDateTime(d, QTime(h, m, s));
        };
        QTest::newRow("daily, later today") << u"daily 03:30"_s << at(mon, 2, 0) << at(mon, 3, 30);
        QTest::newRow("daily, at its minute: tomorrow")
            << u"daily 03:30"_s << at(mon, 3, 30) << at(mon.addDays(1), 3, 30);
        QTest::newRow("daily, seconds into its minute")
            << u"daily 03:30"_s << at(mon, 3, 30, 20) << at(mon.addDays(1), 3, 30);
        QTest::newRow("weekdays, the next chosen day")
            << u"weekdays 1,3,5 12:00"_s << at(mon.addDays(1), 13, 0) << at(mon.addDays(2), 12, 0);
        // Friday 12:00 is itself a due minute, so it is passed over, and the next chosen day is
        // Monday of the week after.
        QTest::newRow("weekdays, over the weekend")
            << u"weekdays 1,3,5 12:00"_s << at(mon.addDays(4), 12, 0) << at(mon.addDays(7), 12, 0);
        QTest::newRow("weekdays, Sunday only")
            << u"weekdays 7 23:59"_s << at(mon, 0, 0) << at(mon.addDays(6), 23, 59);
        QTest::newRow("every 15, counted from midnight")
            << u"every 15"_s << at(mon, 10, 7, 30) << at(mon, 10, 15);
        QTest::newRow("every 15, on a slot") << u"every 15"_s << at(mon, 10, 15) << at(mon, 10, 30);
        // The slots don't run on across days. The day's last one is 205 * 7 = 1435 minutes, or
        // 23:55; counting on would give 00:02, but the count starts again at 00:00.
        QTest::newRow("every 7, the day's last slot then midnight")
            << u"every 7"_s << at(mon, 23, 58) << at(mon.addDays(1), 0, 0);
        QTest::newRow("once, ahead")
            << u"once 2027-01-05T03:30"_s << at(mon, 0, 0) << at(mon.addDays(1), 3, 30);
        QTest::newRow("once, past")
            << u"once 2027-01-05T03:30"_s << at(mon.addDays(1), 3, 30) << QDateTime();
    }
    void nextAfter()
    {
        QFETCH(QString, stored);
        QFETCH(QDateTime, after);
        QFETCH(QDateTime, next);
        const std::optional<QDateTime> found = when(stored).nextAfter(after);
        // An empty result becomes an invalid QDateTime, which compares equal to the invalid one in
        // the "once, past" row.
        QCOMPARE(found.value_or(QDateTime()), next);
    }

    void storedForms_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<QString>("shown");
        QTest::newRow("daily") << u"daily 03:30"_s << true << u"Daily at 03:30"_s;
        // The days are given out of order on purpose: the description must list them in the order
        // of the week.
        QTest::newRow("weekdays") << u"weekdays 5,1,3 12:00"_s << true
                                  << u"Mon, Wed, Fri at 12:00"_s;
        QTest::newRow("every") << u"every 15"_s << true << u"Every 15 minutes"_s;
        QTest::newRow("once") << u"once 2027-01-05T03:30"_s << true
                              << u"Once at 2027-01-05 03:30"_s;
        QTest::newRow("no such day") << u"weekdays 8 12:00"_s << false << QString();
        QTest::newRow("every 0") << u"every 0"_s << false << QString();
        QTest::newRow("no time") << u"daily"_s << false << QString();
        QTest::newRow("a bad hour") << u"daily 25:00"_s << false << QString();
    }
    void storedForms()
    {
        QFETCH(QString, stored);
        QFETCH(bool, valid);
        QFETCH(QString, shown);
        const std::optional<TaskWhen> w = TaskWhen::fromStored(stored);
        QCOMPARE(w.has_value(), valid);
        if (w) {
            QCOMPARE(w->describe(), shown);
            // Compares values, not texts, so the written form may differ from the row's, as with
            // the days 5,1,3, as long as it reads back to the same time.
            QCOMPARE(TaskWhen::fromStored(w->stored()), w);
        }
    }

    void theSectionOfTheSettingsFile()
    {
        QTemporaryDir dir;
        IniFile ini(dir.filePath(u"tallowmere.ini"_s));
        QVERIFY(ini.write(u"servers", u"server1", u"127.0.0.1").ok());
        QList<ScheduledTask> tasks = weekTasks();
        // The colon and comma in the message also serve as separators in stored times and days, so
        // the comparison after reading shows that they survive in free text.
        tasks[0].action = {FleetAction::Kind::Say, u"Restart at 03:30, back in a minute"_s};
        tasks[0].servers.append(u"10.0.0.2:28961"_s);
        tasks[1].enabled = false;
        // The five seconds are there to show that the handled time is not cut to its minute when
        // stored.
        tasks[2].handledUpTo = QDateTime(kMonday.date(), QTime(9, 0, 5));
        // The last argument is the number of tasks the file already holds: 0 here, and all four in
        // the shorter write at the end of the test.
        QVERIFY(TaskStore::write(ini, tasks, 0).ok());
        QCOMPARE(TaskStore::read(ini), tasks);
        // Other sections stay as they were; no password is kept with a task.
        QCOMPARE(ini.read(u"servers", u"server1", 100).value_or(QString()), u"127.0.0.1"_s);
        QFile file(ini.path());
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray text = file.readAll();
        QVERIFY(text.contains("[tasks]"));
        QVERIFY(!text.contains("[rcon]"));
        QVERIFY(!text.contains("practice"));
        // Closed before the next write, because an open handle can keep a file from being replaced
        // on Windows.
        file.close();

        // Fewer tasks: the next read stops after them.
        QVERIFY(TaskStore::write(ini, tasks.mid(0, 1), static_cast<int>(tasks.size())).ok());
        QCOMPARE(TaskStore::read(ini), tasks.mid(0, 1));
    }

    // Waiting out seven days even at twenty times the speed would take over eight hours, so the
    // loop jumps the clock to just before each due time and leaves only the last second to the
    // scheduler's timer. What fired is then compared with a list worked out minute by minute from
    // dueAt.
    void aWeekOnTheFastClock()
    {
        constexpr double kScale = 20.0;
        ScaledClock clock(kScale);
        clock.setWallTime(kMonday);
        TaskScheduler scheduler(clock);
        QList<ScheduledTask> tasks = weekTasks();
        for (ScheduledTask& t : tasks) {
            // The clock starts at this same moment, so nothing lies between the two to be missed,
            // and Monday's 00:00 slot counts as handled.
            t.handledUpTo = kMonday;
        }
        scheduler.setTasks(tasks);
        struct Fired
        {
            int index;
            QDateTime due;
            QDateTime at;
        };
        QList<Fired> fired;
        connect(&scheduler, &TaskScheduler::due, this, [&](int index, const QDateTime& due) {
            fired.append({index, due, clock.wallTime()});
        });
        QSignalSpy missed(&scheduler, &TaskScheduler::missed);
        scheduler.start();
        QCOMPARE(missed.size(), 0);

        const QDateTime end = kMonday.addDays(7);
        int events = 0;
        while (true) {
            const std::optional<QDateTime> next = scheduler.nextDue();
            QVERIFY(next);
            // A run exactly at the end still counts, the three-hourly one at midnight, just as the
            // expected list runs up to and including that minute.
            if (*next > end) {
                break;
            }
            // Skip to a second before it, then let the timer find its minute.
            const qint64 skip = clock.wallTime().msecsTo(*next) - 1000;
            if (skip > 0) {
                // From 00:00 to the first run at 03:00 the jump is just under 10,799,000 ms. The
                // timer was set for the time before the jump, so rearm has to follow for the wait
                // to be measured again.
                clock.setNowMs(clock.nowMs() + skip);
                scheduler.rearm();
            }
            const qsizetype before = fired.size();
            // One more firing is enough to go on. When two tasks share a minute, such as Monday
            // 12:00, they may arrive within one wait.
            QTRY_VERIFY_WITH_TIMEOUT(fired.size() > before, 5000);
            // The week holds 67 runs, so this limit ends the test if the scheduler keeps firing
            // without moving on.
            QVERIFY(++events < 500);
        }
        QCOMPARE(missed.size(), 0);

        // Exactly the minutes the rules give, each once, in order.
        QList<std::pair<int, QDateTime>> expected;
        // Starts at 00:01 because midnight is already handled. The inner loop goes by index, so
        // for a shared minute such as Monday 12:00 the noon task is expected before the
        // three-hourly one.
        for (QDateTime m = kMonday.addSecs(60); m <= end; m = m.addSecs(60)) {
            for (int i = 0; i < tasks.size(); ++i) {
                if (dueAt(i, m)) {
                    expected.append({i, m});
                }
            }
        }
        QCOMPARE(fired.size(), expected.size());
        // Checks the oracle too: 7 daily, 3 at noon, 56 three-hourly and 1 single run make 67. The
        // three-hourly count leaves out the first midnight but includes the last.
        QCOMPARE(expected.size(), 7 + 3 + 8 * 7 + 1);
        for (int k = 0; k < fired.size(); ++k) {
            QCOMPARE(fired.at(k).index, expected.at(k).first);
            QCOMPARE(fired.at(k).due, expected.at(k).second);
            // At its minute: never before, and within two seconds of the fast clock.
            const qint64 lateMs = fired.at(k).due.msecsTo(fired.at(k).at);
            // Two seconds of this clock are 100 ms of real time at a scale of 20.
            QVERIFY2(lateMs >= 0 && lateMs <= 2000,
                     qPrintable(u"%1 fired %2 ms after %3"_s.arg(tasks.at(fired.at(k).index).name)
                                    .arg(lateMs)
                                    .arg(fired.at(k).due.toString())));
        }
    }

    void missedWhileClosedIsToldOnceAndNotRun()
    {
        QTemporaryDir dir;
        IniFile ini(dir.filePath(u"tallowmere.ini"_s));
        QList<ScheduledTask> tasks = weekTasks();
        for (ScheduledTask& t : tasks) {
            t.handledUpTo = kMonday;
        }
        QVERIFY(TaskStore::write(ini, tasks, 0).ok());

        // The program starts again on Wednesday at 13:00.
        ScaledClock clock(1.0);
        clock.setWallTime(QDateTime(kMonday.date().addDays(2), QTime(13, 0)));
        // Each call stands for one launch of the program: the scheduler is built from the file and
        // gone at the end, so only the file and the clock carry over. A check that fails in here
        // marks the test as failed but returns from the lambda only.
        const auto startOnce = [&](QList<std::tuple<int, QDateTime, int>>& told, int& ran) {
            TaskScheduler scheduler(clock);
            scheduler.setTasks(TaskStore::read(ini));
            connect(&scheduler, &TaskScheduler::missed, this,
                    [&told](int i, const QDateTime& first, int count) {
                        told.append({i, first, count});
                    });
            connect(&scheduler, &TaskScheduler::due, this, [&ran] { ++ran; });
            // Must be connected before start. This is the only way the new handled times reach the
            // file; without it the second launch would read Monday midnight again and tell the
            // same runs twice.
            connect(&scheduler, &TaskScheduler::tasksChanged, this, [&] {
                QVERIFY(TaskStore::write(ini, scheduler.tasks(),
                                         static_cast<int>(scheduler.tasks().size()))
                            .ok());
            });
            scheduler.start();
            // Its next runs are ahead, not behind.
            QCOMPARE(scheduler.nextRun(0).value_or(QDateTime()),
                     QDateTime(kMonday.date().addDays(3), QTime(3, 30)));
            QCOMPARE(scheduler.nextRun(3).value_or(QDateTime()),
                     QDateTime(kMonday.date().addDays(2), QTime(18, 45)));
        };
        QList<std::tuple<int, QDateTime, int>> told;
        int ran = 0;
        startOnce(told, ran);
        QCOMPARE(ran, 0);
        const QDate mon = kMonday.date();
        // The single run is absent because Wednesday 18:45 is still ahead. The three-hourly count
        // is 8 up to Tuesday 00:00, 8 more up to Wednesday 00:00, then 03:00, 06:00, 09:00 and
        // 12:00.
        const QList<std::tuple<int, QDateTime, int>> expected = {
            {0, QDateTime(mon, QTime(3, 30)), 3},
            {1, QDateTime(mon, QTime(12, 0)), 2},
            // Monday 03:00 to Wednesday 12:00, every three hours.
            {2, QDateTime(mon, QTime(3, 0)), 8 + 8 + 4},
        };
        QCOMPARE(told, expected);

        // A second start at the same moment: nothing is told again.
        told.clear();
        startOnce(told, ran);
        QCOMPARE(told.size(), 0);
        QCOMPARE(ran, 0);
    }

    void aTaskRunsThroughTheLines()
    {
        ScaledClock clock(20.0);
        PracticeOptions options;
        options.clock = &clock;
        options.simulate = false;
        PracticeServer connected(options);
        PracticeServer other(options);
        // Set once the first two servers exist, so that only the third is silent.
        options.faults.silent = true;
        PracticeServer silent(options);
        for (PracticeServer* s : {&connected, &other, &silent}) {
            // Port 0 lets the system choose a free port, so the addresses can be put together only
            // after this.
            QVERIFY(s->listen(QHostAddress(QHostAddress::LocalHost), 0));
        }
        ScriptedDialogs dialogs;
        RconLink link(dialogs, clock);
        link.setPasswordSource([] { return u"practice"_s; });
        SharedState state;
        RecordingOutputs outputs;
        const auto address = [](const PracticeServer& s) {
            return u"127.0.0.1:"_s + QString::number(s.port());
        };
        const auto opened =
            OnLine::run(link, [&] { return link.open(u"127.0.0.1"_s, connected.port()); });
        QVERIFY(opened && opened->isEmpty());
        state.setConnected(u"127.0.0.1"_s, QString::number(connected.port()));

        const auto saved = [&] {
            QList<FleetTarget> list;
            for (const PracticeServer* s : {&connected, &other, &silent}) {
                list.append({.label = QString(),
                             .host = u"127.0.0.1"_s,
                             .port = s->port(),
                             .password = u"practice"_s});
            }
            return list;
        };
        TaskRunner runner({link, state, dialogs, clock, outputs}, saved);
        QSignalSpy ended(&runner, &TaskRunner::runEnded);

        // A user's operation holds the window's line: the task waits its turn there.
        bool userDone = false;
        // Requested before the task runs, so it has the line first. Its 3 seconds last 150 ms of
        // real time at this scale.
        link.exchange().request(u"user"_s, u"User action"_s, [&]() -> QCoro::Task<void> {
            co_await link.WaitSeconds(3);
            userDone = true;
        });
        ScheduledTask t = task(u"nightly"_s, u"daily 03:30");
        t.servers = {address(connected), address(other), address(silent), u"127.0.0.1:9"_s};
        runner.run(t, QDateTime(kMonday.date(), QTime(3, 30)));
        QCOMPARE(link.exchange().waiting(), QStringList{u"Task nightly"_s});
        // The other server gets its command while the user still holds the window's line, which
        // shows that only the connected server's part waits there. The check after it depends on
        // those 3 seconds not being over yet.
        QTRY_COMPARE(other.ranCommands(), QList<QByteArray>{"g_gametype"});
        QVERIFY(connected.ranCommands().isEmpty());
        QTRY_VERIFY_WITH_TIMEOUT(ended.size() == 1, 30000);
        QVERIFY(userDone);
        QCOMPARE(connected.ranCommands(), QList<QByteArray>{"g_gametype"});
        QCOMPARE(runner.log().size(), 1);
        // The connected and the other server make the 2 that answered. The rest are counted by
        // outcome, then named one by one in the order of the task.
        QCOMPARE(runner.log().constFirst().text,
                 u"Rcon command: g_gametype (due 03:30): 2 of 4 answered; 1 no answer; "
                 u"1 no password; %1 no answer; 127.0.0.1:9 no password"_s.arg(address(silent)));
        QVERIFY(outputs.log.constLast().startsWith(u"Task \"nightly\": Rcon command"_s));
        // A server that gives no answer to a task must not end the window's own connection.
        QVERIFY(state.connected());
    }

    void twoRunsAtOnceShareTheServersLine()
    {
        // Two tasks due at the same minute on one server: a link each would put two
        // datagrams in the game's half second, and it would drop one.
        ScaledClock clock(20.0);
        PracticeOptions options;
        options.clock = &clock;
        options.simulate = false;
        options.throttle = true;
        PracticeServer server(options);
        QVERIFY(server.listen(QHostAddress(QHostAddress::LocalHost), 0));
        ScriptedDialogs dialogs;
        RconLink link(dialogs, clock);
        // Nothing is marked as connected and the link is never opened, so both runs have to use a
        // line the runner makes itself.
        SharedState state;
        RecordingOutputs outputs;
        const QList<FleetTarget> saved = {{.label = QString(),
                                           .host = u"127.0.0.1"_s,
                                           .port = server.port(),
                                           .password = u"practice"_s}};
        TaskRunner runner({link, state, dialogs, clock, outputs}, [&saved] { return saved; });
        QSignalSpy ended(&runner, &TaskRunner::runEnded);
        ScheduledTask first = task(u"first"_s, u"every 15");
        ScheduledTask second = task(u"second"_s, u"every 60");
        second.action = {FleetAction::Kind::Command, u"sv_hostname"_s};
        for (ScheduledTask* t : {&first, &second}) {
            t->servers = {saved.constFirst().address()};
            // Both runs start with no turn of the event loop between them, so the second begins
            // while the first is still under way.
            runner.run(*t, QDateTime(kMonday.date(), QTime(10, 0)));
        }
        QTRY_VERIFY_WITH_TIMEOUT(ended.size() == 2, 30000);
        for (const QList<QVariant>& run : ended) {
            // The results are the second argument of runEnded. With the throttle on, a datagram
            // sent too early would be dropped, so an answer in both runs shows they were spaced
            // out.
            const auto results = run.at(1).value<QList<FleetResult>>();
            QCOMPARE(results.size(), 1);
            QCOMPARE(results.constFirst().outcome, FleetOutcome::Answered);
        }
        QCOMPARE(server.ranCommands(), (QList<QByteArray>{"g_gametype", "sv_hostname"}));
        // Two runs to one address leave a single link, and the command order above shows the first
        // task went first.
        QCOMPARE(runner.links().size(), 1);
    }
};

// Runs on a QCoreApplication, which gives the timers and sockets an event loop without needing a
// display.
QTEST_GUILESS_MAIN(TestTasks)
#include "tst_tasks.moc"
