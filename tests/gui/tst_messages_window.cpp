// The Messages tab in the main window: the sets read at load and written back
// across a restart, the automatic start of the cycle, the question when the
// window closes with unsaved sets, the prefix box, the one-off message, and
// Enter in the editor's boxes. With TALLOWMERE_SCREENSHOT_DIR set, pictures of
// the tab with sets in it are saved there for a person to look at.
#include "common/GameCommand.h"
#include "gui/WindowFixture.h"
#include "link/LogFiles.h"
#include "messages/MessageCycler.h"
#include "messages/MessageSets.h"
#include "support/GameScript.h"
#include "ui/messages/MessagesTab.h"
#include "ui/toolkit/ClickLabel.h"
#include "ui/toolkit/Tag.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTemporaryDir>

using namespace Qt::StringLiterals;

using Answer = DialogService::Answer;

namespace {

// Slots 0 to 2 hold A, B and C, and an empty messN key ends each set's messages. The tests count
// on these sizes: A has three messages, so one added to it is written as mess3, and three sets
// leave 7 slots free.
const QByteArray kThreeSets = "[set0]\nname=A\nmess0=a1\nmess1=a2\nmess2=a3\nmess3=\n"
                              "[set1]\nname=B\nmess0=b1\nmess1=\n"
                              "[set2]\nname=C\nmess0=c1\nmess1=\n";
// Ends with a line break so that kThreeSets can be appended directly as further sections.
const QByteArray kNoLogs = "[options]\nsavercon=0\nsavemessages=0\n";

} // namespace

// Each test writes tallowmere.ini into a fresh folder, opens a real window on it, works the
// widgets with key and mouse events, and then checks the widgets, the ini text or the commands the
// local UDP server received. Message boxes are scripted: a test queues the title it expects before
// the action that raises the box, and verifies at the end that no others came.
class TestMessagesWindow : public QObject
{
    Q_OBJECT

    QTemporaryDir m_keys;
    // Held by pointer so that init() can replace it for each test function and data row; the ini
    // and logs of one never reach the next. m_keys, by contrast, lives as long as the test object.
    std::unique_ptr<QTemporaryDir> m_dir;
    // Answers the server's requests through the handler set in window(), which reaches it through
    // this, so a window must not outlive the test object.
    GameScript game;

