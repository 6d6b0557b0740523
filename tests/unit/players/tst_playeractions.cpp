/*
 * Checks the decisions and texts behind kick, ban, temporary ban and private message without a
 * server. The tests cover an action from end to end: whether it may start, whether the slot still
 * holds the chosen player, which command is sent, how the server's answer is judged, and which
 * line goes to the log. Those steps are free functions that get all they need as arguments.
 * ActionEffects alone keeps state between calls: it holds an answered kick until a later player
 * list shows whether the player is gone.
 */
#include "common/GameCommand.h"
#include "players/ActionEffects.h"
#include "players/PlayerActions.h"

#include <QtTest>

using namespace Qt::StringLiterals;
using PlayerActions::Action;
using Icon = DialogService::Icon;

using PlayerActions::Verdict;

// Lets the test columns carry these types. The macro specialises a template at global scope, so it
// stands outside the unnamed namespace.
Q_DECLARE_METATYPE(Action)
Q_DECLARE_METATYPE(BoxText)
Q_DECLARE_METATYPE(Verdict)

namespace {

// Fills the fields that tell who holds a slot: number, GUID and name. The others keep their
// defaults.
StatusRow statusRow(const QString& num, const QString& guid, const QString& name)
{
    StatusRow row;
    row.num = num;
    row.guid = guid;
    row.name = name;
    return row;
}

} // namespace

class TestPlayerActions : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void refusal_data();
    void refusal();
    void selection();
    void slotRefusal_data();
    void slotRefusal();
    void judgeAnswer_data();
    void judgeAnswer();
    void refusedLogLines();
    void commandsAndLogLines_data();
    void commandsAndLogLines();
    void placeholder_data();
    void placeholder();
    void privateMessage();
    void unsafeTextStaysOneCommand();
    void messageInput();
    void errorBoxes();
    void slotStillHoldsTheChosenPlayer_data();
    void slotStillHoldsTheChosenPlayer();
    void doneLogLines_data();
    void doneLogLines();
    void effectSeenInTheNextList_data();
    void effectSeenInTheNextList();
};

// Has to come before the first test column of these types further down.
Q_DECLARE_METATYPE(PlayerActions::SlotHolder)
Q_DECLARE_METATYPE(StatusOutcome)

void TestPlayerActions::refusal_data()
{
    QTest::addColumn<Action>("action");
    QTest::addColumn<bool>("selected");
    QTest::addColumn<bool>("queryMode");
    QTest::addColumn<BoxText>("box"); // empty title: no refusal

    // A default box has an empty title, which the rows use to say that no refusal is expected.
    const BoxText none;
    const BoxText kickNone{u"No player"_s, u"Select a player from the list to Kick first"_s,
                           Icon::Information};
    const BoxText kickQuery{u"Need Rcon Access"_s,
                            u"Only Kick with Rcon access, not in Query Mode"_s, Icon::Information};
    const BoxText banNone{u"No player"_s, u"Select a player from the list to Ban first"_s,
                          Icon::Information};
    const BoxText banQuery{u"Need Rcon Access"_s, u"Only Ban with Rcon access, not in Query Mode"_s,
                           Icon::Information};
    const BoxText tempNone{u"No player"_s,
                           u"Select a player from the list to temporary Ban first"_s,
                           Icon::Information};
    const BoxText tempQuery{u"Need Rcon Access"_s,
                            u"Only Temp Ban with Rcon access, not in Query Mode"_s,
                            Icon::Information};
    const BoxText msgNone{u"No player"_s, u"Select a player from the list to send private to"_s,
                          Icon::Information};
    // The message box differs from the other three actions in title and icon, so it cannot be
    // built from their pattern.
    const BoxText msgQuery{u"Need Player ID"_s,
                           u"Can only send message to an individual with the RCON access\n"
                           u"Populate players without Query Mode ticked"_s,
                           Icon::Exclamation};

    QTest::newRow("kick allowed") << Action::Kick << true << false << none;
    QTest::newRow("kick, nobody") << Action::Kick << false << false << kickNone;
    QTest::newRow("kick, query mode") << Action::Kick << true << true << kickQuery;
    // When both reasons apply, just one box is shown. For kick, ban and temporary ban the missing
    // selection wins over Query Mode.
    QTest::newRow("kick, both: selection first") << Action::Kick << false << true << kickNone;
    QTest::newRow("ban allowed") << Action::Ban << true << false << none;
    QTest::newRow("ban, nobody") << Action::Ban << false << false << banNone;
    QTest::newRow("ban, both") << Action::Ban << false << true << banNone;
    QTest::newRow("ban, query mode") << Action::Ban << true << true << banQuery;
    QTest::newRow("temp ban allowed") << Action::TempBan << true << false << none;
    QTest::newRow("temp ban, both") << Action::TempBan << false << true << tempNone;
    QTest::newRow("temp ban, query mode") << Action::TempBan << true << true << tempQuery;
    QTest::newRow("message allowed") << Action::Message << true << false << none;
    QTest::newRow("message, nobody") << Action::Message << false << false << msgNone;
    // The order is reversed for a message: with nobody selected and Query Mode on, the answer is
    // the Query Mode box.
    QTest::newRow("message, both: query mode first")
        << Action::Message << false << true << msgQuery;
    QTest::newRow("message, query mode") << Action::Message << true << true << msgQuery;
}

