// The player grid of the Players tab: its layout, the populate from "status" and
// from the public query, and the sort, against a scripted game server.
#include "gui/PlayersFixture.h"
#include "players/PlayerGrid.h"
#include "practice-server/PracticeServer.h"
#include "ui/players/PlayerNameDelegate.h"
#include "ui/windows/ProgressWindow.h"

#include <QDir>
#include <QHeaderView>
#include <QLabel>
#include <QTemporaryDir>

using namespace Qt::StringLiterals;
using StatusReplyBuilder::Player;

namespace {

// The part of a public query answer that comes before the players: four 0xFF bytes, the
// statusResponse line and the line of server settings, each line closed by its line feed. Tests
// append player lines straight to it, so the last line feed has to stay.
const QByteArray QueryHead = QByteArray(4, '\xff') +
                             "statusResponse\n\\g_gametype\\tdm\\mapname\\mp_toujane\\sv_hostname"
                             "\\Practice\n";

// Num, Player, Ping and Score of every row, in grid order.
QStringList brief(const FlexGrid* grid)
{
    QStringList out;
    // Row 0 is the heading row, so players start at row 1. A populated row comes out as
    // "0|Ace|48|12"; a row from the public query has no slot number and starts with the bar, as in
    // "|A|48|5".
    for (int r = 1; r < grid->gridRows(); ++r) {
        out.append(
            QStringList{grid->gridText(r, PlayerGrid::Num), grid->gridText(r, PlayerGrid::Player),
                        grid->gridText(r, PlayerGrid::Ping), grid->gridText(r, PlayerGrid::Score)}
                .join(u'|'));
    }
    return out;
}

// The reply text for these players as the bytes that go over the wire, closed by an empty line.
// The tests cut it at byte positions: dropping the last byte takes away just the line feed of that
// empty line.
QByteArray printedBytes(const QList<Player>& players)
{
    return Cp1252::encode(StatusReplyBuilder::printed(players));
}

} // namespace

// Each test works on a fixture of its own and follows one order: connect, set the boxes and
// preferences, queue the server's answer, announce the message boxes it should bring, start the
// populate, let it settle, then read the grid. Answers and boxes have to be in place before the
// populate starts, because they are used while it runs. The last test replaces the scripted game
// with a PracticeServer on a local port and connects the same fixture to it.
class TestPlayersTable : public QObject
{
    Q_OBJECT

private:
    // Made in init and dropped in cleanup, so pointers and references got through grid() and tab()
    // hold for one test only.
    std::unique_ptr<PlayersFixture> p;

    FlexGrid* grid() const { return p->grid(); }
    PlayersTab& tab() const { return p->tab(); }

private Q_SLOTS:
    void init() { p = std::make_unique<PlayersFixture>(); }
    void cleanup()
    {
        // Has to come before the reset: it asks the fixture whether anything is still going on,
        // and after the reset there is none to ask.
        p->f->verifyQuiescent();
        p.reset();
    }

    void gridHasTheTenColumnsOfTheLayout()
    {
        // The loop below only shows that the grid agrees with this table. The literal texts after
        // it pin the table itself, for two of the headers.
        const QList<GridLayout::Column> layout = PlayerGrid::columns();
        QCOMPARE(grid()->columnCount(), 10);
        QCOMPARE(grid()->gridRows(), 1);
        QCOMPARE(grid()->toolTip(), u"Players on the server at last Populate"_s);
        for (int c = 0; c < 10; ++c) {
            QCOMPARE(grid()->gridText(0, c), layout[c].header);
        }
        // The spaces belong to the header text. They make the column wider, so trimming them would
        // change the layout.
        QCOMPARE(grid()->gridText(0, PlayerGrid::Guid), u"Guid          "_s);
        QCOMPARE(grid()->gridText(0, PlayerGrid::Rate), u" Rate   "_s);
        // As wide as the headers: Player the widest, the fixed column the narrowest.
        QVERIFY(grid()->columnWidth(PlayerGrid::Player) > grid()->columnWidth(PlayerGrid::Address));
        QVERIFY(grid()->columnWidth(PlayerGrid::Address) > grid()->columnWidth(PlayerGrid::Guid));
        QVERIFY(grid()->columnWidth(PlayerGrid::Guid) > grid()->columnWidth(PlayerGrid::Num));
        QVERIFY(grid()->columnWidth(PlayerGrid::Num) > grid()->columnWidth(PlayerGrid::Fixed));
        QVERIFY(
            qobject_cast<PlayerNameDelegate*>(grid()->itemDelegateForColumn(PlayerGrid::Player)));
    }

