// The practice server on a loopback port, driven by a bare UDP client: the framing, the
// password refusals, the throttle, the cutting of long answers, the public query, the
// silence while a map loads, and the faults.

#include "practice-server/PracticeServer.h"
#include "support/ManualClock.h"
#include "support/UdpPeer.h"

#include <QElapsedTimer>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// The four 0xff bytes mark a connectionless packet. With "print\n" the prefix is 10 bytes long,
// and every piece of a cut rcon answer carries it again, so size checks must add it to the
// payload.
const QByteArray Header = QByteArray(4, '\xff') + "print\n";
const QByteArray StatusHeader = QByteArray(4, '\xff') + "statusResponse\n";

// A server with a hand-moved clock, no simulation and a client.
class Rig
{
public:
    // The options come by value because the constructor overwrites two of them: whatever a test
    // sets for clock or simulate is lost, while its other settings reach the server. A test that
    // needs real time must build its own PracticeServer.
    explicit Rig(PracticeOptions options = {})
    {
        options.clock = &clock;
        options.simulate = false;
        server = std::make_unique<PracticeServer>(options);
        // Connected before listen(), so lines logged while binding land in the log as well. The
        // lambda holds this, so a Rig has to stay where it was built.
        QObject::connect(server.get(), &PracticeServer::logged,
                         [this](const QString& line) { log.append(line); });
        // Port 0 lets the system pick a free port, so tests do not collide on a fixed one. The
        // peer can be made only afterwards, because it needs the port that was really bound.
        listening = server->listen(QHostAddress(QHostAddress::LocalHost), 0);
        peer = std::make_unique<UdpPeer>(server->port());
    }

    // Counts lines, not occurrences: contains() gives 0 or 1 for each line, so a line holding the
    // part twice still adds one.
    int logCount(const QString& part) const
    {
        int n = 0;
        for (const QString& line : log)
            n += line.contains(part);
        return n;
    }

    // Moves past the throttle so the next rcon datagram is taken.
    void passThrottle() { clock.advance(PracticeServer::ThrottleMs); }

    // Declared before the server, which holds a pointer to it. Members are destroyed in reverse
    // order, so the clock outlives the server.
    ManualClock clock;
    std::unique_ptr<PracticeServer> server;
    std::unique_ptr<UdpPeer> peer;
    QStringList log;
    bool listening = false;
};

// Joins the payloads of a cut answer in order of arrival. It cuts the length of Header off
// blindly, so it fits print answers and not statusResponse ones, whose prefix is 9 bytes longer.
QByteArray text(const QList<QByteArray>& datagrams)
{
    QByteArray all;
    for (const QByteArray& datagram : datagrams)
        all += datagram.mid(Header.size());
    return all;
}

} // namespace

// Sends a getstatus probe and waits for it: everything the server sent before has arrived,
// so `count` datagrams in all means nothing else came.
#define EXPECT_ONLY_PROBE_AFTER(rig, count)                                                        \
    do {                                                                                           \
        (rig).peer->sendOutOfBand("getstatus probe");                                              \
        QTRY_COMPARE((rig).peer->received.size(), qsizetype(count) + 1);                           \
        QVERIFY((rig).peer->received.last().startsWith(StatusHeader));                             \
        QVERIFY((rig).peer->received.last().contains("\\challenge\\probe"));                       \
    } while (false)

// Qt Test runs the private slots in the order declared here. A slot ending in _data fills the
// table for the test of the same name, which then runs once per row and reads its columns with
// QFETCH.
class PracticeServerTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void answersInPrintFrames_data();
    void answersInPrintFrames();
    void percentTurnsIntoDot();
    void refusesPasswords_data();
    void refusesPasswords();
    void passwordChangesOverRcon();
    void throttlesRcon_data();
    void throttlesRcon();
    void throttleIsSharedAndCountsRefusals();
    void throttleCanBeSwitchedOff();
    void cutsLongAnswers();
    void cutsAnywhere_data();
    void cutsAnywhere();
    void followsTheChunkSize();
    void answersGetstatusInOneDatagram();
    void listsBotsAsTheGame_data();
    void listsBotsAsTheGame();
    void showsSettingsInGetstatus();
    void runsNoLongCommandLine_data();
    void runsNoLongCommandLine();
    void ignoresOtherPackets();
    void kickedPlayerLeavesTheQuery();
    void staysSilentWhileLoading_data();
    void staysSilentWhileLoading();
    void answersAMapLoadOnceLoaded();
    void missingMapKeepsAnswering();
    void faultSilent();
    void faultStatusOnly();
    void faultDropsAll();
    void faultDropsSome();
    void faultDelays();
    void faultDelayQueueIsCapped();
    void faultFirstOnly();
    void faultGarbage();
    void faultLosesAStatusPiece();
    void logsEveryDatagram();
    void refusesABusyPort();
};

