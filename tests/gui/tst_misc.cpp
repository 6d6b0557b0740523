// The Misc tab's sends against a scripted game server and the practice server:
// the EDIT rotation as one command line, the example text that is no rotation,
// and the execution of a configuration file.
#include "gui/TabFixture.h"
#include "practice-server/PracticeServer.h"
#include "support/GameScript.h"
#include "ui/misc/MiscTab.h"

#include <QComboBox>
#include <QPlainTextEdit>
#include <QPushButton>

using namespace Qt::StringLiterals;

// Drives the Misc tab through a fixture and checks what reaches the server, which boxes open and
// what is logged. init() builds a new fixture and script for each test and routes the fake
// server's requests into the script, which records them as commands and plays back the answers a
// test sets. A test connects, registers the boxes it expects, clicks, lets everything settle and
// then compares commands, box titles and log. The last test swaps the script for the practice
// server and looks at the value stored there.
class TestMisc : public QObject
{
    Q_OBJECT

private:
    // Exists between init() and cleanup() only, so the helpers below that go through it work only
    // inside a test.
    std::unique_ptr<TabFixture<MiscTab>> f;
    GameScript game;

    MiscTab& tab() const { return *f->tab; }
    QPlainTextEdit* edit() const { return tab().txtcurmaprot(1); }
    QPushButton* setButton() const { return f->find<QPushButton>(u"cmdsetservedit"_s); }
    // Empties the record after connecting, so that a test compares just the commands it caused
    // itself.
    void connectToGame()
    {
        f->connectToServer();
        game.commands.clear();
    }
    // Raises the signal directly, so the list of configurations gets filled without a request to
    // the server.
    void listCfgs(const QStringList& names) { Q_EMIT f->connection.cfgFilesRead(names); }

private Q_SLOTS:
    void init()
    {
        game = GameScript();
        f = std::make_unique<TabFixture<MiscTab>>();
        // The handler reads the member game at each request, so answers a test inserts after
        // connecting still take effect.
        f->server.setHandler([this](const QByteArray& request) { return game(request); });
    }
    void cleanup()
    {
        // Has to run before the reset, as it asks the fixture that the reset destroys.
        f->verifyQuiescent();
        f.reset();
    }

    void rotationGoesOutAsOneLine_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QList<QByteArray>>("commands");
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("boxSays");