    void cellsAreAlignedByTheLayout()
    {
        // The cells are split at the tabs. The leading tab leaves the fixed column empty, so 7
        // lands in Num and "abc" in the last column.
        grid()->addGridRow(u"\t7\t815335\tAce\t48\t12\t1.2.3.4:28960\t20543\t25000\tabc"_s);
        const auto align = [this](int c) {
            // item() counts player rows from 0 without the heading, unlike gridText(), where row 0
            // is the heading. The mask drops the vertical part of the alignment so that only left
            // or right is compared.
            return Qt::Alignment(grid()->item(0, c)->textAlignment()) & Qt::AlignHorizontal_Mask;
        };
        for (int c : {PlayerGrid::Guid, PlayerGrid::Ping, PlayerGrid::Score, PlayerGrid::Address,
                      PlayerGrid::Qport, PlayerGrid::Rate}) {
            QCOMPARE(align(c), Qt::AlignRight);
        }
        QCOMPARE(align(PlayerGrid::Player), Qt::AlignLeft);
        // General columns: numbers right, text left.
        QCOMPARE(align(PlayerGrid::Num), Qt::AlignRight);
        QCOMPARE(align(PlayerGrid::LastMessage), Qt::AlignLeft);
        QVERIFY(!(grid()->item(0, PlayerGrid::Fixed)->flags() & Qt::ItemIsSelectable));
    }