void TestPlayerActions::refusal()
{
    QFETCH(Action, action);
    QFETCH(bool, selected);
    QFETCH(bool, queryMode);
    QFETCH(BoxText, box);
    const std::optional<BoxText> got = PlayerActions::refusal(action, selected, queryMode);
    // A row that expects a refusal and gets none stops here, so the block below is skipped only
    // when no box was expected.
    QCOMPARE(got.has_value(), !box.title.isEmpty());
    if (got) {
        QCOMPARE(got->title, box.title);
        QCOMPARE(got->text, box.text);
        QCOMPARE(got->icon, box.icon);
    }
}

void TestPlayerActions::selection()
{
    // Rows count from 1; 0 and negative values mean that nothing is selected.
    QVERIFY(!PlayerActions::isPlayerSelected(0));
    QVERIFY(!PlayerActions::isPlayerSelected(-1));
    QVERIFY(PlayerActions::isPlayerSelected(1));
}

void TestPlayerActions::slotRefusal_data()
{
    QTest::addColumn<Action>("action");
    QTest::addColumn<QString>("num");
    QTest::addColumn<BoxText>("box"); // empty title: no refusal

    const BoxText none;
    // The boxes differ only in the words for the action and in the icon. For a kick the text
    // starts with "Cannot Kick: the selected player".
    const auto box = [](const QString& what, Icon icon) {
        return BoxText{u"No slot number"_s,
                       u"Cannot "_s + what +
                           u": the selected player has no slot number\n"
                           u"Populate players without Query Mode ticked first"_s,
                       icon};
    };
    const BoxText kick = box(u"Kick"_s, Icon::Information);

    // Slot 0 is a real slot and must not be taken for an empty value.
    QTest::newRow("slot 0") << Action::Kick << u"0"_s << none;
    QTest::newRow("slot 63") << Action::Ban << u"63"_s << none;
    // The rule is one to three digits. The number is not compared with the size of a server, so
    // 127 passes while 1000 fails on its length.
    QTest::newRow("three digits") << Action::TempBan << u"127"_s << none;
    // A row filled by the query, acted on after Query Mode was cleared.
    QTest::newRow("kick, empty cell") << Action::Kick << QString() << kick;
    QTest::newRow("ban, empty cell")
        << Action::Ban << QString() << box(u"Ban"_s, Icon::Information);
    QTest::newRow("temp ban, empty cell")
        << Action::TempBan << QString() << box(u"Temp Ban"_s, Icon::Information);
    QTest::newRow("message, empty cell")
        << Action::Message << QString() << box(u"send a private message"_s, Icon::Exclamation);
    // The cell is not trimmed first: a lone blank is refused just like an empty cell.
    QTest::newRow("blank") << Action::Kick << u" "_s << kick;
    QTest::newRow("negative") << Action::Kick << u"-1"_s << kick;
    QTest::newRow("four digits") << Action::Kick << u"1000"_s << kick;
    QTest::newRow("digit and letter") << Action::Kick << u"3x"_s << kick;
    // A pattern that ends in $ can also match before a final line feed, so this row makes sure the
    // whole text is compared.
    QTest::newRow("digit and line feed") << Action::Kick << u"3\n"_s << kick;
    // Unicode counts this character as a digit and QChar::isDigit() accepts it, but a slot number
    // may hold only 0 to 9.
    QTest::newRow("arabic-indic digit") << Action::Kick << u"\u0663"_s << kick;
}

