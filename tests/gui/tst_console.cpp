// The direct command line, the two info buttons, the saves and the clears.
#include "gui/WindowFixture.h"
#include "link/LogFiles.h"
#include "support/TestFiles.h"
#include "ui/main/Console.h"
#include "ui/main/MainOutputs.h"
#include "ui/windows/ProgressWindow.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QTemporaryDir>

using namespace Qt::StringLiterals;

class TestConsole : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<WindowFixture> f;

    QComboBox* direct() const { return f->find<QComboBox>(u"comdirect"_s); }
    QListWidget* messages() const { return f->find<QListWidget>(u"lstmessages"_s); }
    void trigger(const QString& action) const { f->find<QAction>(action)->trigger(); }

private Q_SLOTS:
    void init()
    {
        f = std::make_unique<WindowFixture>();
        f->openTowardsServer();
        // Shown and exposed because tests below move the keyboard focus, which a hidden window
        // cannot hold.
        f->window->show();
        QVERIFY(QTest::qWaitForWindowExposed(f->window.get()));
    }
    void cleanup()
    {
        f->verifyNoUnexpectedBoxes();
        f.reset();
    }

    void sendAddsDistinctCommandsToTheHistory()
    {
        f->server.setHandler([](const QByteArray& r) {
            return QList<QByteArray>{
                UdpResponder::print("answer to " + UdpResponder::command(r) + "\n")};
        });
        for (const QString& cmd : {u"status"_s, u"status"_s, u"serverinfo"_s}) {
            direct()->setEditText(cmd);
            f->find<QPushButton>(u"cmdsend"_s)->click();
            f->settle();
        }
        QCOMPARE(direct()->count(), 2);
        QCOMPARE(direct()->itemText(0), u"status"_s);
        QCOMPARE(direct()->itemText(1), u"serverinfo"_s);
        QTRY_COMPARE(f->server.received().size(), 3);
        QTRY_VERIFY(f->pane().contains(u"answer to serverinfo"_s));
        // Fire and forget: no "sent" line, and each send is logged.
        QVERIFY(!f->pane().contains(u">>RCON sent"_s));
        QCOMPARE(messages()->count(), 3);
        QVERIFY(messages()->item(0)->text().startsWith(u"Time: "_s));
        QVERIFY(messages()->item(0)->text().endsWith(u" serverinfo"_s));
        QVERIFY(direct()->hasFocus());
        QCOMPARE(direct()->lineEdit()->selectedText(), u"serverinfo"_s);
    }

    void emptyCommandSendsNothing()
    {
        direct()->setEditText(QString());
        f->find<QPushButton>(u"cmdsend"_s)->click();
        f->settle();
        QTest::qWait(50);
        QVERIFY(f->server.received().isEmpty());
        QCOMPARE(messages()->count(), 0);
    }

    void enterInThePasswordBoxMovesOn()
    {
        auto* pwd = f->find<QLineEdit>(u"txtPWD"_s);
        // A command waits in the direct line, so an Enter that reached it would show up at the
        // server.
        direct()->setEditText(u"status"_s);
        pwd->setFocus();
        QTRY_VERIFY(pwd->hasFocus());
        QTest::keyClick(pwd, Qt::Key_Return);
        QTRY_VERIFY(!pwd->hasFocus());
        QTest::qWait(50);
        QVERIFY(f->server.received().isEmpty());
    }

    void enterInTheDirectLineSends()
    {
        f->server.setHandler(
            [](const QByteArray&) { return QList<QByteArray>{UdpResponder::print("fine\n")}; });
        direct()->setFocus();
        direct()->setEditText(u"serverinfo"_s);
        QTest::keyClick(direct()->lineEdit(), Qt::Key_Return);
        QTRY_COMPARE(f->server.received().size(), 1);
        QCOMPARE(UdpResponder::command(f->server.received()[0].bytes), QByteArray("serverinfo"));
    }

    void statusButtonsShowTheAnswerAndLog_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QByteArray>("command");
        QTest::addColumn<QString>("log");
        QTest::newRow("status") << u"cmdstatus"_s << QByteArray("Status")
                                << u"Server Status requested"_s;
        QTest::newRow("serverinfo")
            << u"cmsserverinfo"_s << QByteArray("serverinfo") << u"Server Info requested"_s;
    }
    void statusButtonsShowTheAnswerAndLog()
    {
        QFETCH(QString, button);
        QFETCH(QByteArray, command);
        QFETCH(QString, log);
        f->server.setHandler([](const QByteArray&) {
            return QList<QByteArray>{UdpResponder::print("Server info settings:\n")};
        });
        f->state().setConnected(u"127.0.0.1"_s, QString::number(f->server.port()));
        f->find<QPushButton>(button)->click();
        f->settle();
        QTRY_VERIFY(!f->server.received().isEmpty());
        QCOMPARE(UdpResponder::command(f->server.received()[0].bytes), command);
        QCOMPARE(f->pane(), u"Server info settings:\n"_s);
        QVERIFY(messages()->item(0)->text().endsWith(log));
    }

    void statusButtonsWhileNotConnected_data()
    {
        QTest::addColumn<QString>("button");
        QTest::newRow("status") << u"cmdstatus"_s;
        QTest::newRow("serverinfo") << u"cmsserverinfo"_s;
    }
    void statusButtonsWhileNotConnected()
    {
        // The socket is open, but no connection was made: one box, nothing
        // sent, nothing logged.
        QFETCH(QString, button);
        f->dialogs.expect(u"Not Connected"_s);
        f->find<QPushButton>(button)->click();
        f->settle();
        QCOMPARE(f->dialogs.pending(), 0);
        QCOMPARE(f->dialogs.boxes().size(), 1);
        QCOMPARE(messages()->count(), 0);
        // A probe sent now is the first datagram the server gets.
        OnLine::run(f->link(), [this] { return f->link().sendOnce(u"probe"_s, true); });
        QTRY_COMPARE(f->server.received().size(), 1);
        QCOMPARE(UdpResponder::command(f->server.received()[0].bytes), QByteArray("probe"));
    }

    void typedPasswordIsMaskedOnceSent_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        QTest::newRow("set") << u"set rcon_password n3wS3cret"_s << u"set rcon_password ********"_s;
        QTest::newRow("bare dvar, any case")
            << u"RCON_PASSWORD n3wS3cret"_s << u"RCON_PASSWORD ********"_s;
        QTest::newRow("other command") << u"set sv_hostname x"_s << u"set sv_hostname x"_s;
    }
    void typedPasswordIsMaskedOnceSent()
    {
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        direct()->setEditText(typed);
        f->find<QPushButton>(u"cmdsend"_s)->click();
        f->settle();
        QTRY_COMPARE(f->server.received().size(), 1);
        // The server gets the password as typed; the screen keeps it masked.
        QCOMPARE(UdpResponder::command(f->server.received()[0].bytes), typed.toLatin1());
        QCOMPARE(direct()->currentText(), shown);
        QCOMPARE(direct()->count(), 1);
        QCOMPARE(direct()->itemText(0), shown);
        if (shown == typed) {
            return;
        }
        QVERIFY(!messages()->item(0)->text().contains(u"n3wS3cret"_s));
        // The masked line sent again would make the mask the password.
        f->dialogs.expect(u"Masked password"_s);
        f->find<QPushButton>(u"cmdsend"_s)->click();
        f->settle();
        QCOMPARE(f->dialogs.pending(), 0);
        QCOMPARE(f->server.received().size(), 1);
    }

    void unattendedSavesAppendToTheDatedFile()
    {
        f->outputs().AddOutputText(u"first line\r\nsecond"_s);
        {
            const RaisedFlag unattended = f->state().raiseUnattended();
            f->window->console().savercon_Click();
            f->settle();
            f->window->console().savercon_Click();
            f->settle();
        }
        const QString path = f->filePath(LogFiles::baseName(LogFiles::Record::Rcon) + u".log"_s);
        QCOMPARE(fileBytes(path), QByteArray("first line\r\nsecond\r\nfirst line\r\nsecond\r\n"));
        // Unattended saves leave their line in the progress window.
        QVERIFY(f->window->progress().text().endsWith(u"\nSaving RCON output..."_s));
        QVERIFY(f->dialogs.boxes().isEmpty());
    }

    void messageLogIsSavedNewestFirst()
    {
        for (const QString& note : {u"A"_s, u"B"_s, u"C"_s}) {
            f->outputs().AddMessageLog(note);
        }
        const QString chosen = f->filePath(u"chosen.log"_s);
        // The path the dialog will hand back; it must be queued before the action, which asks for
        // it while it runs.
        f->dialogs.expectSaveFile(chosen);
        trigger(u"savemessages"_s);
        QCOMPARE(f->dialogs.suggestedNames(),
                 QStringList{LogFiles::baseName(LogFiles::Record::Messages)});
        const QList<QByteArray> lines = fileBytes(chosen).split('\n');
        // Three lines ended by \r\n split at \n into four parts: three that still end in \r and an
        // empty last one.
        QCOMPARE(lines.size(), 4);
        QVERIFY(lines[0].endsWith(" C\r"));
        QVERIFY(lines[1].endsWith(" B\r"));
        QVERIFY(lines[2].endsWith(" A\r"));
        QVERIFY(!f->window->progress().isVisible());
    }

    // A week of one line a refresh: the list keeps its newest lines, the
    // oldest go, and the saved record says where it starts.
    void messageLogKeepsItsNewestLines()
    {
        const int keep = MainOutputs::MessageLogKeepLines;
        for (int i = 0; i < keep + 5; ++i) {
            f->outputs().AddMessageLog(u"line "_s + QString::number(i));
        }
        auto* list = f->find<QListWidget>(u"lstmessages"_s);
        QCOMPARE(list->count(), keep);
        QVERIFY(list->item(0)->text().endsWith(u" line "_s + QString::number(keep + 4)));
        QVERIFY(list->item(keep - 1)->text().endsWith(u" line 5"_s));
        const QString chosen = f->filePath(u"chosen.log"_s);
        f->dialogs.expectSaveFile(chosen);
        trigger(u"savemessages"_s);
        const QByteArray saved = fileBytes(chosen);
        QVERIFY(saved.endsWith(LogFiles::messageCutNote(keep, 5).toLatin1()));
        QCOMPARE(saved.count('\n'), keep + 1);
    }

    void cancelledSaveDialogWritesNothing()
    {
        // An empty path stands for a cancelled dialog.
        f->dialogs.expectSaveFile(QString());
        trigger(u"savercon"_s);
        QVERIFY(QDir(f->workDir).entryList(QDir::Files).isEmpty());
        QVERIFY(!f->window->progress().isVisible());
    }

    void failedSaveIsReported_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("second");
        QTest::newRow("rcon") << u"savercon"_s << u"Rcon log not written"_s;
        QTest::newRow("messages") << u"savemessages"_s << u"Message log not written"_s;
    }
    void failedSaveIsReported()
    {
        QFETCH(QString, action);
        QFETCH(QString, second);
        // The folder does not exist, so the file cannot be opened for writing.
        f->dialogs.expectSaveFile(f->filePath(u"no/such/folder/x.log"_s));
        f->dialogs.expect(u"Failed to Save"_s);
        trigger(action);
        const ScriptedDialogs::Box box = f->dialogs.boxes().last();
        // The error number can differ between platforms, so the text is compared up to it and
        // again from the line break on.
        QVERIFY2(box.text.startsWith(u"Error writing file, err "_s), qPrintable(box.text));
        QVERIFY(box.text.endsWith(u"\r\n"_s + second));
        QCOMPARE(box.icon, DialogService::Icon::Exclamation);
        QVERIFY(!f->window->progress().isVisible());
    }

    void clearsAskFirst_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("question");
        QTest::addColumn<bool>("yes");
        QTest::newRow("rcon, no") << u"clearrcon"_s << u"Clear the RCON window?"_s << false;
        QTest::newRow("rcon, yes") << u"clearrcon"_s << u"Clear the RCON window?"_s << true;
        QTest::newRow("messages, no")
            << u"clearmessage"_s << u"Clear the message window?"_s << false;
        QTest::newRow("messages, yes")
            << u"clearmessage"_s << u"Clear the message window?"_s << true;
    }
    void clearsAskFirst()
    {
        QFETCH(QString, action);
        QFETCH(QString, question);
        QFETCH(bool, yes);
        f->outputs().AddOutputText(u"kept"_s);
        f->outputs().AddMessageLog(u"kept"_s);
        f->dialogs.expect(u"Clear"_s, yes ? DialogService::Answer::Yes : DialogService::Answer::No);
        trigger(action);
        QCOMPARE(f->dialogs.boxes().constFirst().text, question);
        QCOMPARE(f->dialogs.boxes().constFirst().buttons, DialogService::Buttons::YesNo);
        QCOMPARE(f->dialogs.boxes().constFirst().icon, DialogService::Icon::Question);
        const bool rcon = action == u"clearrcon"_s;
        // Only the record that was asked about may be emptied, and only on yes. For clearmessage
        // with yes, rcon is false, so the pane must keep its text while the list has to be empty.
        QCOMPARE(f->pane().isEmpty(), rcon && yes);
        QCOMPARE(messages()->count() == 0, !rcon && yes);
    }

    void paneTextIsStyledAsAppended()
    {
        f->outputs().AddOutputText(u"abc"_s);
        f->outputs().AddOutputText(u"def"_s);
        QTextCursor c(f->find<QPlainTextEdit>(u"txtoutput"_s)->document());
        // charFormat() describes the character before the cursor. At 5 in abcdef that is the e, so
        // the format comes from the second append, not the first.
        c.setPosition(5);
        const QTextCharFormat fmt = c.charFormat();
        QCOMPARE(fmt.foreground().color(), QColor(255, 255, 0));
        QCOMPARE(fmt.fontPointSize(), 10.0);
        QCOMPARE(fmt.fontWeight(), int(QFont::Bold));
        QCOMPARE(f->pane(), u"abcdef"_s);
    }

    void boxesNeverOpenUnderTheProgressWindow()
    {
        f->outputs().ShowProgress(u"Saving RCON output..."_s, ProgressMode::Replace);
        QVERIFY(f->window->progress().isVisible());
        bool progressShownUnderTheBox = true;
        f->dialogs.setWhileOpen([this, &progressShownUnderTheBox](const ScriptedDialogs::Box&) {
            progressShownUnderTheBox = f->window->progress().isVisible();
        });
        // A box from deep inside the program: the link's own refusal.
        f->link().close();
        f->dialogs.expect(u"Not connected"_s);
        OnLine::run(f->link(), [this] { return f->link().sendinfo(u"status"_s); });
        QVERIFY(!progressShownUnderTheBox);
        // The step is still under way: the window comes back.
        QVERIFY(f->window->progress().isVisible());
        f->dialogs.setWhileOpen({});
    }

    void passwordsNeverReachThePaneTheLogOrTheirFiles()
    {
        f->find<QLineEdit>(u"txtPWD"_s)->setText(u"S3cretPw9"_s);
        f->server.setHandler([](const QByteArray& r) -> QList<QByteArray> {
            if (UdpResponder::command(r) == "dvarlist rcon*") {
                // The answer comes cut in two, right inside the password.
                return {UdpResponder::print("S     A rcon_password \"S3cr"),
                        UdpResponder::print("etPw9\"\n\n1375 total dvars\n")};
            }
            return {UdpResponder::print("ok\n")};
        });
        OnLine::run(f->link(), [this] { return f->link().sendinfo(u"dvarlist rcon*"_s); });
        direct()->setEditText(u"rcon_password NewPw7"_s);
        f->find<QPushButton>(u"cmdsend"_s)->click();
        f->settle();
        QTRY_VERIFY(f->pane().contains(u"total dvars"_s));
        QVERIFY2(!f->pane().contains(u"S3cr"_s), qPrintable(f->pane()));
        QVERIFY(!f->pane().contains(u"NewPw7"_s));
        QVERIFY(messages()->item(0)->text().endsWith(u"rcon_password ********"_s));

        const QString rcon = f->filePath(u"rcon.log"_s);
        const QString notes = f->filePath(u"messages.log"_s);
        f->dialogs.expectSaveFile(rcon);
        trigger(u"savercon"_s);
        f->dialogs.expectSaveFile(notes);
        trigger(u"savemessages"_s);
        for (const QString& path : {rcon, notes}) {
            const QByteArray bytes = fileBytes(path);
            QVERIFY(!bytes.isEmpty());
            QVERIFY2(!bytes.contains("S3cr") && !bytes.contains("NewPw7"), bytes.constData());
            // Readable by their owner alone.
            QCOMPARE(QFile::permissions(path) & ~(QFile::ReadOwner | QFile::WriteOwner |
                                                  QFile::ReadUser | QFile::WriteUser),
                     QFile::Permissions());
        }
    }

    void progressModes()
    {
        Outputs& s = f->outputs();
        s.ShowProgress(u"one"_s, ProgressMode::Replace);
        // Add puts the text on a new line under what is there; Replace starts over.
        s.ShowProgress(u"two"_s, ProgressMode::Add);
        QCOMPARE(f->window->progress().text(), u"one\ntwo"_s);
        QVERIFY(f->window->progress().isVisible());
        s.ShowProgress(u"three"_s, ProgressMode::Replace);
        QCOMPARE(f->window->progress().text(), u"three"_s);
        // An empty text, even with Add, ends the progress: the window is hidden and its text
        // dropped.
        s.ShowProgress(QString(), ProgressMode::Add);
        QVERIFY(!f->window->progress().isVisible());
        QVERIFY(f->window->progress().text().isEmpty());
    }
};

QTEST_MAIN(TestConsole)
#include "tst_console.moc"