    void controlsCarryTheirCaptionsAndTips_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("tip");
        const QString queryTip =
            u"If populate keeps timing out (usually when fairly full servers) then use Query mode "
            u"to return basic player details. This is a UDP fragmented packets problem where "
            u"routers do not allow the fragmented packets through in case a DOS attack"_s;
        // Nearly the tip of the box, but not the same text: this one starts a new sentence at "Use
        // Query mode", where the other goes on with "then use". The box and its label are
        // therefore compared with separate strings.
        const QString queryLabelTip =
            u"If populate keeps timing out (usually when fairly full servers).  Use Query mode to "
            u"return basic player details. This is a UDP fragmented packets problem where routers "
            u"do not allow the fragmented packets through in case a DOS attack"_s;
        QTest::newRow("cmdplypop") << u"cmdplypop"_s << u"Populate from server"_s
                                   << u"Get current player list from server"_s;
        QTest::newRow("chkremcol")
            << u"chkremcol"_s << QString()
            << u"This will remove the ^n from the player names to make them more readable"_s;
        QTest::newRow("lblremcol_0")
            << u"lblremcol_0"_s << u"Remove colour id"_s
            << u"Removes ^n from names on populate. If changed then call Populate again"_s;
        QTest::newRow("chkplyq") << u"chkplyq"_s << QString() << queryTip;
        QTest::newRow("lblremcol_1") << u"lblremcol_1"_s << u"Query Mode"_s << queryLabelTip;
        QTest::newRow("chkautoupdate") << u"chkautoupdate"_s << QString()
                                       << u"Auto Update list, interval taken from Preferences..."_s;
        QTest::newRow("lblremcol_2") << u"lblremcol_2"_s << u"Auto Update"_s
                                     << u"Auto update player list, see Preferences for interval"_s;
        QTest::newRow("lblplayersort") << u"lblplayersort"_s << u"Sort on"_s << QString();
        QTest::newRow("complayersort")
            << u"complayersort"_s << QString() << u"Select Column to sort on"_s;
        QTest::newRow("cmdplykick") << u"cmdplykick"_s << u"Kick selected"_s << QString();
        QTest::newRow("cmdplyban") << u"cmdplyban"_s << u"Ban selected"_s << QString();
        QTest::newRow("cmdtempban") << u"cmdtempban"_s << u"Temp Ban selected"_s << QString();
        QTest::newRow("cmdplymessage") << u"cmdplymessage"_s << u"Send message"_s << QString();
        QTest::newRow("cmdsavenames") << u"cmdsavenames"_s << u"Save Names"_s << QString();
    }
    void controlsCarryTheirCaptionsAndTips()
    {
        QFETCH(QString, name);
        QFETCH(QString, caption);
        QFETCH(QString, tip);
        QWidget* w = p->f->find<QWidget>(name);
        QCOMPARE(w->toolTip(), tip);
        // Captions are compared for buttons and labels alone. The combo box matches neither
        // branch, so only its tip is checked and the caption in its row is not used.
        if (auto* button = qobject_cast<QAbstractButton*>(w)) {
            QCOMPARE(button->text(), caption);
            QVERIFY(button->isEnabled());
        } else if (auto* label = qobject_cast<QLabel*>(w)) {
            QCOMPARE(label->text(), caption);
        }
    }

    void startStates()
    {
        QComboBox* sort = tab().complayersort();
        QStringList entries;
        for (int i = 0; i < sort->count(); ++i) {
            entries.append(sort->itemText(i));
        }
        QCOMPARE(entries, PlayerGrid::sortEntries());
        // The fixed column has no entry, so entry numbers run one behind the column numbers: Num
        // is entry 0 but column 1, Score is entry 4 but column 5.
        QCOMPARE(entries, (QStringList{u"Num"_s, u"Guid"_s, u"Player"_s, u"Ping"_s, u"Score"_s,
                                       u"Address"_s, u"Port"_s, u"Rate"_s, u"Message!"_s}));
        // With nothing chosen a populate leaves the rows in the order the server listed them.
        QCOMPARE(sort->currentIndex(), -1);
        QCOMPARE(tab().chkremcol()->value(), 0);
        QCOMPARE(tab().chkplyq()->value(), 0);
        QCOMPARE(tab().chkautoupdate()->value(), 0);
        QVERIFY(!tab().tmrplayer().isActive());
        // This is the tracker's empty state: entry 1 exists but is blank. The first player tracked
        // goes into entry 2, which the ping tracker test relies on.
        QCOMPARE(tab().player999().upperBound(), 1);
        QVERIFY(tab().player999().entry(1).isBlank());
    }

    void labelsWorkTheirBoxes()
    {
        // The click goes to the label and the value is read from the box, so this covers the link
        // between the two.
        const auto click = [this](const QString& name) {
            QTest::mouseClick(p->f->find<QLabel>(name), Qt::LeftButton);
        };
        click(u"lblremcol_0"_s);
        QCOMPARE(tab().chkremcol()->value(), 1);
        click(u"lblremcol_1"_s);
        QCOMPARE(tab().chkplyq()->value(), 1);
        click(u"lblremcol_1"_s);
        QCOMPARE(tab().chkplyq()->value(), 0);
        // Not connected: the tick of Auto Update is taken back at once.
        click(u"lblremcol_2"_s);
        QCOMPARE(tab().chkautoupdate()->value(), 0);
    }

    void startPreferencesSetTheBoxes_data()
    {
        QTest::addColumn<bool>("removeid");
        QTest::addColumn<bool>("usequery");
        QTest::addColumn<bool>("autoqplayer");
        QTest::newRow("all on") << true << true << true;
        QTest::newRow("all off") << false << false << false;
        QTest::newRow("query only") << false << true << false;
    }
    void startPreferencesSetTheBoxes()
    {
        QFETCH(bool, removeid);
        QFETCH(bool, usequery);
        QFETCH(bool, autoqplayer);
        Options options;
        options.removeid = removeid;
        options.usequery = usequery;
        options.autoqplayer = autoqplayer;
        // The box is first put to the opposite of what is wanted. Otherwise the "all off" row
        // would pass even if applyStartPreferences left the box alone.
        tab().chkremcol()->setValue(removeid ? 0 : 1);
        tab().applyStartPreferences(options);
        QCOMPARE(tab().chkremcol()->value(), removeid ? 1 : 0);
        QCOMPARE(tab().chkplyq()->value(), usequery ? 1 : 0);
        // Not connected at load: the tick of Auto Update is taken back at once.
        QCOMPARE(tab().chkautoupdate()->value(), 0);
        QVERIFY(!tab().tmrplayer().isActive());
        QVERIFY(p->button(u"cmdplypop"_s)->isEnabled());
    }

    void populateReadsTheStatusTable_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<bool>("removeColour");
        QTest::addColumn<bool>("silent");
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<QString>("box");

        // The arguments are slot, name, ping and score, so with its colours removed this player
        // reads "0|Ace|48|12" in the grid.
        const Player ace = statusPlayer(0, u"^1Ace"_s, u"48"_s, 12);
        const Player joe = statusPlayer(3, u"Joe"_s, u"112"_s, -2);
        const Player wolf = statusPlayer(4, u"Big Bad ^1Wolf"_s, u"63"_s, 7);
        const QByteArray two = printedBytes({ace, joe});
        const QStringList clean{u"0|Ace|48|12"_s, u"3|Joe|112|-2"_s};
        // The table's heading without the closing empty line. Rows below add their own lines to
        // it, or a lone line feed for a table with no players.
        const QByteArray heading = printedBytes({}).chopped(1);

        QTest::newRow("two players, colours removed") << two << true << false << clean << QString();
        // Names arrive with a ^7 at the end that is not part of the name given to statusPlayer.
        // With colours kept, "Joe" therefore shows as "Joe^7"; with colours removed both the ^1
        // and the ^7 go.
        QTest::newRow("two players, as received")
            << two << false << false << QStringList{u"0|^1Ace^7|48|12"_s, u"3|Joe^7|112|-2"_s}
            << QString();
        QTest::newRow("spaces in a name, colours removed")
            << printedBytes({wolf}) << true << false << QStringList{u"4|Big Bad Wolf|63|7"_s}
            << QString();
        QTest::newRow("spaces in a name, as received")
            << printedBytes({wolf}) << false << false << QStringList{u"4|Big Bad ^1Wolf^7|63|7"_s}
            << QString();
        // The name's own caret stands directly before the closing code, giving "Tom^^7". Both
        // carets have to survive when colours are kept.
        QTest::newRow("name ending in a caret")
            << printedBytes({statusPlayer(1, u"Tom^"_s)}) << false << false
            << QStringList{u"1|Tom^^7|50|0"_s} << QString();
        QTest::newRow("heading and an empty line")
            << heading + "\n"
            << true << false << QStringList{} << u"No players"_s;
        QTest::newRow("heading and an empty line, automatic refresh")
            << heading + "\n"
            << true << true << QStringList{} << QString();
        // A reply with no table in it ends like an empty table: no rows, and the box that says so.
        QTest::newRow("wrong password") << QByteArray("Invalid password.\n") << true << false
                                        << QStringList{} << u"No players"_s;
        // The cut falls just before the second player's name, so that line is incomplete. The
        // complete first line is kept, the partial one is dropped, and the box warns that the list
        // is short.
        QTest::newRow("cut off inside the second line")
            << two.left(two.indexOf("Joe")) << true << false << QStringList{clean[0]}
            << u"Slow Server Response"_s;
        QTest::newRow("cut off, automatic refresh")
            << two.left(two.indexOf("Joe")) << true << true << QStringList{clean[0]} << QString();
        // The empty line does arrive here, yet the list still counts as incomplete, because a line
        // that cannot be read stands before it. The good line ahead of it stays.
        QTest::newRow("malformed line after a good one")
            << heading + StatusReplyBuilder::line(ace).toLatin1() + " 5 garbage\n\n"
            << true << false << QStringList{clean[0]} << u"Slow Server Response"_s;
        // The empty line may have been in a datagram that did not arrive.
        QTest::newRow("last line without the empty line")
            << two.chopped(1) << true << false << clean << u"Slow Server Response"_s;
        // The empty line ends the table, so the Wolf line behind it adds no row, and with the end
        // seen there is no box either.
        QTest::newRow("text after the empty line is not read")
            << two + StatusReplyBuilder::line(wolf).toLatin1() << true << false << clean
            << QString();
    }
    void populateReadsTheStatusTable()
    {
        QFETCH(QByteArray, reply);
        QFETCH(bool, removeColour);
        QFETCH(bool, silent);
        QFETCH(QStringList, rows);
        QFETCH(QString, box);
        p->connectToGame();
        tab().chkremcol()->setValue(removeColour ? 1 : 0);
        // This preference marks the populate as an automatic refresh, which keeps its boxes away.
        // The rows are read the same in both modes.
        p->changeOptions([&](Options& o) { o.autoqplayer = silent; });
        p->queueStatusText(reply);
        if (!box.isEmpty()) {
            p->f->dialogs.expect(box);
        }
        // Taken after connecting, so that whatever the connect wrote to the pane does not count
        // against the populate.
        const QString paneBefore = p->f->outputs.pane;
        p->button(u"cmdplypop"_s)->click();
        p->f->settle();

        QCOMPARE(brief(grid()), rows);
        // Exactly one "status", also for the replies that were cut off: an incomplete table is
        // shown as far as it goes and not asked for again.
        QCOMPARE(p->game.commands, QList<QByteArray>{"status"});
        QVERIFY(!p->f->link.capturingNow());
        QVERIFY(p->f->outputs.progressText.isEmpty());
        QCOMPARE(p->f->dialogs.pending(), 0);
        // The command is quiet and its answer captured: none of it in the pane.
        QCOMPARE(p->f->outputs.pane, paneBefore);
    }

    void rowHoldsTheTenCellsInColumnOrder()
    {
        p->connectToGame();
        Player ace = statusPlayer(9, u"^1Ace"_s, u"48"_s, 12);
        // Each field gets a value of its own, so two cells put in each other's column would show
        // up in the comparison below.
        ace.guid = 815335;
        ace.lastmsg = 50;
        ace.address = u"81.12.34.56:28960"_s;
        ace.qport = 20543;
        ace.rate = 5000;
        p->queueStatus({ace});
        tab().chkremcol()->setValue(1);
        tab().cmdplypop_Click();
        p->f->settle();
        QCOMPARE(p->rows(),
                 QStringList{u"\t9\t815335\tAce\t48\t12\t81.12.34.56:28960\t20543\t5000\t50"_s});
    }

    void pingTrackerGetsTheCleanNameEitherWay_data()
    {
        QTest::addColumn<bool>("removeColour");
        QTest::newRow("colours removed") << true;
        QTest::newRow("as received") << false;
    }
    void pingTrackerGetsTheCleanNameEitherWay()
    {
        QFETCH(bool, removeColour);
        p->connectToGame();
        // The tracker is looked at with this option on. The player's ping of 999 is what brings
        // him into it.
        p->changeOptions([&](Options& o) { o.autokick999 = true; });
        tab().chkremcol()->setValue(removeColour ? 1 : 0);
        p->queueStatus({statusPlayer(4, u"Big Bad ^1Wolf"_s, u"999"_s)});
        tab().cmdplypop_Click();
        p->f->settle();
        QCOMPARE(tab().player999().upperBound(), 2);
        const Player999::Entry& entry = tab().player999().entry(2);
        // The tracker's name has neither the ^1 nor the closing ^7, even when the grid keeps them.
        // Its entries are therefore the same whichever way the colour box stands.
        QCOMPARE(entry.name, u"Big Bad Wolf"_s);
        QCOMPARE(entry.num, u"4"_s);
        QCOMPARE(entry.count, qint16(1));
    }

    void tableInSeveralDatagramsIsReadWhole()
    {
        p->connectToGame();
        tab().chkremcol()->setValue(1);
        const QByteArray text = printedBytes(StatusReplyBuilder::fullServer(64));
        QList<QByteArray> pieces;
        // The cuts come every 1294 bytes, wherever that falls in a line. The pieces must be joined
        // before the text is split into lines, or a player across a cut would be lost or misread.
        for (qsizetype i = 0; i < text.size(); i += 1294) {
            pieces.append(text.mid(i, 1294));
        }
        QVERIFY(pieces.size() > 3);
        p->statusAnswers.enqueue(pieces);
        tab().cmdplypop_Click();
        p->f->settle();
        // 64 players and the heading row. Player n of the list, counted from 0, is in row n + 1,
        // so row 63 holds Player62 and row 1 holds the first one.
        QCOMPARE(grid()->gridRows(), 65);
        QCOMPARE(grid()->gridText(63, PlayerGrid::Player), u"Player62"_s);
        QCOMPARE(grid()->gridText(1, PlayerGrid::Player), u"Big Bad 0"_s);
    }

    // A populate without a connection ends before it clears the grid. The three rows, a heading
    // and two players, stay through both attempts below: the first with a box, the second in
    // automatic refresh mode.
    void populateWhileNotConnectedKeepsTheRows()
    {
        p->connectToGame();
        p->queueStatus({statusPlayer(0, u"Ace"_s), statusPlayer(1, u"Joe"_s)});
        tab().cmdplypop_Click();
        p->f->settle();
        QCOMPARE(grid()->gridRows(), 3);
        p->disconnect();
        p->f->dialogs.expect(u"Not Connected"_s);
        p->button(u"cmdplypop"_s)->click();
        p->f->settle();
        QCOMPARE(p->f->dialogs.boxes().constLast().text,
                 u"You need to connect to a server first"_s);
        QCOMPARE(p->f->dialogs.boxes().constLast().icon, DialogService::Icon::Exclamation);
        QCOMPARE(grid()->gridRows(), 3);
        // In automatic refresh mode the populate ends without a word.
        p->changeOptions([&](Options& o) { o.autoqplayer = true; });
        tab().cmdplypop_Click();
        p->f->settle();
        QCOMPARE(grid()->gridRows(), 3);
    }

    void silentServerIsReportedTwice()
    {
        p->connectToGame();
        p->game.answers["status"] = QByteArray(); // stays silent
        // Both boxes come from the one populate: first that no answer came, then that there are no
        // players to show. The grid is left with its heading alone.
        p->f->dialogs.expect(u"No response"_s);
        p->f->dialogs.expect(u"No players"_s);
        tab().cmdplypop_Click();
        p->f->settle();
        QCOMPARE(grid()->gridRows(), 1);
        // The unanswered command goes out five times in all before the populate gives up. A public
        // query, by contrast, is sent once.
        QCOMPARE(p->count("status"), 5);
        QVERIFY(!p->f->link.capturingNow());
    }

    void sortOnTheChosenColumn_data()
    {
        QTest::addColumn<int>("entry");
        QTest::addColumn<QStringList>("nums");
        // The entry is the position in the sort list and the numbers are the slots from top to
        // bottom. An entry of -1 must leave the received order: 11, 2, 7.
        QTest::newRow("nothing chosen: as the server listed")
            << -1 << QStringList{u"11"_s, u"2"_s, u"7"_s};
        QTest::newRow("Num, as numbers") << 0 << QStringList{u"2"_s, u"7"_s, u"11"_s};
        QTest::newRow("Guid") << 1 << QStringList{u"2"_s, u"7"_s, u"11"_s};
        QTest::newRow("Player, case left aside") << 2 << QStringList{u"2"_s, u"11"_s, u"7"_s};
        QTest::newRow("Ping, lowest first, 9 before 10")
            << 3 << QStringList{u"2"_s, u"11"_s, u"7"_s};
        QTest::newRow("Score, highest first") << 4 << QStringList{u"7"_s, u"2"_s, u"11"_s};
        QTest::newRow("Address, as text") << 5 << QStringList{u"11"_s, u"2"_s, u"7"_s};
        QTest::newRow("Port") << 6 << QStringList{u"2"_s, u"7"_s, u"11"_s};
        // Equal cells keep the order the server listed them in, so the result is the same 11, 2, 7
        // as with no sort. A sort that is not stable could break this row.
        QTest::newRow("Rate, all equal") << 7 << QStringList{u"11"_s, u"2"_s, u"7"_s};
        QTest::newRow("Message!") << 8 << QStringList{u"2"_s, u"7"_s, u"11"_s};
    }
    void sortOnTheChosenColumn()
    {
        QFETCH(int, entry);
        QFETCH(QStringList, nums);
        p->connectToGame();
        // The values are picked so that number order and text order differ. As text the pings 10,
        // 9 and 100 would sort 10, 100, 9 and give slots 11, 7, 2; as numbers they give 2, 11, 7.
        p->queueStatus({statusPlayer(11, u"bravo"_s, u"10"_s, 5),
                        statusPlayer(2, u"Alpha"_s, u"9"_s, 20),
                        statusPlayer(7, u"charlie"_s, u"100"_s, 30)});
        // The entry is chosen while the grid is still empty, so the order checked below can only
        // come from the sort the populate does at its end.
        tab().complayersort()->setCurrentIndex(entry);
        tab().cmdplypop_Click();
        p->f->settle();
        QCOMPARE(p->column(PlayerGrid::Num), nums);
    }

    void pickingAnEntrySortsAtOnce()
    {
        p->connectToGame();
        p->queueStatus({statusPlayer(1, u"A"_s, u"50"_s, 1), statusPlayer(2, u"B"_s, u"40"_s, 9)});
        tab().cmdplypop_Click();
        p->f->settle();
        QCOMPARE(p->column(PlayerGrid::Num), (QStringList{u"1"_s, u"2"_s}));
        QComboBox* sort = tab().complayersort();
        // QComboBox sends activated() for a choice made by the user but not for setCurrentIndex().
        // The test therefore starts one entry higher and steps down with a key, from entry 3 to
        // entry 4, which brings score 9 above score 1.
        sort->setCurrentIndex(3);            // Ping
        QTest::keyClick(sort, Qt::Key_Down); // the user picks Score
        QCOMPARE(sort->currentText(), u"Score"_s);
        QCOMPARE(p->column(PlayerGrid::Num), (QStringList{u"2"_s, u"1"_s}));
    }

    void clickOnAColumnHeaderSortsOnIt()
    {
        p->connectToGame();
        p->queueStatus({statusPlayer(1, u"A"_s, u"50"_s, 1), statusPlayer(2, u"B"_s, u"40"_s, 9)});
        tab().cmdplypop_Click();
        p->f->settle();
        // The tab is shown so that the header is laid out and the click position below falls on a
        // real section.
        p->tab().show();
        QVERIFY(QTest::qWaitForWindowExposed(&p->tab()));
        QHeaderView* header = grid()->horizontalHeader();
        // Five pixels in from the left edge of the Ping section and halfway down. The click goes
        // to the header's viewport, because that is the widget whose coordinates these are and
        // which receives the mouse.
        const QPoint ping(header->sectionViewportPosition(PlayerGrid::Ping) + 5,
                          header->height() / 2);
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, ping);
        QCOMPARE(tab().complayersort()->currentText(), u"Ping"_s);
        QCOMPARE(p->column(PlayerGrid::Num), (QStringList{u"2"_s, u"1"_s}));
    }

    void queryModeFillsFromThePublicQuery_data()
    {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<bool>("removeColour");
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<QString>("box");
        // A line holds the score, the ping and the quoted name, and the rows end up in reverse of
        // the order sent. "5 48 "A"" is sent first and becomes the last row, "|A|48|5".
        QTest::newRow("three players, last first")
            << QueryHead + "5 48 \"A\"\n7 60 \"B\"\n-1 999 \"C\"\n"
            << false << QStringList{u"|C|999|-1"_s, u"|B|60|7"_s, u"|A|48|5"_s} << QString();
        QTest::newRow("spaces in a name, as sent")
            << QueryHead + "5 48 \"Big   Bad Wolf\"\n"
            << false << QStringList{u"|Big   Bad Wolf|48|5"_s} << QString();
        QTest::newRow("colours removed") << QueryHead + "5 48 \"^1Ace^7\"\n"
                                         << true << QStringList{u"|Ace|48|5"_s} << QString();
        QTest::newRow("colours kept") << QueryHead + "5 48 \"^1Ace^7\"\n"
                                      << false << QStringList{u"|^1Ace^7|48|5"_s} << QString();
        // The name ends at the first quote after the opening one, so Ab"c is shown as Ab and the
        // rest of the line is ignored.
        QTest::newRow("a quote cuts the name") << QueryHead + "5 48 \"Ab\"c\"\n"
                                               << false << QStringList{u"|Ab|48|5"_s} << QString();
        QTest::newRow("empty name") << QueryHead + "0 20 \"\"\n"
                                    << false << QStringList{u"||20|0"_s} << QString();
        QTest::newRow("no players") << QueryHead << false << QStringList{} << u"No players"_s;
        // Without the second line feed the player part is never reached, and the populate ends
        // with neither rows nor a box. An answer with a complete head and no lines, as in the row
        // above, does bring the box.
        QTest::newRow("no second line feed") << QByteArray(4, '\xff') + "statusResponse\n\\a\\b"
                                             << false << QStringList{} << QString();
        QTest::newRow("last line without its line feed")
            << QueryHead + "5 48 \"A\"\n7 60 \"B\"" << false
            << QStringList{u"|B|60|7"_s, u"|A|48|5"_s} << QString();
        // Reading stops at the first line that does not fit. The "7" has no spaces to split at, so
        // the well-formed line of C after it is not read either, and only A is left.
        QTest::newRow("line without its two spaces")
            << QueryHead + "5 48 \"A\"\n7\n9 9 \"C\"\n"
            << false << QStringList{u"|A|48|5"_s} << QString();
        QTest::newRow("line without its closing quote")
            << QueryHead + "5 48 \"A\"\n7 60 \"B\n9 9 \"C\"\n"
            << false << QStringList{u"|A|48|5"_s} << QString();
    }
    void queryModeFillsFromThePublicQuery()
    {
        QFETCH(QByteArray, answer);
        QFETCH(bool, removeColour);
        QFETCH(QStringList, rows);
        QFETCH(QString, box);
        p->connectToGame();
        // Switched on so that the check at the end means something: the first case has a player
        // with ping 999, and still nothing may reach the tracker.
        p->changeOptions([&](Options& o) { o.autokick999 = true; });
        tab().chkplyq()->setValue(1);
        tab().chkremcol()->setValue(removeColour ? 1 : 0);
        p->queryAnswers.enqueue(answer);
        if (!box.isEmpty()) {
            p->f->dialogs.expect(box);
        }
        p->button(u"cmdplypop"_s)->click();
        p->f->settle();

        // The query alone: no rcon command.
        QCOMPARE(p->game.commands, QList<QByteArray>{});
        QCOMPARE(p->game.queries.size(), 1);
        QCOMPARE(brief(grid()), rows);
        for (int r = 1; r < grid()->gridRows(); ++r) {
            // The public query tells only name, ping and score, so all the other columns must stay
            // empty.
            for (int c : {PlayerGrid::Fixed, PlayerGrid::Num, PlayerGrid::Guid, PlayerGrid::Address,
                          PlayerGrid::Qport, PlayerGrid::Rate, PlayerGrid::LastMessage}) {
                QVERIFY(grid()->gridText(r, c).isEmpty());
            }
        }
        QVERIFY(!p->f->link.capturingNow());
        QVERIFY(p->f->outputs.progressText.isEmpty());
        QCOMPARE(p->f->dialogs.pending(), 0);
        // Query rows have no slot numbers: the ping tracker is not fed.
        QCOMPARE(tab().player999().upperBound(), 1);
        QVERIFY(tab().player999().entry(1).isBlank());
    }

    void queryRowsAreSortedAfterwards()
    {
        p->connectToGame();
        tab().chkplyq()->setValue(1);
        tab().complayersort()->setCurrentIndex(4); // Score
        // Before the sort these rows stand as C, B, A, the reverse of the order sent. By score
        // from the highest, 7, 5, -1, they become B, A, C, so the negative score has to be
        // compared as a number.
        p->queryAnswers.enqueue(QueryHead + "5 48 \"A\"\n7 60 \"B\"\n-1 999 \"C\"\n");
        tab().cmdplypop_Click();
        p->f->settle();
        QCOMPARE(p->column(PlayerGrid::Player), (QStringList{u"B"_s, u"A"_s, u"C"_s}));
    }

    void queryWithoutAnswer_data()
    {
        QTest::addColumn<bool>("autoqplayer");
        QTest::newRow("preference clear: box") << false;
        QTest::newRow("preference set: silent") << true;
    }
    void queryWithoutAnswer()
    {
        QFETCH(bool, autoqplayer);
        p->connectToGame();
        p->changeOptions([&](Options& o) { o.autoqplayer = autoqplayer; });
        tab().chkplyq()->setValue(1);
        p->queryAnswersSilent = true;
        if (!autoqplayer) {
            p->f->dialogs.expect(u"No response"_s);
        }
        tab().cmdplypop_Click();
        p->f->settle();
        if (!autoqplayer) {
            QCOMPARE(p->f->dialogs.boxes().constLast().text,
                     u"No response from server in 5 seconds with standard Query method"_s);
        }
        QCOMPARE(grid()->gridRows(), 1);
        // One query in both cases: it is not repeated when no answer comes, and the preference
        // changes only whether the box is shown.
        QCOMPARE(p->game.queries.size(), 1);
        QVERIFY(!p->f->link.capturingNow());
    }

    void queryBoxesShowWhileAutoUpdateRuns()
    {
        // Only the preference keeps the query's boxes away, not the ticked box.
        p->connectToGame();
        // This sets the interval only. The preference that silences the boxes, autoqplayer, is not
        // touched here, which is why two boxes are expected.
        p->changeOptions([&](Options& o) { o.autoqplayerint = 5; });
        tab().chkplyq()->setValue(1);
        p->queryAnswersSilent = true;
        p->f->dialogs.expect(u"No response"_s);
        p->f->dialogs.expect(u"No response"_s);
        tab().chkautoupdate()->setValue(1);
        // The next refresh, run by hand so that no third one comes in between.
        tab().tmrplayer().stop();
        p->f->settle();
        // The timer has been stopped by now, so this first query came from ticking the box itself:
        // Auto Update refreshes at once and does not wait out the first interval.
        QCOMPARE(p->game.queries.size(), 1);
        tab().tmrplayer_Timer();
        p->f->settle();
        QCOMPARE(p->game.queries.size(), 2);
        tab().chkautoupdate()->setValue(0);
        QCOMPARE(p->f->dialogs.pending(), 0);
    }

    void populateAgainstThePracticeServer_data()
    {
        QTest::addColumn<bool>("queryMode");
        QTest::newRow("status") << false;
        QTest::newRow("query mode") << true;
    }
    void populateAgainstThePracticeServer()
    {
        QFETCH(bool, queryMode);
        PracticeOptions options;
        // The server keeps a pointer to the fixture's clock. The fixture lives until cleanup and
        // the server only to the end of this function, so the clock outlasts it.
        options.clock = &p->f->clock;
        options.simulate = false;
        PracticeServer practice(options);
        // Port 0 lets the system pick a free port, so the number is known only after this call and
        // is read back below for the connection.
        QVERIFY(practice.listen(QHostAddress(QHostAddress::LocalHost), 0));
        p->f->password = u"practice"_s;
        p->f->row.port = QString::number(practice.port());
        const auto connected = OnLine::run(p->f->link, [this] {
            return p->f->connection.connectTo(u"127.0.0.1"_s, p->f->row.port);
        });
        QCOMPARE(connected, ServerConnection::Result::Connected);

        tab().chkremcol()->setValue(1);
        tab().chkplyq()->setValue(queryMode ? 1 : 0);
        // Sorting by name lets both modes share one expected list. The query fills the grid in
        // reverse of the order sent, so unsorted rows could not be compared in the same way.
        tab().complayersort()->setCurrentIndex(2); // Player
        tab().cmdplypop_Click();
        p->f->settle();
        QCOMPARE(
            p->column(PlayerGrid::Player),
            (QStringList{u"AcePilot"_s, u"Big Bad Wolf"_s, u"Joe"_s, u"J\u00f6rg Kr\u00e4mer"_s,
                         u"Lagger"_s, u"Newbie"_s, u"TheLongestNameOnServer"_s}));
        // Slots and addresses come with "status" only. The slots are not in rising order because
        // the rows are sorted by name: TheLongestNameOnServer has slot 2 and stands last.
        if (!queryMode) {
            QCOMPARE(p->column(PlayerGrid::Num),
                     (QStringList{u"0"_s, u"1"_s, u"3"_s, u"5"_s, u"6"_s, u"7"_s, u"2"_s}));
            QCOMPARE(p->column(PlayerGrid::Ping), (QStringList{u"48"_s, u"63"_s, u"112"_s, u"37"_s,
                                                               u"999"_s, u"CNCT"_s, u"85"_s}));
            QCOMPARE(grid()->gridText(1, PlayerGrid::Address), u"81.12.34.56:28960"_s);
        }
        QVERIFY(!p->f->link.capturingNow());
    }
};

QTEST_MAIN(TestPlayersTable)
#include "tst_players_table.moc"