    QString inWork(const QString& name) const { return m_dir->filePath(name); }
    // The file is flushed and closed when it goes out of scope, so a load that follows sees the
    // whole text. The text replaces the old content instead of being merged into it.
    void writeIni(const QByteArray& text) const
    {
        QFile file(inWork(u"tallowmere.ini"_s));
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text);
    }
    // A file that cannot be opened reads as empty, so a check that some text is absent also passes
    // when nothing has been written yet.
    QByteArray readIni() const
    {
        QFile file(inWork(u"tallowmere.ini"_s));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    // A window on the shared working folder, next to the scripted game, shown
    // with the Messages tab in front.
    std::unique_ptr<WindowFixture> window(bool load = true)
    {
        // Both folders come from the test object, so a second window in the same test starts from
        // what the first one left on disk.
        auto f = std::make_unique<WindowFixture>(m_keys.path(), m_dir->path());
        f->server.setHandler([this](const QByteArray& r) { return game(r); });
        // Pass false when the ini needs the port of the fixture's server, which is known only once
        // the fixture exists; the test then writes the file and calls load() itself.
        if (load) {
            f->window->load();
        }
        f->window->showPage(&f->window->messages());
        f->window->show();
        f->window->activateWindow();
        if (!QTest::qWaitForWindowActive(f->window.get())) {
            qWarning("the window did not become active");
        }
        // Coming forward puts the focus into the server box; let that pass first.
        QCoreApplication::processEvents();
        // On failure the macro executes a plain return, which does not compile in a function that
        // returns a pointer. The lambda gives it a void function to leave; the failure is still
        // recorded and the window is still returned.
        [&] { QTRY_VERIFY(f->find<QComboBox>(u"comserver"_s)->hasFocus()); }();
        return f;
    }
    static MessagesTab& tab(const WindowFixture& f) { return f.window->messages(); }
    static QStringList setItems(const WindowFixture& f)
    {
        QStringList out;
        for (int i = 0; i < tab(f).commessset()->count(); ++i) {
            out.append(tab(f).commessset()->itemText(i));
        }
        return out;
    }
    // Gives the rows of the set now selected, in list order; to check another set, call
    // selectSet() first.
    static QStringList messageItems(const WindowFixture& f)
    {
        QStringList out;
        for (int i = 0; i < tab(f).lstmess()->count(); ++i) {
            out.append(tab(f).lstmess()->item(i)->text());
        }
        return out;
    }
    // Replaces the content as a user would, with key events. An empty text types nothing after the
    // Delete and so leaves the box empty. The new text is not committed until the box is left or
    // Enter is pressed.
    static void typeInto(QLineEdit* edit, const QString& text)
    {
        // The line edit inside an editable combo box hands its focus to the combo box, so the
        // focus is set and awaited there, while the keys still go to the edit itself.
        QWidget* box = edit->focusProxy() ? edit->focusProxy() : edit;
        box->setFocus(Qt::MouseFocusReason);
        QTRY_VERIFY(box->hasFocus());
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Delete);
        QTest::keyClicks(edit, text);
    }
    // Committing hangs on the box losing the focus, so this sends a real Tab; the events are then
    // processed so that work posted by the change is done before the caller checks anything.
    static void leave(QWidget* box)
    {
        QTest::keyClick(box, Qt::Key_Tab);
        QCoreApplication::processEvents();
    }
    // The name of an existing set switches to it. An unknown name raises the "New Message Set"
    // box, so the caller must queue that answer beforehand.
    static void selectSet(const WindowFixture& f, const QString& name)
    {
        typeInto(tab(f).commessset()->lineEdit(), name);
        leave(tab(f).commessset());
    }
    // Appends to the set now selected; the change stays in the editor until the sets are saved.
    static void addMessage(const WindowFixture& f, const QString& text)
    {
        typeInto(tab(f).txtmess(), text);
        leave(tab(f).txtmess());
    }
    static void selectRow(const WindowFixture& f, int row)
    {
        QListWidget* list = tab(f).lstmess();
        // Item views take their mouse events on the viewport, and visualItemRect() gives
        // coordinates relative to it, so the click must go there and not to the list. The row must
        // exist.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                          list->visualItemRect(list->item(row)).center());
    }
    static void saveShot(const WindowFixture& f, const QString& name)
    {
        const QString shots = qEnvironmentVariable("TALLOWMERE_SCREENSHOT_DIR");
        if (!shots.isEmpty()) {
            f.window->grab().save(QDir(shots).filePath(u"messages-%1.png"_s.arg(name)));
        }
    }
    // Filters the server's traffic down to broadcasts and strips "say " and the broadcast prefix,
    // keeping the order of arrival. Polls and other commands are skipped, so a cycled message
    // comes out as plain "b1".
    QStringList said(const WindowFixture& f) const
    {
        QStringList out;
        const QByteArray head = "say " + GameCommand::kBroadcastPrefix.toString().toLatin1();
        for (const UdpResponder::Received& r : f.server.received()) {
            const QByteArray c = UdpResponder::command(r.bytes);
            if (c.startsWith(head)) {
                out.append(QString::fromLatin1(c.mid(head.size())));
            }
        }
        return out;
    }