void TestPlayerActions::slotRefusal()
{
    QFETCH(Action, action);
    QFETCH(QString, num);
    QFETCH(BoxText, box);
    const std::optional<BoxText> got = PlayerActions::slotRefusal(action, num);
    // Both functions have to agree: a number is valid exactly when there is no refusal for it.
    QCOMPARE(PlayerActions::isSlotNumber(num), box.title.isEmpty());
    QCOMPARE(got.value_or(BoxText{}), box);
}

void TestPlayerActions::judgeAnswer_data()
{
    QTest::addColumn<Action>("action");
    QTest::addColumn<QString>("num");
    QTest::addColumn<QString>("answer");
    QTest::addColumn<Verdict>("verdict");
    QTest::addColumn<QString>("serverText");

    // The line that confirms a kick: slot, colon, name, ^7 and the marker. Ban rows use it too,
    // since a ban that worked is answered with the same line.
    const QString kicked = u"3:^1Tom^7 EXE_PLAYERKICKED\r\n"_s;
    QTest::newRow("kick done") << Action::Kick << u"3"_s << kicked << Verdict::Done << QString();
    QTest::newRow("kick done, line feeds only")
        << Action::Kick << u"3"_s << u"3:Tom^7 EXE_PLAYERKICKED\n"_s << Verdict::Done << QString();
    QTest::newRow("ban done") << Action::Ban << u"3"_s << kicked << Verdict::Done << QString();
    // A temporary ban needs two lines to count as done: the kick line and the one with the GUID.
    // With the kick line alone the verdict is KickedOnly, as a later row shows.
    QTest::newRow("temp ban done")
        << Action::TempBan << u"3"_s
        << kicked + u"^1Tom^7 (guid 123456) was kicked for cheating\r\n"_s << Verdict::Done
        << QString();
    // A slot of two digits and a name with a blank in it: the line cannot be split at blanks.
    QTest::newRow("slot 12") << Action::Kick << u"12"_s << u"12:Big Bad^7 EXE_PLAYERKICKED\r\n"_s
                             << Verdict::Done << QString();

    // For a refusal the server's own line is handed on, without its line end, to be shown to the
    // user or logged.
    QTest::newRow("ban without a GUID")
        << Action::Ban << u"3"_s << u"Can't ban user, GUID is 0\r\n"_s << Verdict::Refused
        << u"Can't ban user, GUID is 0"_s;
    QTest::newRow("client not active") << Action::Kick << u"4"_s << u"Client 4 is not active\r\n"_s
                                       << Verdict::Refused << u"Client 4 is not active"_s;
    QTest::newRow("bad slot number") << Action::TempBan << u"40"_s << u"Bad slot number: 40\n"_s
                                     << Verdict::Refused << u"Bad slot number: 40"_s;
    QTest::newRow("bad client slot") << Action::Ban << u"25"_s << u"Bad client slot: 25\r\n"_s
                                     << Verdict::Refused << u"Bad client slot: 25"_s;
    // This is what a command without a slot number brings back, so the row has no number either.
    QTest::newRow("usage") << Action::Kick << QString()
                           << u"Usage: clientkick <client number>\r\n"_s << Verdict::Refused
                           << u"Usage: clientkick <client number>"_s;
    // The answers to a wrong or missing password count as refusals too, since the command was not
    // carried out.
    QTest::newRow("wrong password") << Action::Ban << u"3"_s << u"Invalid password.\r\n"_s
                                    << Verdict::Refused << u"Invalid password."_s;
    QTest::newRow("wrong password, older engine")
        << Action::Kick << u"3"_s << u"Bad rconpassword.\n"_s << Verdict::Refused
        << u"Bad rconpassword."_s;
    QTest::newRow("no rcon password on the server")
        << Action::Kick << u"3"_s
        << u"The server must set 'rcon_password' for clients to use 'rcon'.\r\n"_s
        << Verdict::Refused << u"The server must set 'rcon_password' for clients to use 'rcon'."_s;
    // Blanks at both ends are cut before the line is compared and before it is handed on.
    QTest::newRow("blanks around the refusal")
        << Action::Kick << u"4"_s << u"  Client 4 is not active  \r\n"_s << Verdict::Refused
        << u"Client 4 is not active"_s;
    QTest::newRow("private message to an empty slot")
        << Action::Message << u"4"_s << u"Client 4 is not active\r\n"_s << Verdict::Refused
        << u"Client 4 is not active"_s;

    // Silence is not success: without a kick line the verdict stays Unknown.
    QTest::newRow("empty answer") << Action::Kick << u"3"_s << QString() << Verdict::Unknown
                                  << QString();
    // A message that was sent brings an empty answer, so Unknown is its normal result and must not
    // be treated as a failure.
    QTest::newRow("private message sent")
        << Action::Message << u"3"_s << QString() << Verdict::Unknown << QString();
    // The text "13:" also ends in "3:", so the slot has to be compared from the start of the line.
    // Otherwise the kick of slot 13 would confirm one of slot 3.
    QTest::newRow("kick line of another slot")
        << Action::Kick << u"3"_s << u"13:Tom^7 EXE_PLAYERKICKED\r\n"_s << Verdict::Unknown
        << QString();
    QTest::newRow("kick line without its slot")
        << Action::Kick << u"3"_s << u":Tom^7 EXE_PLAYERKICKED\r\n"_s << Verdict::Unknown
        << QString();
    QTest::newRow("other text") << Action::Ban << u"3"_s << u"Unknown command \"x\"\r\n"_s
                                << Verdict::Unknown << QString();
    // The slot in a known refusal has to be a number. With a letter in its place the line counts
    // as other text.
    QTest::newRow("not a slot in the refusal")
        << Action::Kick << u"3"_s << u"Client x is not active\r\n"_s << Verdict::Unknown
        << QString();
    // Names show only in the lines of success: a name that reads like a
    // refusal does not turn a done ban into a refused one.
    QTest::newRow("name that reads like a refusal")
        << Action::TempBan << u"3"_s
        << u"3:Usage: none^7 EXE_PLAYERKICKED\r\nUsage: none^7 (guid 5) was kicked for "
           u"cheating\r\n"_s
        << Verdict::Done << QString();
    QTest::newRow("already banned")
        << Action::Ban << u"3"_s << u"This GUID (123456) is already banned\r\n"_s
        << Verdict::Refused << u"This GUID (123456) is already banned"_s;
    // The answer that means Done for a ban means less here: the line with the GUID is missing, so
    // the player was kicked but can come back.
    QTest::newRow("temp ban of a guid-0 player: kicked only")
        << Action::TempBan << u"3"_s << kicked << Verdict::KickedOnly << QString();
    QTest::newRow("already banned, not a number")
        << Action::Ban << u"3"_s << u"This GUID (x) is already banned\n"_s << Verdict::Unknown
        << QString();
    // A refusal has to fill the whole line. It is not enough that the line begins with the known
    // words.
    QTest::newRow("refusal text inside a longer line")
        << Action::Ban << u"3"_s << u"Can't ban user, GUID is 0 or so\r\n"_s << Verdict::Unknown
        << QString();
}

