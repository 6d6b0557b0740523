// The actions on the selected player, against a scripted game server.
#include "common/Cp1252.h"
#include "gui/PlayersFixture.h"
#include "players/PlayerActions.h"
#include "players/PlayerGrid.h"
#include "support/TestFiles.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>

#include <sys/stat.h>

using namespace Qt::StringLiterals;
using Action = int;

namespace {

// Action is a plain int, so these values can serve as test data columns. The values for kick, ban
// and temporary ban are also cast to PlayerActions::Action when a test builds a command or a log
// line, so they must keep matching that enum; otherwise the tests would compare against another
// action's text.
constexpr Action Kick = 0;
constexpr Action Ban = 1;
constexpr Action TempBan = 2;
constexpr Action Message = 3;

// Start of an answer to the connectionless status query: four 0xFF bytes, the reply name, then the
// info string on its own line. It ends in a newline so that a test can append player lines
// directly, such as 5 48 "A" with score, ping and name.
const QByteArray QueryHead = QByteArray(4, '\xff') + "statusResponse\n\\mapname\\mp_toujane\n";

} // namespace

// Drives the players tab through its own buttons and compares what the scripted server received,
// what the boxes said, what was logged and which rows are left. A test usually fills the grid,
// chooses a row, scripts the server's answers and the boxes it expects, and then clicks. For kicks
// and bans that the server answers, many tests go on to feed another list, because the final log
// line depends on what that list shows.
class TestPlayersActions : public QObject
{
    Q_OBJECT

private:
    // Made anew in init() and destroyed in cleanup(), so scripted answers, expected boxes and log
    // lines don't leak from one data row into the next.
    std::unique_ptr<PlayersFixture> p;

    FlexGrid* grid() const { return p->grid(); }
    PlayersTab& tab() const { return p->tab(); }

    void listPlayers(const QList<StatusReplyBuilder::Player>& players) { p->listPlayers(players); }
    // The tests rely on this layout: row 1 is ^1Ace in slot 0, row 2 is Joe in slot 4 and row 3 is
    // Big Bad ^2Wolf in slot 7. Row and slot numbers differ throughout, so a mix-up of the two
    // shows in the command sent.
    void listThree() { p->listThree(); }
    // Clicks the button for the action and lets the exchange settle before returning. Boxes and
    // typed input must be scripted before the call, since they come up during it. The default
    // branch is the message button, so a value outside the four constants would also send a
    // message.
    void act(Action action)
    {
        switch (action) {
        case Kick:
            p->button(u"cmdplykick"_s)->click();
            p->f->settle();
            break;
        case Ban:
            p->button(u"cmdplyban"_s)->click();
            p->f->settle();
            break;
        case TempBan:
            p->button(u"cmdtempban"_s)->click();
            p->f->settle();
            break;
        default:
            p->button(u"cmdplymessage"_s)->click();
            p->f->settle();
            break;
        }
    }

private Q_SLOTS:
    // Qt Test calls this before each data row as well as before each plain test, so a tick or
    // selection made in one row can't affect the next.
    void init()
    {
        p = std::make_unique<PlayersFixture>();
        // The rows keep their colour codes unless a test says otherwise.
        tab().chkremcol()->setValue(0);
    }
    void cleanup()
    {
        // The check goes through p, so it has to come before the reset.
        p->f->verifyQuiescent();
        p.reset();
    }

    // Covers the refusals made before anything is sent. Kick and message also have a row where
    // both conditions fail, which fixes the order of the checks: kick complains about the missing
    // selection first, message about query mode first.
    void refusals_data()
    {
        QTest::addColumn<Action>("action");
        QTest::addColumn<bool>("select");
        QTest::addColumn<bool>("queryMode");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("text");
        QTest::addColumn<DialogService::Icon>("icon");
        using I = DialogService::Icon;
        const QString rcon = u"Need Rcon Access"_s;
        QTest::newRow("kick, nobody selected")
            << Kick << false << false << u"No player"_s
            << u"Select a player from the list to Kick first"_s << I::Information;
        QTest::newRow("kick, query mode")
            << Kick << true << true << rcon << u"Only Kick with Rcon access, not in Query Mode"_s
            << I::Information;
        QTest::newRow("kick, both: the selection first")
            << Kick << false << true << u"No player"_s
            << u"Select a player from the list to Kick first"_s << I::Information;
        QTest::newRow("ban, nobody selected")
            << Ban << false << false << u"No player"_s
            << u"Select a player from the list to Ban first"_s << I::Information;
        QTest::newRow("ban, query mode")
            << Ban << true << true << rcon << u"Only Ban with Rcon access, not in Query Mode"_s
            << I::Information;
        QTest::newRow("temp ban, nobody selected")
            << TempBan << false << false << u"No player"_s
            << u"Select a player from the list to temporary Ban first"_s << I::Information;
        QTest::newRow("temp ban, query mode")
            << TempBan << true << true << rcon
            << u"Only Temp Ban with Rcon access, not in Query Mode"_s << I::Information;
        QTest::newRow("message, nobody selected")
            << Message << false << false << u"No player"_s
            << u"Select a player from the list to send private to"_s << I::Information;
        // Shared by both message rows: with query mode ticked the text is the same whether or not
        // a player is selected.
        const QString needId = u"Can only send message to an individual with the RCON access\n"
                               u"Populate players without Query Mode ticked"_s;
        QTest::newRow("message, query mode")
            << Message << true << true << u"Need Player ID"_s << needId << I::Exclamation;
        QTest::newRow("message, both: query mode first")
            << Message << false << true << u"Need Player ID"_s << needId << I::Exclamation;
    }
    // A refusal must show its box and leave both the server and the grid untouched, so the rows
    // are copied just before the action and compared after it.
    void refusals()
    {
        QFETCH(Action, action);
        QFETCH(bool, select);
        QFETCH(bool, queryMode);
        QFETCH(QString, title);
        QFETCH(QString, text);
        QFETCH(DialogService::Icon, icon);
        listThree();
        // Right after a populate nobody is selected.
        QCOMPARE(grid()->gridRow(), 0);
        // Row 2 is Joe. Without this step the grid stays at row 0, the header, which stands for
        // nobody selected.
        if (select) {
            grid()->setGridRow(2);
        }
        // Ticked after the list is filled, so the rows come from an ordinary status read and query
        // mode is met by the action alone.
        tab().chkplyq()->setValue(queryMode ? 1 : 0);
        const QStringList before = p->rows();
        // Queued before the click because the box opens while act() is running.
        p->f->dialogs.expect(title);
        act(action);
        QCOMPARE(p->f->dialogs.boxes().constLast().text, text);
        QCOMPARE(p->f->dialogs.boxes().constLast().icon, icon);
        QVERIFY(p->game.commands.isEmpty());
        QCOMPARE(p->rows(), before);
    }

