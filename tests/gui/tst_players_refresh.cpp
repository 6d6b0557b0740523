// The automatic refresh of the player list and the kick of players stuck at
// ping 999, on the fast clock of the window tests.
#include "gui/PlayersFixture.h"
#include "players/PlayerGrid.h"
#include "practice-server/PracticeServer.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace {

// "6 Lagger 999|1 Ace 50": slot, name and ping of each player of one refresh.
QList<StatusReplyBuilder::Player> playersOf(const QString& refresh)
{
    // Each entry must have three parts and a name without spaces. The ping stays text, so "0999"
    // reaches the reply unchanged. An empty string gives an empty list, which stands for a server
    // without players.
    QList<StatusReplyBuilder::Player> players;
    for (const QString& entry : refresh.split(u'|', Qt::SkipEmptyParts)) {
        const QStringList parts = entry.split(u' ');
        players.append(statusPlayer(parts[0].toInt(), parts[1], parts[2]));
    }
    return players;
}

} // namespace

// Each test scripts the status answers first and then causes refreshes, by the tick box, by
// calling the timer's slot directly or by the Populate button. What was sent, logged and left in
// the grid tells how the refresh behaved.
class TestPlayersRefresh : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<PlayersFixture> p;

    FlexGrid* grid() const { return p->grid(); }
    PlayersTab& tab() const { return p->tab(); }
    const Options& options() const { return p->options(); }
    template <typename Change> void changeOptions(Change&& change) const
    {
        p->changeOptions(std::forward<Change>(change));
    }
    // Looks the buttons up by object name; cmdplypop is the Populate button that
    // onlyPopulateGreyed treats differently.
    QList<QPushButton*> listButtons() const
    {
        QList<QPushButton*> buttons;
        for (const QString& name : {u"cmdplypop"_s, u"cmdsavenames"_s, u"cmdplykick"_s,
                                    u"cmdplymessage"_s, u"cmdplyban"_s, u"cmdtempban"_s}) {
            buttons.append(p->button(name));
        }
        return buttons;
    }
    bool allEnabled(bool enabled) const
    {
        for (const QPushButton* b : listButtons()) {
            if (b->isEnabled() != enabled) {
                return false;
            }
        }
        return true;
    }
    // While the refresh runs only its Populate is greyed: the line keeps the
    // actions and Save Names apart from the refresh, so they stay at hand.
    bool onlyPopulateGreyed() const
    {
        for (const QPushButton* b : listButtons()) {
            // The right side is false for Populate and true for the others, so one comparison
            // demands a greyed Populate and enabled neighbours.
            if (b->isEnabled() != (b->objectName() != u"cmdplypop"_s)) {
                return false;
            }
        }
        return true;
    }
    // Ticks Auto Update (the first refresh runs at once) and takes the timer
    // over, so that each further refresh is one tick run by the test.
    void startByHand()
    {
        // Needs a connected game, or the tick is taken back. The timer is stopped before settle()
        // runs the event loop, so that it cannot fire a refresh that the test did not ask for.
        tab().chkautoupdate()->setValue(1);
        QVERIFY(tab().tmrplayer().isActive());
        tab().tmrplayer().stop();
        p->f->settle();
    }