void PracticeServerTest::answersInPrintFrames_data()
{
    QTest::addColumn<QByteArray>("request");
    QTest::addColumn<QByteArray>("answer");
    const QByteArray gametype = "\"g_gametype\" is:\"tdm^7\" default:\"tdm^7\"\n";
    const QByteArray logIn = "You must log in with 'rcon login <password>' before using 'rcon'.\n";
    // A command that prints nothing is still answered, with one datagram holding the bare header.
    // A client can so tell an empty answer from a lost one.
    QTest::newRow("prints nothing") << QByteArray("rcon practice say hello") << QByteArray();
    QTest::newRow("unknown command") << QByteArray("rcon practice nosuchcommand") << QByteArray();
    QTest::newRow("no command") << QByteArray("rcon practice") << QByteArray();
    QTest::newRow("command without case") << QByteArray("RCON practice G_GAMETYPE") << gametype;
    // Only the text before the line feed runs. Had the second line run too, its set command could
    // have changed the game type.
    QTest::newRow("line feed ends the line")
        << QByteArray("rcon practice g_gametype\nset g_gametype sd") << gametype;
    // The explicit length is needed because a plain conversion would stop at the first NUL. The 29
    // bytes are 24 of command, the NUL, three more characters and the literal's own terminator.
    QTest::newRow("NUL ends the line")
        << QByteArray("rcon practice g_gametype\0 sd", 29) << gametype;
    QTest::newRow("wrong password")
        << QByteArray("rcon wrong g_gametype") << QByteArray("Invalid password.\n");
    QTest::newRow("password has case")
        << QByteArray("rcon Practice g_gametype") << QByteArray("Invalid password.\n");
    // An empty or absent password gets the log-in text and not "Invalid password.", so the server
    // treats it as not logged in rather than as a wrong guess.
    QTest::newRow("empty password") << QByteArray("rcon \"\" status") << logIn;
    QTest::newRow("no password") << QByteArray("rcon") << logIn;
}

void PracticeServerTest::answersInPrintFrames()
{
    QFETCH(QByteArray, request);
    QFETCH(QByteArray, answer);
    Rig rig;
    QVERIFY(rig.listening);
    rig.peer->sendOutOfBand(request);
    // QTRY_COMPARE runs the event loop while it waits, which lets the sockets of this thread work.
    // A plain QCOMPARE here would look before the server had read the request.
    QTRY_COMPARE(rig.peer->received.size(), 1);
    QCOMPARE(rig.peer->received.first(), Header + answer);
    // The clock has not moved since the rcon datagram, so the probe also relies on getstatus being
    // exempt from the rcon throttle.
    EXPECT_ONLY_PROBE_AFTER(rig, 1);
}

void PracticeServerTest::percentTurnsIntoDot()
{
    PracticeOptions options;
    // The dot matters: the request below sends "a%b", which matches this password only if percent
    // signs are replaced before the password is compared.
    options.password = "a.b";
    Rig rig(options);
    rig.peer->sendOutOfBand("rcon a%b set scr_motd 100%");
    QTRY_COMPARE(rig.peer->received.size(), 1);
    QCOMPARE(rig.peer->received.first(), Header);
    QCOMPARE(rig.server->dvars().value("scr_motd"), QByteArray("100."));
}

void PracticeServerTest::refusesPasswords_data()
{
    QTest::addColumn<QByteArray>("serverPassword");
    QTest::addColumn<bool>("oldTexts");
    QTest::addColumn<QByteArray>("answer");
    // The same two refusals, wrong password and none set, appear in both wordings; oldEngineTexts
    // changes the text and not the decision.
    QTest::newRow("wrong") << QByteArray("practice") << false << QByteArray("Invalid password.\n");
    QTest::newRow("none set")
        << QByteArray() << false
        << QByteArray("The server must set 'rcon_password' for clients to use 'rcon'.\n");
    QTest::newRow("wrong, older engine")
        << QByteArray("practice") << true << QByteArray("Bad rconpassword.\n");
    QTest::newRow("none set, older engine")
        << QByteArray() << true << QByteArray("No rconpassword set on the server.\n");
}

void PracticeServerTest::refusesPasswords()
{
    QFETCH(QByteArray, serverPassword);
    QFETCH(bool, oldTexts);
    QFETCH(QByteArray, answer);
    PracticeOptions options;
    options.password = serverPassword;
    options.oldEngineTexts = oldTexts;
    Rig rig(options);
    // The command would leave a visible trace if it ran. The unchanged scr_motd at the end shows
    // that the refusal also stopped the command, which the answer text alone would not prove.
    rig.peer->sendOutOfBand("rcon guess set scr_motd changed");
    QTRY_COMPARE(rig.peer->received.size(), 1);
    QCOMPARE(rig.peer->received.first(), Header + answer);
    QCOMPARE(rig.server->dvars().value("scr_motd"), QByteArray("Welcome to the practice server"));
}