    // Joe is in both lists and even stays in row 2, so a selection kept by row number or by player
    // would let the ban through.
    void selectionIsGoneAfterAPopulate()
    {
        listThree();
        grid()->setGridRow(2);
        p->queueStatus({statusPlayer(0, u"^1Ace"_s), statusPlayer(4, u"Joe"_s)});
        tab().cmdplypop_Click();
        p->f->settle();
        QCOMPARE(grid()->gridRow(), 0);
        // Drops what the populate itself sent, so that the emptiness check below speaks for the
        // ban alone.
        p->game.commands.clear();
        p->f->dialogs.expect(u"No player"_s);
        p->button(u"cmdplyban"_s)->click();
        p->f->settle();
        QVERIFY(p->game.commands.isEmpty());
        // The count includes the header: one header row and two players make 3.
        QCOMPARE(grid()->gridRows(), 3);
    }

    // For kick and bans the log column holds the line expected after the next list; for a message
    // it is the line written at once. The removed column says whether the row leaves the grid as
    // soon as the server has answered.
    void actionsSendLogAndRemove_data()
    {
        QTest::addColumn<Action>("action");
        QTest::addColumn<int>("row");
        QTest::addColumn<QByteArray>("command");
        QTest::addColumn<QString>("log");
        QTest::addColumn<bool>("removed");
        QTest::newRow("kick") << Kick << 1 << QByteArray("clientkick 0")
                              << u"Player Kicked >^1Ace^7<"_s << true;
        QTest::newRow("ban") << Ban << 3 << QByteArray("banclient 7")
                             << u"Player banned and kicked [Big Bad ^2Wolf^7]"_s << true;
        QTest::newRow("temp ban") << TempBan << 2 << QByteArray("tempbanclient 4")
                                  << u"Player temporary banned and kicked [Joe^7]"_s << true;
        // The cell holds Ace with colour codes, yet %P% puts in the bare name: "Hi %P%, behave"
        // for row 1 becomes "tell 0 Hi Ace, behave".
        QTest::newRow("message, codes taken out")
            << Message << 1 << QByteArray("tell 0 Hi Ace, behave")
            << u"Private message to [Ace]: Hi Ace, behave"_s << false;
        // The engine would end the line at "//": the text goes in double quotes.
        QTest::newRow("message with a web address")
            << Message << 2 << QByteArray("tell 4 \"Hi Joe, behave: http://rules.example\"")
            << u"Private message to [Joe]: Hi Joe, behave: http://rules.example"_s << false;
    }
    // Follows an action through two stages: first the commands, the row and the provisional log
    // line, then, for kick and bans, a new list that turns the provisional line into the final
    // one.
    void actionsSendLogAndRemove()
    {
        QFETCH(Action, action);
        QFETCH(int, row);
        QFETCH(QByteArray, command);
        QFETCH(QString, log);
        QFETCH(bool, removed);
        listThree();
        grid()->setGridRow(row);
        const QStringList before = p->rows();
        if (action == Message) {
            // The typed text is picked from the expected command: the row whose command contains
            // http gets the text with the address, the other one the short text.
            p->f->dialogs.expectInput(QString::fromLatin1(command).contains(u"http"_s)
                                          ? u"Hi %P%, behave: http://rules.example"_s
                                          : u"Hi %P%, behave"_s);
        }
        act(action);
        // One fresh read of the list, then the command.
        QCOMPARE(p->game.commands, (QList<QByteArray>{"status", command}));
        QStringList expected = before;
        if (removed) {
            // Grid rows count from 1 because of the header, while rows() holds players only.
            // Removing grid row 3 therefore means index 2.
            expected.removeAt(row - 1);
        }
        QCOMPARE(p->rows(), expected);
        // Not quiet: the command is echoed in the response pane.
        QVERIFY(p->f->outputs.pane.contains(QString::fromLatin1(command)));
        // The current column ends up on the slot number after a message as well as after a
        // removal.
        QCOMPARE(grid()->gridCol(), int(PlayerGrid::Num));
        if (action == Message) {
            QCOMPARE(p->lastLogLine(), log);
            // A message has no effect to wait for in a later list, so its log line is final here.
            return;
        }
        // Answered with his kick line, not yet seen gone; done once the next
        // list shows it.
        const QString num = before.at(row - 1).section(u'\t', PlayerGrid::Num, PlayerGrid::Num);
        const QString name =
            before.at(row - 1).section(u'\t', PlayerGrid::Player, PlayerGrid::Player);
        // Done with empty texts stands for a plain success, where the server's answer names no
        // other player and gives no reason for a refusal.
        PlayerActions::ServerVerdict answered{PlayerActions::Verdict::Done, QString(), QString()};
        QCOMPARE(p->lastLogLine(), PlayerActions::answeredLogLine(PlayerActions::Action(action),
                                                                  name, num, answered));
        // The final wording must not be there yet: a kick line from the server alone doesn't count
        // as seen.
        QVERIFY(!p->f->outputs.log.contains(log));
        // The names are given as the server sends them. The order matches listThree(), so the same
        // row - 1 index takes out the player acted on.
        QList<StatusReplyBuilder::Player> left{statusPlayer(0, u"^1Ace"_s),
                                               statusPlayer(4, u"Joe"_s),
                                               statusPlayer(7, u"Big Bad ^2Wolf"_s)};
        left.removeAt(row - 1);
        p->relist(left);
        QCOMPARE(p->lastLogLine(), log);
    }

