// The message cycler and the one-off message against a scripted game server on
// 127.0.0.1 (and once the practice server): the broadcast minutes, the cycle
// order, the placeholders, the skips, the checks of Start, the boxes.
#include "common/Clock.h"
#include "common/GameCommand.h"
#include "link/CommandRunner.h"
#include "link/RconLink.h"
#include "messages/MessageCycler.h"
#include "messages/MessageSets.h"
#include "practice-server/PracticeServer.h"
#include "settings/IniFile.h"
#include "settings/MessageSetStore.h"
#include "settings/UserPrefix.h"
#include "state/SharedState.h"
#include "support/OnLine.h"
#include "support/RecordingOutputs.h"
#include "support/ScriptedDialogs.h"
#include "support/UdpResponder.h"

#include <QFile>
#include <QSignalBlocker>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <memory>

using namespace Qt::StringLiterals;

using Tick = MessageCycler::Tick;
using Answer = DialogService::Answer;

Q_DECLARE_METATYPE(QList<MessageSet>)

namespace {

// Kept as a QString so the expected texts below can be joined to it directly; said() turns it back
// to Latin-1 to compare with the raw bytes.
const QString kPrefix = GameCommand::kBroadcastPrefix.toString();

// Sets of 3, 2, 4 and 0 messages in slots 0 to 3. The lengths differ so that a kept cycle position
// can fall inside one set and past the end of another, and each text names its set and position,
// so a broadcast shows where it came from. The last set is for the checks that refuse an empty
// set.
QList<MessageSet> abcSets()
{
    return {{u"A"_s, {u"a1"_s, u"a2"_s, u"a3"_s}},
            {u"B"_s, {u"b1"_s, u"b2"_s}},
            {u"C"_s, {u"c1"_s, u"c2"_s, u"c3"_s, u"c4"_s}},
            {u"Empty"_s, {}}};
}

} // namespace

// Each test runs against a link that init() opens towards the scripted server, with a cycler built
// by makeCycler() or startWith(). The test stands in for the timer by calling tickNow() once per
// minute, then compares three records: what the server received, what went to m_outputs, and which
// boxes m_dialogs saw. cleanup() fails a test that showed an unplanned box or left a planned one
// unshown.
class TestMessageCycler : public QObject
{
    Q_OBJECT

    ScriptedDialogs m_dialogs;
    // The exchange runs fast; the cycler's own clock is slow enough that its
    // timer never ticks by itself while a test drives the minutes.
    ScaledClock m_linkClock{50.0};
    ScaledClock m_slowClock{1.0};
    // Runs 300 times as fast, so a minute of 60'000 ms passes in 200 ms. Only tests that want the
    // timer to tick by itself use it.
    ScaledClock m_fastClock{300.0};
    RecordingOutputs m_outputs;
    SharedState m_state;
    UdpResponder m_server;
    // Built from m_dialogs and m_linkClock, so both must stay declared above it: members are
    // initialised in the order of declaration.
    RconLink m_link{m_dialogs, m_linkClock};
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<IniFile> m_ini;
    std::unique_ptr<MessageSets> m_sets;
    // Declared last, hence destroyed first, because it is built on the link, the state, the
    // outputs, the dialogs and *m_sets.
    std::unique_ptr<MessageCycler> m_cycler;

    // What the scripted server holds and does.
    QMap<QByteArray, QByteArray> m_dvars;
    // When set, the server still records what it gets and still calls m_onCommand, but sends no
    // answer.
    bool m_silent = false;
    // Called with each command before the answer is made, so a test can act at the very moment the
    // cycler is waiting for the server.
    std::function<void(const QByteArray& command)> m_onCommand;
    // The cycler clock's time of each "say" the server got.
    QList<qint64> m_sayAtMs;
    // The clock startWith() hands to the cycler and the handler stamps broadcasts with. A test
    // that wants another one must set it before startWith(), otherwise the cycler and the stamps
    // would run on different times.
    const Clock* m_cyclerClock = &m_slowClock;

    // The commands in order of arrival since the last clear of the server, freed of their packet
    // framing. Tests compare the whole list, so an extra or repeated command fails as well as a
    // missing one.
    QList<QByteArray> commands() const
    {
        QList<QByteArray> out;
        for (const UdpResponder::Received& r : m_server.received()) {
            out.append(UdpResponder::command(r.bytes));
        }
        return out;
    }
    // The texts broadcast, after "say " and the broadcast prefix.
    QStringList said() const
    {
        QStringList out;
        const QByteArray head = "say " + kPrefix.toLatin1();
        for (const QByteArray& c : commands()) {
            if (c.startsWith(head)) {
                out.append(QString::fromLatin1(c.mid(head.size())));
            }
        }
        return out;
    }
    QString address() const { return u"127.0.0.1:"_s + QString::number(m_server.port()); }

