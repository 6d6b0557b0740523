// Connecting and disconnecting against a scripted game server on loopback.
#include "gui/WindowFixture.h"
#include "link/LogFiles.h"
#include "link/ServerConnection.h"
#include "support/Captions.h"
#include "support/FakeWireLink.h"
#include "support/GameScript.h"
#include "ui/main/ConnectionRow.h"
#include "ui/misc/MiscTab.h"
#include "ui/toolkit/LockableComboBox.h"
#include "ui/toolkit/PasswordBox.h"
#include "ui/toolkit/Tag.h"
#include "ui/toolkit/TaggedCheckBox.h"
#include "ui/windows/ProgressWindow.h"

#include <QDir>
#include <QListWidget>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>

using namespace Qt::StringLiterals;

// Drives the real main window through its connection row, while a scripted game server on loopback
// answers its datagrams. A test changes the script or the options first, then clicks Connect, lets
// the window settle, and compares the button, the locked fields, the message list and the commands
// the script recorded. A successful connect sends the status command, a public query, the rotation
// request and the file list, in that order, and many tests stop this chain at one link. Expected
// message boxes must be announced beforehand, because cleanup checks for unexpected ones.
class TestConnect : public QObject
{
    Q_OBJECT

private:
    // Made anew for each test, so the window, the server and the recorded boxes start fresh.
    std::unique_ptr<WindowFixture> f;
    GameScript game;

    // These helpers look the widget up at each call. They keep working after
    // noRouteLeavesTheProgramNotConnected puts another window into the fixture.
    QPushButton* connectButton() const { return f->find<QPushButton>(u"cmdconnect"_s); }
    LockableComboBox* server() const { return f->find<LockableComboBox>(u"comserver"_s); }
    LockableComboBox* port() const { return f->find<LockableComboBox>(u"comport"_s); }
    PasswordBox* password() const { return f->find<PasswordBox>(u"txtPWD"_s); }
    QListWidget* messages() const { return f->find<QListWidget>(u"lstmessages"_s); }
    QComboBox* cfgs() const { return f->find<QComboBox>(u"lstcfgs"_s); }
    QPlainTextEdit* rotation() const { return f->find<QPlainTextEdit>(u"txtcurmaprot_0"_s); }

    void fillRow(const QString& host, const QString& portText, const QString& pwd)
    {
        server()->setEditText(host);
        port()->setEditText(portText);
        password()->setText(pwd);
    }
    // One click and the whole exchange after it. The password matches the script's default; a test
    // that wants a refusal changes game.password instead.
    void connectToGame()
    {
        fillRow(u"127.0.0.1"_s, QString::number(f->server.port()), u"secret"_s);
        connectButton()->click();
        f->settle();
    }

private Q_SLOTS:
    void init()
    {
        // Reset before the fixture exists, so no answers or recorded commands of the last test are
        // left when the first datagram arrives.
        game = GameScript();
        f = std::make_unique<WindowFixture>();
        // The handler goes through this to the member, so a test may change game at any time, even
        // between two connects.
        f->server.setHandler([this](const QByteArray& r) { return game(r); });
        // Nothing to clear before a connect in these tests.
        f->state().changeOptions([&](Options& o) { o.clearrconnew = false; });
        f->state().changeOptions([&](Options& o) { o.clearmessnew = false; });
    }
    void cleanup()
    {
        // Must come before the reset, since the boxes are recorded in the fixture.
        f->verifyNoUnexpectedBoxes();
        f.reset();
    }

