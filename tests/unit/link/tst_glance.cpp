#include "link/GlancePoller.h"
#include "link/ServerGlance.h"

#include "support/ManualClock.h"
#include "support/UdpResponder.h"

#include <QSet>
#include <QSignalSpy>
#include <QTest>
#include <QUdpSocket>

#include <memory>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

// Four 0xFF bytes, the word and its line feed. The line feed belongs to the header: the parse
// table has rows where it is missing or comes too late.
const QByteArray kHeader = QByteArrayLiteral("\xff\xff\xff\xffstatusResponse\n");

// Builds a full answer: header, one line of backslash-separated keys and values, then the player
// lines. The default holds two players, one of them a bot, which is why tests that use it expect a
// count of 2.
QByteArray answer(const QByteArray& players = "12 48 \"^1Ace^7Pilot\"\n0 0 \"bot1\"\n")
{
    return kHeader +
           "\\g_gametype\\tdm\\mapname\\mp_toujane\\sv_hostname\\^2Fleet "
           "^7One\\sv_maxclients\\20\n" +
           players;
}

bool isQuery(const QByteArray& request)
{
    return request.startsWith(QByteArrayLiteral("\xff\xff\xff\xffgetstatus "));
}

// The word a query carries.
QByteArray challengeOf(const QByteArray& request)
{
    return request.mid(QByteArrayLiteral("\xff\xff\xff\xffgetstatus ").size());
}

// An answer that echoes `word` first, as the engine does.
QByteArray echoing(const QByteArray& word)
{
    return kHeader + "\\challenge\\" + word +
           "\\g_gametype\\tdm\\mapname\\mp_toujane\\sv_hostname\\Echo\\sv_maxclients\\20\n";
}

} // namespace