        // Holds all three kinds of line break. The pair \r\n has to give one blank, not two.
        QTest::newRow("line breaks become blanks")
            << u"gametype ctf map mp_decoy\r\ngametype sd map mp_rhine\ngametype dm\rmap x"_s
            << QList<QByteArray>{"sv_maprotationcurrent \"gametype ctf map mp_decoy gametype "
                                 "sd map mp_rhine gametype dm map x\""}
            << QString() << QString();
        // The two blanks after gametype stay: only line breaks are replaced, runs of blanks are
        // not shortened.
        QTest::newRow("one line as typed")
            << u"gametype  tdm map mp_toujane"_s
            << QList<QByteArray>{"sv_maprotationcurrent \"gametype  tdm map mp_toujane\""}
            << QString() << QString();
        QTest::newRow("the untouched example is no rotation")
            << u"gametype xxx map xxxxxx"_s << QList<QByteArray>{} << u"Set Server to EDIT"_s
            << u"Nothing was sent."_s;
        QTest::newRow("the example with a line break after it")
            << u"gametype xxx map xxxxxx\n"_s << QList<QByteArray>{} << u"Set Server to EDIT"_s
            << u"gametype xxx map xxxxxx"_s;
        QTest::newRow("empty: nothing at all")
            << QString() << QList<QByteArray>{} << QString() << QString();
        // The rotation goes out between double quotes, so a quote inside it would end the argument
        // early.
        QTest::newRow("a double quote cannot reach the server")
            << u"gametype tdm map \"mp_x\""_s << QList<QByteArray>{}
            << u"Double quote not allowed"_s << u"\"Server EDIT Map Rotation\""_s;
        QTest::newRow("a percent sign would reach the server as a full stop")
            << u"gametype tdm map mp_100%"_s << QList<QByteArray>{} << u"Percent sign not allowed"_s
            << u"\"Server EDIT Map Rotation\" holds a percent sign"_s;
        // The phrase has 28 characters, so 40 of them make 1120 bytes, over 1024 even before the
        // command's name and quotes are added.
        QTest::newRow("1024 bytes or more")
            << u"gametype tdm map mp_toujane "_s.repeated(40) << QList<QByteArray>{}
            << u"Command too long"_s << u"1024"_s;
    }
    void rotationGoesOutAsOneLine()
    {
        QFETCH(QString, text);
        QFETCH(QList<QByteArray>, commands);
        QFETCH(QString, box);
        QFETCH(QString, boxSays);
        connectToGame();
        edit()->setPlainText(text);
        // Read back because the edit box turns \r\n and \r into \n; the row's own text would not
        // compare equal at the end.
        const QString typed = edit()->toPlainText();
        // The box opens during the click or the settling, so it has to be expected before either.
        if (!box.isEmpty()) {
            f->dialogs.expect(box);
        }
        setButton()->click();
        f->settle();
        QCOMPARE(game.commands, commands);
        QCOMPARE(f->dialogs.titles(), box.isEmpty() ? QStringList{} : QStringList{box});
        if (!box.isEmpty()) {
            // The comparison of titles above leaves the test when it fails, so a first box exists
            // here.
            QVERIFY2(f->dialogs.boxes().constFirst().text.contains(boxSays),
                     qPrintable(f->dialogs.boxes().constFirst().text));
        }
        QCOMPARE(f->outputs.log, commands.isEmpty()
                                     ? QStringList{}
                                     : QStringList{u"Set Map rotation to Custom choice."_s});
        // Quiet, and the edit box keeps what was typed.
        QVERIFY(f->outputs.pane.isEmpty());
        QCOMPARE(edit()->toPlainText(), typed);
    }

    void theExampleIsInTheBoxAtStart()
    {
        QCOMPARE(edit()->toPlainText(), u"gametype xxx map xxxxxx"_s);
        connectToGame();
        f->dialogs.expect(u"Set Server to EDIT"_s);
        setButton()->click();
        f->settle();
        QVERIFY(game.commands.isEmpty());
        QCOMPARE(f->dialogs.boxes().constFirst().icon, DialogService::Icon::Exclamation);
    }

    void rotationWithoutAnAnswerIsNotLogged()
    {
        connectToGame();
        edit()->setPlainText(u"gametype tdm map mp_toujane"_s);
        // The key is the whole command with its quotes. An empty answer means that the server
        // stays silent.
        game.answers.insert("sv_maprotationcurrent \"gametype tdm map mp_toujane\"", QByteArray());
        f->dialogs.expect(u"No response"_s);
        setButton()->click();
        f->settle();
        // The same command five times: one unanswered send is tried five times before the box
        // appears.
        QCOMPARE(game.commands.size(), 5);
        QVERIFY(f->outputs.log.isEmpty());
    }

    void execRunsTheSelectedFile()
    {
        connectToGame();
        listCfgs({u"match"_s, u"public"_s});
        // Index 1 is "public", the second name; the tab adds the .cfg that the command below
        // carries.
        tab().lstcfgs()->setCurrentIndex(1);
        QVERIFY(tab().cmdcfgexec()->isEnabled());
        f->dialogs.expect(u"Exec CFG"_s, DialogService::Answer::Cancel);
        tab().cmdcfgexec()->click();
        f->settle();
        QVERIFY(game.commands.isEmpty());
        QCOMPARE(f->dialogs.boxes().constFirst().icon, DialogService::Icon::Question);
        QCOMPARE(f->dialogs.boxes().constFirst().buttons, DialogService::Buttons::OkCancel);

        // The selection outlived the Cancel, so the second click asks about the same file and this
        // time goes ahead.
        f->dialogs.expect(u"Exec CFG"_s);
        tab().cmdcfgexec()->click();
        f->settle();
        QCOMPARE(game.commands, QList<QByteArray>{"exec public.cfg"});
        QCOMPARE(f->outputs.log, QStringList{u"Performed EXEC of public"_s});
    }

    void execWithoutAnAnswerIsNotLogged()
    {
        connectToGame();
        // A combo box that was empty selects its first entry by itself, so no index is set here.
        listCfgs({u"match"_s});
        game.answers.insert("exec match.cfg", QByteArray());
        f->dialogs.expect(u"Exec CFG"_s);
        f->dialogs.expect(u"No response"_s);
        tab().cmdcfgexec()->click();
        f->settle();
        // A command that acts is sent once, never again.
        QCOMPARE(game.commands, QList<QByteArray>{"exec match.cfg"});
        QCOMPARE(f->dialogs.boxes().constLast().text,
                 RconLink::didNotAnswer(u"exec match.cfg"_s, false));
        QVERIFY(f->outputs.log.isEmpty());
    }

    void everySendNeedsAConnection_data()
    {
        QTest::addColumn<QString>("buttonName");
        QTest::newRow("Set Server to EDIT") << u"cmdsetservedit"_s;
        QTest::newRow("Exec CFG") << u"cmdcfgexec"_s;
    }
    void everySendNeedsAConnection()
    {
        QFETCH(QString, buttonName);
        // Both the rotation and the file are valid, which leaves the missing connection as the one
        // reason to refuse.
        edit()->setPlainText(u"gametype tdm map mp_toujane"_s);
        tab().lstcfgs()->addItem(u"match"_s);
        f->dialogs.expect(u"Not Connected"_s);
        // Called as the click does: the button is disabled while not connected.
        if (buttonName == u"cmdcfgexec"_s) {
            tab().cmdcfgexec_Click();
            f->settle();
        } else {
            tab().cmdsetservedit_Click();
            f->settle();
        }
        QCOMPARE(f->dialogs.titles(), QStringList{u"Not Connected"_s});
        QVERIFY(f->server.received().isEmpty());
        QVERIFY(f->outputs.log.isEmpty());
    }

    void rotationPlaysNextOnThePracticeServer()
    {
        PracticeOptions options;
        // The server shares the fixture's clock, so both sides measure time alike.
        options.clock = &f->clock;
        options.simulate = false;
        options.throttle = false;
        PracticeServer practice(options);
        // Port 0 lets the system pick a free port, which is then asked for when connecting.
        QVERIFY(practice.listen(QHostAddress(QHostAddress::LocalHost), 0));
        f->password = QString::fromLatin1(practice.password());
        f->connectToServer(practice.port());
        edit()->setPlainText(u"gametype ctf map mp_decoy\ngametype sd map mp_rhine"_s);
        setButton()->click();
        f->settle();
        // The stored value has no quotes: the server's console took them as marks around one
        // argument, so the whole rotation arrived as a single value.
        QCOMPARE(practice.dvars().value("sv_maprotationcurrent"),
                 QByteArray("gametype ctf map mp_decoy gametype sd map mp_rhine"));
        QCOMPARE(f->outputs.log, QStringList{u"Set Map rotation to Custom choice."_s});
    }
};

// The class with Q_OBJECT is defined in this source file, so the moc output has to be included
// after it.
QTEST_MAIN(TestMisc)
#include "tst_misc.moc"