    // The full successful connect, with the script's default answers. The other tests can be read
    // as departures from this one.
    void connectsAndAsksForModeRotationAndFiles()
    {
        connectToGame();
        QCOMPARE(tagOf(connectButton()), u"YES"_s);
        QCOMPARE(shownCaption(connectButton()->text()), u"Disconnect"_s);
        // Locked, not greyed: the address can still be selected and copied.
        QVERIFY(server()->isEnabled());
        QVERIFY(server()->isLocked());
        QVERIFY(server()->lineEdit()->isReadOnly());
        QVERIFY(port()->isLocked());
        QVERIFY(password()->isReadOnly());
        // Compares the complete list, so an extra, repeated or reordered command fails too.
        QCOMPARE(game.commands,
                 (QList<QByteArray>{"status", "dvarlist sv_maprotation", "fdir *.cfg"}));
        // The public query between them, once, with a word of its own.
        QCOMPARE(game.queries.size(), 1);
        QCOMPARE(game.queries.constFirst().size(), 16);
        // Only the end is compared, because a log line begins with fields that change from run to
        // run.
        QVERIFY(messages()->item(0)->text().endsWith(u"Connected to server 127.0.0.1:"_s +
                                                     QString::number(f->server.port())));
        QVERIFY(f->pane().contains(u"Server running game mode [tdm] on map [mp_toujane]"_s));
        QCOMPARE(rotation()->toPlainText(),
                 u"gametype tdm map mp_toujane gametype dm map mp_decoy"_s);
        // Bold marks the text shown when there is no rotation; see
        // statusWithoutQueryAnswerStaysConnectedWithoutTheRest.
        QVERIFY(!rotation()->font().bold());
        QVERIFY(f->find<QPushButton>(u"cmdsmrpaste_0"_s)->isEnabled());
        QVERIFY(f->find<QPushButton>(u"cmdsmrpaste_1"_s)->isEnabled());
        // The request is for *.cfg, but the list shows the names without their extension.
        QCOMPARE(cfgs()->count(), 2);
        QCOMPARE(cfgs()->itemText(0), u"match"_s);
        QCOMPARE(cfgs()->itemText(1), u"server"_s);
        QCOMPARE(cfgs()->currentIndex(), 0);
        QVERIFY(f->find<QPushButton>(u"cmdcfgexec"_s)->isEnabled());
        // The connect is finished only when no exchange is running and the progress window is
        // gone.
        QVERIFY(!f->link().exchange().busy());
        QVERIFY(!f->window->progress().isVisible());
    }

    // The listing also has sv_maprotationcurrent, and it comes first. Taking the first line that
    // merely begins with the wanted name would give "map  mp_decoy". The runs of two and three
    // blanks must come through unchanged.
    void rotationAtConnectKeepsItsBlanks()
    {
        // The listing as the game prints it: flag columns, and a rotation laid
        // out with runs of blanks that a Set Rotation would send back.
        game.answers["dvarlist sv_maprotation"] =
            "S     A sv_maprotationcurrent \"map  mp_decoy\"\n"
            "S     A sv_maprotation \"gametype tdm  map mp_toujane   map mp_decoy\"\n\n"
            "1375 total dvars\n";
        // Four 0xFF bytes open the answer, followed by key and value pairs split by backslashes.
        // The mode has two blanks inside, to show that values from the query keep theirs as well.
        game.queryAnswer =
            QByteArray(4, '\xff') + "statusResponse\n\\g_gametype\\tdm  x\\mapname\\mp_toujane\n";
        connectToGame();
        QCOMPARE(rotation()->toPlainText(), u"gametype tdm  map mp_toujane   map mp_decoy"_s);
        QVERIFY(f->pane().contains(u"Server running game mode [tdm  x] on map [mp_toujane]"_s));
    }

    // Gives each row a status answer and the map that the connect should report from it.
    void mapAtConnectComesFromTheMapLine_data()
    {
        QTest::addColumn<QByteArray>("status");
        QTest::addColumn<QString>("map");
        // The column headings and the ruler as the game prints them, put between the map line and
        // the player.
        const QByteArray head =
            "num score ping guid   name            lastmsg address               "
            "qport rate\n"
            "--- ----- ---- ------ --------------- ------- --------------------- "
            "----- -----\n";
        // A player named after the query's key: the map is not read from him.
        QTest::newRow("a player called mapname")
            << "map: mp_carentan\n" + head +
                   "  0     5   48 815335 \\mapname\\x^7             0 81.12.34.56:28960     "
                   "20543 25000\n\n"
            << u"mp_carentan"_s;
        // The first datagram lost: no map line, no map.
        QTest::newRow("no map line") << QByteArray("  0     5   48 815335 Ace^7                0 "
                                                   "81.12.34.56:28960     20543 25000\n\n")
                                     << QString();
    }
    // The mode still comes from the query, so it reads [tdm] in both rows. Without a map line the
    // text ends in "on map []" and the connect goes on.
    void mapAtConnectComesFromTheMapLine()
    {
        QFETCH(QByteArray, status);
        QFETCH(QString, map);
        game.answers["status"] = status;
        connectToGame();
        QVERIFY2(f->pane().contains(u"Server running game mode [tdm] on map ["_s + map + u"]"_s),
                 qPrintable(f->pane()));
    }

