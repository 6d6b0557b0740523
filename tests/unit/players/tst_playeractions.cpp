#include "common/GameCommand.h"
#include "players/PlayerActions.h"

#include <QtTest>

using namespace Qt::StringLiterals;
using PlayerActions::Action;
using Icon = DialogService::Icon;

Q_DECLARE_METATYPE(Action)
Q_DECLARE_METATYPE(BoxText)

class TestPlayerActions : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void refusal_data();
    void refusal();
    void selection();
    void commandsAndLogLines_data();
    void commandsAndLogLines();
    void placeholder_data();
    void placeholder();
    void privateMessage();
    void unsafeTextStaysOneCommand();
    void messageInput();
    void errorBoxes();
};

void TestPlayerActions::refusal_data()
{
    QTest::addColumn<Action>("action");
    QTest::addColumn<bool>("selected");
    QTest::addColumn<bool>("queryMode");
    QTest::addColumn<BoxText>("box"); // empty title: no refusal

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
    const BoxText msgQuery{u"Need Player ID"_s,
                           u"Can only send message to an individual with the RCON access\n"
                           u"Populate players without Query Mode ticked"_s,
                           Icon::Exclamation};

    QTest::newRow("kick allowed") << Action::Kick << true << false << none;
    QTest::newRow("kick, nobody") << Action::Kick << false << false << kickNone;
    QTest::newRow("kick, query mode") << Action::Kick << true << true << kickQuery;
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
    QCOMPARE(got.has_value(), !box.title.isEmpty());
    if (got) {
        QCOMPARE(got->title, box.title);
        QCOMPARE(got->text, box.text);
        QCOMPARE(got->icon, box.icon);
    }
}

void TestPlayerActions::selection()
{
    QVERIFY(!PlayerActions::isPlayerSelected(0));
    QVERIFY(!PlayerActions::isPlayerSelected(-1));
    QVERIFY(PlayerActions::isPlayerSelected(1));
}

void TestPlayerActions::commandsAndLogLines_data()
{
    QTest::addColumn<Action>("action");
    QTest::addColumn<QString>("num");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("log");

    QTest::newRow("kick") << Action::Kick << u"3"_s << u"^1Tom^7"_s << u"clientkick 3"_s
                          << u"Player Kicked >^1Tom^7<"_s;
    QTest::newRow("ban") << Action::Ban << u"12"_s << u"Big Bad"_s << u"banclient 12"_s
                         << u"Player banned and kicked [Big Bad]"_s;
    QTest::newRow("temp ban") << Action::TempBan << u"0"_s << u"x"_s << u"tempbanclient 0"_s
                              << u"Player temporary banned and kicked [x]"_s;
    // A row filled in query mode has no slot number; the command goes without.
    QTest::newRow("kick from a query row")
        << Action::Kick << QString() << u"a"_s << u"clientkick "_s << u"Player Kicked >a<"_s;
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
    QCOMPARE(PlayerActions::command(action, num), command);
    QCOMPARE(PlayerActions::logLine(action, name), log);
}

void TestPlayerActions::placeholder_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("result");
    QTest::newRow("upper case") << u"You are on a last warning %P%"_s
                                << u"You are on a last warning Tom"_s;
    QTest::newRow("lower first, upper later: only the first")
        << u"%p% stop, %P%!"_s << u"Tom stop, %P%!"_s;
    QTest::newRow("none") << u"no name here"_s << u"no name here"_s;
    QTest::newRow("incomplete") << u"%P and P%"_s << u"%P and P%"_s;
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
    QCOMPARE(m.name, u"Tom"_s);
    QCOMPARE(m.text, u"Tom warning %P%"_s);
    QCOMPARE(m.logLine, u"Private message to [Tom]: Tom warning %P%"_s);
    QCOMPARE(m.command, u"tell 4 Tom warning %P%"_s);

    // With the box ticked the cell is taken as it is.
    const PlayerActions::PrivateMessage ticked =
        PlayerActions::privateMessage(u"^^12"_s, u"4"_s, u"hi %P%"_s, true);
    QCOMPARE(ticked.name, u"^^12"_s);
    QCOMPARE(ticked.command, u"tell 4 hi ^^12"_s);
}

void TestPlayerActions::unsafeTextStaysOneCommand()
{
    QCOMPARE(GameCommand::commandSafe(u"a\nb\rc"_s + QChar(0) + u"d;e"_s), u"abcd;e"_s);

    const PlayerActions::PrivateMessage m = PlayerActions::privateMessage(
        u"Ev\nil"_s, u"4"_s, u"hello\nrcon quit %P%"_s + QChar(0) + u"x"_s, false);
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
    QCOMPARE(input.proposed, u"You are on a last warning %P%"_s);
}

void TestPlayerActions::errorBoxes()
{
    const BoxText ban =
        PlayerActions::errorBox(Action::Ban, 9, u"Subscript out of range"_s, u"Remove Grid"_s, 3);
    QCOMPARE(ban.title, u"BanUser Error"_s);
    QCOMPARE(ban.text, u"Error in BAN Routine\rError code 9 Descr: Subscript out of range\r"
                       u"Section Remove Grid\rPlayer Row 3\r"_s);
    QCOMPARE(ban.icon, Icon::Exclamation);
    const BoxText temp = PlayerActions::errorBox(Action::TempBan, 5, u"x"_s, u"Grid remove"_s, 1);
    QCOMPARE(temp.title, u"TempBan Error"_s);
    QVERIFY(temp.text.startsWith(u"Error in TempBan Routines\rError code 5 Descr: x\r"_s));
}

QTEST_GUILESS_MAIN(TestPlayerActions)
#include "tst_playeractions.moc"
