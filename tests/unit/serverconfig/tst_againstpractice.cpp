// The configuration operations run through the command runner against the
// practice server on loopback, on a fast clock: what reaches the server, what
// is logged, and where an operation stops.
#include "common/Clock.h"
#include "common/RaisedFlag.h"
#include "link/CommandRunner.h"
#include "link/RconLink.h"
#include "practice-server/PracticeServer.h"
#include "serverconfig/GameModes.h"
#include "serverconfig/MapList.h"
#include "serverconfig/QuickCommands.h"
#include "serverconfig/ServerSettings.h"
#include "state/SharedState.h"
#include "support/OnLine.h"
#include "support/RecordingOutputs.h"
#include "support/ScriptedDialogs.h"

#include <QSignalSpy>
#include <QTest>

#include <memory>
#include <optional>

using namespace Qt::StringLiterals;

// Each test sends step lists through the whole chain: CommandRunner hands the commands to
// RconLink, which carries them over loopback to a PracticeServer. The test then looks at the far
// end, in the server's dvars and received commands, and at the near end, in the recorded log and
// pane. A fresh server, link and runner are built before each test and each data row, so no dvar
// or map carries over. Dialogs are scripted, and one that no test announced fails the test at
// cleanup.
class TestAgainstPractice : public QObject
{
    Q_OBJECT

    ScriptedDialogs m_dialogs;
    // Shared by the server and the link, so a map load and the link's waits shrink by the same
    // factor. It is declared before the server, which keeps its address, and so outlives it.
    ScaledClock m_clock{40.0};
    RecordingOutputs m_outputs;
    SharedState m_state;
    // Server, link and runner are declared in the order they depend on each other, so even
    // implicit destruction takes the runner down first and the server last.
    std::unique_ptr<PracticeServer> m_server;
    std::unique_ptr<RconLink> m_link;
    std::unique_ptr<CommandRunner> m_runner;
    // Raw lines from the server's logged signal. commandsReceived() digs the rcon commands out of
    // them.
    QStringList m_serverLog;

    // Reads the server object directly rather than asking over rcon, so a check leaves no trace in
    // commandsReceived() or in the pane.
    QByteArray dvar(const char* name) const { return m_server->dvars().value(name); }
    // The steps as one operation of the link's line, the way the tabs run them;
    // empty when the operation did not finish.
    std::optional<bool> runSteps(const QList<CommandStep>& steps)
    {
        // The lambda holds its own copy of the steps, so the list stays alive for as long as the
        // operation needs it. Comparing the result with std::optional<bool>(true) rejects both an
        // operation that never finished (empty) and one that stopped early (false).
        return OnLine::run(*m_link, [this, steps] { return m_runner->run(steps); });
    }

    // Rcon commands the server took in, as the client sent them.
    QStringList commandsReceived() const
    {
        // The log shows the four 0xff bytes as escaped text, so the search is for literal
        // backslashes. A line such as <- "\xff\xff\xff\xffrcon practice map mp_decoy" (... yields
        // map mp_decoy: the 9 skips "practice ", and the cut is made at the last quote, blank and
        // parenthesis, so quotes inside a command do not shorten it. The word practice is the
        // password set in init(); the two must change together.
        QStringList out;
        for (const QString& line : m_serverLog) {
            const qsizetype at = line.indexOf(u"<- \"\\xff\\xff\\xff\\xffrcon practice "_s);
            if (at >= 0) {
                const QString rest = line.mid(line.indexOf(u"practice "_s, at) + 9);
                out.append(rest.left(rest.lastIndexOf(u"\" ("_s)));
            }
        }
        return out;
    }

private Q_SLOTS:
    void init()
    {
        // The outputs and the server log are members of the one test object, which lives through
        // all tests, so they have to be emptied by hand.
        m_outputs = RecordingOutputs();
        m_serverLog.clear();
        PracticeOptions options;
        options.clock = &m_clock;
        options.simulate = false;
        // The link keeps the game's spacing itself; the drops of a busy test
        // machine would only slow these tests down.
        options.throttle = false;
        // Long enough for a load to be a state of its own, so that a check of isLoading() after an
        // operation means something, yet only about 50 ms of real time on a clock running 40 times
        // as fast.
        options.loadSeconds = 2.0;
        m_server = std::make_unique<PracticeServer>(options);
        connect(m_server.get(), &PracticeServer::logged, this,
                [this](const QString& line) { m_serverLog.append(line); });
        // Port 0 lets the system pick a free port, so test programs running side by side do not
        // collide. The link asks the server for the number it got.
        QVERIFY(m_server->listen(QHostAddress(QHostAddress::LocalHost), 0));
        m_link = std::make_unique<RconLink>(m_dialogs, m_clock);
        m_link->setPasswordSource([] { return u"practice"_s; });
        // Connected before the link opens, so the pane also holds whatever the opening itself puts
        // out.
        connect(m_link.get(), &RconLink::outputText, this,
                [this](const QString& text) { m_outputs.AddOutputText(text); });
        const auto opened =
            OnLine::run(*m_link, [this] { return m_link->open(u"127.0.0.1"_s, m_server->port()); });
        // Two conditions: the operation finished at all, and the result it gave is empty, which is
        // how open() reports success.
        QVERIFY(opened && opened->isEmpty());
        m_state.setConnected(u"127.0.0.1"_s, QString::number(m_server->port()));
        m_runner = std::make_unique<CommandRunner>(*m_link, m_state, m_outputs, m_dialogs);
    }
    void cleanup()
    {
        // This is what makes an unannounced dialog a failure in every test, including those that
        // never mention dialogs.
        QVERIFY2(m_dialogs.unexpected().isEmpty(), qPrintable(m_dialogs.unexpected().join(u'\n')));
        m_dialogs.reset();
        m_state.setDisconnected();
        // Taken down in the reverse of the order in init(): the runner was built on the link, and
        // the link is connected to the server.
        m_runner.reset();
        m_link.reset();
        m_server.reset();
    }