// The status query as the Servers tab reads it, and the poller that asks a
// list of servers from one socket, against responders on 127.0.0.1.
class TestGlance : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void parse_data()
    {
        QTest::addColumn<QByteArray>("datagram");
        QTest::addColumn<bool>("read");
        QTest::addColumn<QString>("hostName");
        QTest::addColumn<QString>("map");
        QTest::addColumn<int>("maxClients");
        QTest::addColumn<int>("players");
        QTest::addColumn<int>("bots");
        QTest::addColumn<int>("connecting");

        QTest::newRow("players, a bot and one loading")
            << answer("12 48 \"^1Ace^7Pilot\"\n0 0 \"bot1\"\n3 999 \"Joe\"\n") << true
            << u"^2Fleet ^7One"_s << u"mp_toujane"_s << 20 << 3 << 1 << 1;
        // The game shows its bots at 999, under the names it gives them.
        QTest::newRow("the game's bots at 999")
            << answer("0 999 \"bot0\"\n0 999 \"bot1\"\n12 48 \"Ace\"\n0 999 \"bot12\"\n") << true
            << u"^2Fleet ^7One"_s << u"mp_toujane"_s << 20 << 4 << 3 << 0;
        QTest::newRow("bots at 999 and a player loading")
            << answer("0 999 \"bot0\"\n3 999 \"Joe\"\n0 0 \"Angelyss\"\n") << true
            << u"^2Fleet ^7One"_s << u"mp_toujane"_s << 20 << 3 << 2 << 1;
        QTest::newRow("names like a bot's that are not")
            << answer("0 999 \"bot\"\n0 999 \"bots\"\n0 999 \"^1bot0\"\n0 999 \"bot0 \"\n"
                      "0 999 \"robot1\"\n0 999 \"bot1234\"\n")
            << true << u"^2Fleet ^7One"_s << u"mp_toujane"_s << 20 << 6 << 0 << 6;
        QTest::newRow("empty server")
            << answer("") << true << u"^2Fleet ^7One"_s << u"mp_toujane"_s << 20 << 0 << 0 << 0;
        QTest::newRow("no header") << QByteArray("statusResponse\n\\mapname\\x\n") << false
                                   << QString() << QString() << -1 << 0 << 0 << 0;
        QTest::newRow("rcon header") << QByteArray("\xff\xff\xff\xffprint\nhello\n") << false
                                     << QString() << QString() << -1 << 0 << 0 << 0;
        QTest::newRow("header without its line feed")
            << QByteArray("\xff\xff\xff\xffstatusResponse") << false << QString() << QString() << -1
            << 0 << 0 << 0;
        QTest::newRow("header run into text")
            << QByteArray("\xff\xff\xff\xffstatusResponsex\n\\mapname\\m\n") << false << QString()
            << QString() << -1 << 0 << 0 << 0;
        QTest::newRow("no info line")
            << kHeader << true << QString() << QString() << -1 << 0 << 0 << 0;
        QTest::newRow("CR LF and a key without a value")
            << QByteArray(kHeader + "\\mapname\\mp_dawnville\\sv_hostname\r\n1 50 \"A\"\r\n")
            << true << QString() << u"mp_dawnville"_s << -1 << 1 << 0 << 0;
        QTest::newRow("broken player lines are not counted")
            << answer("1 50\n1 50 A\n1 x \"B\"\n\n1 50 \"C\"") << true << u"^2Fleet ^7One"_s
            << u"mp_toujane"_s << 20 << 1 << 0 << 0;
        QTest::newRow("maxclients not a number")
            << QByteArray(kHeader + "\\sv_maxclients\\lots\n") << true << QString() << QString()
            << -1 << 0 << 0 << 0;
        QTest::newRow("Windows-1252 name")
            << QByteArray(kHeader + "\\sv_hostname\\Caf\xe9\n") << true << u"Caf\u00e9"_s
            << QString() << -1 << 0 << 0 << 0;
        QTest::newRow("oversized name is cut")
            << QByteArray(kHeader + "\\sv_hostname\\" + QByteArray(5000, 'n') + '\n') << true
            << QString(ServerGlance::kTextLimit, u'n') << QString() << -1 << 0 << 0 << 0;
    }

    void parse()
    {
        QFETCH(QByteArray, datagram);
        const std::optional<ServerGlance> g = parseServerGlance(datagram);
        QFETCH(bool, read);
        QCOMPARE(g.has_value(), read);
        if (!g) {
            return;
        }
        QTEST(g->hostName, "hostName");
        QTEST(g->map, "map");
        QTEST(g->maxClients, "maxClients");
        QTEST(g->players, "players");
        QTEST(g->bots, "bots");
        QTEST(g->connecting, "connecting");
    }

    void manyPlayerLinesStopAtTheLimit()
    {
        QByteArray lines;
        for (int i = 0; i < 3 * ServerGlance::kPlayerLimit; ++i) {
            lines += "1 50 \"p\"\n";
        }
        // Lines past the limit are ignored and do not make the answer invalid: three times the
        // limit still gives a glance, with exactly kPlayerLimit players.
        QCOMPARE(parseServerGlance(answer(lines))->players, ServerGlance::kPlayerLimit);
    }

    void answersAreMatchedByAddressAndPort()
    {
        ManualClock clock;
        UdpResponder a;
        UdpResponder b;
        a.setHandler(
            [](const QByteArray& r) { return isQuery(r) ? QList{answer()} : QList<QByteArray>{}; });
        b.setHandler([](const QByteArray& r) {
            return isQuery(r) ? QList{answer("1 50 \"x\"\n2 60 \"y\"\n3 70 \"z\"\n")}
                              : QList<QByteArray>{};
        });
        GlancePoller poller(clock);
        // Both targets have the same address and differ only in port. Their answers hold 2 and 3
        // players, so rows that were mixed up would show in the counts.
        poller.setTargets({{u"127.0.0.1"_s, a.port()}, {u"127.0.0.1"_s, b.port()}});
        poller.refresh();
        QTRY_COMPARE(poller.row(0).state, GlancePoller::State::Answering);
        QTRY_COMPARE(poller.row(1).state, GlancePoller::State::Answering);
        QCOMPARE(poller.row(0).glance->players, 2);
        QCOMPARE(poller.row(1).glance->players, 3);
        QCOMPARE(poller.row(0).pingMs, 0); // the manual clock stood still
        QVERIFY(poller.row(0).answeredAt.isValid());
    }

    void strayAndBrokenDatagramsChangeNothing()
    {
        ManualClock clock;
        UdpResponder server; // answers only when the test says
        GlancePoller poller(clock);
        poller.setTargets({{u"127.0.0.1"_s, server.port()}});
        poller.refresh();
        // Waits until the query has arrived, because the responder learns from it where sendToPeer
        // is to send.
        QTRY_COMPARE(server.received().size(), 1);
        QCOMPARE(poller.row(0).state, GlancePoller::State::Asking);
        // The spy starts after the row has gone to Asking, so that change is not in its count.
        QSignalSpy changed(&poller, &GlancePoller::rowChanged);

        // A valid answer from a socket that was never asked.
        QUdpSocket stranger;
        QVERIFY(stranger.bind(QHostAddress::LocalHost, 0));
        // The content is a good answer, so the sender is the only reason left to drop it.
        stranger.writeDatagram(answer(), QHostAddress::LocalHost, poller.localPort());
        // From the asked server: no header, an rcon answer, one too large.
        server.sendToPeer("statusResponse\n\\mapname\\x\n");
        server.sendToPeer(UdpResponder::print("status"));
        // The filler alone is kMaxDatagram bytes, so with the header and the info line in front
        // the datagram is over the limit.
        server.sendToPeer(answer(QByteArray(GlancePoller::kMaxDatagram, 'x')));
        // Then the real answer, which is read after them all.
        server.sendToPeer(answer());
        QTRY_COMPARE(poller.row(0).state, GlancePoller::State::Answering);
        // The state alone would not show whether an earlier datagram had been taken. One signal in
        // all means that only the last one touched the row.
        QCOMPARE(changed.size(), 1);
        QCOMPARE(poller.row(0).glance->map, u"mp_toujane"_s);
    }

    // A silent server gets its round of tries, each after a longer wait, and
    // nothing more however often it is refreshed, until every try has had its
    // wait.
    void aSilentServerGetsOneRoundAtATime()
    {
        ManualClock clock;
        UdpResponder silent;
        GlancePoller poller(clock);
        poller.setTargets({{u"127.0.0.1"_s, silent.port()}});
        poller.refresh();
        QTRY_COMPARE(silent.received().size(), 1);
        qint64 wait = QueryWindow::kMinRetryMs;
        for (int tries = 2; tries <= GlancePoller::kTries; ++tries) {
            poller.refresh();
            clock.advance(wait);
            QTRY_COMPARE(silent.received().size(), tries);
            wait = qMin(2 * wait, GlancePoller::kMaxRetryWaitMs);
        }
        // Each query carried a word of its own.
        QSet<QByteArray> words;
        for (const UdpResponder::Received& r : silent.received()) {
            words.insert(challengeOf(r.bytes));
        }
        QCOMPARE(words.size(), GlancePoller::kTries);
        QCOMPARE(poller.inFlight(), 1);
        // After the answer wait it shows as never answered, and the refreshes
        // since asked nothing; nor does the last try's wait.
        clock.advance(GlancePoller::kAnswerWaitMs);
        QTRY_COMPARE(poller.row(0).state, GlancePoller::State::NeverAnswered);
        QTRY_COMPARE(poller.inFlight(), 0);
        QCOMPARE(silent.received().size(), GlancePoller::kTries);
        // A server that never answered may be down: no loss is counted.
        QCOMPARE(poller.window().size(), QueryWindow::kInitial);
        // Every try has had its wait: the next refresh starts a new round.
        poller.refresh();
        QTRY_COMPARE(silent.received().size(), GlancePoller::kTries + 1);
        QCOMPARE(poller.row(0).state, GlancePoller::State::NeverAnswered);
    }

    void aServerThatStopsAnsweringKeepsWhatItSaid()
    {
        ManualClock clock;
        UdpResponder server;
        bool answering = true;
        server.setHandler([&](const QByteArray& r) {
            return answering && isQuery(r) ? QList{answer()} : QList<QByteArray>{};
        });
        GlancePoller poller(clock);
        poller.setTargets({{u"127.0.0.1"_s, server.port()}});
        poller.refresh();
        QTRY_COMPARE(poller.row(0).state, GlancePoller::State::Answering);
        answering = false;
        clock.advance(GlancePoller::kGiveUpMs);
        poller.refresh();
        QTRY_COMPARE(server.received().size(), 2);
        clock.advance(GlancePoller::kAnswerWaitMs);
        QTRY_COMPARE(poller.row(0).state, GlancePoller::State::NoAnswer);
        QCOMPARE(poller.row(0).glance->hostName, u"^2Fleet ^7One"_s);
        // A server that answered its last round and goes quiet shows the link
        // losing queries: the window shrinks.
        QVERIFY(poller.window().size() < QueryWindow::kInitial);
    }

    // A query or its answer lost on the way: the query goes again after the
    // retry wait, and the answer to the retry fills the row.
    void aLostQueryIsAskedAgain()
    {
        ManualClock clock;
        UdpResponder server;
        int lost = 0;
        server.setHandler([&](const QByteArray& r) -> QList<QByteArray> {
            if (!isQuery(r) || lost++ < 2) {
                return {};
            }
            return {echoing(challengeOf(r))};
        });
        GlancePoller poller(clock);
        poller.setTargets({{u"127.0.0.1"_s, server.port()}});
        poller.refresh();
        QTRY_COMPARE(server.received().size(), 1);
        clock.advance(QueryWindow::kMinRetryMs);
        QTRY_COMPARE(server.received().size(), 2);
        clock.advance(2 * QueryWindow::kMinRetryMs);
        QTRY_COMPARE(poller.row(0).state, GlancePoller::State::Answering);
        QCOMPARE(server.received().size(), 3);
        QCOMPARE(poller.row(0).glance->hostName, u"Echo"_s);
        // The ping is the round trip of the try it answered.
        QCOMPARE(poller.row(0).pingMs, 0);
        QCOMPARE(poller.inFlight(), 0);
        // The server is up and two queries were lost: the window halved.
        QCOMPARE(poller.window().size(), (QueryWindow::kInitial + 1) / 2);
    }

    // An answer to an earlier try of the round, come after the retry, counts,
    // with the round trip of its own try; it came late, nothing was lost, and
    // the window grows as for any answer.
    void aLateAnswerToAnEarlierTryCounts()
    {
        ManualClock clock;
        UdpResponder server; // answers only when the test says
        GlancePoller poller(clock);
        poller.setTargets({{u"127.0.0.1"_s, server.port()}});
        poller.refresh();
        QTRY_COMPARE(server.received().size(), 1);
        clock.advance(QueryWindow::kMinRetryMs);
        QTRY_COMPARE(server.received().size(), 2);
        clock.advance(100);
        server.sendToPeer(echoing(challengeOf(server.received().constFirst().bytes)));
        QTRY_COMPARE(poller.row(0).state, GlancePoller::State::Answering);
        QCOMPARE(poller.row(0).pingMs, QueryWindow::kMinRetryMs + 100);
        QCOMPARE(poller.window().size(), QueryWindow::kInitial + 1);
        // The retry's own answer, coming after, changes nothing.
        QSignalSpy changed(&poller, &GlancePoller::rowChanged);
        server.sendToPeer(echoing(challengeOf(server.received().constLast().bytes)));
        server.sendToPeer(answer());
        QTRY_VERIFY(!server.received().isEmpty());
        QCOMPARE(changed.size(), 0);
    }

    // Queries go out as answers come back: never more out than the window
    // allows, and the window grows from its start while every server answers.
    void queriesArePacedByTheAnswers()
    {
        ManualClock clock; // no time passes: only answers open the window
        constexpr int kServers = 200;
        std::vector<std::unique_ptr<UdpResponder>> servers;
        QList<GlancePoller::Target> targets;
        for (int n = 0; n < kServers; ++n) {
            auto server = std::make_unique<UdpResponder>();
            server->setHandler([](const QByteArray& r) -> QList<QByteArray> {
                return isQuery(r) ? QList{echoing(challengeOf(r))} : QList<QByteArray>{};
            });
            targets.append({u"127.0.0.1"_s, server->port()});
            servers.push_back(std::move(server));
        }
        GlancePoller poller(clock);
        poller.setTargets(targets);
        int most = 0;
        bool within = true;
        int answered = 0;
        connect(&poller, &GlancePoller::rowChanged, this, [&](int i) {
            most = qMax(most, poller.inFlight());
            within = within && poller.inFlight() <= poller.window().size();
            answered += poller.row(i).state == GlancePoller::State::Answering ? 1 : 0;
        });
        poller.refresh();
        QTRY_COMPARE(answered, kServers);
        QVERIFY(within);
        QVERIFY2(most > QueryWindow::kInitial, qPrintable(QString::number(most)));
        // None lost, none asked twice.
        QCOMPARE(poller.queriesSent(), kServers);
        QCOMPARE(poller.window().size(),
                 qMin(QueryWindow::kInitial + kServers, poller.window().cap()));
    }

    // Every query carries a fresh word; an answer echoing another one (forged,
    // or late) is dropped, and so is one without a word from a server that
    // echoes. A server that never echoes is believed, and marked unchecked.
    void answersMustEchoTheQuerysWord_data()
    {
        QTest::addColumn<QString>("reply");
        QTest::addColumn<bool>("taken");
        QTest::addColumn<bool>("unchecked");
        QTest::newRow("its own word") << u"own"_s << true << false;
        QTest::newRow("another word") << u"other"_s << false << false;
        QTest::newRow("no word, never echoes") << u"none"_s << true << true;
    }
    void answersMustEchoTheQuerysWord()
    {
        QFETCH(QString, reply);
        QFETCH(bool, taken);
        QFETCH(bool, unchecked);
        ManualClock clock;
        UdpResponder server;
        server.setHandler([&](const QByteArray& r) -> QList<QByteArray> {
            if (!isQuery(r)) {
                return {};
            }
            if (reply == u"own"_s) {
                return {echoing(challengeOf(r))};
            }
            if (reply == u"other"_s) {
                return {echoing("0123456789abcdef")};
            }
            return {answer()};
        });
        GlancePoller poller(clock);
        poller.setTargets({{u"127.0.0.1"_s, server.port()}});
        poller.refresh();
        QTRY_COMPARE(server.received().size(), 1);
        QCOMPARE(challengeOf(server.received().constFirst().bytes).size(), 16);
        if (taken) {
            QTRY_COMPARE(poller.row(0).state, GlancePoller::State::Answering);
            QCOMPARE(poller.row(0).unchecked, unchecked);
        } else {
            clock.advance(GlancePoller::kAnswerWaitMs);
            QTRY_COMPARE(poller.row(0).state, GlancePoller::State::NeverAnswered);
            QVERIFY(!poller.row(0).glance);
        }
    }

    void aServerThatEchoesIsNotBelievedWithoutItsWord()
    {
        ManualClock clock;
        UdpResponder server;
        QList<QByteArray> words;
        server.setHandler([&](const QByteArray& r) -> QList<QByteArray> {
            words.append(challengeOf(r));
            return {echoing(words.constLast())};
        });
        GlancePoller poller(clock);
        poller.setTargets({{u"127.0.0.1"_s, server.port()}});
        poller.refresh();
        QTRY_COMPARE(poller.row(0).state, GlancePoller::State::Answering);
        QVERIFY(!poller.row(0).unchecked);
        // The next query gets a new word; an answer without one is dropped.
        server.setHandler([&](const QByteArray& r) -> QList<QByteArray> {
            words.append(challengeOf(r));
            return {answer()};
        });
        clock.advance(GlancePoller::kGiveUpMs);
        poller.refresh();
        QTRY_COMPARE(words.size(), 2);
        QVERIFY(words.at(0) != words.at(1));
        clock.advance(GlancePoller::kAnswerWaitMs);
        QTRY_COMPARE(poller.row(0).state, GlancePoller::State::NoAnswer);
        QCOMPARE(poller.row(0).glance->hostName, u"Echo"_s);
    }

    void aServerKeptInTheListKeepsItsRow()
    {
        ManualClock clock;
        UdpResponder a;
        a.setHandler(
            [](const QByteArray& r) { return isQuery(r) ? QList{answer()} : QList<QByteArray>{}; });
        GlancePoller poller(clock);
        poller.setTargets({{u"127.0.0.1"_s, a.port()}});
        poller.refresh();
        QTRY_COMPARE(poller.row(0).state, GlancePoller::State::Answering);
        // The known server moves from row 0 to row 1, and its state and glance move with it, since
        // rows are matched by address and port and not by position. The new one stays NotAsked
        // because no refresh follows.
        poller.setTargets({{u"127.0.0.1"_s, 1}, {u"127.0.0.1"_s, a.port()}});
        QCOMPARE(poller.row(0).state, GlancePoller::State::NotAsked);
        QCOMPARE(poller.row(1).state, GlancePoller::State::Answering);
        QCOMPARE(poller.row(1).glance->players, 2);
    }
};

QTEST_GUILESS_MAIN(TestGlance)
#include "tst_glance.moc"