void TestPlayerActions::judgeAnswer()
{
    QFETCH(Action, action);
    QFETCH(QString, num);
    QFETCH(QString, answer);
    QFETCH(Verdict, verdict);
    QFETCH(QString, serverText);
    const PlayerActions::ServerVerdict got = PlayerActions::judgeAnswer(action, num, answer);
    QCOMPARE(got.verdict, verdict);
    // The server text is filled for refusals only; the rows with the other verdicts expect it
    // empty.
    QCOMPARE(got.serverText, serverText);
}

void TestPlayerActions::refusedLogLines()
{
    const QString text = u"Client 4 is not active"_s;
    // The kick line puts the name between > and <, the other actions use square brackets. Colour
    // codes in the name are kept.
    QCOMPARE(PlayerActions::refusedLogLine(Action::Kick, u"^1Tom^7"_s, text),
             u"Player Kick refused >^1Tom^7<: Client 4 is not active"_s);
    QCOMPARE(
        PlayerActions::refusedLogLine(Action::Ban, u"Big Bad"_s, u"Can't ban user, GUID is 0"_s),
        u"Player ban refused [Big Bad]: Can't ban user, GUID is 0"_s);
    QCOMPARE(PlayerActions::refusedLogLine(Action::TempBan, u"x"_s, text),
             u"Player temporary ban refused [x]: Client 4 is not active"_s);
    QCOMPARE(PlayerActions::refusedLogLine(Action::Message, u"Tom"_s, text),
             u"Private message to [Tom] refused: Client 4 is not active"_s);
    // One line of the log whatever the name or the server's text hold.
    QCOMPARE(PlayerActions::refusedLogLine(Action::Kick, u"a\nb"_s, u"c\rd"_s),
             u"Player Kick refused >ab<: cd"_s);
}

