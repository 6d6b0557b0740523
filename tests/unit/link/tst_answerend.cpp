// Where an answer ends. The game cuts a long answer into pieces of exactly 1294
// bytes of text and sends the rest last, so once a server is known to speak
// that dialect its first shorter piece ends the answer, however soon other
// datagrams follow (a server that sends one every 20 ms held every command to
// the ten-second limit). The ioquake3 engine cuts at no fixed length: its
// answers still end when they go quiet.
#include "common/Clock.h"
#include "link/RconLink.h"
#include "support/OnLine.h"
#include "support/ScriptedDialogs.h"
#include "support/UdpResponder.h"

#include <QTest>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace {

// The status table's head as each engine prints it.
const QByteArray kGameStatus = "map: mp_toujane\n"
                               "num score ping guid   name            lastmsg address"
                               "               qport rate\n"
                               "--- ----- ---- ------ --------------- ------- ---------"
                               "------------ ----- -----\n\n";
// As openarena-server prints it.
const QByteArray kQuake3Status = "map: oa_dm1\n"
                                 "cl score ping name            address"
                                 "                                 rate \n"
                                 "-- ----- ---- --------------- ---------------------"
                                 "------------------ -----\n\n";

} // namespace

class TestAnswerEnd : public QObject
{
    Q_OBJECT

    ScriptedDialogs m_dialogs;
    ScaledClock m_clock{4.0};
    std::unique_ptr<UdpResponder> m_server;
    std::unique_ptr<RconLink> m_link;
    QByteArray m_status;
    QList<QByteArray> m_answer;
    QTimer m_flood;
    // What the link showed in the response pane.
    QString m_late;

    RconLink::Reply ask(const QString& command, qint64* tookMs = nullptr)
    {
        const qint64 start = m_clock.nowMs();
        const auto reply =
            OnLine::run(*m_link, [this, command] { return m_link->sendinfo(command, true); });
        if (tookMs) {
            *tookMs = m_clock.nowMs() - start;
        }
        return reply.value_or(RconLink::Reply{});
    }

private Q_SLOTS:
    void init()
    {
        m_server = std::make_unique<UdpResponder>();
        m_server->setHandler([this](const QByteArray& request) -> QList<QByteArray> {
            if (UdpResponder::command(request) == "status") {
                return {UdpResponder::print(m_status)};
            }
            QList<QByteArray> out;
            for (const QByteArray& piece : std::as_const(m_answer)) {
                out.append(UdpResponder::print(piece));
            }
            return out;
        });
        m_link = std::make_unique<RconLink>(m_dialogs, m_clock);
        m_link->setPasswordSource([] { return u"secret"_s; });
        m_late.clear();
        connect(m_link.get(), &RconLink::outputText, this,
                [this](const QString& text) { m_late += text; });
        const auto opened =
            OnLine::run(*m_link, [this] { return m_link->open(u"127.0.0.1"_s, m_server->port()); });
        QVERIFY(opened && opened->isEmpty());
        // Once the answer has begun, something else keeps coming every 20 ms.
        m_flood.setInterval(20);
        connect(&m_flood, &QTimer::timeout, this,
                [this] { m_server->sendToPeer(UdpResponder::print("drip\n")); });
    }
    void cleanup()
    {
        m_flood.stop();
        m_link.reset();
        m_server.reset();
    }