private Q_SLOTS:
    void init()
    {
        p = std::make_unique<PlayersFixture>();
        // With the colour codes removed from the rows, the log lines can be compared with bare
        // names such as [Lagger].
        tab().chkremcol()->setValue(1);
    }
    void cleanup()
    {
        p->f->verifyQuiescent();
        p.reset();
    }

    void tickWhileNotConnectedIsTakenBack()
    {
        // No game is connected yet, so the click must undo itself, leave the buttons enabled and
        // send nothing.
        tab().chkautoupdate()->click();
        QCOMPARE(tab().chkautoupdate()->value(), 0);
        QVERIFY(!tab().tmrplayer().isActive());
        QVERIFY(allEnabled(true));
        QVERIFY(p->f->server.received().isEmpty());
    }

    void tickStartsTheRefresh_data()
    {
        // The first column is the stored option, the second the interval that must come out.
        // Values from 5 to 40 are kept; others become 30 and are not moved to the nearest bound,
        // so 45 gives 30 and not 40.
        QTest::addColumn<int>("interval");
        QTest::addColumn<int>("seconds");
        QTest::newRow("default") << 10 << 10;
        QTest::newRow("lowest") << 5 << 5;
        QTest::newRow("highest") << 40 << 40;
        QTest::newRow("too short, from a hand-edited file") << 3 << 30;
        QTest::newRow("too long") << 45 << 30;
        QTest::newRow("zero") << 0 << 30;
    }
    void tickStartsTheRefresh()
    {
        QFETCH(int, interval);
        QFETCH(int, seconds);
        p->connectToGame();
        // Has to be set before the click, because the interval is judged when the refresh starts.
        changeOptions([&](Options& o) { o.autoqplayerint = static_cast<qint16>(interval); });
        // The refresh is silent: an answer without players shows no box.
        p->queueStatusText("Invalid password.\n");
        tab().chkautoupdate()->click();
        p->f->settle();
        QCOMPARE(tab().chkautoupdate()->value(), 1);
        // The corrected value is also written back to the options. The timer counts in
        // milliseconds, so a stored 3 ends as 30 here and as 30000 in the timer.
        QCOMPARE(options().autoqplayerint, qint16(seconds));
        QCOMPARE(tab().tmrplayer().interval(), seconds * 1000);
        QVERIFY(tab().tmrplayer().isActive());
        QVERIFY(onlyPopulateGreyed());
        QVERIFY(tab().automaticRefreshMode());
        QCOMPARE(p->game.commands, QList<QByteArray>{"status"});

        // The second click unticks the box, which must stop the timer and give Populate back.
        tab().chkautoupdate()->click();
        QVERIFY(!tab().tmrplayer().isActive());
        QVERIFY(allEnabled(true));
        QVERIFY(!tab().automaticRefreshMode());
    }

    void ping999Rule_data()
    {
        QTest::addColumn<bool>("autokick");
        QTest::addColumn<int>("limit");
        QTest::addColumn<QStringList>("refreshes");
        QTest::addColumn<QStringList>("kicks"); // "refresh number: command"
        QTest::addColumn<QStringList>("nums");  // Num column after the last refresh

        const QString lagging = u"6 Lagger 999|1 Ace 50"_s;
        // The count goes 1, 2, 3 and reaches the limit at the third refresh.
        QTest::newRow("kicked at the third refresh")
            << true << 3 << QStringList{lagging, lagging, lagging}
            << QStringList{u"3: clientkick 6"_s} << QStringList{u"1"_s};
        // The ping of 80 at the second refresh clears the count, so refreshes three, four and five
        // bring it to 1, 2 and 3.
        QTest::newRow("a normal ping in between starts the count again")
            << true << 3 << QStringList{lagging, u"6 Lagger 80"_s, lagging, lagging, lagging}
            << QStringList{u"5: clientkick 6"_s} << QStringList{u"1"_s};
        // Counts 1 and 2, is cleared by the absence, then counts 1 and 2 again. The limit of three
        // is never reached and both players stay.
        QTest::newRow("missing from one refresh starts the count again")
            << true << 3 << QStringList{lagging, lagging, u"1 Ace 50"_s, lagging, lagging}
            << QStringList{} << QStringList{u"1"_s, u"6"_s};
        QTest::newRow("limit one: the first refresh at 999")
            << true << 1 << QStringList{u"6 Lagger 80"_s, lagging}
            << QStringList{u"2: clientkick 6"_s} << QStringList{u"1"_s};
        // Both rows add to the count of one name, so the first refresh already gives 2 and the
        // second passes the limit of three. Only slot 2 is kicked; the namesake in slot 5 stays.
        QTest::newRow("two players of one name share an entry and its slot")
            << true << 3 << QStringList{u"2 Twin 999|5 Twin 999"_s, u"2 Twin 999|5 Twin 999"_s}
            << QStringList{u"2: clientkick 2"_s} << QStringList{u"5"_s};
        QTest::newRow("the only player kicked leaves the header")
            << true << 3 << QStringList{u"6 Lagger 999"_s, u"6 Lagger 999"_s, u"6 Lagger 999"_s}
            << QStringList{u"3: clientkick 6"_s} << QStringList{};
        // The ping is compared as text and not as a number, so even a limit of one does not lead
        // to a kick.
        QTest::newRow("a ping of 0999 is not 999")
            << true << 1 << QStringList{u"6 Lagger 0999"_s, u"6 Lagger 0999"_s} << QStringList{}
            << QStringList{u"6"_s};
        QTest::newRow("rule switched off")
            << false << 3 << QStringList{lagging, lagging, lagging, lagging} << QStringList{}
            << QStringList{u"1"_s, u"6"_s};
    }
    void ping999Rule()
    {
        QFETCH(bool, autokick);
        QFETCH(int, limit);
        QFETCH(QStringList, refreshes);
        QFETCH(QStringList, kicks);
        QFETCH(QStringList, nums);
        p->connectToGame();
        changeOptions([&](Options& o) { o.autokick999 = autokick; });
        changeOptions([&](Options& o) { o.autokick999int = static_cast<qint16>(limit); });
        // Sorting by number fixes the row order, so that the Num column can be compared as a list
        // although the replies name slot 6 first.
        tab().complayersort()->setCurrentIndex(0); // Num

        QStringList seen;
        for (int i = 0; i < refreshes.size(); ++i) {
            // The answer must be waiting before the refresh asks for it. Clearing the commands
            // makes the list hold just what this round sends.
            p->queueStatus(playersOf(refreshes[i]));
            p->game.commands.clear();
            // Ticking the box runs the first refresh itself; a direct call of the timer's slot
            // stands for each later one.
            if (i == 0) {
                startByHand();
            } else {
                tab().tmrplayer_Timer();
                p->f->settle();
            }
            QCOMPARE(p->game.commands.value(0), QByteArray("status"));
            // What follows the status request are the kicks. sliced(1) needs at least one command,
            // which the comparison above ensures by leaving the test when there is none. A kick in
            // round three is noted as "3: clientkick 6".
            for (const QByteArray& command : std::as_const(p->game.commands).sliced(1)) {
                seen.append(QString::number(i + 1) + u": "_s + QString::fromLatin1(command));
            }
        }
        QCOMPARE(seen, kicks);
        QCOMPARE(p->column(PlayerGrid::Num), nums);
        if (!kicks.isEmpty()) {
            const QString name = refreshes[0].contains(u"Twin"_s) ? u"Twin"_s : u"Lagger"_s;
            // Answered, and done once the next list shows his slot freed.
            QVERIFY2(p->lastLogLine().contains(u"not yet seen"_s), qPrintable(p->lastLogLine()));
            // Builds the next reply from the last one without the kicked slot. With "6 Lagger
            // 999|1 Ace 50" and only slot 1 expected to remain, "1 Ace 50" is left; when the only
            // player was kicked, the reply has no players.
            QStringList left;
            for (const QString& entry : refreshes.constLast().split(u'|')) {
                if (nums.contains(entry.section(u' ', 0, 0))) {
                    left.append(entry);
                }
            }
            // The kicked player's entry went at the clean-up.
            QCOMPARE(tab().player999().upperBound(), 1);
            QVERIFY(tab().player999().entry(1).isBlank());
            // The kick is confirmed by a later list only, so a populate by hand is needed before
            // the log line can change from "not yet seen" to done.
            p->queueStatus(playersOf(left.join(u'|')));
            tab().cmdplypop_Click();
            p->f->settle();
            QCOMPARE(p->lastLogLine(), u"Player Auto Kicked for 999 ping ["_s + name + u']');
        }
        if (!autokick) {
            // With the rule off the pings are not even counted: the tracker keeps its single blank
            // entry.
            QCOMPARE(tab().player999().upperBound(), 1);
            QVERIFY(tab().player999().entry(1).isBlank());
        }
        tab().chkautoupdate()->setValue(0);
    }

    void handPopulatesCountButNeverKick()
    {
        p->connectToGame();
        changeOptions([&](Options& o) { o.autokick999 = true; });
        // Four populates raise the count to 4 without a kick, since only an automatic refresh may
        // send one.
        for (int i = 0; i < 4; ++i) {
            p->queueStatus(playersOf(u"6 Lagger 999"_s));
            tab().cmdplypop_Click();
            p->f->settle();
        }
        QCOMPARE(p->count("clientkick 6"), 0);
        // The first tracked player sits at index 2, because entry 1 stays blank.
        QCOMPARE(tab().player999().entry(2).count, qint16(4));
        // The heading counts as a row, so two rows mean one player.
        QCOMPARE(grid()->gridRows(), 2);
    }

    void unansweredKickIsNotLoggedAsDone()
    {
        p->connectToGame();
        changeOptions([&](Options& o) { o.autokick999 = true; });
        changeOptions([&](Options& o) { o.autokick999int = 1; });
        p->game.answers["clientkick 6"] = QByteArray(); // stays silent
        p->queueStatus(playersOf(u"6 Lagger 999|1 Ace 50"_s));
        startByHand();
        // A second reply is queued for the tick; both rounds show the same two players.
        p->queueStatus(playersOf(u"6 Lagger 999|1 Ace 50"_s));
        // The box must be expected before the tick, since settle() lets the kick wait until its
        // answer is given up.
        p->f->dialogs.expect(u"No response"_s);
        tab().tmrplayer_Timer();
        p->f->settle();
        // A kick is never sent twice: the slot may hold someone else by then.
        QCOMPARE(p->count("clientkick 6"), 1);
        // Nobody knows he is gone: no line says so, and his row stays.
        QVERIFY(!p->lastLogLine().startsWith(u"Player Auto Kicked"_s));
        QCOMPARE(p->column(PlayerGrid::Num), (QStringList{u"6"_s, u"1"_s}));
        tab().chkautoupdate()->setValue(0);
    }

    void tickSkipsWhileAnExchangeIsBusy()
    {
        p->connectToGame();
        startByHand();
        QCOMPARE(p->count("status"), 1);
        // The tick runs inside another request, while the exchange is taken. It must be dropped
        // and not queued: a queued one would bring the total after the next tick to 3 and not 2.
        p->f->link.exchange().request(u"other"_s, u"Other"_s, [this]() -> QCoro::Task<void> {
            tab().tmrplayer_Timer();
            co_return;
        });
        QCOMPARE(p->count("status"), 1);
        tab().tmrplayer_Timer();
        p->f->settle();
        QCOMPARE(p->count("status"), 2);
        tab().chkautoupdate()->setValue(0);
    }

    void ticksNeverOverlap()
    {
        p->connectToGame();
        changeOptions([&](Options& o) { o.autokick999 = true; });
        changeOptions([&](Options& o) { o.autokick999int = 1; });
        startByHand();
        p->game.commands.clear();
        // Due while a tick waits for the server: skipped; a click waits its
        // turn and runs right after.
        QTimer::singleShot(0, &tab(), &PlayersTab::tmrplayer_Timer);
        QTimer::singleShot(0, &tab(), &PlayersTab::cmdplypop_Click);
        p->commandsAtEnd.clear();
        // This tick sends its request and waits in the event loop, where both zero timers fire.
        // The second tick is dropped and the populate queues up behind the first.
        tab().tmrplayer_Timer();
        QTRY_VERIFY(p->commandsAtEnd.contains(u"Player Refresh"_s));
        // The record taken when the first refresh ended holds one status, which shows that the
        // populate had not begun by then. The total of two below then comes from the tick and the
        // click; a third would be the tick that had to be skipped.
        QCOMPARE(p->commandsAtEnd.value(u"Player Refresh"_s), QList<QByteArray>{"status"});
        QTRY_COMPARE(p->game.commands, (QList<QByteArray>{"status", "status"}));
        QTRY_VERIFY(!p->f->link.exchange().busy());

        // Due while a populate by hand waits: skipped.
        tab().chkautoupdate()->setValue(0);
        p->game.commands.clear();
        // The same overlap the other way round: the tick comes due during a populate by hand, and
        // one status in all shows that it was dropped.
        QTimer::singleShot(0, &tab(), &PlayersTab::tmrplayer_Timer);
        tab().cmdplypop_Click();
        p->f->settle();
        QCOMPARE(p->game.commands, QList<QByteArray>{"status"});
        QVERIFY(!tab().refreshRunning());
    }

    void connectStartsAndDisconnectStopsTheRefresh()
    {
        // Both options are set before connecting, because the end of the connect sequence reads
        // whether to start the refresh.
        changeOptions([&](Options& o) { o.autoqplayer = true; });
        changeOptions([&](Options& o) { o.autoqplayerint = 40; });
        p->connectToGame();
        // The connect sequence's questions answered: the refresh starts.
        Q_EMIT p->f->connection.startupQueriesDone();
        QCOMPARE(tab().chkautoupdate()->value(), 1);
        QVERIFY(tab().tmrplayer().isActive());
        QVERIFY(onlyPopulateGreyed());
        p->disconnect();
        QCOMPARE(tab().chkautoupdate()->value(), 0);
        QVERIFY(!tab().tmrplayer().isActive());
        QVERIFY(allEnabled(true));
        // Disconnecting also clears the option itself, which is why the second connect below does
        // not start the refresh.
        QVERIFY(!options().autoqplayer);
        // The next connect of this run leaves the refresh off.
        p->connectToGame();
        Q_EMIT p->f->connection.startupQueriesDone();
        QCOMPARE(tab().chkautoupdate()->value(), 0);
        QVERIFY(!tab().tmrplayer().isActive());
    }

    void connectResetsThePingTracker()
    {
        p->connectToGame();
        changeOptions([&](Options& o) { o.autokick999 = true; });
        p->queueStatus(playersOf(u"6 Lagger 999"_s));
        tab().cmdplypop_Click();
        p->f->settle();
        // One tracked player after the blank entry gives an upper bound of 2. A new connection
        // must bring it back to 1, so that counts from an earlier session cannot add up to a kick.
        QCOMPARE(tab().player999().upperBound(), 2);
        p->disconnect();
        p->connectToGame();
        QCOMPARE(tab().player999().upperBound(), 1);
        QVERIFY(tab().player999().entry(1).isBlank());
    }

    void timerKicksTheStuckPlayerOfThePracticeServer()
    {
        PracticeOptions practiceOptions;
        // The practice server shares the fixture's clock, so both sides run at the same fast pace.
        practiceOptions.clock = &p->f->clock;
        practiceOptions.simulate = false;
        PracticeServer practice(practiceOptions);
        // Port 0 lets the system choose a free port, which is read back below for the connect.
        QVERIFY(practice.listen(QHostAddress(QHostAddress::LocalHost), 0));
        // The test depends on slot 6 being stuck; without that the wait for the kick would run
        // into its timeout.
        QVERIFY(practice.players().find(6)->stuck);

        changeOptions([&](Options& o) { o.autoqplayer = true; });
        changeOptions([&](Options& o) { o.autoqplayerint = 5; });
        changeOptions([&](Options& o) { o.autokick999 = true; });
        // With a limit of three and an interval of five seconds, the count is 1 at the first
        // refresh, 2 after five clock seconds and 3 after ten, when the kick is due.
        changeOptions([&](Options& o) { o.autokick999int = 3; });
        p->f->password = u"practice"_s;
        p->f->row.port = QString::number(practice.port());
        // The whole connect sequence, whose end starts the automatic refresh.
        const auto connected = OnLine::run(p->f->link, [this] {
            return p->f->connection.connectTo(u"127.0.0.1"_s, p->f->row.port);
        });
        QCOMPARE(connected, ServerConnection::Result::Connected);
        // Its first populate waits its turn behind the connect.
        p->f->settle();
        QCOMPARE(tab().chkautoupdate()->value(), 1);
        // The heading and seven players.
        QCOMPARE(grid()->gridRows(), 8);

        // Two ticks after the first refresh, five clock seconds apart.
        QTRY_COMPARE_WITH_TIMEOUT(p->lastLogLine(), u"Player Auto Kicked for 999 ping [Lagger]"_s,
                                  20000);
        QVERIFY(!p->column(PlayerGrid::Num).contains(u"6"_s));
        QVERIFY(p->f->outputs.pane.contains(u"clientkick 6"_s));
        // The slot may already be free, in which case find() gives null; otherwise the player must
        // be in the zombie state that a dropped client passes through.
        const PracticePlayer* lagger = practice.players().find(6);
        QVERIFY(!lagger || lagger->state == PracticePlayer::State::Zombie);
        p->disconnect();
        QVERIFY(!tab().tmrplayer().isActive());
    }
};

QTEST_MAIN(TestPlayersRefresh)
#include "tst_players_refresh.moc"