    // Different engines word the refusal differently. Each of these texts must be recognised, or
    // the connect would take it for a status answer.
    void refusedPasswordMeansNoConnection_data()
    {
        QTest::addColumn<QByteArray>("refusal");
        QTest::newRow("game, wrong password") << QByteArray("Invalid password.\n");
        QTest::newRow("older engine") << QByteArray("Bad rconpassword.\n");
        QTest::newRow("game, no rcon password")
            << QByteArray("The server must set 'rcon_password' for clients to use 'rcon'.\n");
        QTest::newRow("older engine, no rcon password")
            << QByteArray("No rconpassword set on the server.\n");
        // An empty password token: the game runs no command, ever.
        QTest::newRow("game, log in first")
            << QByteArray("You must log in with 'rcon login <password>' before using 'rcon'.\n");
    }
    void refusedPasswordMeansNoConnection()
    {
        QFETCH(QByteArray, refusal);
        game.refusal = refusal;
        // The window sends "secret", so the script answers with the refusal text.
        game.password = "other";
        f->dialogs.expect(u"No connection"_s);
        connectToGame();
        // The same message is expected for every row, including those where the server has no
        // password set.
        QCOMPARE(f->dialogs.boxes().constFirst().text,
                 u"Invalid Rcon password, no connection established"_s);
        QCOMPARE(tagOf(connectButton()), u"NO"_s);
        QCOMPARE(shownCaption(connectButton()->text()), u"Connect"_s);
        QVERIFY(!f->link().isOpen());
        QVERIFY(!server()->isLocked());
        // A refusal is an answer: the connect ends after one status, without the repeats a silent
        // server gets.
        QCOMPARE(game.commands, QList<QByteArray>{"status"});
    }

    // The status is answered but the public query is not. The connection holds, while the
    // rotation, the file list and the automatic refresh are left out.
    void statusWithoutQueryAnswerStaysConnectedWithoutTheRest()
    {
        game.answerQuery = false;
        f->state().changeOptions([&](Options& o) { o.autoqplayer = true; });
        // Attached before the connect, so a signal sent during it would be counted.
        QSignalSpy refreshMayStart(&f->window->connection(), &ServerConnection::startupQueriesDone);
        connectToGame();
        QCOMPARE(tagOf(connectButton()), u"YES"_s);
        QCOMPARE(rotation()->toPlainText(), u"Server did not give rotation."_s);
        QVERIFY(rotation()->font().bold());
        QVERIFY(!f->find<QPushButton>(u"cmdsmrpaste_0"_s)->isEnabled());
        // The list holds one line of text in place of files, and the button beside it is off so
        // that the line can't be run.
        QCOMPARE(cfgs()->itemText(0), u"No CFGs on server"_s);
        QVERIFY(!f->find<QPushButton>(u"cmdcfgexec"_s)->isEnabled());
        QCOMPARE(refreshMayStart.count(), 0);
        // The option asks for the automatic refresh, yet the box stays at 0 because the startup
        // queries were not completed. With an answered query it becomes 1, as
        // disconnectUnlocksAndForgetsTheServerInfo shows.
        QCOMPARE(f->find<TaggedCheckBox>(u"chkautoupdate"_s)->value(), 0);
        QVERIFY(!f->link().exchange().busy());
        // The query is asked three times before the rest is left out.
        QCOMPARE(game.commands, QList<QByteArray>{"status"});
        QCOMPARE(game.queries.size(), 3);
    }