    // Builds a fresh cycler over the ini file in the test's own directory. The directory lasts for
    // the whole test, so a second call reads what the first cycler wrote, which is how the prefix
    // test checks that its value was stored.
    void makeCycler(const Clock& clock, const QList<MessageSet>& sets)
    {
        // The cycler goes before the sets it was built on, and both go before the ini object is
        // replaced.
        m_cycler.reset();
        m_sets.reset();
        m_ini = std::make_unique<IniFile>(m_dir->filePath(u"tallowmere.ini"_s));
        // Without sets nothing is written, so the file does not exist yet;
        // prefixWrittenOnLeavingAfterAChange depends on that.
        if (!sets.isEmpty()) {
            QVERIFY(MessageSetStore::write(*m_ini, sets).result.ok());
        }
        m_sets = std::make_unique<MessageSets>(m_dialogs, m_outputs);
        m_sets->load(*m_ini);
        m_cycler =
            std::make_unique<MessageCycler>(m_link, m_state, m_outputs, m_dialogs, clock, *m_sets);
        m_cycler->load(*m_ini);
    }
    // Loads `sets`, shows entry `entry`, sets the interval and starts.
    void startWith(const QList<MessageSet>& sets, int entry, const QString& interval)
    {
        makeCycler(*m_cyclerClock, sets);
        QVERIFY(m_sets->selectSetEntry(entry));
        m_cycler->setIntervalText(interval);
        // Leaving the box as changed is what applies the typed interval. It also puts the minute
        // count back to 0, so the first tick after the start broadcasts whatever the interval is.
        QVERIFY(m_cycler->leaveIntervalBox(true));
        m_dialogs.expect(u"Start Message Cycler"_s);
        QVERIFY(m_cycler->start());
        QVERIFY(m_cycler->running());
        // Forgets whatever came before, so commands() and said() hold only what the ticks cause.
        m_server.clear();
    }
    // One tick of the timer, and how it ended: at once when it stayed off the
    // line, else once its operation has ended and the boxes it left are shown.
    // A tick inside another operation cannot wait for the line.
    Tick tickNow()
    {
        // Read before the tick, since the tick itself may take the line and would then look like
        // the other operation.
        const bool inOperation = m_link.exchange().runningNow();
        // The spy must exist before the timer routine is called: a tick that stays off the line
        // ends inside that call, and its signal would be missed.
        QSignalSpy ended(m_cycler.get(), &MessageCycler::tickEnded);
        m_cycler->tmrmessage_Timer();
        if (!ended.isEmpty()) {
            return ended.constFirst().constFirst().value<Tick>();
        }
        // On the line: the ticks that come meanwhile report first, this one
        // last, when its operation ends.
        if (!OnLine::waitUntil([&] {
                // The signal alone is not enough: the tick's own operation must also have let go
                // of the line, or the next tick of the test would find it busy. Pending boxes are
                // waited for only outside another operation, because inside one they could hold
                // back the very code that is waiting.
                return !ended.isEmpty() && !m_link.exchange().holds(u"cycler-tick"_s) &&
                       (inOperation || !m_link.exchange().boxesPending());
            })) {
            // qFail records the failure but does not leave the function, so a value must still be
            // returned; runMinutes() does not count this one as a broadcast.
            QTest::qFail("The tick did not end", __FILE__, __LINE__);
            return Tick::Interrupted;
        }
        return ended.constLast().constFirst().value<Tick>();
    }
    // Opens the link towards 127.0.0.1:`port` on the line.
    bool openTowards(quint16 port)
    {
        const QString host = u"127.0.0.1"_s;
        const auto opened = OnLine::run(m_link, [&] { return m_link.open(host, port); });
        return opened && opened->isEmpty();
    }
    // Waits until the line is free and its boxes are shown. The limit is generous because the
    // silent server row has to sit out the whole wait for an answer.
    void settle() const
    {
        QTRY_VERIFY_WITH_TIMEOUT(!m_link.exchange().busy() && !m_link.exchange().boxesPending(),
                                 60'000);
    }
    // The minutes (from 1) of `minutes` ticks that broadcast.
    QList<int> runMinutes(int from, int to)
    {
        QList<int> out;
        // The minute is only a label for the result; the cycler never sees it. With `to` below
        // `from` no tick runs, so runMinutes(1, 0) gives an empty list for the rows that change
        // nothing.
        for (int minute = from; minute <= to; ++minute) {
            if (tickNow() == Tick::Broadcast) {
                out.append(minute);
            }
        }
        return out;
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Installed once for all tests. It reads the members at each request, so init() only has
        // to reset those members, not the handler.
        m_server.setHandler([this](const QByteArray& request) -> QList<QByteArray> {
            const QByteArray command = UdpResponder::command(request);
            // Comes before the silent check, so a test can react to a command that will get no
            // answer.
            if (m_onCommand) {
                m_onCommand(command);
            }
            if (m_silent) {
                return {};
            }
            if (command.startsWith("say ")) {
                m_sayAtMs.append(m_cyclerClock->nowMs());
            }
            QByteArray text;
            // Answers in the layout of a dvar listing. The 9 is the length of "dvarlist ", so
            // "dvarlist sv_hostname" looks up sv_hostname. A dvar the test did not set gives only
            // the total line, which is how the "missing" rows come about.
            if (command.startsWith("dvarlist ")) {
                const QByteArray name = command.mid(9);
                if (m_dvars.contains(name)) {
                    text += "      A " + name + " \"" + m_dvars.value(name) + "\"\n";
                }
                text += "\n1043 total dvars\n";
            }
            // Any other command, "say" included, gets a print without text. That still counts as
            // an answer, unlike the empty list above.
            return {UdpResponder::print(text)};
        });
        // Passes the link's output into the recorded pane. The lambda goes through the member, so
        // it keeps working when init() assigns a new RecordingOutputs.
        connect(&m_link, &RconLink::outputText, this,
                [this](const QString& text) { m_outputs.AddOutputText(text); });
        // Set once for the whole run, so a test that needs another password has to put this one
        // back.
        m_link.setPasswordSource([] { return u"secret"_s; });
    }
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        m_server.clear();
        m_outputs = RecordingOutputs();
        m_dvars.clear();
        m_silent = false;
        // Reset here as well as in cleanup(), because a failed check there returns before its own
        // reset.
        m_onCommand = nullptr;
        m_sayAtMs.clear();
        m_cyclerClock = &m_slowClock;
        m_state.setOptions(Options());
        QVERIFY(openTowards(m_server.port()));
        // The link is built without the state and cannot tell it anything, so the connection is
        // recorded by hand, with the same host and port the link was opened to.
        m_state.setConnected(u"127.0.0.1"_s, QString::number(m_server.port()));
    }
    void cleanup()
    {
        QVERIFY2(m_dialogs.unexpected().isEmpty(), qPrintable(m_dialogs.unexpected().join(u'\n')));
        // An expected box that never appeared is a failure too, not only an unexpected one.
        QCOMPARE(m_dialogs.pending(), 0);
        m_dialogs.reset();
        // The hooks capture locals of the finished test by reference, so they must not outlive it.
        m_onCommand = nullptr;
        // The cycler is gone before the state is set to disconnected, so its stop on disconnect
        // plays no part in the clean-up.
        m_cycler.reset();
        m_sets.reset();
        m_state.setDisconnected();
        m_link.close();
    }