    void answerEndsAtTheGamesShortPiece_data()
    {
        QTest::addColumn<QByteArray>("status");
        QTest::addColumn<int>("pieces");
        QTest::addColumn<bool>("endsAtOnce");
        QTest::newRow("the game, one short piece") << kGameStatus << 1 << true;
        QTest::newRow("the game, two full pieces and the rest") << kGameStatus << 3 << true;
        QTest::newRow("ioquake3: quiet ends it") << kQuake3Status << 1 << false;
        QTest::newRow("not known yet: quiet ends it")
            << QByteArray("map: mp_toujane\n") << 1 << false;
    }
    void answerEndsAtTheGamesShortPiece()
    {
        QFETCH(QByteArray, status);
        QFETCH(int, pieces);
        QFETCH(bool, endsAtOnce);
        m_status = status;
        QVERIFY(ask(u"status"_s).answered());

        m_answer.clear();
        QByteArray whole;
        const QByteArray title = "Server info settings:\n";
        for (int i = 0; i + 1 < pieces; ++i) {
            const QByteArray head = i == 0 ? title : QByteArray();
            m_answer.append(head + QByteArray(RconLink::GamePieceBytes - head.size(),
                                              static_cast<char>('a' + i)));
        }
        m_answer.append((pieces == 1 ? title : QByteArray()) + "sv_hostname   Practice\n");
        for (const QByteArray& piece : std::as_const(m_answer)) {
            whole += piece;
        }
        m_flood.start();
        qint64 took = 0;
        const RconLink::Reply reply = ask(u"serverinfo"_s, &took);
        m_flood.stop();
        QVERIFY(reply.answered());
        if (endsAtOnce) {
            // Nothing of the flood in it, and no wait for a quiet that never comes.
            QCOMPARE(reply.text.size(), whole.size());
            QCOMPARE(reply.text, QString::fromLatin1(whole));
            QVERIFY(!reply.cut);
            QVERIFY2(took < 2000, qPrintable(QString::number(took)));
        } else {
            // The flood never lets it go quiet: it ends at the answer limit, cut.
            QVERIFY(reply.text.startsWith(QString::fromLatin1(whole)));
            QVERIFY(reply.cut);
        }
    }

    // A listing ends at its count line, the last thing the game prints for it,
    // in either dialect: the connect's last question does not wait for quiet.
    void listingEndsAtItsCountLine_data()
    {
        QTest::addColumn<QByteArray>("status");
        QTest::addColumn<QString>("command");
        QTest::addColumn<QList<QByteArray>>("pieces");
        QTest::addColumn<bool>("endsAtOnce");
        const QList<QByteArray> files = {"---------------\n/server.cfg\ndefault.cfg\n",
                                         "2 files listed\n"};
        const QList<QByteArray> dvars = {
            "    A   sv_maprotation \"map oa_dm1\"\n\n1114 total dvars\n"};
        QTest::newRow("ioquake3, fdir in two pieces")
            << kQuake3Status << u"fdir *.cfg"_s << files << true;
        QTest::newRow("not known yet, dvarlist")
            << QByteArray("map: mp_toujane\n") << u"dvarlist sv_maprotation"_s << dvars << true;
        QTest::newRow("ioquake3, a file named like the count")
            << kQuake3Status << u"fdir *"_s
            << QList<QByteArray>{"---------------\nx2 files listed\n"} << false;
        // After a line of the listing: a first datagram of fdir's count alone
        // is no answer of cvarlist's at all (CommandKind::canBeginAnswer).
        QTest::newRow("ioquake3, the count line of another command")
            << kQuake3Status << u"cvarlist"_s
            << QList<QByteArray>{"    A   sv_x \"1\"\n", "3 files listed\n"} << false;
    }
    void listingEndsAtItsCountLine()
    {
        QFETCH(QByteArray, status);
        QFETCH(QString, command);
        QFETCH(QList<QByteArray>, pieces);
        QFETCH(bool, endsAtOnce);
        m_status = status;
        QVERIFY(ask(u"status"_s).answered());
        // One more datagram 20 ms after the answer: well within the quiet
        // that ends an answer otherwise.
        m_server->setHandler([this, pieces](const QByteArray& request) -> QList<QByteArray> {
            if (UdpResponder::command(request) == "status") {
                return {UdpResponder::print(m_status)};
            }
            QTimer::singleShot(20, m_server.get(),
                               [this] { m_server->sendToPeer(UdpResponder::print("drip\n")); });
            QList<QByteArray> out;
            for (const QByteArray& piece : pieces) {
                out.append(UdpResponder::print(piece));
            }
            return out;
        });
        const RconLink::Reply reply = ask(command);
        QVERIFY(reply.answered());
        QVERIFY(!reply.cut);
        const QString whole = QString::fromLatin1(pieces.join());
        QCOMPARE(reply.text, endsAtOnce ? whole : whole + u"drip\n"_s);
        if (endsAtOnce) {
            // What came after it is shown as late.
            QTRY_VERIFY2(m_late.contains(RconLink::lateNote() + u"drip"_s), qPrintable(m_late));
        }
    }