    void lockedBoxesRefuseAChange()
    {
        // A second entry gives the Down key somewhere to go. With an empty list the text would
        // stay the same even in an unlocked box.
        server()->addItem(u"10.9.9.9"_s);
        connectToGame();
        const QString locked = server()->currentText();
        server()->showPopup();
        QVERIFY(!server()->view()->isVisible());
        server()->setFocus();
        // The key goes to the combo box, the letter to its line edit: two separate ways to change
        // the text, and both must be shut.
        QTest::keyClick(server(), Qt::Key_Down);
        QTest::keyClicks(server()->lineEdit(), u"x"_s);
        QCOMPARE(server()->currentText(), locked);
    }

    void connectIsOneClickAtATime()
    {
        game.answers[QByteArrayLiteral("status")] = QByteArray(); // silent: the connect waits
        f->dialogs.expect(u"No response"_s);
        bool busyShown = false;
        // Fires while connectToGame() is still waiting for the silent server. With the window as
        // its context, the timer can't fire after the window is gone.
        QTimer::singleShot(50, f->window.get(), [this, &busyShown] {
            // The button offers to stop it (cancelClickStopsASilentConnect).
            busyShown = connectButton()->isEnabled() &&
                        shownCaption(connectButton()->text()) == u"Cancel"_s;
            // A second connect asked while it waits: nothing new starts.
            f->window->connectionRow().connectSequence();
        });
        connectToGame();
        QVERIFY(busyShown);
        // Five is the number of tries of a single connect. A second one running beside it would
        // raise the count.
        QCOMPARE(game.commands.count("status"), 5);
        QVERIFY(connectButton()->isEnabled());
        QCOMPARE(shownCaption(connectButton()->text()), u"Connect"_s);
    }

    // Ends a waiting connect through disconnectSequence(), then connects again to show that
    // nothing of the cancelled one is left behind.
    void disconnectWhileConnectingEndsTheConnect()
    {
        // Kept so that the second half can make the server answer again.
        const QByteArray status = game.answers.value(QByteArrayLiteral("status"));
        game.answers[QByteArrayLiteral("status")] = QByteArray(); // silent: the connect waits
        bool busyShown = false;
        QTimer::singleShot(50, f->window.get(), [this, &busyShown] {
            busyShown = connectButton()->isEnabled() &&
                        shownCaption(connectButton()->text()) == u"Cancel"_s;
            f->window->connectionRow().disconnectSequence();
        });
        connectToGame();
        QVERIFY(busyShown);
        // Cancelled at its wait, quietly: no "No response", no further try.
        QVERIFY(game.commands.count("status") < 5);
        QVERIFY(!f->link().isOpen());
        QCOMPARE(tagOf(connectButton()), u"NO"_s);
        QVERIFY(connectButton()->isEnabled());
        QCOMPARE(shownCaption(connectButton()->text()), u"Connect"_s);
        // The cancelled connect has to take its progress window down too.
        QVERIFY(!f->window->progress().isVisible());

        // The next click connects.
        game.answers[QByteArrayLiteral("status")] = status;
        connectButton()->click();
        f->settle();
        QCOMPARE(tagOf(connectButton()), u"YES"_s);
        QCOMPARE(shownCaption(connectButton()->text()), u"Disconnect"_s);
    }