    // A kick or ban answered with its kick line is done only once a list read
    // after it shows the player gone; a list that still shows him says it was
    // not done. A list that lost his row tells nothing: the next one does.
    void effectIsSaidOnlyOnceSeen_data()
    {
        // The next column names what the list after the action shows for slot 4. A free slot, a
        // zombie and another guid all count as gone; the same player still there gives the
        // not-done line instead.
        QTest::addColumn<Action>("action");
        QTest::addColumn<QString>("next");
        QTest::addColumn<QStringList>("log");
        const QString kicked = u"Player Kicked >Joe^7<"_s;
        QTest::newRow("kick, slot free") << Kick << u"free"_s << QStringList{kicked};
        QTest::newRow("kick, his slot a zombie") << Kick << u"zombie"_s << QStringList{kicked};
        QTest::newRow("kick, another guid in the slot")
            << Kick << u"other"_s << QStringList{kicked};
        QTest::newRow("kick, still there") << Kick << u"still"_s
                                           << QStringList{PlayerActions::notDoneLogLine(
                                                  PlayerActions::Action::Kick, u"Joe^7"_s, u"4"_s)};
        QTest::newRow("ban, still there") << Ban << u"still"_s
                                          << QStringList{PlayerActions::notDoneLogLine(
                                                 PlayerActions::Action::Ban, u"Joe^7"_s, u"4"_s)};
        QTest::newRow("temp ban, slot free")
            << TempBan << u"free"_s << QStringList{u"Player temporary banned and kicked [Joe^7]"_s};
        // The final line is the same as for a free slot, but it must come from the second list,
        // not from the incomplete one.
        QTest::newRow("kick, list incomplete, then free")
            << Kick << u"incomplete"_s << QStringList{kicked};
    }
    // Joe in row 2 is the target throughout. The first log entry is the provisional line, so
    // mid(1) holds just what later lists have added.
    void effectIsSaidOnlyOnceSeen()
    {
        QFETCH(Action, action);
        QFETCH(QString, next);
        QFETCH(QStringList, log);
        listThree();
        grid()->setGridRow(2);
        act(action);
        QCOMPARE(p->f->outputs.log.size(), 1);
        QVERIFY2(p->lastLogLine().contains(u"not yet seen"_s), qPrintable(p->lastLogLine()));
        const StatusReplyBuilder::Player ace = statusPlayer(0, u"^1Ace"_s);
        const StatusReplyBuilder::Player wolf = statusPlayer(7, u"Big Bad ^2Wolf"_s);
        StatusReplyBuilder::Player joe = statusPlayer(4, u"Joe"_s);
        if (next == u"zombie"_s) {
            // A ping of ZMBI marks a slot that is being freed: name and guid are still Joe's, yet
            // he counts as gone.
            joe.ping = u"ZMBI"_s;
        } else if (next == u"other"_s) {
            // Same slot and same name but another guid, so the player in the slot isn't the one
            // who was kicked.
            joe.guid = 515151;
        }
        if (next == u"incomplete"_s) {
            // Joe's row and the end of the table are lost with a datagram.
            const QString table = StatusReplyBuilder::printed({ace, joe, wolf});
            // Cuts the printed table just before Joe's row, where slot 4 first appears. Ace's row
            // survives, while Joe, Wolf and the end of the table are lost, so Joe's absence proves
            // nothing.
            p->queueStatusText(Cp1252::encode(table.first(table.indexOf(u"  4 "_s))));
            p->f->dialogs.expect(u"Slow Server Response"_s);
            tab().cmdplypop_Click();
            p->f->settle();
            // Still the provisional line alone: an incomplete list may neither confirm the kick
            // nor deny it.
            QCOMPARE(p->f->outputs.log.size(), 1);
            p->relist({ace, wolf});
        } else if (next == u"free"_s) {
            p->relist({ace, wolf});
        } else {
            p->relist({ace, joe, wolf});
        }
        QCOMPARE(p->f->outputs.log.mid(1), log);
        // Said once: the lists after it add nothing.
        p->relist({ace, wolf});
        QCOMPARE(p->f->outputs.log.mid(1), log);
    }