void PracticeServerTest::passwordChangesOverRcon()
{
    Rig rig;
    // The quotes keep "new one" together as one value. The change takes effect at once, so the
    // next request with the old password is already refused.
    rig.peer->sendOutOfBand("rcon practice rcon_password \"new one\"");
    QTRY_COMPARE(rig.peer->received.size(), 1);
    QCOMPARE(rig.server->password(), QByteArray("new one"));
    rig.passThrottle();
    rig.peer->sendOutOfBand("rcon practice g_gametype");
    QTRY_COMPARE(rig.peer->received.size(), 2);
    QCOMPARE(rig.peer->received.last(), Header + "Invalid password.\n");
    // A refused request also starts the throttle interval, so the clock must be moved again or the
    // correct password below would be dropped unanswered.
    rig.passThrottle();
    rig.peer->sendOutOfBand("rcon \"new one\" say hi");
    QTRY_COMPARE(rig.peer->received.size(), 3);
    QCOMPARE(rig.peer->received.last(), Header);
}

void PracticeServerTest::throttlesRcon_data()
{
    QTest::addColumn<int>("gapMs");
    QTest::addColumn<bool>("answered");
    // The rows at 499 and 500 ms pin the edge: a gap of exactly 500 ms is long enough, one
    // millisecond less is not.
    QTest::newRow("back to back") << 0 << false;
    QTest::newRow("499 ms") << 499 << false;
    QTest::newRow("500 ms") << 500 << true;
    QTest::newRow("a second") << 1000 << true;
}

void PracticeServerTest::throttlesRcon()
{
    QFETCH(int, gapMs);
    QFETCH(bool, answered);
    Rig rig;
    rig.peer->sendOutOfBand("rcon practice say one");
    QTRY_COMPARE(rig.peer->received.size(), 1);
    // The hand-moved clock makes the gap exact; with real time a 499 ms row could slip over the
    // limit on a busy machine.
    rig.clock.advance(gapMs);
    rig.peer->sendOutOfBand("rcon practice set scr_motd two");
    if (answered) {
        QTRY_COMPARE(rig.peer->received.size(), 2);
        QCOMPARE(rig.server->dvars().value("scr_motd"), QByteArray("two"));
    } else {
        // A dropped datagram gets no answer, so the log is the sign that it was handled. Waiting
        // for it first means that the checks below look at the state after the drop.
        QTRY_COMPARE(rig.logCount(u"dropped: less than 500 ms"_s), 1);
        EXPECT_ONLY_PROBE_AFTER(rig, 1);
        QCOMPARE(rig.server->dvars().value("scr_motd"),
                 QByteArray("Welcome to the practice server"));
    }
}

void PracticeServerTest::throttleIsSharedAndCountsRefusals()
{
    Rig rig;
    // A second socket, and so another source port on the same address. The throttle has to apply
    // across senders for its request to be dropped.
    UdpPeer other(rig.server->port());
    rig.peer->sendOutOfBand("rcon wrong status");
    QTRY_COMPARE(rig.peer->received.size(), 1);
    QCOMPARE(rig.peer->received.first(), Header + "Invalid password.\n");
    // This sender has the right password and has sent nothing before. It is dropped because the
    // other client's refused attempt already opened the 500 ms interval, and the empty chat shows
    // that the command did not run.
    other.sendOutOfBand("rcon practice say from another sender");
    QTRY_COMPARE(rig.logCount(u"dropped: less than 500 ms"_s), 1);
    QVERIFY(other.received.isEmpty());
    QVERIFY(rig.server->console().chat().isEmpty());
}

void PracticeServerTest::throttleCanBeSwitchedOff()
{
    PracticeOptions options;
    options.throttle = false;
    Rig rig(options);
    // All five are sent at the same clock reading, so with the throttle on just the first would be
    // answered.
    for (int i = 0; i < 5; ++i)
        rig.peer->sendOutOfBand("rcon practice say " + QByteArray::number(i));
    QTRY_COMPARE(rig.peer->received.size(), 5);
    QCOMPARE(rig.server->console().chat().size(), 5);
}