    void cancelClickStopsASilentConnect_data()
    {
        QTest::addColumn<bool>("byKey");
        QTest::newRow("click") << false;
        QTest::newRow("space on the focused button") << true;
    }
    // Uses the button itself to cancel, by mouse or by key. No box is announced, so a "No
    // response" would make cleanup fail.
    void cancelClickStopsASilentConnect()
    {
        QFETCH(bool, byKey);
        // Nothing answers on that port: without Cancel the connect would ask
        // five times over fifteen seconds.
        game.answers[QByteArrayLiteral("status")] = QByteArray();
        // connectToGame() is not used here: its settle() would come before the test could press
        // Cancel.
        fillRow(u"127.0.0.1"_s, QString::number(f->server.port()), u"secret"_s);
        connectButton()->click();
        // Waits until the first status has reached the server, so that the next press falls in the
        // wait for its answer.
        QTRY_COMPARE(game.commands.count("status"), 1);
        QCOMPARE(connectButton()->text(), u"Cancel"_s);
        QVERIFY(connectButton()->isEnabled());
        if (byKey) {
            connectButton()->setFocus();
            QTest::keyClick(connectButton(), Qt::Key_Space);
        } else {
            connectButton()->click();
        }
        // Stopped at its wait, before the click returned; no "No response".
        QVERIFY(!f->link().exchange().busy());
        QVERIFY(!f->link().isOpen());
        f->settle();
        // Checked after settling, so a retry still on its way would be counted. One status means
        // that the cancel ended the tries.
        QCOMPARE(game.commands.count("status"), 1);
        QCOMPARE(tagOf(connectButton()), u"NO"_s);
        QCOMPARE(shownCaption(connectButton()->text()), u"Connect"_s);
        QCOMPARE(connectButton()->toolTip(), u"Connect to the server, or disconnect from it"_s);
        QVERIFY(!server()->isLocked());
    }

    // Enter on a focused button has to press that button. The waiting text in the direct command
    // box must not be sent instead.
    void enterOnAFocusedButtonPressesIt()
    {
        fillRow(u"127.0.0.1"_s, QString::number(f->server.port()), u"secret"_s);
        f->window->show();
        // Keyboard focus needs an active window, so the test can't go on before the window has
        // become one.
        QVERIFY(QTest::qWaitForWindowActive(f->window.get()));
        f->find<QComboBox>(u"comdirect"_s)->setEditText(u"say not this"_s);
        connectButton()->setFocus();
        QTest::keyClick(connectButton(), Qt::Key_Return);
        f->settle();
        QCOMPARE(tagOf(connectButton()), u"YES"_s);
        QVERIFY(!game.commands.contains("say not this"));
        // In a text box Enter still sends the direct command.
        game.commands.clear();
        f->find<QComboBox>(u"comdirect"_s)->setFocus();
        // The same text and the same key as before; only the focus differs. The commands were
        // cleared first, so the match must be from this press.
        QTest::keyClick(f->find<QComboBox>(u"comdirect"_s), Qt::Key_Return);
        QTRY_VERIFY(game.commands.contains("say not this"));
    }

    // Neither the status nor the query is answered. The connect gives up with a box and leaves the
    // row as it was before the click.
    void silentServerIsNotConnected()
    {
        game.answers[QByteArrayLiteral("status")] = QByteArray();
        game.answerQuery = false;
        f->dialogs.expect(u"No response"_s);
        connectToGame();
        QCOMPARE(tagOf(connectButton()), u"NO"_s);
        QCOMPARE(shownCaption(connectButton()->text()), u"Connect"_s);
        QVERIFY(!f->link().isOpen());
        QVERIFY(!server()->isLocked());
        // Five attempts, nothing after them, and no line says "Connected".
        QCOMPARE(game.commands.size(), 5);
        QCOMPARE(messages()->count(), 0);
        QVERIFY(!f->window->progress().isVisible());
    }

    // The only file name comes without a line feed after it, so it is not counted as a file. The
    // connection itself stays up.
    void fileListWithoutLineFeedIsLogged()
    {
        game.answers[QByteArrayLiteral("fdir *.cfg")] = "/server.cfg";
        connectToGame();
        // section() with start 2 drops the first two blank-separated fields, so the rest can be
        // compared exactly.
        QCOMPARE(messages()->item(0)->text().section(u' ', 2),
                 u"Server has no CFG files - Disabling fields..."_s);
        // Here the list is left empty, unlike after a missing query answer, where it holds a line
        // of text.
        QCOMPARE(cfgs()->count(), 0);
        QVERIFY(!f->find<QPushButton>(u"cmdcfgexec"_s)->isEnabled());
    }