    // Checks the wording of the input box and that an empty result ends the action without a
    // trace.
    void messageBoxAsksWithItsTexts()
    {
        listThree();
        grid()->setGridRow(2);
        // An empty text is what the action sees here, which covers both leaving the box and
        // confirming it with nothing typed.
        p->f->dialogs.expectInput(QString());
        p->button(u"cmdplymessage"_s)->click();
        p->f->settle();
        const ScriptedDialogs::Box& box = p->f->dialogs.boxes().constLast();
        QCOMPARE(box.title, u"Enter Message"_s);
        QCOMPARE(
            box.text,
            u"Enter message to send selected player\n( Note: Use %P% to auto full playername)"_s);
        // Cancelled (or empty): nothing is sent or logged.
        QVERIFY(p->game.commands.isEmpty());
        QVERIFY(!p->lastLogLine().startsWith(u"Private message"_s));
    }

    // The player is the one clicked: a refresh while the message box is open
    // puts another player in his row, and the message still goes to his slot.
    void messageGoesToThePlayerClicked()
    {
        listThree();
        grid()->setGridRow(2); // Joe, slot 4
        // Medic in slot 2 comes between the two, which pushes Joe from row 2 to row 3.
        const QList<StatusReplyBuilder::Player> moved = {
            statusPlayer(0, u"^1Ace"_s), statusPlayer(2, u"Medic"_s), statusPlayer(4, u"Joe"_s)};
        p->f->dialogs.expectInput(u"hello %P%"_s);
        // Runs while the input box is up. The moved list is set both as the standing status answer
        // and in the queue, so the refresh and the later check of the slot see the same players.
        p->f->dialogs.setWhileOpen([&](const ScriptedDialogs::Box&) {
            p->game.answers["status"] = Cp1252::encode(StatusReplyBuilder::printed(moved));
            p->queueStatus(moved);
            tab().cmdplypop_Click();
            p->f->settle();
        });
        p->button(u"cmdplymessage"_s)->click();
        // The callback refers to the local list, so it is taken out before that list goes out of
        // scope, and it can't run again for a later box.
        p->f->dialogs.setWhileOpen({});
        p->f->settle();
        // Row 2 now shows Medic; the tell went to Joe's slot, checked first.
        QCOMPARE(grid()->gridText(2, PlayerGrid::Num), u"2"_s);
        QVERIFY(!p->game.commands.isEmpty());
        // Just the start is compared, as the slot is the point here; a lookup by row would have
        // sent "tell 2".
        QVERIFY2(p->game.commands.constLast().startsWith("tell 4 "),
                 p->game.commands.constLast().constData());
        QVERIFY2(p->lastLogLine().contains(u"Joe"_s), qPrintable(p->lastLogLine()));
    }

    // The result must be the same whether the codes are stripped from the cell at the populate or
    // from the name when the message is built.
    void placeholderReplacedOnceWhateverItsCase_data()
    {
        QTest::addColumn<bool>("removeColour");
        QTest::newRow("codes in the cell") << false;
        QTest::newRow("codes removed at the populate") << true;
    }
    void placeholderReplacedOnceWhateverItsCase()
    {
        QFETCH(bool, removeColour);
        // Set before the list is filled, because the tick takes effect at the populate.
        tab().chkremcol()->setValue(removeColour ? 1 : 0);
        listPlayers({statusPlayer(3, u"^1Tom"_s)});
        grid()->setGridRow(1);
        // Shows two rules at once: the lower-case %p% is recognised, and one replacement is made,
        // so "go %p% go %P%" becomes "go Tom go %P%".
        p->f->dialogs.expectInput(u"go %p% go %P%"_s);
        p->button(u"cmdplymessage"_s)->click();
        p->f->settle();
        QCOMPARE(p->game.commands, (QList<QByteArray>{"status", "tell 3 go Tom go %P%"}));
        QCOMPARE(p->lastLogLine(), u"Private message to [Tom]: go Tom go %P%"_s);
    }

    // Removing the last player leaves the one header row and no selection.
    void kickingTheOnlyPlayerLeavesTheHeader()
    {
        listPlayers({statusPlayer(5, u"Solo"_s)});
        grid()->setGridRow(1);
        p->button(u"cmdplykick"_s)->click();
        p->f->settle();
        QCOMPARE(grid()->gridRows(), 1);
        QCOMPARE(grid()->gridRow(), 0);
        QCOMPARE(p->game.commands, (QList<QByteArray>{"status", "clientkick 5"}));
        // The count under the grid follows the removal itself; no new list has been read at this
        // point.
        QVERIFY2(tab().lblplayercount()->text().startsWith(u"0 players"_s),
                 qPrintable(tab().lblplayercount()->text()));
    }