void TestPlayerActions::commandsAndLogLines_data()
{
    QTest::addColumn<Action>("action");
    QTest::addColumn<QString>("num");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("log");

    // The name goes into the log as it stands, with its colour codes; it is not part of the
    // command.
    QTest::newRow("kick") << Action::Kick << u"3"_s << u"^1Tom^7"_s << u"clientkick 3"_s
                          << u"Player Kicked >^1Tom^7<"_s;
    QTest::newRow("ban") << Action::Ban << u"12"_s << u"Big Bad"_s << u"banclient 12"_s
                         << u"Player banned and kicked [Big Bad]"_s;
    QTest::newRow("temp ban") << Action::TempBan << u"0"_s << u"x"_s << u"tempbanclient 0"_s
                              << u"Player temporary banned and kicked [x]"_s;
    // The command holds what the cell holds; slotRefusal() keeps a row without
    // a slot number from being acted on.
    QTest::newRow("kick from a query row")
        << Action::Kick << QString() << u"a"_s << u"clientkick "_s << u"Player Kicked >a<"_s;
    // The line feed is removed and the rest joined, so "3\nquit" becomes the single command
    // "clientkick 3quit" and not two commands. The carriage return in the name goes the same way,
    // which keeps the log entry on one line.
    QTest::newRow("line feed in the slot cell") << Action::Kick << u"3\nquit"_s << u"a\rb"_s
                                                << u"clientkick 3quit"_s << u"Player Kicked >ab<"_s;
}

void TestPlayerActions::commandsAndLogLines()
{
    QFETCH(Action, action);
    QFETCH(QString, num);
    QFETCH(QString, name);
    QFETCH(QString, command);
    QFETCH(QString, log);
    // The command depends on the slot alone and the log line on the name alone.
    QCOMPARE(PlayerActions::command(action, num), command);
    QCOMPARE(PlayerActions::logLine(action, name), log);
}

void TestPlayerActions::placeholder_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("result");
    QTest::newRow("upper case") << u"You are on a last warning %P%"_s
                                << u"You are on a last warning Tom"_s;
    // Upper and lower case are one placeholder, and a single replacement is made for both
    // together. Replacing %p% and then %P% in two passes would fill in the name twice here.
    QTest::newRow("lower first, upper later: only the first")
        << u"%p% stop, %P%!"_s << u"Tom stop, %P%!"_s;
    QTest::newRow("none") << u"no name here"_s << u"no name here"_s;
    // Both percent signs are needed right beside the letter, so neither half counts as a
    // placeholder.
    QTest::newRow("incomplete") << u"%P and P%"_s << u"%P and P%"_s;
    // The first three characters become Tom. What follows stays as typed, although it is a
    // complete placeholder.
    QTest::newRow("adjacent") << u"%P%%P%"_s << u"Tom%P%"_s;
}

void TestPlayerActions::placeholder()
{
    QFETCH(QString, text);
    QFETCH(QString, result);
    QCOMPARE(PlayerActions::applyPlaceholder(text, u"Tom"_s), result);
}

void TestPlayerActions::privateMessage()
{
    // The Player cell still has its codes when "Remove colour id" was clear.
    const PlayerActions::PrivateMessage m =
        PlayerActions::privateMessage(u"^1Tom^7"_s, u"4"_s, u"%p% warning %P%"_s, false);
    // The last argument says whether the cell was already filled without colour codes. It is false
    // here, so ^1Tom^7 is stripped to Tom before the name is put into the text.
    QCOMPARE(m.name, u"Tom"_s);
    QCOMPARE(m.text, u"Tom warning %P%"_s);
    QCOMPARE(m.logLine, u"Private message to [Tom]: Tom warning %P%"_s);
    // The log line and the command carry the same finished text, so the log shows what was really
    // sent.
    QCOMPARE(m.command, u"tell 4 Tom warning %P%"_s);

    // With the box ticked the cell is taken as it is.
    const PlayerActions::PrivateMessage ticked =
        PlayerActions::privateMessage(u"^^12"_s, u"4"_s, u"hi %P%"_s, true);
    // Nothing is stripped a second time: what still looks like a colour code here belongs to the
    // name.
    QCOMPARE(ticked.name, u"^^12"_s);
    QCOMPARE(ticked.command, u"tell 4 hi ^^12"_s);
}

