// The players logic against the answers of the practice server, which prints
// them as the game does: its status tables read back into the players it holds,
// and its answers to kicks and bans are judged as the game means them.
#include "common/Cp1252.h"
#include "common/Spaces.h"
#include "players/PlayerActions.h"
#include "players/StatusReply.h"
#include "practice-server/PracticeServer.h"
#include "protocol/ReplyText.h"
#include "support/ManualClock.h"

#include <QRandomGenerator>
#include <QtTest>

using namespace Qt::StringLiterals;
using PlayerActions::Action;
using PlayerActions::Verdict;

Q_DECLARE_METATYPE(Action)
Q_DECLARE_METATYPE(Verdict)

namespace {

// The answer as the arrival handler collects it from the datagrams.
QString collected(const QByteArray& printed, int chunk, bool capture)
{
    QString buffer;
    for (const QByteArray& datagram : PracticeServer::printDatagrams(printed, chunk)) {
        buffer += ReplyText::arrivedText(datagram, capture);
    }
    return buffer;
}

QString pingText(const PracticePlayer& player)
{
    if (player.state == PracticePlayer::State::Connecting) {
        return u"CNCT"_s;
    }
    if (player.state == PracticePlayer::State::Zombie) {
        return u"ZMBI"_s;
    }
    return QString::number(player.loadingTicks > 0 || player.bot ? 999 : qMin(player.ping, 9999));
}

// "num|score|ping|guid|name|lastmsg|address|qport|rate" of each player.
QStringList expectedRows(const PlayerRoster& roster)
{
    QStringList rows;
    for (const PracticePlayer& p : roster.players()) {
        rows.append(QStringList{
            QString::number(p.slot), QString::number(p.score), pingText(p), QString::number(p.guid),
            Spaces::collapsed(Cp1252::decode(p.name) + u"^7"_s), QString::number(p.lastMsg),
            Cp1252::decode(p.address), QString::number(p.qport), QString::number(p.rate)}
                        .join(u'|'));
    }
    return rows;
}

QStringList parsedRows(const StatusReply& reply)
{
    QStringList rows;
    for (const StatusRow& r : reply.rows) {
        rows.append(QStringList{r.num, r.score, r.ping, r.guid, r.name, r.lastmsg, r.address,
                                r.qport, r.rate}
                        .join(u'|'));
    }
    return rows;
}

PracticeOptions quietOptions(const Clock* clock)
{
    PracticeOptions o;
    o.clock = clock;
    o.simulate = false;
    return o;
}

} // namespace

class TestPracticeReplies : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void stockTableReadsBack();
    void botsReadBack_data();
    void botsReadBack();
    void simulatedCrowdReadsBack();
    void actionAnswers_data();
    void actionAnswers();
};

void TestPracticeReplies::stockTableReadsBack()
{
    ManualClock clock;
    PracticeServer server(quietOptions(&clock));
    const QStringList expected = expectedRows(server.players());
    // Big Bad Wolf's address of 22 characters meets his five-digit qport.
    QVERIFY(expected.contains(
        u"1|7|63|402117|Big Bad ^1Wolf^7|0|192.168.100.200:-28960|33110|25000"_s));
    const QByteArray printed = server.console().run("status");
    QVERIFY(printed.contains(":-2896033110 "));

    // Cut into datagrams anywhere, even between the address and its qport.
    for (const int chunk : {1294, 1, 2, 3, 5, 7, 11, 13, 64, 97, 128, 500}) {
        const StatusReply reply = parseStatusReply(collected(printed, chunk, true));
        QCOMPARE(reply.outcome, StatusOutcome::Players);
        QCOMPARE(parsedRows(reply), expected);
    }
}

void TestPracticeReplies::botsReadBack_data()
{
    QTest::addColumn<int>("bots");
    QTest::addColumn<QStringList>("botRows");
    const auto row = [](int slot, int number) {
        return u"%1|0|999|0|bot%2^7|50|00000000.000000000000:0|0|5000"_s.arg(slot).arg(number);
    };
    // The stock crowd leaves slot 4 free; the bots take it and the slots after 7.
    QTest::newRow("one bot") << 1 << QStringList{row(4, 0)};
    QTest::newRow("three bots") << 3 << QStringList{row(4, 0), row(8, 1), row(9, 2)};
    QTest::newRow("twelve bots") << 12
                                 << QStringList{row(4, 0),  row(8, 1),  row(9, 2),   row(10, 3),
                                                row(11, 4), row(12, 5), row(13, 6),  row(14, 7),
                                                row(15, 8), row(16, 9), row(17, 10), row(18, 11)};
}