private Q_SLOTS:
    // Runs before each data row too, so a row starts with an unused game script as well as an
    // empty folder.
    void init()
    {
        game = GameScript();
        m_dir = std::make_unique<QTemporaryDir>();
    }
    // Destroying the QTemporaryDir deletes the folder with its contents. The windows are locals of
    // the tests and are gone by then.
    void cleanup() { m_dir.reset(); }

    // Edits through the widgets, a save, a new start: the sets come back in
    // slot order, a set made in a slot freed by a delete comes first, the
    // messages of each in their order.
    void setsWrittenAndReadBackAfterARestart()
    {
        writeIni(kNoLogs + kThreeSets);
        {
            // The inner block destroys this window before the second one opens, so what the second
            // shows can only have come from disk.
            auto f = window();
            QCOMPARE(setItems(*f), (QStringList{u"A"_s, u"B"_s, u"C"_s}));
            QCOMPARE(messageItems(*f), (QStringList{u"a1"_s, u"a2"_s, u"a3"_s}));

            // Deleting A frees slot 0. D, made next, takes that slot, which is why the restart
            // lists D, B, C although D was made last.
            f->dialogs.expect(u"Confirm Delete"_s);
            QTest::mouseClick(tab(*f).cmdsetdel(), Qt::LeftButton);
            QCOMPARE(setItems(*f), (QStringList{u"B"_s, u"C"_s}));

            f->dialogs.expect(u"New Message Set"_s);
            selectSet(*f, u"D"_s);
            addMessage(*f, u"d1 %IP%"_s);
            // The outer blanks must survive both the editor and the ini file; they are compared
            // again after the restart.
            addMessage(*f, u"  d2 with blanks  "_s);

            selectSet(*f, u"B"_s);
            addMessage(*f, u"b2"_s);
            // B holds b1 and b2 at this point. Row 0 is b1, so deleting it leaves b2 alone and
            // shows that the remaining message is kept when the one before it goes.
            selectRow(*f, 0);
            saveShot(*f, u"editing"_s);
            QTest::mouseClick(tab(*f).imgdel(), Qt::LeftButton);
            QCOMPARE(messageItems(*f), QStringList{u"b2"_s});

            f->dialogs.expect(u"Save Changes"_s);
            QTest::mouseClick(tab(*f).cmdsetsave(), Qt::LeftButton);
            // A disabled save button means nothing is pending, so the close below must raise no
            // question.
            QVERIFY(!tab(*f).cmdsetsave()->isEnabled());
            QVERIFY(f->window->close());
            f->verifyNoUnexpectedBoxes();
        }
        auto again = window();
        saveShot(*again, u"loaded"_s);
        QCOMPARE(setItems(*again), (QStringList{u"D"_s, u"B"_s, u"C"_s}));
        QCOMPARE(tab(*again).commessset()->currentText(), u"D"_s);
        QCOMPARE(messageItems(*again), (QStringList{u"d1 %IP%"_s, u"  d2 with blanks  "_s}));
        // D, B and C fill three slots and the box shows 7, the same as before A was deleted and D
        // made.
        QCOMPARE(tab(*again).txtfreesets()->text(), u"7"_s);
        QVERIFY(!tab(*again).cmdsetsave()->isEnabled());
        selectSet(*again, u"B"_s);
        QCOMPARE(messageItems(*again), QStringList{u"b2"_s});
        selectSet(*again, u"C"_s);
        QCOMPARE(messageItems(*again), QStringList{u"c1"_s});
        again->verifyNoUnexpectedBoxes();
    }

    // messageset counts from 1, so 2 is B, the set in slot 1. The last two rows leave out
    // messagetime and expect 3, and their messageset is ignored: the first set stays selected.
    void automaticStartAtLoad_data()
    {
        QTest::addColumn<QByteArray>("options");
        QTest::addColumn<bool>("running");
        QTest::addColumn<QString>("set");
        QTest::addColumn<QString>("interval");

        QTest::newRow("connected: the preferred set and interval")
            << QByteArray("autoconnect=1\nautomessage=1\nmessageset=2\nmessagetime=1\n") << true
            << u"B"_s << u"1"_s;
        QTest::newRow("set number past the sets: the set shown")
            << QByteArray("autoconnect=1\nautomessage=1\nmessageset=7\nmessagetime=4\n") << true
            << u"A"_s << u"4"_s;
        // The empty port keeps the connection from being made, but the preferred set and interval
        // are still put into the boxes; only the running state differs from the first row.
        QTest::newRow("no port: no connection, refused without a box")
            << QByteArray("autoconnect=1\nautomessage=1\nmessageset=2\nmessagetime=1\n"
                          "autoconnectport=\n")
            << false << u"B"_s << u"1"_s;
        QTest::newRow("messages not asked for")
            << QByteArray("autoconnect=1\nautomessage=0\nmessageset=2\n") << false << u"A"_s
            << u"3"_s;
        QTest::newRow("no automatic connect: no automatic start")
            << QByteArray("autoconnect=0\nautomessage=1\nmessageset=2\n") << false << u"A"_s
            << u"3"_s;
    }
    void automaticStartAtLoad()
    {
        QFETCH(QByteArray, options);
        QFETCH(bool, running);
        QFETCH(QString, set);
        QFETCH(QString, interval);

        // Not loaded yet: the ini written below must carry the port of this fixture's server.
        auto f = window(false);
        QByteArray connection = "autoconnectserv=127.0.0.1\nautoconnectrcon=secret\n";
        // A row that brings its own autoconnectport keeps it, so the key appears only once in the
        // section.
        if (!options.contains("autoconnectport=")) {
            connection += "autoconnectport=" + QByteArray::number(f->server.port()) + "\n";
        }
        writeIni("[options]\nsavercon=0\nsavemessages=0\n" + connection + options + kThreeSets);
        f->window->load();
        // The cycle starts once the connect at start-up has ended.
        f->settle();

        MessagesTab& messages = tab(*f);
        QCOMPARE(messages.cycler().running(), running);
        QCOMPARE(messages.cmdmessstart()->isEnabled(), !running);
        QCOMPARE(messages.cmdmessstop()->isEnabled(), running);
        QCOMPARE(messages.commessset()->currentText(), set);
        QCOMPARE(messages.txtinterval()->text(), interval);
        // The box keeps counting the free slots.
        QCOMPARE(messages.txtfreesets()->text(), u"7"_s);
        // Both start-up states must have ended by now, whether the cycle was started, refused or
        // not asked for.
        QVERIFY(!f->state().Unattended());
        QVERIFY(!f->state().StartingUp());
        f->verifyNoUnexpectedBoxes();
        QVERIFY(f->dialogs.boxes().isEmpty());
        // Only a one-minute interval is waited for, about three seconds on this clock. The row
        // with interval 4 would need about twelve, close to the time limit.
        if (running && interval == u"1"_s) {
            // A clock minute is three seconds here.
            QTRY_VERIFY_WITH_TIMEOUT(!said(*f).isEmpty(), 15000);
            QCOMPARE(said(*f).constFirst(), u"b1"_s);
        }
    }

    void closingWithUnsavedSets_data()
    {
        QTest::addColumn<bool>("edited");
        // An int and not an Answer, so that -1 can stand for a question that must not come.
        QTest::addColumn<int>("answer"); // to "Unsaved Messages Sets"; -1: not asked
        QTest::addColumn<bool>("closes");
        QTest::newRow("OK: back to the window, nothing written")
            << true << int(Answer::Ok) << false;
        QTest::newRow("Cancel: closes without the sets") << true << int(Answer::Cancel) << true;
        QTest::newRow("nothing pending: no question") << false << -1 << true;
    }
    void closingWithUnsavedSets()
    {
        QFETCH(bool, edited);
        QFETCH(int, answer);
        QFETCH(bool, closes);
        // Logging is switched on here, unlike in the other tests, because the rcon log file serves
        // as the sign that closing went through.
        writeIni("[options]\nsavercon=1\nsavemessages=1\n" + kThreeSets);
        const QString rconLog = inWork(LogFiles::baseName(LogFiles::Record::Rcon) + u".log"_s);
        auto f = window();
        if (edited) {
            addMessage(*f, u"not saved"_s);
            QVERIFY(tab(*f).cmdsetsave()->isEnabled());
        }
        // Taken after the edit and before the close, so the later comparison shows that the
        // refused close itself wrote nothing.
        const QByteArray before = readIni();
        if (answer >= 0) {
            f->dialogs.expect(u"Unsaved Messages Sets"_s, Answer(answer));
        }
        // QWidget::close() returns false when the window refuses its close event, which is what
        // answering OK brings about.
        QCOMPARE(f->window->close(), closes);
        f->verifyNoUnexpectedBoxes();
        // An answer still queued would mean the question was never asked.
        QCOMPARE(f->dialogs.pending(), 0);
        if (answer >= 0) {
            const ScriptedDialogs::Box& box = f->dialogs.boxes().constFirst();
            // Splitting at runs of line breaks leaves the kind and number of breaks between the
            // two sentences out of the comparison.
            QCOMPARE(box.text.split(QRegularExpression(u"[\r\n]+"_s)),
                     (QStringList{u"Message changes not saved"_s,
                                  u"Click OK if you wish to go back to save them"_s}));
            QCOMPARE(box.icon, DialogService::Icon::Exclamation);
            QCOMPARE(box.buttons, DialogService::Buttons::OkCancel);
        }
        QCOMPARE(f->window->isVisible(), !closes);
        // The log is there exactly when the window closed; a refused close must not have written
        // it early.
        QCOMPARE(QFile::exists(rconLog), closes);
        if (!closes) {
            QCOMPARE(readIni(), before);
            QVERIFY(f->link().isOpen() || !f->state().connected());
            QVERIFY(tab(*f).cmdsetsave()->isEnabled());
            // Saved now, the window closes without a word.
            f->dialogs.expect(u"Save Changes"_s);
            QTest::mouseClick(tab(*f).cmdsetsave(), Qt::LeftButton);
            QVERIFY(f->window->close());
            // A already has mess0 to mess2, so the added message gets the next number, 3.
            QVERIFY(readIni().contains("mess3=not saved"));
        } else {
            QVERIFY(!readIni().contains("not saved"));
        }
        f->verifyNoUnexpectedBoxes();
    }

    void prefixWrittenWhenItsBoxIsLeft()
    {
        writeIni(kNoLogs);
        {
            auto f = window();
            auto* prefix = f->find<QLineEdit>(u"txtprefix"_s);
            // The ini has no [Remoteuser] section, so this is the default. It differs from the
            // section name in the case of one letter, and contains() minds case.
            QCOMPARE(prefix->text(), u"RemoteUser"_s);
            QCOMPARE(prefix->maxLength(), 49);
            // In and out untouched: nothing is written.
            prefix->setFocus(Qt::MouseFocusReason);
            QTRY_VERIFY(prefix->hasFocus());
            leave(prefix);
            QVERIFY(!readIni().contains("Remoteuser"));

            // 65 characters are typed and the box keeps 49: "Admin" and 44 exclamation marks,
            // which is also what the second window must show.
            typeInto(prefix, u"Admin"_s + QString(60, u'!'));
            QCOMPARE(prefix->text().size(), 49);
            // Typing alone writes nothing; the write comes with leaving the box on the next line.
            QVERIFY(!readIni().contains("Remoteuser"));
            leave(prefix);
            QVERIFY2(readIni().contains("[Remoteuser]\nuser=Admin!!!"), readIni().constData());
            f->verifyNoUnexpectedBoxes();
        }
        auto again = window();
        QCOMPARE(again->find<QLineEdit>(u"txtprefix"_s)->text(), u"Admin"_s + QString(44, u'!'));
    }

    void oneOffMessageWithThePrefixOfItsBox_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QByteArray>("sent");
        const QByteArray prefix = GameCommand::kBroadcastPrefix.toString().toLatin1();
        QTest::newRow("plain") << u"hello all"_s << "say " + prefix + "Admin hello all";
        // The engine would end the line at "//": the text goes in double quotes,
        // which it takes off.
        QTest::newRow("a web address")
            << u"hello all, see http://clan.example"_s
            << "say \"" + prefix + "Admin hello all, see http://clan.example\"";
    }
    void oneOffMessageWithThePrefixOfItsBox()
    {
        QFETCH(QString, typed);
        QFETCH(QByteArray, sent);
        writeIni(kNoLogs);
        auto f = window();
        f->openTowardsServer();
        // The connected state is set by hand instead of through the connect button, so no connect
        // traffic reaches the server and the message is the one command it receives.
        f->state().setConnected(u"127.0.0.1"_s, QString::number(f->server.port()));
        typeInto(f->find<QLineEdit>(u"txtprefix"_s), u"Admin"_s);
        // Queued before the click, because the button asks for the text at once.
        f->dialogs.expectInput(typed);
        QTest::mouseClick(f->find<QPushButton>(u"cmdmessage"_s), Qt::LeftButton);
        f->settle();
        QCOMPARE(f->dialogs.proposedTexts(),
                 QStringList{u"Welcome to our server, enjoy your stay"_s});
        QTRY_COMPARE(f->server.received().size(), 1);
        QCOMPARE(UdpResponder::command(f->server.received().constFirst().bytes), sent);
        // section() drops the first two blank-separated fields of the newest row and keeps the
        // rest, blanks included, so only the fixed wording and the text are compared.
        const QString logLine =
            f->find<QListWidget>(u"lstmessages"_s)->item(0)->text().section(u' ', 2);
        QCOMPARE(logLine, u"Message to server>> Admin "_s + typed);
        f->verifyNoUnexpectedBoxes();
    }

    // Enter in the editor's boxes moves on as Tab does and sends no command.
    void enterInTheEditorBoxes_data()
    {
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("focus");
        QTest::addColumn<QStringList>("messages");
        QTest::newRow("message box, empty")
            << u"txtmess"_s << QString() << u"lstmess"_s << QStringList{u"a1"_s, u"a2"_s, u"a3"_s};
        QTest::newRow("message box with a message: added, ready for the next")
            << u"txtmess"_s << u"new one"_s << u"txtmess"_s
            << QStringList{u"a1"_s, u"a2"_s, u"a3"_s, u"new one"_s};
        QTest::newRow("set box") << u"commessset"_s << u"B"_s << u"txtmess"_s
                                 << QStringList{u"b1"_s};
    }
    void enterInTheEditorBoxes()
    {
        QFETCH(QString, box);
        QFETCH(QString, typed);
        QFETCH(QString, focus);
        QFETCH(QStringList, messages);
        writeIni(kNoLogs + kThreeSets);
        auto f = window();
        f->openTowardsServer();
        // Bait: if Enter reached the direct command box or its button, this lower-case "status"
        // would be sent. The probe below is spelled "Status", so the two can be told apart.
        f->find<QComboBox>(u"comdirect"_s)->setEditText(u"status"_s);
        // The rows name either a combo box or a plain line edit; a null result here means the
        // latter.
        auto* combo = f->window->findChild<QComboBox*>(box);
        QLineEdit* edit = combo ? combo->lineEdit() : f->find<QLineEdit>(box);
        typeInto(edit, typed);
        QTest::keyClick(edit, Qt::Key_Return);
        QCoreApplication::processEvents();
        QTRY_COMPARE(QApplication::focusWidget()->objectName(), focus);
        QCOMPARE(messageItems(*f), messages);
        // A probe sent now arrives after anything Enter might have sent.
        QVERIFY(OnLine::run(f->link(), [&] { return f->link().sendOnce(u"Status"_s, true); }));
        QTRY_COMPARE(f->server.received().size(), 1);
        // The byte comparison minds case: a "status" sent by Enter would have arrived first and
        // would fail here.
        QCOMPARE(UdpResponder::command(f->server.received().constFirst().bytes),
                 QByteArray("Status"));
        f->verifyNoUnexpectedBoxes();
    }

    void disconnectStopsTheCycle()
    {
        writeIni(kNoLogs + kThreeSets);
        auto f = window();
        f->find<QComboBox>(u"comserver"_s)->setEditText(u"127.0.0.1"_s);
        f->find<QComboBox>(u"comport"_s)->setEditText(QString::number(f->server.port()));
        f->find<QLineEdit>(u"txtPWD"_s)->setText(u"secret"_s);
        auto* connect = f->find<QPushButton>(u"cmdconnect"_s);
        QTest::mouseClick(connect, Qt::LeftButton);
        QTRY_COMPARE(tagOf(connect), u"YES"_s);
        // Lets the work started by connecting finish, so that the cycle is started on a quiet
        // connection.
        f->settle();

        f->dialogs.expect(u"Start Message Cycler"_s);
        QTest::mouseClick(tab(*f).cmdmessstart(), Qt::LeftButton);
        QVERIFY(tab(*f).cycler().running());
        saveShot(*f, u"running"_s);
        // The same button disconnects when its tag is YES. The checks after it do not wait: the
        // tag, the cycler and both buttons must have changed by the time the click returns.
        QTest::mouseClick(connect, Qt::LeftButton);
        QCOMPARE(tagOf(connect), u"NO"_s);
        QVERIFY(!tab(*f).cycler().running());
        QVERIFY(tab(*f).cmdmessstart()->isEnabled());
        QVERIFY(!tab(*f).cmdmessstop()->isEnabled());
        f->verifyNoUnexpectedBoxes();
    }
};

// Supplies main() with a QApplication, which the widgets need. The .moc include has to follow
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestMessagesWindow)
#include "tst_messages_window.moc"