void TestPlayerActions::unsafeTextStaysOneCommand()
{
    // Line feed, carriage return and the null character are removed, not replaced by blanks. The
    // semicolon is kept.
    QCOMPARE(GameCommand::commandSafe(u"a\nb\rc"_s + QChar(0) + u"d;e"_s), u"abcd;e"_s);

    const PlayerActions::PrivateMessage m = PlayerActions::privateMessage(
        u"Ev\nil"_s, u"4"_s, u"hello\nrcon quit %P%"_s + QChar(0) + u"x"_s, false);
    // Both sources are cleaned, the typed text and the name: "Ev\nil" becomes Evil, and the words
    // around the removed line feed close up to "hellorcon".
    QCOMPARE(m.command, u"tell 4 hellorcon quit Evilx"_s);
    QVERIFY(!m.logLine.contains(u'\n'));
    QCOMPARE(m.logLine, u"Private message to [Evil]: hellorcon quit Evilx"_s);
}

void TestPlayerActions::messageInput()
{
    const PlayerActions::MessageInput input = PlayerActions::messageInput();
    QCOMPARE(input.title, u"Enter Message"_s);
    QCOMPARE(input.prompt,
             u"Enter message to send selected player\n( Note: Use %P% to auto full playername)"_s);
    // The proposed text holds the placeholder, so sending it unchanged to Tom gives "You are on a
    // last warning Tom".
    QCOMPARE(input.proposed, u"You are on a last warning %P%"_s);
}

void TestPlayerActions::errorBoxes()
{
    const BoxText ban =
        PlayerActions::errorBox(Action::Ban, 9, u"Subscript out of range"_s, u"Remove Grid"_s, 3);
    QCOMPARE(ban.title, u"BanUser Error"_s);
    // The lines are separated by a carriage return alone, and one also ends the text. The
    // arguments appear in the order error code, description, section, row.
    QCOMPARE(ban.text, u"Error in BAN Routine\rError code 9 Descr: Subscript out of range\r"
                       u"Section Remove Grid\rPlayer Row 3\r"_s);
    QCOMPARE(ban.icon, Icon::Exclamation);
    const BoxText temp = PlayerActions::errorBox(Action::TempBan, 5, u"x"_s, u"Grid remove"_s, 1);
    QCOMPARE(temp.title, u"TempBan Error"_s);
    // The temporary ban has its own wording, "TempBan Routines" against "BAN Routine", so the two
    // texts cannot share one pattern with only the action's name swapped.
    QVERIFY(temp.text.startsWith(u"Error in TempBan Routines\rError code 5 Descr: x\r"_s));
}

void TestPlayerActions::effectSeenInTheNextList_data()
{
    QTest::addColumn<QString>("guid");
    QTest::addColumn<QString>("kickedName");
    QTest::addColumn<QList<StatusRow>>("rows");
    QTest::addColumn<StatusOutcome>("outcome");
    QTest::addColumn<QStringList>("lines");
    // The values of a row must have exactly the type of their column. A plain 0 would be an int,
    // so the rows write qsizetype(0).
    QTest::addColumn<qsizetype>("stillWaiting");
    const QString done = u"Player Kicked >Tom^7<"_s;
    // Taken from the function itself: these rows check when the line appears, not how it is
    // worded.
    const QString notDone = PlayerActions::notDoneLogLine(Action::Kick, u"Tom^7"_s, u"4"_s);
    // The list is complete and slot 4 is not in it, so the kick has worked.
    QTest::newRow("slot free") << u"555"_s << QString() << QList<StatusRow>{}
                               << StatusOutcome::NoPlayers << QStringList{done} << qsizetype(0);
    // The name is the same but 777 is not 555: somebody else holds the slot, and the chosen player
    // is gone.
    QTest::newRow("another guid in the slot")
        << u"555"_s << QString() << QList<StatusRow>{statusRow(u"4"_s, u"777"_s, u"Tom^7"_s)}
        << StatusOutcome::Players << QStringList{done} << qsizetype(0);
    // The reverse case: the GUID is equal, so a new name does not make him another player, and the
    // kick is logged as not done.
    QTest::newRow("still there, name changed: the guid tells")
        << u"555"_s << QString() << QList<StatusRow>{statusRow(u"4"_s, u"555"_s, u"Tommy^7"_s)}
        << StatusOutcome::Players << QStringList{notDone} << qsizetype(0);
    // Several players can have GUID 0, so it identifies nobody and the names are compared instead.
    QTest::newRow("guid 0, another name")
        << u"0"_s << QString() << QList<StatusRow>{statusRow(u"4"_s, u"0"_s, u"Bob"_s)}
        << StatusOutcome::Players << QStringList{done} << qsizetype(0);
    // The chosen name is Tom^7 and the list has ^1Tom^7. They are equal once the colour codes are
    // taken off, so he is still there.
    QTest::newRow("guid 0, same name")
        << u"0"_s << QString() << QList<StatusRow>{statusRow(u"4"_s, u"0"_s, u"^1Tom^7"_s)}
        << StatusOutcome::Players << QStringList{notDone} << qsizetype(0);
    // Slot 4 may be missing only because part of the list did not arrive. Nothing is logged, and
    // the kick stays pending for the next list.
    QTest::newRow("incomplete without the slot: waits")
        << u"555"_s << QString() << QList<StatusRow>{statusRow(u"1"_s, u"1"_s, u"A"_s)}
        << StatusOutcome::Incomplete << QStringList{} << qsizetype(1);
    // The kick line named whoever held the slot by then: his name decides.
    QTest::newRow("other player kicked, gone")
        << u"555"_s << u"Medic!"_s << QList<StatusRow>{statusRow(u"4"_s, u"555"_s, u"Tom^7"_s)}
        << StatusOutcome::Players
        << QStringList{u"Player Kicked >Medic!< in place of >Tom^7< (the slot held another "
                       u"player)"_s}
        << qsizetype(0);
}