void PracticeServerTest::cutsLongAnswers()
{
    Rig rig;
    // Running the command on the console directly gives the uncut text, without network or
    // throttle. The comparison needs dvarlist to print the same text twice, so nothing may change
    // a dvar in between.
    const QByteArray expected = rig.server->console().run("dvarlist");
    // Division rounded up: 1294 bytes give 1 piece and 1295 give 2. The limit of 1294 counts the
    // payload without the header.
    const qsizetype pieces = (expected.size() + 1293) / 1294;
    // Guards the test itself: should the dvar list shrink to a few pieces, it would no longer
    // exercise a long answer.
    QVERIFY(pieces > 20);
    rig.peer->sendOutOfBand("rcon practice dvarlist");
    QTRY_COMPARE(rig.peer->received.size(), pieces);
    bool cutMidLine = false;
    for (qsizetype i = 0; i < pieces; ++i) {
        const QByteArray& datagram = rig.peer->received.at(i);
        QVERIFY(datagram.startsWith(Header));
        // Each piece but the last must be full. The last may be shorter, so its size is left to
        // the comparison of the joined text.
        if (i + 1 < pieces) {
            QCOMPARE(datagram.size(), Header.size() + 1294);
            // At least one full piece must end inside a line, which shows that the cut goes by
            // byte count and does not wait for a line feed.
            cutMidLine |= !datagram.endsWith('\n');
        }
    }
    QVERIFY(cutMidLine);
    QCOMPARE(text(rig.peer->received), expected);
}

void PracticeServerTest::cutsAnywhere_data()
{
    QTest::addColumn<QByteArray>("printed");
    QTest::addColumn<int>("chunkSize");
    QTest::addColumn<QList<QByteArray>>("pieces");
    // Empty text yields one empty piece and not an empty list; this is what gives a silent command
    // its header-only answer.
    QTest::newRow("nothing printed") << QByteArray() << 1294 << QList<QByteArray>{""};
    QTest::newRow("short") << QByteArray("ok\n") << 1294 << QList<QByteArray>{"ok\n"};
    // The edge case of a full chunk: 1294 bytes must not be followed by an extra empty piece.
    QTest::newRow("exactly one chunk")
        << QByteArray(1294, 'a') << 1294 << QList<QByteArray>{QByteArray(1294, 'a')};
    // The caret is byte 1294, so the digit of the colour code opens the next piece. The cut knows
    // nothing of colour codes, and a client has to join the pieces before reading them.
    QTest::newRow("between caret and digit")
        << QByteArray(1293, 'a') + "^1x" << 1294
        << QList<QByteArray>{QByteArray(1293, 'a') + '^', "1x"};
    QTest::newRow("small chunks") << QByteArray("abcdefghij") << 4
                                  << QList<QByteArray>{"abcd", "efgh", "ij"};
}

void PracticeServerTest::cutsAnywhere()
{
    QFETCH(QByteArray, printed);
    QFETCH(int, chunkSize);
    QFETCH(QList<QByteArray>, pieces);
    QList<QByteArray> expected;
    for (const QByteArray& piece : pieces)
        expected.append(Header + piece);
    // printDatagrams is static, so the cutting is tested here without a socket or a running
    // server.
    QCOMPARE(PracticeServer::printDatagrams(printed, chunkSize), expected);
}

void PracticeServerTest::followsTheChunkSize()
{
    PracticeOptions options;
    options.chunkSize = 100;
    Rig rig(options);
    const QByteArray expected = rig.server->console().run("status");
    rig.peer->sendOutOfBand("rcon practice status");
    QTRY_COMPARE(rig.peer->received.size(), (expected.size() + 99) / 100);
    QCOMPARE(text(rig.peer->received), expected);
}

void PracticeServerTest::answersGetstatusInOneDatagram()
{
    PracticeOptions options;
    // Smaller than the 19-byte status header alone, so an answer that obeyed the chunk size would
    // come in many pieces. The getstatus answer must ignore the setting.
    options.chunkSize = 16;
    Rig rig(options);
    rig.peer->sendOutOfBand("getstatus");
    QTRY_COMPARE(rig.peer->received.size(), 1);
    const QByteArray answer = rig.peer->received.first();
    QVERIFY(answer.startsWith(StatusHeader + '\\'));
    const QList<QByteArray> lines = answer.mid(StatusHeader.size()).split('\n');
    // Info line, seven players, and the empty piece after the last line feed.
    QCOMPARE(lines.size(), 9);
    const QByteArray info = lines.at(0);
    // Each pair is looked up by itself, so the order of the keys in the info line is not fixed by
    // this test.
    for (const char* pair :
         {"\\g_gametype\\tdm", "\\gamename\\Call of Duty 2", "\\mapname\\mp_toujane",
          "\\protocol\\118", "\\shortversion\\1.3", "\\sv_hostname\\^2Practice ^7Server",
          "\\sv_maxclients\\20", "\\sv_maxPing\\0", "\\sv_maxRate\\25000", "\\sv_privateClients\\0",
          "\\sv_pure\\1", "\\pswrd\\0", "\\mod\\0"})
        QVERIFY2(info.contains(pair), pair);
    // A player line holds score, ping and the quoted name, with colour codes left in. Index 0 is
    // the info line, so players start at 1.
    QCOMPARE(lines.at(1), QByteArray("12 48 \"^1Ace^7Pilot\""));
    // The accented letters are single Latin-1 bytes and must pass through unchanged, not as
    // two-byte UTF-8.
    QCOMPARE(lines.at(5), QByteArray("0 37 \"J\xf6rg Kr\xe4mer\""));
    QCOMPARE(lines.at(6), QByteArray("0 999 \"^5Lagger\""));
    QCOMPARE(lines.at(7), QByteArray("0 999 \"^3Newbie\""));
    QCOMPARE(lines.at(8), QByteArray());
}

