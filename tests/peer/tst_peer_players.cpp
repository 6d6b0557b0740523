// The Players tab against Debian's openarena-server with its two bots. The
// engine's public query has the game's player lines; its "status" table is
// ioquake3's, without the guid, lastmsg and qport columns and with "bot" for
// the bots' address, and it reads whole: the bots are players of the list.
#include "common/Spaces.h"
#include "peer/PeerWindow.h"
#include "players/PlayerGrid.h"
#include "players/PlayerOperations.h"
#include "players/StatusReply.h"
#include "support/OnLine.h"
#include "ui/main/Console.h"
#include "ui/players/PlayersTab.h"
#include "ui/toolkit/FlexGrid.h"
#include "ui/toolkit/TaggedCheckBox.h"
#include "ui/windows/ProgressWindow.h"

#include <QLabel>

#include <algorithm>

using namespace Qt::StringLiterals;

class TestPeerPlayers : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<PeerWindow> m_peer;

    PlayersTab& tab() const { return m_peer->window->players(); }
    FlexGrid* grid() const { return tab().msfplayers(); }
    QStringList column(int col) const
    {
        QStringList cells;
        for (int r = 1; r < grid()->gridRows(); ++r) {
            cells.append(grid()->gridText(r, col));
        }
        return cells;
    }
    QStringList bots() const { return m_peer->engine.options().bots; }
    // What a click asked for has run, and the boxes it left have been shown.
    void settle() const
    {
        QTRY_VERIFY_WITH_TIMEOUT(
            !m_peer->link().exchange().busy() && !m_peer->link().exchange().boxesPending(), 20000);
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_peer = std::make_unique<PeerWindow>();
        REQUIRE_ENGINE(*m_peer);
        m_peer->connectWith(QString::fromLatin1(m_peer->engine.password()));
        QVERIFY(m_peer->connected());
        tab().chkremcol()->setValue(1);
        // queryModeListsTheBots relies on this order when it compares names with a sorted list.
        tab().complayersort()->setCurrentIndex(2); // Player
    }
    void cleanupTestCase() { m_peer.reset(); }
    void cleanup()
    {
        // Runs after each test and each data row, so a stray message box is charged to the test
        // that caused it.
        QVERIFY2(m_peer->dialogs.unexpected().isEmpty(),
                 qPrintable(m_peer->dialogs.unexpected().join(u'\n')));
        QVERIFY(!m_peer->link().capturingNow());
    }

    // The connect's own read of the engine's table fills the list: the bots,
    // named after the server they were read from.
    void connectListsTheBots()
    {
        const QStringList names = column(PlayerGrid::Player);
        QCOMPARE(names.size(), bots().size());
        for (const QString& bot : bots()) {
            QVERIFY2(std::any_of(names.cbegin(), names.cend(),
                                 [&bot](const QString& n) { return n.trimmed().startsWith(bot); }),
                     qPrintable(names.join(u", "_s)));
        }
        QVERIFY2(tab().lblplayercount()->text().startsWith(
                     u"%1 players on 127.0.0.1:%2"_s.arg(bots().size()).arg(m_peer->engine.port())),
                 qPrintable(tab().lblplayercount()->text()));
    }

    // A command typed while the automatic refresh waits for the engine runs
    // right after it, and its answer reaches the pane.
    void typedCommandDuringARefresh()
    {
        m_peer->window->state().changeOptions([&](Options& o) { o.autoqplayer = true; });
        const qsizetype before = m_peer->pane().size();
        // A zero timer fires only once the event loop runs, which first happens while the refresh
        // below waits for its answer. That places the typed command in the middle of the refresh.
        QTimer::singleShot(0, m_peer->window.get(), [this] {
            m_peer->find<QComboBox>(u"comdirect"_s)->setEditText(u"serverinfo"_s);
            m_peer->window->console().cmdsend_Click();
        });
        tab().tmrplayer_Timer();
        // The typed command may still be under way when the refresh returns, so the pane is read
        // only when the line is free.
        QTRY_VERIFY_WITH_TIMEOUT(!m_peer->link().exchange().busy(), 20000);
        m_peer->window->state().changeOptions([&](Options& o) { o.autoqplayer = false; });
        const QString shown = m_peer->pane().mid(before);
        QVERIFY2(shown.contains(u"sv_hostname"_s), qPrintable(shown));
        // The refresh read the engine's table, not the typed command's answer.
        QVERIFY(!shown.contains(RconLink::lateNote().trimmed()));
    }

    void queryModeListsTheBots()
    {
        tab().chkplyq()->setValue(1);
        tab().cmdplypop_Click();
        tab().chkplyq()->setValue(0);
        settle();
        QStringList expected = bots();
        expected.sort(Qt::CaseInsensitive);
        QCOMPARE(column(PlayerGrid::Player), expected);
        for (const QString& ping : column(PlayerGrid::Ping)) {
            bool number = false;
            ping.toInt(&number);
            QVERIFY2(number, qPrintable(ping));
        }
        QCOMPARE(column(PlayerGrid::Num), QStringList(bots().size()));
    }

    // The engine's own table read by the status reader: whole, every bot a
    // row with the engine's address for bots.
    void statusTableOfTheEngineReadsWhole()
    {
        RconLink& link = m_peer->link();
        const auto asked = OnLine::run(link, [&link] { return link.sendinfo(u"status"_s); });
        QVERIFY(asked);
        const QString answer = asked->text;
        for (const bool capture : {false, true}) {
            const QString text = capture ? Spaces::collapsed(answer) : answer;
            const StatusReply reply = parseStatusReply(text);
            QVERIFY2(reply.outcome == StatusOutcome::Players, qPrintable(text));
            QCOMPARE(reply.map, m_peer->engine.options().map);
            QStringList names;
            for (const StatusRow& row : reply.rows) {
                QVERIFY2(row.isBot(), qPrintable(row.address));
                QCOMPARE(row.address, u"bot"_s);
                QVERIFY(row.guid.isEmpty() && row.lastmsg.isEmpty() && row.qport.isEmpty());
                names.append(row.cleanName());
            }
            QCOMPARE(names, bots());
        }
    }

    // The engine echoes the query's word and lists the same players in both:
    // the list read agrees with its query, read once.
    void statusTableAgreesWithTheEnginesQuery()
    {
        RconLink& link = m_peer->link();
        QStringList taken;
        const QMetaObject::Connection seen =
            connect(&link, &RconLink::answerTaken, &link,
                    [&taken](const QString& command, const QString&) { taken.append(command); });
        const auto read = OnLine::run(link, [&link] { return PlayerOperations::readStatus(link); });
        disconnect(seen);
        QVERIFY(read);
        QCOMPARE(read->check, StatusCheck::Verdict::Agrees);
        QCOMPARE(read->reads, 1);
        QCOMPARE(read->parsed.outcome, StatusOutcome::Players);
        QCOMPARE(read->parsed.rows.size(), bots().size());
        QCOMPARE(taken, (QStringList{u"status"_s, u"getstatus"_s}));
    }

    void statusTableOfTheEngineListsTheBots_data()
    {
        QTest::addColumn<bool>("silent");
        QTest::newRow("populate by hand") << false;
        QTest::newRow("automatic refresh mode") << true;
    }
    void statusTableOfTheEngineListsTheBots()
    {
        QFETCH(bool, silent);
        m_peer->window->state().changeOptions([&](Options& o) { o.autoqplayer = silent; });
        QString answer;
        const QMetaObject::Connection taken =
            QObject::connect(&m_peer->link(), &RconLink::answerTaken,
                             [&answer](const QString&, const QString& text) { answer = text; });
        tab().cmdplypop_Click();
        settle();
        QObject::disconnect(taken);
        m_peer->window->state().changeOptions([&](Options& o) { o.autoqplayer = false; });
        QVERIFY2(answer.contains(bots().constFirst()), qPrintable(answer));
        // No box: neither "Slow Server Response" nor "No players".
        QCOMPARE(m_peer->dialogs.pending(), 0);
        QStringList expected = bots();
        expected.sort(Qt::CaseInsensitive);
        QCOMPARE(column(PlayerGrid::Player), expected);
        QStringList slots = column(PlayerGrid::Num);
        slots.sort();
        QCOMPARE(slots, (QStringList{u"0"_s, u"1"_s}));
        QCOMPARE(column(PlayerGrid::Address), QStringList(bots().size(), u"bot"_s));
        for (const QString& ping : column(PlayerGrid::Ping)) {
            bool number = false;
            ping.toInt(&number);
            QVERIFY2(number, qPrintable(ping));
        }
        QVERIFY(!m_peer->link().capturingNow());
        QVERIFY(!m_peer->window->progress().isVisible());
    }

    void programGoesOnAfterwards()
    {
        // Answers reach the response pane again, and a query-mode populate works.
        const qsizetype before = m_peer->pane().size();
        RconLink& link = m_peer->link();
        QVERIFY(OnLine::run(link, [&link]() -> QCoro::Task<void> {
            static_cast<void>(co_await link.sendinfo(u"status"_s));
            co_await link.WaitSeconds(1);
        }));
        const QString shown = m_peer->pane().mid(before);
        QVERIFY2(shown.contains(bots().constLast()), qPrintable(shown));
        tab().chkplyq()->setValue(1);
        tab().cmdplypop_Click();
        tab().chkplyq()->setValue(0);
        settle();
        QCOMPARE(grid()->gridRows(), bots().size() + 1);
    }

    // A bot added over rcon while the server runs (the engine was started
    // with bot_enable 1) is one more row of the list; a populate lists it.
    void botAddedOverRconIsListed()
    {
        const QString added = u"Grism"_s;
        RconLink& link = m_peer->link();
        QVERIFY(OnLine::run(
            link, [&link, added] { return link.sendinfo(u"addbot "_s + added + u" 1"_s); }));
        const auto botsInStatus = [&link] {
            QStringList names;
            const auto asked =
                OnLine::run(link, [&link] { return link.sendinfo(u"status"_s, true); });
            const StatusReply reply = parseStatusReply(asked ? asked->text : QString());
            if (reply.outcome != StatusOutcome::Players) {
                return QStringList{u"outcome %1"_s.arg(int(reply.outcome))};
            }
            for (const StatusRow& row : reply.rows) {
                if (row.isBot()) {
                    names.append(row.cleanName());
                }
            }
            return names;
        };
        QTRY_COMPARE_WITH_TIMEOUT(botsInStatus(), bots() + QStringList{added}, 20000);
        tab().cmdplypop_Click();
        settle();
        QCOMPARE(m_peer->dialogs.pending(), 0);
        QVERIFY(column(PlayerGrid::Player).contains(added));
        QCOMPARE(grid()->gridRows(), bots().size() + 2);
    }
};

QTEST_MAIN(TestPeerPlayers)
#include "tst_peer_players.moc"