    // A set asked twice (its first answer late), whose copy is answered later
    // still: the copy's empty answer must not be taken for the say that comes
    // next, which the server never answers. The say waits until the copy can
    // no longer be answered.
    void emptyAnswerOfACopyIsNotTheNextCommands()
    {
        int copies = 0;
        m_server->setHandler([this, &copies](const QByteArray& request) -> QList<QByteArray> {
            if (UdpResponder::command(request) != "scr_friendlyfire 0") {
                return {}; // the say goes unanswered
            }
            const qint64 lateMs = ++copies == 1 ? 3200 : 3600;
            QTimer::singleShot(static_cast<int>(m_clock.toRealMs(lateMs)), m_server.get(),
                               [this] { m_server->sendToPeer(UdpResponder::print(QByteArray())); });
            return {};
        });
        QVERIFY(ask(u"scr_friendlyfire 0"_s).answered());
        QCOMPARE(copies, 2);
        const auto say =
            OnLine::run(*m_link, [this] { return m_link->sendOnce(u"say hi"_s, true); });
        QVERIFY(say);
        QCOMPARE(say->outcome, RconLink::Outcome::NoAnswer);
        // It went out only once the copy could no longer be answered.
        const QList<UdpResponder::Received>& got = m_server->received();
        QCOMPARE(UdpResponder::command(got.constLast().bytes), QByteArray("say hi"));
        const qint64 gapMs = got.constLast().atMs - got.at(got.size() - 2).atMs;
        QVERIFY2(m_clock.toRealMs(RconLink::LateAnswerMs) <= gapMs + 5,
                 qPrintable(QString::number(gapMs)));
    }

    // A status left unanswered may still be answered for a while: a table
    // that comes meanwhile may be that earlier one, and says so; once the
    // earlier ones can no longer be answered, a table is this one's. Another
    // command left unanswered casts no doubt on a table.
    void tableMayBeAnEarlierOnes()
    {
        m_status = "map: mp_toujane\n";
        bool silent = true;
        m_server->setHandler([this, &silent](const QByteArray& request) -> QList<QByteArray> {
            if (silent) {
                return {};
            }
            if (UdpResponder::command(request) == "status") {
                return {UdpResponder::print(m_status)};
            }
            return {};
        });
        m_dialogs.allow(u"No response"_s);
        QCOMPARE(ask(u"status"_s).outcome, RconLink::Outcome::NoAnswer);
        silent = false;
        const RconLink::Reply soon = ask(u"status"_s);
        QVERIFY(soon.answered());
        QVERIFY(soon.mayBeEarlier);
        QVERIFY(OnLine::run(*m_link, [this] { return m_link->WaitSeconds(5); }));
        const RconLink::Reply later = ask(u"status"_s);
        QVERIFY(later.answered());
        QVERIFY(!later.mayBeEarlier);
        // A lost serverinfo: the table after it is still this one's.
        silent = true;
        QCOMPARE(ask(u"serverinfo"_s).outcome, RconLink::Outcome::NoAnswer);
        silent = false;
        const RconLink::Reply after = ask(u"status"_s);
        QVERIFY(after.answered());
        QVERIFY(!after.mayBeEarlier);
    }

    // ioquake3's pieces are shorter than the game's: a two-piece answer is kept
    // whole, not ended at its first piece.
    void quake3PiecesAreKeptWhole()
    {
        m_status = kQuake3Status;
        QVERIFY(ask(u"status"_s).answered());
        m_answer = {QByteArray(1000, 'x'), QByteArray("end\n")};
        const RconLink::Reply reply = ask(u"cvarlist"_s);
        QVERIFY(reply.answered());
        QCOMPARE(reply.text, QString::fromLatin1(QByteArray(1000, 'x') + "end\n"));
    }
};

QTEST_GUILESS_MAIN(TestAnswerEnd)
#include "tst_answerend.moc"