void PracticeServerTest::listsBotsAsTheGame_data()
{
    QTest::addColumn<int>("bots");
    QTest::addColumn<QByteArrayList>("statusRows");
    QTest::addColumn<QByteArrayList>("queryLines");
    // Slot 4 is the stock crowd's free one; then the slots after 7.
    QTest::newRow("one bot") << 1
                             << QByteArrayList{"  4     0  999      0 bot0^7                 50 "
                                               "00000000.000000000000:0    0  5000\n"}
                             << QByteArrayList{"\n0 0 \"bot0\"\n"};
    // Bots fill the gap first: bot0 takes slot 4, then bot1 and bot2 take 8 and 9. The fragments
    // include the start of the following row or line, so they check the place in the list as well
    // as the row.
    QTest::newRow("three bots")
        << 3
        << QByteArrayList{"\n  4     0  999      0 bot0^7                 50 "
                          "00000000.000000000000:0    0  5000\n  5",
                          "\n  8     0  999      0 bot1^7                 50 "
                          "00000000.000000000000:0    0  5000\n  9     0  999      0 bot2^7"
                          "                 50 00000000.000000000000:0    0  5000\n\n"}
        << QByteArrayList{"\n0 0 \"bot0\"\n0 37 ", "\n0 0 \"bot1\"\n0 0 \"bot2\"\n"};
}

void PracticeServerTest::listsBotsAsTheGame()
{
    // In status a bot is the game's test client: guid 0, ping 999, lastmsg 50, the address
    // printer's IPX form touching the qport's field, qport 0, rate 5000. The public query
    // shows it at ping 0.
    QFETCH(int, bots);
    QFETCH(QByteArrayList, statusRows);
    QFETCH(QByteArrayList, queryLines);
    PracticeOptions options;
    options.bots = bots;
    Rig rig(options);
    QVERIFY(rig.listening);
    rig.peer->sendOutOfBand("rcon practice status");
    QTRY_COMPARE(rig.peer->received.size(), 1);
    const QByteArray status = text(rig.peer->received);
    for (const QByteArray& rows : statusRows)
        QVERIFY2(status.contains(rows), status.constData());
    // Cleared so that the next datagram is again the first one and the wait for size 1 cannot be
    // met by the old answer.
    rig.peer->received.clear();
    rig.passThrottle();
    rig.peer->sendOutOfBand("getstatus");
    QTRY_COMPARE(rig.peer->received.size(), 1);
    const QByteArray query = rig.peer->received.first();
    QVERIFY(query.startsWith(StatusHeader));
    for (const QByteArray& lines : queryLines)
        QVERIFY2(query.contains(lines), query.constData());
}

void PracticeServerTest::showsSettingsInGetstatus()
{
    Rig rig;
    // There is no space before the opening quote on purpose: the quote itself must end the name
    // and begin the value.
    rig.peer->sendOutOfBand("rcon practice sv_hostname\"^1Renamed Server\"");
    QTRY_COMPARE(rig.peer->received.size(), 1);
    rig.passThrottle();
    // The query shows merely whether a password is set, as pswrd 0 or 1.
    rig.peer->sendOutOfBand("rcon practice g_password \"secret\"");
    QTRY_COMPARE(rig.peer->received.size(), 2);
    rig.peer->sendOutOfBand("getstatus");
    QTRY_COMPARE(rig.peer->received.size(), 3);
    QVERIFY(rig.peer->received.last().contains("\\sv_hostname\\^1Renamed Server\\"));
    QVERIFY(rig.peer->received.last().contains("\\pswrd\\1"));
}

void PracticeServerTest::runsNoLongCommandLine_data()
{
    QTest::addColumn<int>("length");
    QTest::addColumn<bool>("run");
    QTest::newRow("1023 bytes") << 1023 << true;
    QTest::newRow("1024 bytes") << 1024 << false;
    QTest::newRow("4000 bytes") << 4000 << false;
}

void PracticeServerTest::runsNoLongCommandLine()
{
    QFETCH(int, length);
    QFETCH(bool, run);
    Rig rig;
    // "set scr_motd " is 13 bytes, so the filler brings the command to exactly the wanted length.
    // The "rcon practice " in front does not count towards the limit.
    const QByteArray command = "set scr_motd " + QByteArray(length - 13, 'x');
    QCOMPARE(command.size(), length);
    rig.peer->sendOutOfBand("rcon practice " + command);
    QTRY_COMPARE(rig.peer->received.size(), 1);
    // A line that is too long is answered just like one that ran, with an empty print. The value
    // of scr_motd is what tells the two apart.
    QCOMPARE(rig.peer->received.first(), Header);
    QCOMPARE(rig.server->dvars().value("scr_motd").startsWith("xxx"), run);
}