    void sendOfEveryFieldReachesTheServer()
    {
        using namespace ServerSettings;
        // The message of the day ends in CR LF on purpose: it must arrive as "Be nice", without
        // the line break.
        const QList<QPair<ServerField, QString>> typed = {
            {ServerField::Name, u"^1Test ^7Box"_s}, {ServerField::Motd, u"Be nice\r\n"_s},
            {ServerField::KillCam, u"0"_s},         {ServerField::TeamIcons, u"2"_s},
            {ServerField::Voting, u"0"_s},          {ServerField::MaxClients, u"24"_s},
            {ServerField::MaxPing, u"250"_s},       {ServerField::MaxRate, u"20000"_s},
            {ServerField::FreeLook, u"0"_s},        {ServerField::TeamBalance, u"1"_s},
            {ServerField::SpectateEnemy, u"1"_s},   {ServerField::BanTime, u"600"_s},
        };
        QStringList expectedLog;
        for (const auto& [id, value] : typed) {
            const SendPlan plan = sendSteps(id, value);
            QVERIFY(!plan.refused());
            QCOMPARE(runSteps(plan.steps), std::optional<bool>(true));
            for (const CommandStep& step : plan.steps) {
                // The expected log comes from the plans themselves, so the comparison shows that
                // every step was logged once and in order; the wording is not tested by it.
                expectedLog.append(step.logLine);
            }
        }
        QCOMPARE(m_outputs.log, expectedLog);
        // Voting is one field but two dvars, scr_allow_vote and g_allowvote, and each of its two
        // steps logs the same line.
        QCOMPARE(m_outputs.log.count(u"Voting updated"_s), 2);
        QCOMPARE(dvar("sv_hostname"), QByteArray("^1Test ^7Box"));
        QCOMPARE(dvar("scr_motd"), QByteArray("Be nice"));
        QCOMPARE(dvar("scr_allow_vote"), QByteArray("0"));
        QCOMPARE(dvar("g_allowvote"), QByteArray("0"));
        QCOMPARE(dvar("sv_kickBanTime"), QByteArray("600"));
        // Not quiet: each command's echo, and the game's answer to a latched dvar.
        QCOMPARE(m_outputs.pane.count(u">>RCON sent"_s), 13);
        QVERIFY(m_outputs.pane.contains(u"sv_maxclients will be changed upon restarting."_s));
    }