    // An answer in query mode carries score, ping and name but no slot number, so none of the four
    // actions has anything to address the player by.
    void rowsFromQueryModeHaveNoSlotToActOn_data()
    {
        QTest::addColumn<Action>("action");
        QTest::newRow("kick") << Kick;
        QTest::newRow("ban") << Ban;
        QTest::newRow("temp ban") << TempBan;
        QTest::newRow("message") << Message;
    }
    void rowsFromQueryModeHaveNoSlotToActOn()
    {
        QFETCH(Action, action);
        // Connected on purpose: the actions must stop for want of a slot number, not for want of a
        // connection.
        p->connectToGame();
        tab().chkplyq()->setValue(1);
        p->queryAnswers.enqueue(QueryHead + "5 48 \"A\"\n");
        tab().cmdplypop_Click();
        p->f->settle();
        // Unticked again so that the action gets past its query mode check and reaches the missing
        // slot.
        tab().chkplyq()->setValue(0);
        p->game.commands.clear();
        grid()->setGridRow(1);
        if (action == Message) {
            // The message action asks for its text before it finds the slot missing, so the input
            // has to be scripted as well.
            p->f->dialogs.expectInput(u"hello"_s);
        }
        p->f->dialogs.expect(u"No slot number"_s);
        act(action);
        // Nothing goes out ("clientkick " alone would be the game's usage line).
        QVERIFY(p->game.commands.isEmpty());
        QCOMPARE(grid()->gridRows(), 2);
        QVERIFY(p->f->outputs.log.isEmpty());
    }

    // Both ways of getting no answer must leave the row in place and the log empty, each with its
    // own box.
    void actionWithoutAnAnswerChangesNothing_data()
    {
        QTest::addColumn<bool>("connected");
        QTest::newRow("not connected") << false;
        QTest::newRow("server silent") << true;
    }
    void actionWithoutAnAnswerChangesNothing()
    {
        QFETCH(bool, connected);
        listThree();
        if (connected) {
            p->game.answers["clientkick 4"] = QByteArray(); // stays silent
            p->f->dialogs.expect(u"No response"_s);
        } else {
            // Done after the list was filled: the rows stay in the grid without a connection, so a
            // player can still be chosen.
            p->disconnect();
            p->f->dialogs.expect(u"Not connected"_s);
        }
        grid()->setGridRow(2);
        p->button(u"cmdplykick"_s)->click();
        p->f->settle();
        QCOMPARE(p->f->dialogs.pending(), 0);
        QVERIFY(p->f->outputs.log.isEmpty());
        // Joe's row goes only when there is an answer to go by, so all three slots are still
        // listed.
        QCOMPARE(p->column(PlayerGrid::Num), (QStringList{u"0"_s, u"4"_s, u"7"_s}));
    }

    // The server answers in these rows, but with a reason for not doing it. The log then carries
    // the refusal with the server's words after the colon.
    void refusalOfTheServerKeepsTheRow_data()
    {
        QTest::addColumn<Action>("action");
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<QString>("log");
        QTest::newRow("ban of a player without guid")
            << Ban << QByteArray("Can't ban user, GUID is 0\n")
            << u"Player ban refused [Joe^7]: Can't ban user, GUID is 0"_s;
        QTest::newRow("kick of a slot gone")
            << Kick << QByteArray("Client 4 is not active\n")
            << u"Player Kick refused >Joe^7<: Client 4 is not active"_s;
        QTest::newRow("temp ban of a bad slot")
            << TempBan << QByteArray("Bad slot number: 4\n")
            << u"Player temporary ban refused [Joe^7]: Bad slot number: 4"_s;
    }
    void refusalOfTheServerKeepsTheRow()
    {
        QFETCH(Action, action);
        QFETCH(QByteArray, answer);
        QFETCH(QString, log);
        listThree();
        // The key is built by the same function that makes the command, so the scripted answer is
        // found whatever the wording; for a kick of slot 4 it is "clientkick 4".
        p->game.answers[PlayerActions::command(PlayerActions::Action(action), u"4"_s).toLatin1()] =
            answer;
        grid()->setGridRow(2);
        act(action);
        QCOMPARE(p->lastLogLine(), log);
        QCOMPARE(p->column(PlayerGrid::Num), (QStringList{u"0"_s, u"4"_s, u"7"_s}));
        // The server's own words are in the pane.
        QVERIFY(p->f->outputs.pane.contains(QString::fromLatin1(answer.trimmed())));
    }