void TestPracticeReplies::botsReadBack()
{
    // The server's bots are players of the list: the table with them reads
    // whole, cut anywhere, and every bot is a row.
    QFETCH(int, bots);
    QFETCH(QStringList, botRows);
    ManualClock clock;
    PracticeOptions options = quietOptions(&clock);
    options.bots = bots;
    PracticeServer server(options);
    const QStringList expected = expectedRows(server.players());
    for (const QString& botRow : botRows) {
        QVERIFY2(expected.contains(botRow), qPrintable(botRow));
    }
    const QByteArray printed = server.console().run("status");
    for (const bool capture : {true, false}) {
        for (const int chunk : {1294, 1, 3, 23, 64, 97, 500}) {
            const StatusReply reply = parseStatusReply(collected(printed, chunk, capture));
            QCOMPARE(reply.outcome, StatusOutcome::Players);
            QCOMPARE(parsedRows(reply), expected);
            qsizetype botsRead = 0;
            for (const StatusRow& r : reply.rows) {
                botsRead += r.isBot() ? 1 : 0;
            }
            QCOMPARE(botsRead, bots);
        }
    }
}

void TestPracticeReplies::simulatedCrowdReadsBack()
{
    // Players join (some with addresses of 22 characters and random qports),
    // leave, reconnect and change ping; every table must read back whole.
    PlayerRoster roster;
    roster.resetToStock();
    QRandomGenerator random(20240611);
    qint64 nowMs = 1'000'000;
    int stuckRows = 0;
    for (int step = 0; step < 400; ++step) {
        nowMs += 5000;
        roster.step(random, nowMs, 20, {});
        const StatusReply reply =
            parseStatusReply(collected(roster.statusTable("mp_toujane"), 1294, true));
        QCOMPARE(reply.outcome,
                 roster.players().isEmpty() ? StatusOutcome::NoPlayers : StatusOutcome::Players);
        QCOMPARE(parsedRows(reply), expectedRows(roster));
        for (const StatusRow& row : reply.rows) {
            stuckRows += row.address.size() == 22 && row.qport.size() == 5 ? 1 : 0;
        }
    }
    QVERIFY(stuckRows > 400);
}

void TestPracticeReplies::actionAnswers_data()
{
    QTest::addColumn<QByteArrayList>("before"); // commands run first
    QTest::addColumn<Action>("action");
    QTest::addColumn<QString>("num");
    QTest::addColumn<Verdict>("verdict");
    QTest::addColumn<QString>("serverText");

    const QByteArrayList none;
    QTest::newRow("kick") << none << Action::Kick << u"3"_s << Verdict::Done << QString();
    QTest::newRow("ban") << none << Action::Ban << u"0"_s << Verdict::Done << QString();
    QTest::newRow("temp ban, name with blanks")
        << none << Action::TempBan << u"1"_s << Verdict::Done << QString();
    QTest::newRow("ban without a GUID")
        << none << Action::Ban << u"5"_s << Verdict::Refused << u"Can't ban user, GUID is 0"_s;
    QTest::newRow("temp ban without a GUID still kicks")
        << none << Action::TempBan << u"5"_s << Verdict::Done << QString();
    QTest::newRow("empty slot") << none << Action::Kick << u"4"_s << Verdict::Refused
                                << u"Client 4 is not active"_s;
    QTest::newRow("slot past sv_maxclients")
        << none << Action::Ban << u"25"_s << Verdict::Refused << u"Bad client slot: 25"_s;
    // Kicked, his slot shows ZMBI for a while and the game prints nothing.
    QTest::newRow("kicked twice") << QByteArrayList{"clientkick 3"} << Action::Kick << u"3"_s
                                  << Verdict::Unknown << QString();
    QTest::newRow("banned, then kicked from his zombie slot")
        << QByteArrayList{"banclient 0"} << Action::TempBan << u"0"_s << Verdict::Unknown
        << QString();
}

void TestPracticeReplies::actionAnswers()
{
    QFETCH(QByteArrayList, before);
    QFETCH(Action, action);
    QFETCH(QString, num);
    QFETCH(Verdict, verdict);
    QFETCH(QString, serverText);

    ManualClock clock;
    PracticeServer server(quietOptions(&clock));
    for (const QByteArray& command : before) {
        server.console().run(command);
    }
    const QByteArray printed =
        server.console().run(Cp1252::encode(PlayerActions::command(action, num)));
    // Without capture, as the actions send: CR LF line ends, blanks as printed.
    const PlayerActions::ServerVerdict got =
        PlayerActions::judgeAnswer(action, num, collected(printed, 1294, false));
    QCOMPARE(got.verdict, verdict);
    QCOMPARE(got.serverText, serverText);
}

QTEST_GUILESS_MAIN(TestPracticeReplies)
#include "tst_practicereplies.moc"