void PracticeServerTest::ignoresOtherPackets()
{
    Rig rig;
    // Sent without the four 0xff bytes, so it is not taken as rcon although the text is valid. The
    // getchallenge below has the prefix but an unknown command, which covers the other reason for
    // ignoring.
    rig.peer->send("rcon practice status");
    rig.peer->sendOutOfBand("getchallenge");
    QTRY_COMPARE(rig.logCount(u"ignored: not a connectionless packet"_s), 1);
    QTRY_COMPARE(rig.logCount(u"ignored: unknown connectionless command"_s), 1);
    EXPECT_ONLY_PROBE_AFTER(rig, 0);
}

void PracticeServerTest::kickedPlayerLeavesTheQuery()
{
    Rig rig;
    rig.peer->sendOutOfBand("rcon practice clientkick 3");
    QTRY_COMPARE(rig.peer->received.size(), 1);
    QCOMPARE(rig.peer->received.first(), Header + "3:Joe EXE_PLAYERKICKED\n");
    rig.peer->sendOutOfBand("getstatus");
    QTRY_COMPARE(rig.peer->received.size(), 2);
    QVERIFY(!rig.peer->received.last().contains("\"Joe\""));
    // Another player must still be listed, so an empty player list would not pass as a successful
    // kick.
    QVERIFY(rig.peer->received.last().contains("\"^1Ace^7Pilot\""));
}

void PracticeServerTest::staysSilentWhileLoading_data()
{
    QTest::addColumn<QByteArray>("command");
    QTest::addColumn<QByteArray>("map");
    QTest::newRow("map") << QByteArray("map mp_carentan") << QByteArray("mp_carentan");
    // The stock server already runs mp_toujane, so a restart loads the same map again; the stock
    // rotation leads there too.
    QTest::newRow("map_restart") << QByteArray("map_restart") << QByteArray("mp_toujane");
    QTest::newRow("map_rotate") << QByteArray("map_rotate") << QByteArray("mp_toujane");
}

void PracticeServerTest::staysSilentWhileLoading()
{
    QFETCH(QByteArray, command);
    QFETCH(QByteArray, map);
    PracticeOptions options;
    options.loadSeconds = 0.25;
    Rig rig(options);
    rig.peer->sendOutOfBand("rcon practice " + command);
    QTRY_COMPARE(rig.logCount(u"loading "_s + QString::fromLatin1(map)), 1);
    QVERIFY(rig.server->isLoading());
    rig.peer->sendOutOfBand("getstatus early");
    // One millisecond short of the 250 ms load, so the server must still be silent. The single
    // millisecond added later ends the load.
    rig.clock.advance(249);
    rig.peer->sendOutOfBand("rcon practice status");
    // Both the getstatus and the rcon status must be logged as ignored before the clock moves on;
    // otherwise they could be read after the load and answered.
    QTRY_COMPARE(rig.logCount(u"ignored: loading the map"_s), 2);
    rig.clock.advance(1);
    QVERIFY(!rig.server->isLoading());
    // The map command gets its empty answer once the map is up; nothing sent
    // during the load is answered.
    QTRY_COMPARE(rig.peer->received.size(), 1);
    QCOMPARE(rig.peer->received.first(), Header);
    QCOMPARE(rig.logCount(u"loaded "_s + QString::fromLatin1(map)), 1);
    EXPECT_ONLY_PROBE_AFTER(rig, 1);
    // The closing backslash ends the value, so a longer map name with the same beginning would not
    // match.
    QVERIFY(rig.peer->received.last().contains("\\mapname\\" + map + "\\"));
}

void PracticeServerTest::answersAMapLoadOnceLoaded()
{
    // On the real clock: the answer leaves when the load is over, not before.
    PracticeOptions options;
    // Built without Rig, whose hand-moved clock would never finish the load by itself.
    options.simulate = false;
    options.loadSeconds = 0.3;
    PracticeServer server(options);
    QVERIFY(server.listen(QHostAddress(QHostAddress::LocalHost), 0));
    UdpPeer peer(server.port());
    QElapsedTimer elapsed;
    // Started before the request leaves, so the measured time covers the whole load. The check
    // allows 10 ms less than the 300 ms set, as timers may fire slightly early.
    elapsed.start();
    peer.sendOutOfBand("rcon practice map mp_decoy");
    QTRY_COMPARE(peer.received.size(), 1);
    QVERIFY2(elapsed.elapsed() >= 290, QByteArray::number(elapsed.elapsed()));
    QCOMPARE(peer.received.first(), Header);
    QVERIFY(!server.isLoading());
    QCOMPARE(server.dvars().value("mapname"), QByteArray("mp_decoy"));
}