void TestPlayerActions::effectSeenInTheNextList()
{
    QFETCH(QString, guid);
    QFETCH(QString, kickedName);
    QFETCH(QList<StatusRow>, rows);
    QFETCH(StatusOutcome, outcome);
    QFETCH(QStringList, lines);
    QFETCH(qsizetype, stillWaiting);
    ActionEffects effects;
    const PlayerActions::ChosenPlayer tom{u"4"_s, guid, u"Tom^7"_s};
    // The server's answer alone does not settle a kick. It is stored, and the line returned here
    // says only that the effect has not been seen yet.
    const QString answered =
        effects.answered(Action::Kick, tom, {Verdict::Done, QString(), kickedName});
    QVERIFY2(answered.contains(u"not yet seen"_s), qPrintable(answered));
    QVERIFY(!answered.startsWith(u"Player Kicked"_s));
    StatusReply list;
    list.rows = rows;
    list.outcome = outcome;
    // This call changes the state: a kick that the list settles is reported and then forgotten.
    QCOMPARE(effects.seen(list), lines);
    QCOMPARE(effects.waiting(), stillWaiting);
    // Said once.
    QCOMPARE(effects.seen(list), stillWaiting ? lines : QStringList{});
}

// The class is declared in full above, so the test methods defined below this point are linked and
// run like the others.
QTEST_GUILESS_MAIN(TestPlayerActions)
#include "tst_playeractions.moc"

void TestPlayerActions::slotStillHoldsTheChosenPlayer_data()
{
    using PlayerActions::SlotHolder;
    QTest::addColumn<QString>("guid");
    QTest::addColumn<QString>("name");
    QTest::addColumn<StatusOutcome>("outcome");
    QTest::addColumn<SlotHolder>("holder");
    QTest::addColumn<QString>("boxTitle");
    // Fresh list: slot 7 holds guid 815335 "^1Ace^7Pilot^7", slot 9 a guid-0 "Guest^7".
    QTest::newRow("same guid") << u"815335"_s << u"AcePilot"_s << StatusOutcome::Players
                               << SlotHolder::Same << QString();
    // An equal GUID settles it before any name is looked at.
    QTest::newRow("same guid, renamed")
        << u"815335"_s << u"Ace"_s << StatusOutcome::Players << SlotHolder::Same << QString();
    // Here the name fits and the GUID does not. The GUID wins, and the user is told that the
    // player changed.
    QTest::newRow("another guid") << u"111111"_s << u"AcePilot"_s << StatusOutcome::Players
                                  << SlotHolder::Other << u"Player changed"_s;
}