    // The server's answer, not the row clicked, decides who is named in the log, what is said to
    // have happened and whether the row goes.
    void serverAnswerDecidesTheLog_data()
    {
        QTest::addColumn<Action>("action");
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<QString>("log");
        QTest::addColumn<bool>("removed");
        // Slot 4 was given to another player after the list was read.
        QTest::newRow("kick line names another player")
            << Kick << QByteArray("4:Medic!^7 EXE_PLAYERKICKED\n")
            << u"Player Kicked >Medic!^7< in place of >Joe^7< (the slot held another player)"_s
            << true;
        QTest::newRow("ban, kick line names another player")
            << Ban << QByteArray("4:Medic!^7 EXE_PLAYERKICKED\n")
            << u"Player banned and kicked [Medic!^7] in place of [Joe^7] (the slot held another "
               u"player)"_s
            << true;
        QTest::newRow("kick line names him, blanks as one")
            << Kick << QByteArray("4:Joe^7 EXE_PLAYERKICKED\n") << u"Player Kicked >Joe^7<"_s
            << true;
        // A kick line without a ban line after it means that the temporary ban didn't take: he is
        // out, so the row goes, but the log must not claim a ban.
        QTest::newRow("temp ban that only kicked")
            << TempBan << QByteArray("4:Joe^7 EXE_PLAYERKICKED\n")
            << u"Player kicked, not banned: the server bans no guid 0 [Joe^7]"_s << true;
        QTest::newRow("temp ban with its ban line")
            << TempBan
            << QByteArray("4:Joe^7 EXE_PLAYERKICKED\nJoe^7 (guid 100004) was kicked for cheating\n")
            << u"Player temporary banned and kicked [Joe^7]"_s << true;
        // There is no kick line, so the ban counts as refused and Joe keeps his row.
        QTest::newRow("already banned")
            << Ban << QByteArray("This GUID (100004) is already banned\n")
            << u"Player ban refused [Joe^7]: This GUID (100004) is already banned"_s << false;
        // A slot being freed (ZMBI) or the host: the game prints nothing and
        // drops no one. That answer is the kick's, and it is not a kick.
        QTest::newRow("nothing printed: not confirmed, the row stays")
            << Kick << QByteArray("")
            << PlayerActions::unconfirmedLogLine(PlayerActions::Action::Kick, u"Joe^7"_s, u"4"_s,
                                                 QString())
            << false;
    }
    // Rows that stay have their final log line at once. Rows that go first get the provisional
    // line and need one more list, which makes two log entries in all.
    void serverAnswerDecidesTheLog()
    {
        QFETCH(Action, action);
        QFETCH(QByteArray, answer);
        QFETCH(QString, log);
        QFETCH(bool, removed);
        listThree();
        p->game.answers[PlayerActions::command(PlayerActions::Action(action), u"4"_s).toLatin1()] =
            answer;
        grid()->setGridRow(2);
        act(action);
        QCOMPARE(p->f->outputs.log.size(), 1);
        const QStringList left =
            removed ? QStringList{u"0"_s, u"7"_s} : QStringList{u"0"_s, u"4"_s, u"7"_s};
        QCOMPARE(p->column(PlayerGrid::Num), left);
        if (!removed) {
            QCOMPARE(p->lastLogLine(), log);
            return;
        }
        // What the kick line says is done once the next list shows slot 4 freed.
        QVERIFY2(p->lastLogLine().contains(u"not yet seen"_s), qPrintable(p->lastLogLine()));
        p->relist({statusPlayer(0, u"^1Ace"_s), statusPlayer(7, u"Big Bad ^2Wolf"_s)});
        QCOMPARE(p->f->outputs.log.size(), 2);
        QCOMPARE(p->lastLogLine(), log);
    }

    // The slot is read again before anything is sent, and the action stops if its holder can't be
    // shown to be the player clicked. The texts name players without colour codes and use \r
    // between their lines.
    void slotThatChangedHandsSendsNothing_data()
    {
        QTest::addColumn<Action>("action");
        QTest::addColumn<QString>("now");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("slots");
        // Joe (slot 4) left; Medic! took his slot before the admin clicked.
        QTest::newRow("kick, slot taken")
            << Kick << u"taken"_s
            << u"Slot 4 is now held by Medic!, not by Joe\rNothing was sent: no kick\rThe list "
               u"shows the players now"_s
            << QStringList{u"0"_s, u"4"_s, u"7"_s};
        QTest::newRow("ban, slot taken")
            << Ban << u"taken"_s
            << u"Slot 4 is now held by Medic!, not by Joe\rNothing was sent: no ban\rThe list "
               u"shows the players now"_s
            << QStringList{u"0"_s, u"4"_s, u"7"_s};
        QTest::newRow("temp ban, slot free")
            << TempBan << u"free"_s
            << u"Joe has left the server (slot 4 is free)\rNothing was sent: no temporary ban"_s
            << QStringList{u"0"_s, u"7"_s};
        QTest::newRow("message, slot taken")
            << Message << u"taken"_s
            << u"Slot 4 is now held by Medic!, not by Joe\rNothing was sent: no message\rThe list "
               u"shows the players now"_s
            << QStringList{u"0"_s, u"4"_s, u"7"_s};
        // Another guid on the same name is another player.
        QTest::newRow("kick, same name, other guid")
            << Kick << u"same name"_s
            << u"Slot 4 is now held by Joe, not by Joe\rNothing was sent: no kick\rThe list "
               u"shows the players now"_s
            << QStringList{u"0"_s, u"4"_s, u"7"_s};
        // The row of slot 4 is lost with its datagram: nobody can say who is there.
        QTest::newRow("kick, list incomplete")
            << Kick << u"incomplete"_s
            << u"The player list arrived incomplete: who holds slot 4 could not be read\rNothing "
               u"was sent: no kick\rTry again"_s
            << QStringList{u"0"_s, u"7"_s};
    }
    // Builds the list that the check will read, lets the action run into it, and then expects a
    // box, no command beyond the reads, an empty log and a grid refilled from that list.
    void slotThatChangedHandsSendsNothing()
    {
        QFETCH(Action, action);
        QFETCH(QString, now);
        QFETCH(QString, text);
        QFETCH(QStringList, slots);
        listThree();
        StatusReplyBuilder::Player medic = statusPlayer(4, u"^3Medic!"_s);
        // The guids differ from Joe's in both replacement players; for the second one the guid is
        // the sole difference.
        medic.guid = 424242;
        StatusReplyBuilder::Player joeAgain = statusPlayer(4, u"Joe"_s);
        joeAgain.guid = 515151;
        QList<StatusReplyBuilder::Player> fresh{statusPlayer(0, u"^1Ace"_s),
                                                statusPlayer(7, u"Big Bad ^2Wolf"_s)};
        if (now == u"taken"_s) {
            // Index 1 lies between Ace and Wolf, where Joe was, so slot 4 stays in row 2.
            fresh.insert(1, medic);
        } else if (now == u"same name"_s) {
            fresh.insert(1, joeAgain);
        }
        QString table = StatusReplyBuilder::printed(fresh);
        if (now == u"incomplete"_s) {
            // Only the start of Joe's row came: the rest went with a datagram.
            const QString joe = StatusReplyBuilder::line(statusPlayer(4, u"Joe"_s));
            const qsizetype at = table.indexOf(u"  7 "_s);
            // The broken row goes in front of slot 7: its first 30 characters and a newline. It
            // still shows slot 4 but can't be read in full, so the grid ends up with slots 0 and
            // 7.
            table.insert(at, joe.first(30) + u'\n');
        }
        // Set as the standing answer rather than queued once, so the second read of an incomplete
        // list gets the same text.
        p->game.answers["status"] = Cp1252::encode(table);
        grid()->setGridRow(2);
        // The text is asked for first and the slot checked afterwards, so the message rows need an
        // input even though nothing is sent.
        if (action == Message) {
            p->f->dialogs.expectInput(u"behave %P%"_s);
        }
        p->f->dialogs.expect(u"Player changed"_s);
        act(action);
        QCOMPARE(p->f->dialogs.pending(), 0);
        // The one read, and nothing after it; an incomplete list is read once
        // more (a player may have come or gone meanwhile) before it stands.
        const QList<QByteArray> reads = now == u"incomplete"_s
                                            ? QList<QByteArray>{"status", "status"}
                                            : QList<QByteArray>{"status"};
        QCOMPARE(p->game.commands, reads);
        QCOMPARE(p->f->dialogs.boxes().constLast().text, text);
        QVERIFY(p->f->outputs.log.isEmpty());
        // The grid shows the list just read, nobody chosen in it.
        QCOMPARE(p->column(PlayerGrid::Num), slots);
        QCOMPARE(grid()->gridRow(), 0);
        // And the line under it counts that list.
        QVERIFY2(tab().lblplayercount()->text().startsWith(u"%1 players"_s.arg(slots.size())),
                 qPrintable(tab().lblplayercount()->text()));
        if (now == u"taken"_s) {
            // Slot 4 is listed before and after, so only the guid shows that the row now holds the
            // new player.
            QCOMPARE(p->column(PlayerGrid::Guid).at(1), u"424242"_s);
        }
    }