void PracticeServerTest::missingMapKeepsAnswering()
{
    Rig rig;
    rig.peer->sendOutOfBand("rcon practice map mp_nothere");
    QTRY_COMPARE(rig.peer->received.size(), 1);
    // The map is looked up before any loading starts, so the error comes at once and the server
    // never goes silent.
    QCOMPARE(rig.peer->received.first(), Header + "Can't find map maps/mp/mp_nothere.d3dbsp\n");
    QVERIFY(!rig.server->isLoading());
    EXPECT_ONLY_PROBE_AFTER(rig, 1);
}

void PracticeServerTest::faultSilent()
{
    PracticeOptions options;
    options.faults.silent = true;
    Rig rig(options);
    rig.peer->sendOutOfBand("getstatus");
    rig.peer->sendOutOfBand("rcon practice status");
    QTRY_COMPARE(rig.logCount(u"ignored: silent fault"_s), 2);
    // The fault is lifted so that the probe can be answered. This must come after both requests
    // are logged as ignored, or they might be read without the fault; a probe arriving alone shows
    // that they were not kept for later.
    rig.server->setFaults({});
    EXPECT_ONLY_PROBE_AFTER(rig, 0);
}

void PracticeServerTest::faultStatusOnly()
{
    PracticeOptions options;
    options.faults.statusOnly = true;
    Rig rig(options);
    rig.peer->sendOutOfBand("rcon practice status");
    QTRY_COMPARE(rig.logCount(u"ignored: status-only fault"_s), 1);
    // The fault stays on here: the probe is itself a getstatus, so its answer shows that the
    // public query still works.
    EXPECT_ONLY_PROBE_AFTER(rig, 0);
}

void PracticeServerTest::faultDropsAll()
{
    PracticeOptions options;
    options.faults.dropFraction = 1.0;
    Rig rig(options);
    rig.peer->sendOutOfBand("getstatus");
    // The answer is made and then lost on its way out, so the log says "lost" where the silent
    // fault says "ignored".
    QTRY_COMPARE(rig.logCount(u"lost [1/1]"_s), 1);
    rig.server->setFaults({});
    EXPECT_ONLY_PROBE_AFTER(rig, 0);
}

void PracticeServerTest::faultDropsSome()
{
    PracticeOptions options;
    options.faults.dropFraction = 0.5;
    Rig rig(options);
    const qsizetype pieces = (rig.server->console().run("dvarlist").size() + 1293) / 1294;
    rig.peer->sendOutOfBand("rcon practice dvarlist");
    // Each piece is logged either as sent or as lost, so the two counts together show when the
    // whole answer has been handled.
    QTRY_COMPARE(rig.logCount(u"-> ["_s) + rig.logCount(u"lost ["_s), pieces);
    const int sent = rig.logCount(u"-> ["_s);
    // Neither all nor none may get through. The long dvarlist is used because many pieces make
    // either extreme very unlikely at one half.
    QVERIFY(sent > 0);
    QVERIFY(sent < pieces);
    QTRY_COMPARE(rig.peer->received.size(), sent);
}

void PracticeServerTest::faultDelays()
{
    PracticeOptions options;
    options.faults.delayMs = 1000;
    Rig rig(options);
    rig.peer->sendOutOfBand("getstatus");
    QTRY_COMPARE(rig.server->pendingAnswers(), 1);
    QVERIFY(rig.peer->received.isEmpty());
    // The clock of the Rig is never advanced here, yet the answer arrives: the delay runs on real
    // time. One second fits well within the default wait of QTRY_COMPARE.
    QTRY_COMPARE(rig.peer->received.size(), 1);
    QCOMPARE(rig.server->pendingAnswers(), 0);
    QVERIFY(rig.peer->received.first().startsWith(StatusHeader));
}

void PracticeServerTest::faultDelayQueueIsCapped()
{
    PracticeOptions options;
    // A minute is far longer than the test should take, so no answer leaves the queue while it
    // fills up.
    options.faults.delayMs = 60000;
    Rig rig(options);
    // The loop sends whole batches of 20, so this total must stay a multiple of 20. If the cap
    // changes, adjust the surplus; otherwise the last batch overshoots and the count of 44 no
    // longer fits.
    const int total = PracticeServer::MaxPendingAnswers + 44;
    // In small batches, so that the kernel's receive buffer never overflows.
    for (int sent = 0; sent < total; sent += 20) {
        for (int i = 0; i < 20; ++i)
            rig.peer->sendOutOfBand("getstatus");
        QTRY_COMPARE(rig.logCount(u"<- "_s), sent + 20);
    }
    QCOMPARE(rig.server->pendingAnswers(), PracticeServer::MaxPendingAnswers);
    QCOMPARE(rig.logCount(u"dropped: too many delayed answers"_s), 44);
}