    void blanksAroundTheAddressAreTrimmed()
    {
        fillRow(u"  127.0.0.1 "_s, u" "_s + QString::number(f->server.port()) + u" "_s,
                u" secret "_s);
        connectButton()->click();
        f->settle();
        // The trimmed text is also written back to the boxes, so what is shown is what was used.
        QCOMPARE(server()->currentText(), u"127.0.0.1"_s);
        QCOMPARE(password()->text(), u"secret"_s);
        // Read from the first datagram the server received: the blanks must be gone on the wire as
        // well, or the password would be wrong.
        QCOMPARE(UdpResponder::password(f->server.received()[0].bytes), QByteArray("secret"));
        QVERIFY(messages()->item(0)->text().endsWith(u"Connected to server 127.0.0.1:"_s +
                                                     QString::number(f->server.port())));
    }

    // Pairs bad input with the expected text: one message for a missing field, another for a port
    // outside 1 to 65535.
    void missingOrBadFieldsAreRefused_data()
    {
        QTest::addColumn<QString>("host");
        QTest::addColumn<QString>("portText");
        QTest::addColumn<QString>("pwd");
        QTest::addColumn<QString>("text");
        const QString all = u"Please provide all fields, Server, Port and password"_s;
        const QString range = u"The port must be a whole number from 1 to 65535"_s;
        // Two blanks count as no server, since the fields are trimmed.
        QTest::newRow("no server") << u"  "_s << u"28960"_s << u"x"_s << all;
        QTest::newRow("no password") << u"127.0.0.1"_s << u"28960"_s << QString() << all;
        // "28x" starts with digits but is refused as a whole; it is not read as 28.
        QTest::newRow("port not a number") << u"127.0.0.1"_s << u"28x"_s << u"x"_s << range;
        QTest::newRow("port zero") << u"127.0.0.1"_s << u"0"_s << u"x"_s << range;
        QTest::newRow("port too big") << u"127.0.0.1"_s << u"70000"_s << u"x"_s << range;
    }
    void missingOrBadFieldsAreRefused()
    {
        QFETCH(QString, host);
        QFETCH(QString, portText);
        QFETCH(QString, pwd);
        QFETCH(QString, text);
        fillRow(host, portText, pwd);
        f->dialogs.expect(u"Error..."_s);
        connectButton()->click();
        f->settle();
        QCOMPARE(f->dialogs.boxes().constFirst().text, text);
        QCOMPARE(tagOf(connectButton()), u"NO"_s);
        // The fields are checked before the link is opened, so a refused click leaves no
        // connection behind.
        QVERIFY(!f->link().isOpen());
        QVERIFY(f->server.received().isEmpty());
    }

    void unknownHostIsRefused()
    {
        // The .invalid domain is reserved and has no hosts, so the lookup fails on any network.
        fillRow(u"no-such-host.invalid"_s, u"28960"_s, u"x"_s);
        f->dialogs.expect(u"No connection"_s);
        connectButton()->click();
        f->settle();
        // Only the end of the message is compared; what comes before it is left open.
        QVERIFY(f->dialogs.boxes().constFirst().text.endsWith(u"No connection established"_s));
        QCOMPARE(tagOf(connectButton()), u"NO"_s);
    }

    // With both options on, a connect saves the pane and the message list to log files and then
    // empties them.
    void newConnectionSavesAndClearsTheRecords()
    {
        f->state().changeOptions([&](Options& o) { o.clearrconnew = true; });
        f->state().changeOptions([&](Options& o) { o.clearmessnew = true; });
        f->outputs().AddOutputText(u"old pane"_s);
        f->outputs().AddMessageLog(u"old note"_s);
        connectToGame();
        QVERIFY(!f->pane().contains(u"old pane"_s));
        // One line is left: the old note has gone, and the new connection's own line was added
        // after the clearing.
        QCOMPARE(messages()->count(), 1);
        QVERIFY(QFile::exists(f->filePath(LogFiles::baseName(LogFiles::Record::Rcon) + u".log"_s)));
        QVERIFY(
            QFile::exists(f->filePath(LogFiles::baseName(LogFiles::Record::Messages) + u".log"_s)));
    }