    // The minutes of the broadcasts for a run of ticks, the interval changed
    // along the way: left in its box (the next tick broadcasts), or only typed
    // (the tick reads what the box holds when it is a usable number).
    void broadcastMinutes_data()
    {
        // The minutes follow from a count that is 1 after a broadcast and grows by one with each
        // quiet tick; the next broadcast comes once it has reached the interval. With 3 the count
        // is 1, 2, 3 after minutes 1 to 3, so minute 4 broadcasts.
        QTest::addColumn<QString>("interval");
        QTest::addColumn<int>("minutes");
        QTest::addColumn<int>("changeAfter"); // 0: no change
        QTest::addColumn<QString>("newText");
        QTest::addColumn<bool>("leaveBox");
        QTest::addColumn<QList<int>>("broadcasts");

        QTest::newRow("1") << u"1"_s << 4 << 0 << QString() << false << QList<int>{1, 2, 3, 4};
        QTest::newRow("3") << u"3"_s << 10 << 0 << QString() << false << QList<int>{1, 4, 7, 10};
        QTest::newRow("5") << u"5"_s << 12 << 0 << QString() << false << QList<int>{1, 6, 11};
        // After minute 2 the box is left and the count is back at 0, so minute 3 broadcasts at
        // once and the next follows five minutes later, at 8.
        QTest::newRow("3, then 5 left in the box")
            << u"3"_s << 9 << 2 << u"5"_s << true << QList<int>{1, 3, 8};
        // Typing alone keeps the count. It is 2 after minute 2 and reaches 5 after minute 5, so
        // minute 6 broadcasts and then minute 11.
        QTest::newRow("3, then 5 typed")
            << u"3"_s << 12 << 2 << u"5"_s << false << QList<int>{1, 6, 11};
        QTest::newRow("text that is no number keeps the interval")
            << u"3"_s << 10 << 2 << u"abc"_s << false << QList<int>{1, 4, 7, 10};
        QTest::newRow("out of range keeps the interval")
            << u"3"_s << 10 << 2 << u"0"_s << false << QList<int>{1, 4, 7, 10};
        // 2.5 counts as 2, not 3: after the first broadcast every second minute has one.
        QTest::newRow("a fraction counts as its whole number")
            << u"3"_s << 7 << 1 << u"2.5"_s << false << QList<int>{1, 3, 5, 7};
        // The count is 3 after minute 3, already above the new interval of 2. The check must
        // therefore be "reached or passed"; a test for equality would let the count run on.
        QTest::newRow("shortened below the count broadcasts at once")
            << u"5"_s << 8 << 3 << u"2"_s << false << QList<int>{1, 4, 6, 8};
    }
    void broadcastMinutes()
    {
        QFETCH(QString, interval);
        QFETCH(int, minutes);
        QFETCH(int, changeAfter);
        QFETCH(QString, newText);
        QFETCH(bool, leaveBox);
        QFETCH(QList<int>, broadcasts);

        // Entry 2 is the set with four messages.
        startWith(abcSets(), 2, interval);
        QList<int> got = runMinutes(1, changeAfter);
        if (changeAfter > 0) {
            m_cycler->setIntervalText(newText);
            if (leaveBox) {
                QVERIFY(m_cycler->leaveIntervalBox(true));
                QCOMPARE(m_cycler->MinuteCount(), 0);
            }
        }
        got += runMinutes(changeAfter + 1, minutes);
        QCOMPARE(got, broadcasts);
        // Compares the results the ticks reported with what really reached the server.
        QCOMPARE(said().size(), broadcasts.size());
        QVERIFY(m_cycler->MinuteCount() >= 1 && m_cycler->MinuteCount() <= 10);
    }