    void slotStillHeldActsAfterOneRead()
    {
        // The same player in a list sorted otherwise and with other pings: the
        // action goes on.
        listThree();
        StatusReplyBuilder::Player joe = statusPlayer(4, u"Joe"_s, u"140"_s, 12);
        p->game.answers["status"] = Cp1252::encode(StatusReplyBuilder::printed(
            {statusPlayer(0, u"^1Ace"_s), joe, statusPlayer(7, u"Big Bad ^2Wolf"_s)}));
        grid()->setGridRow(2);
        act(Kick);
        QCOMPARE(p->game.commands, (QList<QByteArray>{"status", "clientkick 4"}));
        // One read serves the whole action: it isn't repeated after the kick, whose result waits
        // for the next list.
        QCOMPARE(p->count("status"), 1);
        // The read went to the check, not to the pane.
        QVERIFY(!p->f->outputs.pane.contains(u"lastmsg"_s));
        p->relist({statusPlayer(0, u"^1Ace"_s), statusPlayer(7, u"Big Bad ^2Wolf"_s)});
        QCOMPARE(p->lastLogLine(), u"Player Kicked >Joe^7<"_s);
    }

    // A ban has no guid to hold on to here, so the user is asked before anything goes out.
    void banOfAGuidZeroPlayerAsksFirst_data()
    {
        QTest::addColumn<Action>("action");
        QTest::addColumn<bool>("goOn");
        QTest::newRow("ban, cancelled") << Ban << false;
        QTest::newRow("temp ban, cancelled") << TempBan << false;
        QTest::newRow("temp ban, go on") << TempBan << true;
    }
    void banOfAGuidZeroPlayerAsksFirst()
    {
        QFETCH(Action, action);
        QFETCH(bool, goOn);
        StatusReplyBuilder::Player guest = statusPlayer(3, u"Guest"_s);
        guest.guid = 0;
        listPlayers({statusPlayer(0, u"Ace"_s), guest});
        grid()->setGridRow(2);
        p->f->dialogs.expect(u"Guid 0"_s,
                             goOn ? DialogService::Answer::Ok : DialogService::Answer::Cancel);
        act(action);
        QCOMPARE(p->f->dialogs.pending(), 0);
        QCOMPARE(p->f->dialogs.boxes().constFirst().icon, DialogService::Icon::Question);
        // Going on gives two commands, the fresh read and the ban. Cancelling gives none, so the
        // question comes even before the read.
        QCOMPARE(p->game.commands.size(), goOn ? 2 : 0);
        // Kicking him asks nothing.
        if (!goOn) {
            // The row is still selected after the cancelled ban, so the kick needs no new choice.
            // No box is scripted for it either.
            p->button(u"cmdplykick"_s)->click();
            p->f->settle();
            QCOMPARE(p->game.commands, (QList<QByteArray>{"status", "clientkick 3"}));
        }
    }