    void passwordStaysOutOfThePaneAndRestartsTheMap()
    {
        // The spy has to exist before the run: the run waits for the restart, so the load can be
        // over by the time it returns.
        QSignalSpy loads(m_server.get(), &PracticeServer::mapLoaded);
        const SendPlan plan = ServerSettings::setPasswordSteps(u"s3cret"_s);
        QCOMPARE(runSteps(plan.steps), std::optional<bool>(true));
        QCOMPARE(dvar("g_password"), QByteArray("s3cret"));
        QTRY_COMPARE(loads.count(), 1);
        // The restart's own empty answer came once the map was up: the run
        // waited for it.
        QVERIFY(!m_server->isLoading());
        QVERIFY(!m_outputs.pane.contains(u"s3cret"_s));
        QCOMPARE(runSteps(ServerSettings::removePasswordSteps()), std::optional<bool>(true));
        QCOMPARE(dvar("g_password"), QByteArray());
        // Two operations, two lines: the map restart that goes with the password adds no line of
        // its own.
        QCOMPARE(m_outputs.log,
                 (QStringList{u"Server password added"_s, u"Server password Removed"_s}));
    }

    void instantSwitchReachesTheServer_data()
    {
        // The button is the number handed to switchSteps(), so the rows fix which number stands
        // for which game type.
        QTest::addColumn<int>("button");
        QTest::addColumn<QByteArray>("type");
        QTest::addColumn<QString>("logLine");
        QTest::newRow("S&D") << 0 << QByteArray("sd") << u"Mode changed to SD"_s;
        QTest::newRow("CTF") << 1 << QByteArray("ctf") << u"Mode changed to CTF"_s;
        QTest::newRow("TDM") << 2 << QByteArray("tdm") << u"Mode changed to TDM"_s;
        QTest::newRow("DM") << 3 << QByteArray("dm") << u"Mode changed to DM"_s;
        QTest::newRow("HQ") << 4 << QByteArray("hq") << u"Mode changed to HeadQuarters"_s;
    }
    void instantSwitchReachesTheServer()
    {
        QFETCH(int, button);
        QFETCH(QByteArray, type);
        QFETCH(QString, logLine);
        // Away from the practice server's own type first, so every switch changes it.
        m_server->console().run("set g_gametype dm");
        // These commands go to the server's own console and not over rcon, so commandsReceived()
        // below lists only what the switch sent.
        m_server->console().run("map_restart");
        m_server->console().run("set g_gametype hq");
        QSignalSpy loads(m_server.get(), &PracticeServer::mapLoaded);
        QCOMPARE(runSteps(GameModes::switchSteps(button)), std::optional<bool>(true));
        QTRY_COMPARE(loads.count(), 1);
        QCOMPARE(dvar("g_gametype"), type);
        QCOMPARE(m_outputs.log, QStringList{logLine});
        // The order is part of the check: the new type is set first and the restart follows it.
        QCOMPARE(commandsReceived(),
                 (QStringList{u"set g_gametype "_s + QString::fromLatin1(type), u"map_restart"_s}));
    }

    void limitsAndQuickCommandsChangeTheServer()
    {
        using namespace GameModes;
        // Score limit first, then time limit. The 25.4 shows that a fraction gets through
        // unrounded.
        const QStringList ctf = {u"7"_s, u"25.4"_s};
        QVERIFY(!check(Mode::CaptureTheFlag, ctf));
        QCOMPARE(runSteps(setSteps(Mode::CaptureTheFlag, ctf)), std::optional<bool>(true));
        QCOMPARE(dvar("scr_ctf_scorelimit"), QByteArray("7"));
        QCOMPARE(dvar("scr_ctf_timelimit"), QByteArray("25.4"));

        // One operation with two effects on the server, the dvar and a chat line for the players,
        // but a single line in the log.
        QCOMPARE(runSteps(QuickCommands::friendlyFireSteps(2)), std::optional<bool>(true));
        QCOMPARE(dvar("scr_friendlyfire"), QByteArray("2"));
        QCOMPARE(m_server->console().chat().constLast(),
                 QByteArray("console: ^3Tallowmere ^5(1.0)> ^7Friendly Fire now ^2Reflective"));

        QCOMPARE(runSteps(QuickCommands::grenadeSteps(1, 0)), std::optional<bool>(true));
        QCOMPARE(dvar("scr_allow_fraggrenades"), QByteArray("0"));

        // The exec is proved by its effect: running match on the practice server sets g_password
        // to that word.
        QCOMPARE(runSteps(QuickCommands::execSteps(u"match"_s)), std::optional<bool>(true));
        QCOMPARE(dvar("g_password"), QByteArray("match"));

        // The log runs on across all four operations. The limits account for two of the five
        // lines, one per dvar.
        QCOMPARE(m_outputs.log,
                 (QStringList{u"CTF score limit updated to 7"_s,
                              u"CTF time limit updated to 25.4"_s, u"Friendly Fire Reflective"_s,
                              u"Frag Grenades updated."_s, u"Performed EXEC of match"_s}));
    }