    // The counterpart of newConnectionSavesAndClearsTheRecords: a record that could not be written
    // is not cleared, so its text isn't lost.
    void recordsWhoseSaveFailsStayOnScreen()
    {
        f->state().changeOptions([&](Options& o) { o.clearrconnew = true; });
        f->state().changeOptions([&](Options& o) { o.clearmessnew = true; });
        f->outputs().AddOutputText(u"before the new server\r\n"_s);
        f->outputs().AddMessageLog(u"note"_s);
        // Folders where the two dated logs should go: both saves fail.
        QVERIFY(QDir(f->workDir).mkdir(LogFiles::baseName(LogFiles::Record::Rcon) + u".log"_s));
        // A folder with the log's name makes it impossible to open a file there.
        QVERIFY(QDir(f->workDir).mkdir(LogFiles::baseName(LogFiles::Record::Messages) + u".log"_s));
        connectToGame();
        QVERIFY(f->pane().contains(u"before the new server"_s));
        bool noteKept = false;
        // The connect adds lines of its own, so the whole list is searched for the note.
        for (int i = 0; i < messages()->count(); ++i) {
            noteKept = noteKept || messages()->item(i)->text().endsWith(u" note"_s);
        }
        QVERIFY(noteKept);
    }

    void noRouteLeavesTheProgramNotConnected()
    {
        // Loopback always has a route: this one wire is a fake.
        auto link = std::make_unique<FakeWireLink>(f->dialogs, f->clock);
        // The plain pointer is taken before the link is moved into the setup. From then on the
        // window owns the link, so wire is good only as long as that window lives.
        FakeWireLink* wire = link.get();
        // The next send reports that there is no route.
        wire->next = RconLink::SendResult::NoRoute;
        MainWindow::Setup setup;
        setup.keyFolder = f->keys.path();
        setup.workDir = f->workDir;
        setup.link = std::move(link);
        f->window = std::make_unique<MainWindow>(f->dialogs, f->clock, std::move(setup));
        // init() set these for the window that has just been replaced, so they are set again for
        // the new one.
        f->state().changeOptions([&](Options& o) { o.clearrconnew = false; });
        f->state().changeOptions([&](Options& o) { o.clearmessnew = false; });
        f->dialogs.expect(u"No Route"_s);
        connectToGame();
        QCOMPARE(tagOf(connectButton()), u"NO"_s);
        QVERIFY(!f->link().isOpen());
        QVERIFY(!server()->isLocked());
        // One send and no repeats: a missing route ends the connect at once, where silence would
        // be tried five times.
        QCOMPARE(wire->sent.size(), 1);
        QCOMPARE(messages()->count(), 0);
        QVERIFY(!f->window->progress().isVisible());
    }

    // Connects with the automatic refresh on, then clicks the same button again to disconnect. The
    // fields unlock, and what came from the server is removed.
    void disconnectUnlocksAndForgetsTheServerInfo()
    {
        QSignalSpy ended(&f->state(), &SharedState::connectionEnded);
        f->state().changeOptions([&](Options& o) { o.autoqplayer = true; });
        game.answerQuery = true;
        connectToGame();
        // Shows that the refresh really was on, so the 0 after the disconnect is a change.
        QCOMPARE(f->find<TaggedCheckBox>(u"chkautoupdate"_s)->value(), 1);
        connectButton()->click();
        f->settle();
        QCOMPARE(tagOf(connectButton()), u"NO"_s);
        QCOMPARE(shownCaption(connectButton()->text()), u"Connect"_s);
        QVERIFY(!server()->isLocked());
        QVERIFY(!password()->isReadOnly());
        QVERIFY(!f->link().isOpen());
        QVERIFY(rotation()->toPlainText().isEmpty());
        QCOMPARE(cfgs()->count(), 0);
        QVERIFY(!f->find<QPushButton>(u"cmdcfgexec"_s)->isEnabled());
        // Exactly once: a second signal would make its listeners handle the same end twice.
        QCOMPARE(ended.count(), 1);
        // The refresh stopped, and stays off for the rest of the run.
        QCOMPARE(f->find<TaggedCheckBox>(u"chkautoupdate"_s)->value(), 0);
        QVERIFY(!f->state().options().autoqplayer);
    }
};

QTEST_MAIN(TestConnect)
#include "tst_connect.moc"