void TestPlayerActions::slotStillHoldsTheChosenPlayer()
{
    using PlayerActions::SlotHolder;
    QFETCH(QString, guid);
    QFETCH(QString, name);
    QFETCH(StatusOutcome, outcome);
    QFETCH(SlotHolder, holder);
    QFETCH(QString, boxTitle);
    // Slot 7 can be told by its GUID, while slot 9 has GUID 0 and can be told only by its name.
    StatusReply fresh;
    fresh.outcome = outcome;
    fresh.rows = {statusRow(u"7"_s, u"815335"_s, u"^1Ace^7Pilot^7"_s),
                  statusRow(u"9"_s, u"0"_s, u"Guest^7"_s)};
    const PlayerActions::ChosenPlayer chosen{u"7"_s, guid, name};
    const PlayerActions::SlotCheck check = PlayerActions::checkSlot(chosen, fresh);
    QCOMPARE(check.holder, holder);
    const auto box = PlayerActions::slotChangedBox(Action::Kick, chosen, check);
    // No box is made while the slot still holds the same player, which the rows express as an
    // empty title.
    QCOMPARE(box ? box->title : QString(), boxTitle);

    // Guid 0: the name decides; colour codes and runs of blanks do not count.
    QCOMPARE(PlayerActions::checkSlot({u"9"_s, u"0"_s, u"Guest"_s}, fresh).holder,
             SlotHolder::Same);
    // With GUID 0 on both sides the names differ, so the slot counts as held by another. The box
    // then names both players, the holder without his ^7.
    const PlayerActions::SlotCheck other =
        PlayerActions::checkSlot({u"9"_s, u"0"_s, u"Medic!"_s}, fresh);
    QCOMPARE(other.holder, SlotHolder::Other);
    QVERIFY(PlayerActions::slotChangedBox(Action::Ban, {u"9"_s, u"0"_s, u"Medic!"_s}, other)
                ->text.contains(u"held by Guest, not by Medic!"_s));
    // A slot nobody holds: gone when the list is whole, unknown when it is not.
    QCOMPARE(PlayerActions::checkSlot({u"3"_s, u"5"_s, u"X"_s}, fresh).holder, SlotHolder::Free);
    // Only the outcome changes, the rows stay the same. Slot 3 goes from Free to Unknown, because
    // a list with gaps cannot prove that a slot is empty.
    fresh.outcome = StatusOutcome::Incomplete;
    QCOMPARE(PlayerActions::checkSlot({u"3"_s, u"5"_s, u"X"_s}, fresh).holder, SlotHolder::Unknown);
}

void TestPlayerActions::doneLogLines_data()
{
    QTest::addColumn<Action>("action");
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QString>("line");
    // Without colour codes and with the two blanks taken as one, the server's name equals Big Bad.
    // The line then shows the name from the row, not the server's spelling.
    QTest::newRow("kick of the row's player, codes and blanks aside")
        << Action::Kick << u"4:^1Big  Bad^7 EXE_PLAYERKICKED\n"_s << u"Player Kicked >Big Bad<"_s;
    // The names differ even after that, so the line gives both: the player really kicked, as the
    // server wrote him, and the one who was chosen.
    QTest::newRow("kick of someone else")
        << Action::Kick << u"4:Medic!^7 EXE_PLAYERKICKED\n"_s
        << u"Player Kicked >Medic!^7< in place of >Big Bad< (the slot held another player)"_s;
    // The answer has no line with a GUID, so the verdict is KickedOnly and the log must not claim
    // a ban.
    QTest::newRow("temp ban that only kicked")
        << Action::TempBan << u"4:Big Bad^7 EXE_PLAYERKICKED\n"_s
        << u"Player kicked, not banned: the server bans no guid 0 [Big Bad]"_s;
    // Refusals have their own text from refusedLogLine(), so here the result is empty and must not
    // be logged as a success.
    QTest::newRow("refused: no line")
        << Action::Ban << u"This GUID (5) is already banned\n"_s << QString();
    QTest::newRow("nothing said: no line") << Action::Kick << QString() << QString();
}

void TestPlayerActions::doneLogLines()
{
    QFETCH(Action, action);
    QFETCH(QString, answer);
    QFETCH(QString, line);
    // Runs the real path from answer to log line: judgeAnswer() finds the verdict and the name in
    // the kick line, and doneLogLine() compares that name with the chosen one.
    const PlayerActions::ServerVerdict verdict = PlayerActions::judgeAnswer(action, u"4"_s, answer);
    QCOMPARE(PlayerActions::doneLogLine(action, u"Big Bad"_s, verdict), line);
}