void PracticeServerTest::faultFirstOnly()
{
    PracticeOptions options;
    options.faults.firstOnly = true;
    Rig rig(options);
    const QByteArray full = rig.server->console().run("dvarlist");
    rig.peer->sendOutOfBand("rcon practice dvarlist");
    QTRY_COMPARE(rig.peer->received.size(), 1);
    QCOMPARE(rig.peer->received.first(), Header + full.left(1294));
    // The probe gets through with the fault still on, since its answer is a single datagram and
    // therefore a first one.
    EXPECT_ONLY_PROBE_AFTER(rig, 1);
}

void PracticeServerTest::faultLosesAStatusPiece()
{
    // The second of the status table's datagrams is lost in the next answer
    // only; other long answers keep theirs.
    PracticeOptions options;
    options.chunkSize = 200;
    options.faults.lostStatusPiece = 2;
    options.faults.lostStatusAnswers = 1;
    Rig rig(options);
    const QList<QByteArray> whole =
        PracticeServer::printDatagrams(rig.server->console().run("status"), 200);
    // With more than two pieces the lost one lies in the middle, so the answer has a gap and not
    // just a missing end.
    QVERIFY(whole.size() > 2);
    QList<QByteArray> short1 = whole;
    // The fault counts pieces from 1 and the list from 0, so piece 2 is index 1.
    short1.removeAt(1);
    rig.peer->sendOutOfBand("rcon practice status");
    QTRY_COMPARE(rig.peer->received.size(), short1.size());
    QCOMPARE(rig.peer->received, short1);
    QCOMPARE(rig.logCount(u"of the status table"_s), 1);
    rig.peer->received.clear();
    // The second request needs a fresh throttle interval. It gets the whole table because
    // lostStatusAnswers was 1 and the first answer used it up.
    rig.passThrottle();
    rig.peer->sendOutOfBand("rcon practice status");
    QTRY_COMPARE(rig.peer->received.size(), whole.size());
    QCOMPARE(rig.peer->received, whole);
    EXPECT_ONLY_PROBE_AFTER(rig, whole.size());
}

void PracticeServerTest::faultGarbage()
{
    PracticeOptions options;
    options.faults.garbage = true;
    Rig rig(options);
    const QByteArray status = rig.server->console().run("status");
    rig.peer->sendOutOfBand("rcon practice status");
    QTRY_COMPARE(rig.peer->received.size(), 1);
    const QByteArray answer = rig.peer->received.first();
    QVERIFY(answer.startsWith(Header));
    // Garbage keeps the header and the length and spoils the content. A client would see a
    // well-framed answer of the right size.
    QCOMPARE(answer.size(), Header.size() + status.size());
    QVERIFY(answer.mid(Header.size()) != status);
    rig.peer->sendOutOfBand("getstatus");
    QTRY_COMPARE(rig.peer->received.size(), 2);
    QVERIFY(rig.peer->received.last().startsWith(StatusHeader));
    QVERIFY(!rig.peer->received.last().contains("mapname"));
}

void PracticeServerTest::logsEveryDatagram()
{
    Rig rig;
    rig.peer->sendOutOfBand("rcon practice status");
    QTRY_COMPARE(rig.peer->received.size(), 1);
    // The log escapes bytes outside printable ASCII. The size is that of the raw datagram: 4
    // prefix bytes and 20 of text make 24, although the escaped form is longer.
    QCOMPARE(rig.logCount(u"<- \"\\xff\\xff\\xff\\xffrcon practice status\" (24 bytes)"_s), 1);
    QCOMPARE(rig.logCount(u"-> [1/1] \"\\xff\\xff\\xff\\xffprint\\nmap: mp_toujane\\n"_s), 1);
    for (const QString& line : std::as_const(rig.log)) {
        QVERIFY(!line.contains(u'\n'));
        // Printable ASCII is 32 to 126. The status answer contains names with Latin-1 bytes, so
        // this also covers the escaping of those.
        for (const QChar c : line)
            QVERIFY2(c.unicode() >= 32 && c.unicode() < 127, qPrintable(line));
    }
}

void PracticeServerTest::refusesABusyPort()
{
    Rig rig;
    // The first server keeps the port bound for the whole test, so the second bind must fail,
    // leave an error text and not count as listening.
    PracticeServer second;
    QVERIFY(!second.listen(QHostAddress(QHostAddress::LocalHost), rig.server->port()));
    QVERIFY(!second.errorString().isEmpty());
    QVERIFY(!second.isListening());
}

// Supplies a main() with a QCoreApplication, enough for the event loop and sockets without a
// display. The moc file is included because the Q_OBJECT class is defined in this source file and
// not in a header.
QTEST_GUILESS_MAIN(PracticeServerTest)
#include "PracticeServerTest.moc"