    void rotationIsOneLineAndPlaysNext()
    {
        const SendPlan plan =
            MapList::rotationSteps(u"gametype ctf map mp_decoy\r\ngametype sd map mp_rhine"_s);
        QCOMPARE(runSteps(plan.steps), std::optional<bool>(true));
        QCOMPARE(dvar("sv_maprotationcurrent"),
                 QByteArray("gametype ctf map mp_decoy gametype sd map mp_rhine"));
        // The rotate must pick up the first entry of the line just set, so both the map and the
        // game type of that entry are checked.
        QCOMPARE(runSteps(QuickCommands::mapRotateSteps()), std::optional<bool>(true));
        QTRY_COMPARE(dvar("mapname"), QByteArray("mp_decoy"));
        QCOMPARE(dvar("g_gametype"), QByteArray("ctf"));
        QCOMPARE(m_outputs.log,
                 (QStringList{u"Set Map rotation to Custom choice."_s, u"Map Rotate"_s}));
    }

    void mapListComesFromTheServer()
    {
        // Held to the end of the test. While it is up the listing is kept out of the pane, so it
        // must cover the question, the answer and the wait after it.
        const RaisedFlag capture = m_link->capturing();
        // The return type is spelled out because a coroutine cannot have its return type deduced.
        const auto asked = OnLine::run(*m_link, [this]() -> QCoro::Task<RconLink::Reply> {
            const RconLink::Reply answer =
                co_await m_link->sendinfo(MapList::kListQuestion.toString());
            // Keeps the operation, and with it the line, for one more second on the link's clock
            // after the answer.
            co_await m_link->WaitSeconds(1);
            co_return answer;
        });
        QVERIFY(asked);
        const RconLink::Reply reply = *asked;
        QCOMPARE(reply.outcome, RconLink::Outcome::Answered);
        const MapList::Listing listing = MapList::parseListing(reply.collapsed());
        QVERIFY(listing.listed);
        // The count and the first name belong to the practice server's own set of maps and change
        // with it.
        QCOMPARE(listing.names.size(), 17);
        QCOMPARE(listing.names.constFirst(), u"mp_pavlov"_s);
        // The echo of the question reaches the pane, the listing does not.
        QVERIFY(m_outputs.pane.contains(u"dir maps/mp d3dbsp"_s));
        QVERIFY(!m_outputs.pane.contains(u"mp_pavlov"_s));
    }

    void mapLoadGoesOutOnceWithoutWaiting()
    {
        QSignalSpy loads(m_server.get(), &PracticeServer::mapLoaded);
        // The step does not wait for an answer, so success here says only that the command went
        // out. The load is awaited separately below.
        QCOMPARE(runSteps(MapList::loadMapSteps(u"mp_decoy"_s)), std::optional<bool>(true));
        QTRY_COMPARE(loads.count(), 1);
        QCOMPARE(dvar("mapname"), QByteArray("mp_decoy"));
        // Checked after the load has ended, so a repeat sent in the meantime would show up as a
        // second entry.
        QCOMPARE(commandsReceived(), QStringList{u"map mp_decoy"_s});
        QVERIFY(m_outputs.log.isEmpty());
    }

    void unansweredCommandEndsTheOperation()
    {
        PracticeFaults faults;
        faults.silent = true;
        m_server->setFaults(faults);
        // Has to be announced before the run, since the dialog comes up during it.
        m_dialogs.expect(u"No response"_s);
        const SendPlan plan = ServerSettings::sendSteps(ServerSettings::ServerField::Voting, 0);
        // False and not empty: the operation came to its end, but stopped at the command that got
        // no answer.
        QCOMPARE(runSteps(plan.steps), std::optional<bool>(false));
        QVERIFY(m_outputs.log.isEmpty());
        // Five tries of the first command of the pair, none of the second.
        QCOMPARE(commandsReceived(), QStringList(5, u"scr_allow_vote 0"_s));
        // The silent server logs a command without carrying it out, so the dvar keeps its value of
        // 1.
        QCOMPARE(dvar("scr_allow_vote"), QByteArray("1"));
    }
};

// Sockets and signals need an event loop but no window, so a core application is enough.
QTEST_GUILESS_MAIN(TestAgainstPractice)
#include "tst_againstpractice.moc"