    // Two further clicks arrive while the first kick is unanswered: a repeated kick, which must
    // vanish, and a ban, which must wait its turn.
    void secondClickWhileWaitingIsNotASecondKick()
    {
        listThree();
        p->game.answers["clientkick 4"] = QByteArray(); // silent: the kick waits its 15 s
        p->game.answers["banclient 4"] = QByteArray();
        grid()->setGridRow(2);
        p->f->dialogs.allow(u"No response"_s);
        // Both timers are set before the first click, so they fall into its wait even if the click
        // itself doesn't return until later.
        QTimer::singleShot(50, grid(), [this] { p->button(u"cmdplykick"_s)->click(); });
        QTimer::singleShot(60, grid(), [this] { p->button(u"cmdplyban"_s)->click(); });
        p->button(u"cmdplykick"_s)->click();
        QTRY_VERIFY_WITH_TIMEOUT(p->commandsAtEnd.contains(u"Kick player 4"_s), 10'000);
        // The commands as they stood when the kick ended. Looking at the live list instead could
        // already include the ban that follows.
        const QList<QByteArray> atKickEnd = p->commandsAtEnd.value(u"Kick player 4"_s);
        // A kick is sent once, never again; the second click asks for nothing more.
        QCOMPARE(atKickEnd.count("clientkick 4"), 1);
        QCOMPARE(atKickEnd.count("banclient 4"), 0);
        // The ban asked for meanwhile waits its turn and runs right after, once.
        QTRY_COMPARE_WITH_TIMEOUT(p->count("banclient 4"), 1, 10'000);
        // The ban has been sent but is still waiting for its silent answer; the exchange has to be
        // idle before the final counts and the checks in cleanup().
        QTRY_VERIFY(!p->f->link.exchange().busy());
        QCOMPARE(p->count("clientkick 4"), 1);
        // One box for the kick and one for the ban. A third would mean that the second click had
        // started a kick of its own.
        QCOMPARE(p->f->dialogs.titles(), (QStringList{u"No response"_s, u"No response"_s}));
    }

    void nothingHighlightedIsNobodySelected()
    {
        listThree();
        grid()->setGridRow(2);
        // A Ctrl+click on the highlighted row takes the highlight away.
        grid()->selectionModel()->clearSelection();
        // Clearing the selection leaves the current row where it was, so this confirms that the
        // action must go by the highlight and not by the current row.
        QVERIFY(grid()->currentRow() >= 0);
        p->f->dialogs.expect(u"No player"_s);
        p->button(u"cmdplykick"_s)->click();
        p->f->settle();
        QVERIFY(p->game.commands.isEmpty());
    }

    // If the selection slid to the next row after a removal, a second click would hit a player
    // nobody chose.
    void afterARemovedRowNobodyIsSelected()
    {
        listThree();
        grid()->setGridRow(1);
        p->button(u"cmdplyban"_s)->click();
        p->f->settle();
        QCOMPARE(grid()->gridRows(), 3);
        QCOMPARE(grid()->gridRow(), 0);
        QVERIFY(grid()->selectedItems().isEmpty());
        // The next action asks for a player instead of hitting the one below.
        p->f->dialogs.expect(u"No player"_s);
        p->button(u"cmdplymessage"_s)->click();
        p->f->settle();
        // The one entry belongs to the ban; the refused message has added none.
        QVERIFY(p->f->outputs.log.size() == 1);
    }

    void rowClickedWhileWaitingIsNotTheOneRemoved()
    {
        listThree();
        grid()->setGridRow(1);
        // The user clicks another row while the kick waits for the server.
        QTimer::singleShot(0, grid(), [this] { grid()->setGridRow(3); });
        p->button(u"cmdplykick"_s)->click();
        p->f->settle();
        QCOMPARE(p->game.commands, (QList<QByteArray>{"status", "clientkick 0"}));
        // Ace, the player kicked, is gone, while Wolf in the row selected meanwhile is still
        // listed.
        QCOMPARE(p->column(PlayerGrid::Num), (QStringList{u"4"_s, u"7"_s}));
    }

    // The ban ends with a row to remove while a whole new list is on its way. The new list must
    // end up complete, with no row taken out of it on account of the old one.
    void listRefilledWhileWaitingKeepsItsRows()
    {
        listThree();
        grid()->setGridRow(2);
        // The ban's own read still finds Joe; the refill reads the new list.
        p->queueStatus({statusPlayer(0, u"^1Ace"_s), statusPlayer(4, u"Joe"_s),
                        statusPlayer(7, u"Big Bad ^2Wolf"_s)});
        p->queueStatus({statusPlayer(1, u"New"_s), statusPlayer(2, u"Other"_s)});
        // The populate is asked for while the ban is in progress, so it has to queue behind it.
        QTimer::singleShot(0, &tab(), [this] { tab().cmdplypop_Click(); });
        p->button(u"cmdplyban"_s)->click();
        QTRY_VERIFY(p->commandsAtEnd.contains(u"Ban player 4"_s));
        const QList<QByteArray> atBanEnd = p->commandsAtEnd.value(u"Ban player 4"_s);
        // Comes before the look at the last entry, which needs a list that isn't empty.
        QVERIFY(atBanEnd.contains("banclient 4"));
        // The refill asked for meanwhile runs after the ban, never inside it.
        QCOMPARE(atBanEnd.constLast(), QByteArray("banclient 4"));
        // Retried because the refill may still be running when the ban ends. Both new players must
        // be there, although neither was in the list the ban was started from.
        QTRY_COMPARE(p->column(PlayerGrid::Num), (QStringList{u"1"_s, u"2"_s}));
    }
};

// Supplies main() with the application object that the widgets need. The moc file is included
// after it because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestPlayersActions)
#include "tst_players_actions.moc"