    // The timer itself: one tick a minute of the program's clock.
    void timerTicksEveryClockMinute()
    {
        m_cyclerClock = &m_fastClock;
        // Taken before the start, so the first gap below also covers setting up the cycler.
        const qint64 startedAt = m_fastClock.nowMs();
        startWith(abcSets(), 0, u"1"_s);
        QCOMPARE(m_cycler->tmrmessage().interval(), 60'000);
        QTRY_COMPARE_WITH_TIMEOUT(m_sayAtMs.size(), 3, 10'000);
        m_cycler->stop();
        QCOMPARE(said(), (QStringList{u"a1"_s, u"a2"_s, u"a3"_s}));
        // The start time goes in front of the three broadcasts. That way the loop also checks that
        // the first tick comes a full minute after the start, not at once.
        QList<qint64> at{startedAt};
        at += m_sayAtMs;
        for (int i = 1; i < at.size(); ++i) {
            const qint64 gap = at.at(i) - at.at(i - 1);
            // The leeway of 15'000 ms on the program's clock is only 50 ms of real time at this
            // speed.
            QVERIFY2(gap > 45'000 && gap < 75'000, qPrintable(QString::number(gap)));
        }
    }

    // Three messages: 1 2 3 1 2 ...; stopped after the second and started
    // again, also with another set, the cycle goes on with the third position
    // of the set then cycled, or its first message when it is shorter.
    void cycleOrderAcrossStopAndStart_data()
    {
        // The position carried over is 2, counted from 0. In the set of four that is c3, followed
        // by c4 and then c1; the set of two has no such position, so its cycle begins at b1.
        QTest::addColumn<int>("secondEntry");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("same set") << 0 << QStringList{u"a1"_s, u"a2"_s, u"a3"_s, u"a1"_s, u"a2"_s};
        QTest::newRow("longer set")
            << 2 << QStringList{u"a1"_s, u"a2"_s, u"c3"_s, u"c4"_s, u"c1"_s};
        QTest::newRow("shorter set")
            << 1 << QStringList{u"a1"_s, u"a2"_s, u"b1"_s, u"b2"_s, u"b1"_s};
    }
    void cycleOrderAcrossStopAndStart()
    {
        QFETCH(int, secondEntry);
        QFETCH(QStringList, expected);

        startWith(abcSets(), 0, u"1"_s);
        QCOMPARE(runMinutes(1, 2), (QList<int>{1, 2}));
        m_cycler->stop();
        QVERIFY(!m_cycler->running());
        // The position counts from 0 and outlives the stop: after a1 and a2 it points at a3.
        QCOMPARE(m_cycler->NextMessage(), 2);

        QVERIFY(m_sets->selectSetEntry(secondEntry));
        m_dialogs.expect(u"Start Message Cycler"_s);
        QVERIFY(m_cycler->start());
        QCOMPARE(m_cycler->CycleSet(), secondEntry);
        // The count went on too: with interval 1 the first tick broadcasts.
        QCOMPARE(runMinutes(3, 5), (QList<int>{3, 4, 5}));
        QCOMPARE(said(), expected);
    }

    void placeholders_data()
    {
        QTest::addColumn<QString>("message");
        QTest::addColumn<QStringList>("dvars"); // name=value the server holds
        QTest::addColumn<QString>("expected");  // {addr}: the server and port
        QTest::addColumn<QStringList>("reads");

        // The reads expected before the broadcast. A placeholder whose value is on the server
        // costs one dvar listing; the address costs none.
        const QStringList sn{u"dvarlist sv_hostname"_s};
        const QStringList ff{u"dvarlist scr_friendlyfire"_s};
        const QStringList both = sn + ff;
        QTest::newRow("address in lower case")
            << u"Join %ip% now"_s << QStringList() << u"Join {addr} now"_s << QStringList();
        // Only the first occurrence is replaced. The second stays as typed, and the name is read
        // once, not twice.
        QTest::newRow("server name twice: the first only")
            << u"%SN% says hi, %SN%"_s << QStringList{u"sv_hostname=My ^1Server"_s}
            << u"My ^1Server says hi, %SN%"_s << sn;
        // The server's layout of its name, runs of blanks and all.
        QTest::newRow("server name with its blanks")
            << u"On %SN%!"_s << QStringList{u"sv_hostname=^1[IAF]   ^7Public  Server"_s}
            << u"On ^1[IAF]   ^7Public  Server!"_s << sn;
        // A dvar the server does not list is replaced by nothing, and the message still goes out.
        QTest::newRow("server name missing") << u"On %Sn%!"_s << QStringList() << u"On !"_s << sn;
        QTest::newRow("friendly fire 0")
            << u"FF %FF%"_s << QStringList{u"scr_friendlyfire=0"_s} << u"FF Off"_s << ff;
        QTest::newRow("friendly fire 1")
            << u"FF %FF%"_s << QStringList{u"scr_friendlyfire=1"_s} << u"FF On"_s << ff;
        QTest::newRow("friendly fire 2")
            << u"FF %FF%"_s << QStringList{u"scr_friendlyfire=2"_s} << u"FF Reflective"_s << ff;
        QTest::newRow("friendly fire 3")
            << u"FF %ff%"_s << QStringList{u"scr_friendlyfire=3"_s} << u"FF Shared"_s << ff;
        QTest::newRow("friendly fire missing") << u"FF %fF%."_s << QStringList() << u"FF ."_s << ff;
        // Only 0 to 3 have a word. Another number is treated like a missing dvar and leaves the
        // place empty.
        QTest::newRow("friendly fire out of range")
            << u"FF %FF%."_s << QStringList{u"scr_friendlyfire=7"_s} << u"FF ."_s << ff;
        QTest::newRow("all three in mixed case, each once")
            << u"%Ip% %sn% %Ff% %ip%"_s
            << QStringList{u"sv_hostname=Box"_s, u"scr_friendlyfire=1"_s} << u"{addr} Box On %ip%"_s
            << both;
        // A lone percent sign is ordinary text and must not set off a read.
        QTest::newRow("no placeholder, nothing read")
            << u"Plain 100% text"_s << QStringList() << u"Plain 100% text"_s << QStringList();
    }
    void placeholders()
    {
        QFETCH(QString, message);
        QFETCH(QStringList, dvars);
        QFETCH(QString, expected);
        QFETCH(QStringList, reads);

        for (const QString& d : std::as_const(dvars)) {
            // The value is everything after the first "=", so it may hold further equal signs
            // itself.
            m_dvars.insert(d.section(u'=', 0, 0).toLatin1(), d.section(u'=', 1).toLatin1());
        }
        startWith({{u"P"_s, {message}}}, 0, u"1"_s);
        QCOMPARE(tickNow(), Tick::Broadcast);

        QStringList sent;
        for (const QByteArray& c : commands()) {
            sent.append(QString::fromLatin1(c));
        }
        // The whole traffic of the tick is compared in order: first the reads, then the one
        // broadcast. The address is filled in only here because the data function cannot rely on a
        // port chosen at run time.
        QCOMPARE(sent, reads + QStringList{u"say "_s + kPrefix +
                                           expected.replace(u"{addr}"_s, address())});
        // The reads go without capture: their answers show in the pane, but
        // quiet, without their own sent line; the broadcast has one.
        for (const QString& d : std::as_const(dvars)) {
            const QString line = d.section(u'=', 0, 0) + u" \""_s + d.section(u'=', 1) + u'"';
            QVERIFY2(m_outputs.pane.contains(line), qPrintable(m_outputs.pane));
        }
        QCOMPARE(m_outputs.pane.count(u">>RCON sent"_s), 1);
        QVERIFY(m_outputs.pane.contains(u"say "_s + kPrefix));
        QVERIFY(!m_link.exchange().busy());
    }

    // The same placeholders against the practice server, whose answers are not written by this
    // test. It shows that the cycler can read a full server's listing, not just the short one of
    // the handler above.
    void placeholdersFromThePracticeServer()
    {
        PracticeOptions options;
        options.clock = &m_linkClock;
        options.simulate = false;
        PracticeServer practice(options);
        QVERIFY(practice.listen(QHostAddress(QHostAddress::LocalHost), 0));
        QCOMPARE(practice.dvars().set("scr_friendlyfire", "2"), DvarTable::SetResult::Changed);
        // Moves the link from the scripted server to this one. The state has to follow with the
        // new port, since the expected text carries the address of the practice server.
        QVERIFY(openTowards(practice.port()));
        m_link.setPasswordSource([] { return u"practice"_s; });
        m_state.setConnected(u"127.0.0.1"_s, QString::number(practice.port()));

        startWith({{u"Server"_s, {u"Welcome to %sn%, FF %FF%, at %IP%"_s}}}, 0, u"1"_s);
        QCOMPARE(tickNow(), Tick::Broadcast);
        // Puts the common password back for the tests that follow; init() does not set it.
        m_link.setPasswordSource([] { return u"secret"_s; });

        QVERIFY(!practice.console().chat().isEmpty());
        QCOMPARE(QString::fromLatin1(practice.console().chat().constLast()),
                 u"console: "_s + kPrefix +
                     u"Welcome to ^2Practice ^7Server, FF Reflective, at "_s + u"127.0.0.1:"_s +
                     QString::number(practice.port()));
        QVERIFY(m_outputs.pane.contains(u"sv_hostname \"^2Practice ^7Server\""_s));
    }

    // While another operation holds the line the tick is held, counting
    // nothing, and tried again a second later: the broadcast goes out right
    // after that operation, never inside it.
    void busySkips_data()
    {
        QTest::addColumn<QString>("flag");
        QTest::addColumn<Tick>("atMinute4");
        QTest::addColumn<QList<int>>("broadcasts");
        QTest::newRow("line free") << QString() << Tick::Broadcast << QList<int>{1, 4, 7, 10};
        QTest::newRow("line held") << u"held"_s << Tick::LinkBusy << QList<int>{1, 4, 7, 10};
    }
    void busySkips()
    {
        QFETCH(QString, flag);
        QFETCH(Tick, atMinute4);
        QFETCH(QList<int>, broadcasts);

        startWith(abcSets(), 0, u"3"_s);
        QList<int> got = runMinutes(1, 3);
        // A starting value that neither row expects, so the comparison below fails if the
        // operation's body never ran.
        Tick minute4 = Tick::NothingToSend;
        if (flag == u"held"_s) {
            // The tick runs inside the body of another operation, so the line is held for as long
            // as the tick lasts. The comparison below follows without a wait and so relies on the
            // body having run by the time the request returns.
            m_link.exchange().request(u"other"_s, u"Other"_s, [&]() -> QCoro::Task<void> {
                minute4 = tickNow();
                co_return;
            });
        } else {
            minute4 = tickNow();
        }
        if (minute4 == Tick::Broadcast) {
            got.append(4);
        }
        QCOMPARE(minute4, atMinute4);
        if (minute4 == Tick::LinkBusy) {
            // The held tick comes again on the clock once the reply is read.
            QSignalSpy retried(m_cycler.get(), &MessageCycler::tickEnded);
            // Nothing here calls the timer routine: the retry has to come from the cycler itself.
            // It counts as minute 4, which is why the later broadcasts stay at 7 and 10 as if the
            // line had been free.
            QTRY_COMPARE_WITH_TIMEOUT(retried.size(), 1, 5000);
            QCOMPARE(retried.at(0).at(0).value<Tick>(), Tick::Broadcast);
            got.append(4);
        }
        got += runMinutes(5, 10);
        QCOMPARE(got, broadcasts);
        // A skipped broadcast does not use up its message.
        QCOMPARE(said(),
                 QStringList({u"a1"_s, u"a2"_s, u"a3"_s, u"a1"_s}).first(broadcasts.size()));
    }

    void saveStopsTheCycler()
    {
        startWith(abcSets(), 0, u"1"_s);
        QSignalSpy runningSpy(m_cycler.get(), &MessageCycler::runningChanged);
        // Adds a fourth message to the set shown, so there are unsaved changes for the save to
        // write.
        QCOMPARE(m_sets->leaveMessageBox(u"a4"_s, true),
                 MessageSets::AfterMessageBox::EmptyAndRefocus);
        m_dialogs.expect(u"Save Changes"_s);
        QVERIFY(m_sets->saveSets());
        QVERIFY(!m_cycler->running());
        QVERIFY(!m_cycler->tmrmessage().isActive());
        QCOMPARE(runningSpy.count(), 1);
        QCOMPARE(runningSpy.constFirst().constFirst().toBool(), false);
        // The order matters: the cycle is stopped before the file is written, and the empty text
        // at the end clears the progress line.
        QCOMPARE(m_outputs.progress, (QList<QPair<QString, ProgressMode>>{
                                         {u"Stopping the active message Cycle to sync changes"_s,
                                          ProgressMode::Replace},
                                         {u"Writing changes to INI file"_s, ProgressMode::Add},
                                         {QString(), ProgressMode::Replace}}));
        // Started again, the cycle has the saved message.
        m_dialogs.expect(u"Start Message Cycler"_s);
        QVERIFY(m_cycler->start());
        QCOMPARE(m_sets->savedSlot(0).messages.size(), 4);
    }

    void disconnectStopsTheCycler()
    {
        startWith(abcSets(), 0, u"1"_s);
        QSignalSpy runningSpy(m_cycler.get(), &MessageCycler::runningChanged);
        m_state.setDisconnected();
        QVERIFY(!m_cycler->running());
        QCOMPARE(runningSpy.count(), 1);
        // The stop is silent. Losing the connection in the regular way stops the cycle through the
        // state, without a box.
        QCOMPARE(m_dialogs.boxes().size(), 1); // only the start question
    }

    void startChecks_data()
    {
        QTest::addColumn<bool>("connected");
        QTest::addColumn<bool>("unattended");
        QTest::addColumn<bool>("pending");
        QTest::addColumn<QString>("setBox"); // the text of the set box
        // -1 stands for "no question expected"; the rows that have it do not list the start
        // question, so it is never passed on as an answer.
        QTest::addColumn<int>("answer");     // to the question
        QTest::addColumn<QStringList>("boxes");
        QTest::addColumn<bool>("running");

        const QString ask = u"Start Message Cycler"_s;
        QTest::newRow("all well") << true << false << false << u"B"_s << int(Answer::Ok)
                                  << QStringList{ask} << true;
        QTest::newRow("all well, unattended")
            << true << true << false << u"B"_s << -1 << QStringList() << true;
        QTest::newRow("question cancelled")
            << true << false << false << u"B"_s << int(Answer::Cancel) << QStringList{ask} << false;
        // Changes are pending here too, yet only the connection box shows, so the connection is
        // checked first.
        QTest::newRow("not connected")
            << false << false << true << u"B"_s << -1 << QStringList{u"Not Connected"_s} << false;
        QTest::newRow("not connected, unattended")
            << false << true << true << u"B"_s << -1 << QStringList() << false;
        QTest::newRow("pending") << true << false << true << u"B"_s << -1
                                 << QStringList{u"Pending Save Sets"_s} << false;
        // The one refusal that shows its box even when unattended; the other unattended rows
        // expect none.
        QTest::newRow("pending, also unattended")
            << true << true << true << u"B"_s << -1 << QStringList{u"Pending Save Sets"_s} << false;
        // The set is looked into only after the question has been answered, hence two boxes in
        // this order.
        QTest::newRow("set without messages")
            << true << false << false << u"Empty"_s << int(Answer::Ok)
            << QStringList{ask, u"No messages in set"_s} << false;
        QTest::newRow("set without messages, unattended")
            << true << true << false << u"Empty"_s << -1 << QStringList() << false;
        // A name without a saved set is refused before the question, so the question never
        // appears.
        QTest::newRow("set box names no saved set") << true << false << false << u"Nowhere"_s << -1
                                                    << QStringList{u"No set selected"_s} << false;
        QTest::newRow("empty set box, unattended")
            << true << true << false << QString() << -1 << QStringList() << false;
    }
    void startChecks()
    {
        QFETCH(bool, connected);
        QFETCH(bool, unattended);
        QFETCH(bool, pending);
        QFETCH(QString, setBox);
        QFETCH(int, answer);
        QFETCH(QStringList, boxes);
        QFETCH(bool, running);

        // Not startWith(), which insists on a successful start, while most rows here expect a
        // refusal.
        makeCycler(m_slowClock, abcSets());
        if (pending) {
            QCOMPARE(m_sets->leaveMessageBox(u"x"_s, true),
                     MessageSets::AfterMessageBox::EmptyAndRefocus);
        }
        m_sets->setSetBoxText(setBox);
        if (!connected) {
            m_state.setDisconnected();
        }
        for (const QString& title : std::as_const(boxes)) {
            m_dialogs.expect(title,
                             title == u"Start Message Cycler"_s ? Answer(answer) : Answer::Ok);
        }
        QSignalSpy runningSpy(m_cycler.get(), &MessageCycler::runningChanged);
        bool started = false;
        if (unattended) {
            // Held in a named local so that the flag lasts over the call of start() and ends with
            // the block.
            const RaisedFlag raised = m_state.raiseUnattended();
            started = m_cycler->start();
        } else {
            started = m_cycler->start();
        }
        QCOMPARE(started, running);
        QCOMPARE(m_dialogs.titles(), boxes);
        QCOMPARE(m_cycler->running(), running);
        QCOMPARE(runningSpy.count(), running ? 1 : 0);
        // Starting sends nothing by itself; the first broadcast waits for the first tick.
        QVERIFY(m_server.received().isEmpty());

        const QList<ScriptedDialogs::Box>& shown = m_dialogs.boxes();
        // Gives the first box with that title, or a blank one if there is none, so that a missing
        // box fails the text comparison.
        const auto box = [&shown](const QString& title) {
            for (const ScriptedDialogs::Box& b : shown) {
                if (b.title == title) {
                    return b;
                }
            }
            return ScriptedDialogs::Box{};
        };
        if (boxes.contains(u"Start Message Cycler"_s)) {
            QCOMPARE(box(u"Start Message Cycler"_s).text,
                     u"Start message Cycle for set named:\r"_s + setBox);
            QCOMPARE(box(u"Start Message Cycler"_s).buttons, DialogService::Buttons::OkCancel);
        }
        if (boxes.contains(u"Not Connected"_s)) {
            QCOMPARE(box(u"Not Connected"_s).text, u"Please connect to server first"_s);
            QCOMPARE(box(u"Not Connected"_s).icon, DialogService::Icon::Information);
        }
        if (boxes.contains(u"Pending Save Sets"_s)) {
            QCOMPARE(box(u"Pending Save Sets"_s).text,
                     u"Pending Save sets active\rPlease either Save or Discard changes\r"
                     u"before starting message cycler"_s);
        }
        if (boxes.contains(u"No messages in set"_s)) {
            QCOMPARE(box(u"No messages in set"_s).text,
                     u"The message set does not contain any messages!\r"
                     u" Please make some messages first."_s);
        }
        if (running) {
            // Both rows that end up running name set B, which is slot 1.
            QCOMPARE(m_cycler->CycleSet(), 1);
        }
    }

    void startAtLaunch_data()
    {
        QTest::addColumn<bool>("automessage");
        // This option counts the sets from 1 while the slots count from 0: 2 means slot 1. A value
        // that names no set, such as 0 or 9 with four sets, leaves the set already shown.
        QTest::addColumn<int>("messageset");
        QTest::addColumn<int>("messagetime");
        QTest::addColumn<bool>("connected");
        QTest::addColumn<bool>("started");
        QTest::addColumn<int>("cycleSet");
        QTest::addColumn<int>("interval");

        QTest::newRow("option off") << false << 2 << 5 << true << false << 0 << 3;
        QTest::newRow("second set, five minutes") << true << 2 << 5 << true << true << 1 << 5;
        QTest::newRow("first set by default") << true << 1 << 3 << true << true << 0 << 3;
        QTest::newRow("zero keeps the set shown") << true << 0 << 1 << true << true << 0 << 1;
        QTest::newRow("beyond the sets keeps the set shown")
            << true << 9 << 10 << true << true << 0 << 10;
        // 25 lies outside 1 to 10, so the interval stays at its 3, while the choice of the third
        // set still holds.
        QTest::newRow("unusable interval keeps three") << true << 3 << 25 << true << true << 2 << 3;
        // The start is refused, but the interval from the options has been taken over by then.
        QTest::newRow("not connected: refused without a box")
            << true << 2 << 5 << false << false << 0 << 5;
    }
    void startAtLaunch()
    {
        QFETCH(bool, automessage);
        QFETCH(int, messageset);
        QFETCH(int, messagetime);
        QFETCH(bool, connected);
        QFETCH(bool, started);
        QFETCH(int, cycleSet);
        QFETCH(int, interval);

        makeCycler(m_slowClock, abcSets());
        if (!connected) {
            m_state.setDisconnected();
        }
        m_state.changeOptions([&](Options& o) { o.automessage = automessage; });
        m_state.changeOptions([&](Options& o) { o.messageset = qint16(messageset); });
        m_state.changeOptions([&](Options& o) { o.messagetime = qint16(messagetime); });
        QSignalSpy textSpy(m_cycler.get(), &MessageCycler::intervalTextChanged);

        QCOMPARE(m_cycler->startAtLaunch(), started);
        // The launch start runs unattended, which is why no row shows a box, and the flag must be
        // down again afterwards.
        QVERIFY(!m_state.Unattended());
        QVERIFY(m_dialogs.boxes().isEmpty());
        QCOMPARE(m_cycler->running(), started);
        QCOMPARE(m_cycler->CycleSet(), cycleSet);
        QCOMPARE(m_cycler->interval(), interval);
        if (automessage) {
            // The box shows the number from the options even when it is unusable: with 25 it reads
            // "25" while the interval in force is 3.
            QCOMPARE(m_cycler->intervalText(), QString::number(messagetime));
            QCOMPARE(textSpy.count(), 1);
        }
        if (started) {
            // The set is not only cycled but also selected, so the box and the list agree with
            // what is being sent.
            QCOMPARE(m_sets->setBoxText(), m_sets->savedSlot(cycleSet).name);
            QCOMPARE(m_sets->shownMessages(), m_sets->savedSlot(cycleSet).messages);
            QCOMPARE(tickNow(), Tick::Broadcast);
            QCOMPARE(said().size(), 1);
        }
    }

    // While the "Not Connected" box of a tick is open, later ticks show none;
    // once it is closed the next one may show it again.
    void notConnectedBoxOnlyOnceWhileOpen()
    {
        m_cyclerClock = &m_fastClock;
        startWith(abcSets(), 0, u"1"_s);
        QList<Tick> whileOpen;
        bool held = false;
        // The connection lost without the disconnect routine running.
        {
            // With its signals blocked the state changes without the cycler hearing of it, so it
            // keeps running and its next tick finds no connection. Otherwise the disconnect would
            // have stopped it.
            const QSignalBlocker quiet(&m_state);
            m_state.setDisconnected();
        }
        m_dialogs.setWhileOpen([&](const ScriptedDialogs::Box& box) {
            // Only the first of these boxes plays the sixty minutes; the later ones close without
            // ticks of their own.
            if (box.title != u"Not Connected"_s || held) {
                return;
            }
            held = true;
            // Sixty minutes pass while the box is open.
            for (int minute = 0; minute < 60; ++minute) {
                whileOpen.append(tickNow());
            }
        });
        // Allowed rather than expected, because the number of boxes depends on how long the timer
        // runs.
        m_dialogs.allow(u"Not Connected"_s);
        // The first box comes from the timer itself.
        QTRY_COMPARE_WITH_TIMEOUT(whileOpen.size(), 60, 10'000);
        QCOMPARE(whileOpen, QList<Tick>(60, Tick::BoxAlreadyOpen));
        QCOMPARE(m_dialogs.titles().count(u"Not Connected"_s), 1);
        // Proves that the guard is lifted when the box closes: the timer brings up further ones,
        // though never two at a time.
        QTRY_VERIFY_WITH_TIMEOUT(m_dialogs.titles().count(u"Not Connected"_s) >= 3, 10'000);
        m_cycler->stop();
        QCOMPARE(m_dialogs.mostOpen(), 1);
        QVERIFY(said().isEmpty());
        // Ticks without a connection use up neither a message nor a minute, so a cycle that gets
        // its connection back would go on where it was.
        QCOMPARE(m_cycler->NextMessage(), 0);
        QCOMPARE(m_cycler->MinuteCount(), 0);
    }

    void notConnectedWhileMinimized()
    {
        startWith(abcSets(), 0, u"1"_s);
        bool minimized = true;
        // The probe is asked at each tick, so changing the local is enough to switch between the
        // two cases.
        m_cycler->setMinimizedProbe([&minimized] { return minimized; });
        const QSignalBlocker quiet(&m_state);
        m_state.setDisconnected();
        // The result is the same as with a visible window; being minimized only suppresses the
        // box.
        QCOMPARE(tickNow(), Tick::NotConnected);
        QCOMPARE(m_dialogs.boxes().size(), 1); // only the start question
        minimized = false;
        m_dialogs.expect(u"Not Connected"_s);
        QCOMPARE(tickNow(), Tick::NotConnected);
        QCOMPARE(m_cycler->MinuteCount(), 0);
    }

    // A tick that comes while the previous one waits for the server stays out.
    void overlappingTickStaysOut()
    {
        startWith({{u"P"_s, {u"Server %SN%"_s}}}, 0, u"1"_s);
        QList<Tick> inner;
        // The name placeholder forces a read, and this hook runs while the outer tick waits for
        // its answer, so the second tick truly falls inside the first.
        m_onCommand = [&](const QByteArray& command) {
            if (command.startsWith("dvarlist")) {
                inner.append(tickNow());
            }
        };
        QCOMPARE(tickNow(), Tick::Broadcast);
        // Exactly one entry also shows that the inner tick started no read of its own, which would
        // have called the hook again.
        QCOMPARE(inner, QList<Tick>{Tick::Overlapped});
        QCOMPARE(said().size(), 1);
    }

    void stoppedDuringARead_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("stop") << u"stop"_s;
        QTest::newRow("disconnect") << u"disconnect"_s;
        QTest::newRow("stop and start") << u"restart"_s;
    }
    void stoppedDuringARead()
    {
        QFETCH(QString, how);
        startWith({{u"P"_s, {u"Server %SN%"_s, u"second"_s}}}, 0, u"1"_s);
        // Acts in the middle of the tick: the read is under way and the broadcast not yet sent.
        // The cycler has to look again after the read before it goes on.
        m_onCommand = [&](const QByteArray& command) {
            if (!command.startsWith("dvarlist")) {
                return;
            }
            if (how == u"disconnect"_s) {
                m_state.setDisconnected();
                return;
            }
            m_cycler->stop();
            if (how == u"restart"_s) {
                m_dialogs.expect(u"Start Message Cycler"_s);
                QVERIFY(m_cycler->start());
            }
        };
        // Holds for the restart as well, where the cycler is running again when the answer
        // arrives. Checking only whether it runs would let the old tick send into the new cycle.
        QCOMPARE(tickNow(), Tick::Interrupted);
        QVERIFY(said().isEmpty());
        // The message was not sent: it is still the next one.
        QCOMPARE(m_cycler->NextMessage(), 0);
        QCOMPARE(m_cycler->running(), how == u"restart"_s);
    }

    void intervalBox_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("changed");
        QTest::addColumn<QString>("boxText"); // empty: no box
        QTest::addColumn<int>("interval");

        // Two different texts: one for input that is no number, one for a number outside the
        // range.
        const QString notNumeric = u"Value between 1 and 10 only please"_s;
        const QString outOfRange = u"Value between 1 and 10 minutes"_s;
        QTest::newRow("5") << u"5"_s << true << QString() << 5;
        QTest::newRow("10 with blanks") << u" 10 "_s << true << QString() << 10;
        QTest::newRow("10.5 halves to even") << u"10.5"_s << true << QString() << 10;
        QTest::newRow("0") << u"0"_s << true << outOfRange << 3;
        QTest::newRow("11") << u"11"_s << true << outOfRange << 3;
        QTest::newRow("0.5 halves to 0") << u"0.5"_s << true << outOfRange << 3;
        // A number too large for 16 bits must still be reported as out of range, not as text that
        // is no number.
        QTest::newRow("beyond 16 bits") << u"99999999"_s << true << outOfRange << 3;
        QTest::newRow("abc") << u"abc"_s << true << notNumeric << 3;
        QTest::newRow("empty") << QString() << true << notNumeric << 3;
        // Without a change the text is not even looked at, so "abc" passes and the interval stays.
        QTest::newRow("not changed: no check") << u"abc"_s << false << QString() << 3;
    }
    void intervalBox()
    {
        QFETCH(QString, text);
        QFETCH(bool, changed);
        QFETCH(QString, boxText);
        QFETCH(int, interval);

        startWith(abcSets(), 0, u"3"_s);
        QCOMPARE(tickNow(), Tick::Broadcast);
        // One tick brings the count to 1, so that a reset to 0 can be told from no change.
        QCOMPARE(m_cycler->MinuteCount(), 1);
        if (!boxText.isEmpty()) {
            m_dialogs.expect(u"Invalid Entry"_s);
        }
        m_cycler->setIntervalText(text);
        QCOMPARE(m_cycler->leaveIntervalBox(changed), boxText.isEmpty());
        QCOMPARE(m_cycler->interval(), interval);
        const bool accepted = changed && boxText.isEmpty();
        // Only an accepted entry restarts the count. A refused one leaves both the interval and
        // the running minutes alone.
        QCOMPARE(m_cycler->MinuteCount(), accepted ? 0 : 1);
        if (!boxText.isEmpty()) {
            QCOMPARE(m_dialogs.boxes().constLast().text, boxText);
            QCOMPARE(m_dialogs.boxes().constLast().icon, DialogService::Icon::Information);
        }
    }

    void oneOffMessage_data()
    {
        QTest::addColumn<bool>("connected");
        QTest::addColumn<bool>("silent");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("boxes");
        QTest::addColumn<QString>("command"); // empty: nothing sent
        QTest::addColumn<QString>("log");

        const QStringList input{u"Server Message"_s};
        QTest::newRow("prefix and text") << true << false << u"Hello all"_s << input
                                         << u"say "_s + kPrefix + u"Admin Hello all"_s
                                         << u"Message to server>> Admin Hello all"_s;
        QTest::newRow("cancelled") << true << false << QString() << input << QString() << QString();
        // Carriage return, line feed and the zero character are dropped, not replaced by blanks,
        // so the two words run together as "Hithere". The log shows the text as it was sent.
        QTest::newRow("line breaks never reach the server")
            << true << false << u"Hi\r\nthere"_s + QChar(0) << input
            << u"say "_s + kPrefix + u"Admin Hithere"_s << u"Message to server>> Admin Hithere"_s;
        // Nothing remains once the line break is removed, and an empty message is treated like a
        // cancelled one.
        QTest::newRow("only a line break")
            << true << false << u"\r\n"_s << input << QString() << QString();
        // Sent once and never again: without an answer the log does not claim it.
        QTest::newRow("silent server: sent once, not claimed")
            << true << true << u"Anyone?"_s << input << u"say "_s + kPrefix + u"Admin Anyone?"_s
            << CommandRunner::noAnswerLine(u"say "_s + kPrefix + u"Admin Anyone?"_s);
        QTest::newRow("not connected: one box, no log")
            << false << false << QString() << QStringList{u"Not Connected"_s} << QString()
            << QString();
        // The length is checked after the input, so both boxes appear, and the command is refused
        // whole rather than cut short.
        QTest::newRow("too long for the game: not sent, not logged")
            << true << false << QString(1100, u'x')
            << QStringList{u"Server Message"_s, u"Command too long"_s} << QString() << QString();
    }
    void oneOffMessage()
    {
        QFETCH(bool, connected);
        QFETCH(bool, silent);
        QFETCH(QString, typed);
        QFETCH(QStringList, boxes);
        QFETCH(QString, command);
        QFETCH(QString, log);

        makeCycler(m_slowClock, abcSets());
        QVERIFY(m_cycler->setPrefixText(u"Admin"_s));
        m_silent = silent;
        if (!connected) {
            m_state.setDisconnected();
            m_dialogs.expect(u"Not Connected"_s);
        } else {
            m_dialogs.expectInput(typed);
        }
        if (boxes.contains(u"Command too long"_s)) {
            m_dialogs.expect(u"Command too long"_s);
        }
        // In place before the call, so that an end reported within it is not missed.
        QSignalSpy ended(m_cycler.get(), &MessageCycler::messageEnded);
        const bool asked = m_cycler->sendMessage();
        settle();
        // sendMessage() only says whether a message was accepted; whether it got through comes
        // later with the signal, hence settle() first. The size is tested before the first entry
        // is read, as the list is empty when nothing was sent.
        const bool sent = asked && ended.size() == 1 && ended.constFirst().constFirst().toBool();
        QCOMPARE(sent, !command.isEmpty() && !silent);
        QCOMPARE(m_dialogs.titles(), boxes);
        if (connected) {
            QCOMPARE(m_dialogs.boxes().constFirst().text, u"Type message to send to server"_s);
            QCOMPARE(m_dialogs.proposedTexts(),
                     QStringList{u"Welcome to our server, enjoy your stay"_s});
        } else {
            QCOMPARE(m_dialogs.boxes().constFirst().text,
                     u"You need to connect to a server first"_s);
        }
        QCOMPARE(commands(),
                 command.isEmpty() ? QList<QByteArray>() : QList<QByteArray>{command.toLatin1()});
        // Compares the complete log, so a message that was cancelled or refused must leave no
        // trace in it.
        QCOMPARE(m_outputs.log, log.isEmpty() ? QStringList() : QStringList{log});
        // Quiet: no sent line in the pane.
        QVERIFY(!m_outputs.pane.contains(u">>RCON sent"_s));
    }

    void prefixWrittenOnLeavingAfterAChange()
    {
        makeCycler(m_slowClock, {});
        QCOMPARE(m_cycler->prefixText(), u"RemoteUser"_s);
        const QString path = m_ini->path();

        QVERIFY(m_cycler->setPrefixText(u" Boss "_s));
        // The text differs from the stored one, but the box is left as unchanged: that succeeds
        // and writes nothing, not even an empty file.
        QVERIFY(m_cycler->leavePrefixBox(false).ok());
        QVERIFY(!QFile::exists(path));
        QVERIFY(m_cycler->leavePrefixBox(true).ok());
        // Read through a new IniFile, so the value comes from the file and not from the cycler.
        // The blanks around the name are kept.
        QCOMPARE(UserPrefix::read(IniFile(path)), u" Boss "_s);

        // 49 characters are the most a prefix may have. A longer one is refused as a whole and the
        // previous prefix stays, instead of being cut.
        QVERIFY(!m_cycler->setPrefixText(QString(50, u'p')));
        QCOMPARE(m_cycler->prefixText(), u" Boss "_s);
        QVERIFY(m_cycler->setPrefixText(QString(49, u'p')));
        QVERIFY(m_cycler->leavePrefixBox(true).ok());

        // A second cycler on the same file has to come up with the stored prefix in place of the
        // default.
        makeCycler(m_slowClock, {});
        QCOMPARE(m_cycler->prefixText(), QString(49, u'p'));
    }
};

// An event loop without a GUI is enough, because the boxes are scripted and no window is opened.
QTEST_GUILESS_MAIN(TestMessageCycler)
#include "tst_messagecycler.moc"
