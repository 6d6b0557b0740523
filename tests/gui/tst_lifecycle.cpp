// The main window's load and unload with the settings file of the working folder.
#include "gui/WindowFixture.h"
#include "link/LogFiles.h"
#include "support/Captions.h"
#include "support/GameScript.h"
#include "support/TestFiles.h"
#include "ui/main/SavedServerList.h"
#include "ui/players/PlayersTab.h"
#include "ui/server/ServerTab.h"
#include "ui/toolkit/PasswordBox.h"
#include "ui/toolkit/Tag.h"
#include "ui/windows/ProgressWindow.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QMenuBar>
#include <QSplitter>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace {

// Counts the events of one type that reach a widget.
class EventCounter : public QObject
{
public:
    // Watches without owning anything: the count belongs to the caller and is held by reference,
    // so it must outlive the counter.
    EventCounter(QWidget* widget, QEvent::Type type, int& count) : m_type(type), m_count(count)
    {
        widget->installEventFilter(this);
    }

protected:
    // An event filter runs before the widget handles the event, so a paint is counted as it
    // arrives. The base class returns false, which lets the event go on to the widget.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == m_type) {
            ++m_count;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QEvent::Type m_type;
    int& m_count;
};

} // namespace

// Loads and closes the main window over a settings file in a temporary working folder, and checks
// what loading takes from the file and what closing leaves there. init gives every test an empty
// folder and a fresh GameScript; loadedWindow builds a window over that folder and lets the script
// answer for the server. The usual order is to build the window, write the settings, call load,
// act through the controls, then close. Tests of a restart build a second window over the same
// folders after the first has closed.
class TestLifecycle : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    GameScript game;

    QString inWork(const QString& name) const { return m_dir->filePath(name); }
    // Replaces the whole file at every call. It has to run before load, which is when the settings
    // are read.
    void writeIni(const QByteArray& text) const
    {
        QFile file(inWork(u"tallowmere.ini"_s));
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text);
    }
    // Lasts for the whole run, unlike the working folder, and is handed to every window as its key
    // folder. A second window can therefore read back a password that an earlier one saved.
    QTemporaryDir m_keys;

    // Leaves the call to load to the test, so that settings which need the fixture's port can be
    // written first.
    std::unique_ptr<WindowFixture> loadedWindow()
    {
        auto f = std::make_unique<WindowFixture>(m_keys.path(), m_dir->path());
        // The handler looks at the member on every request, so the script's lists of commands and
        // queries can be checked from the test afterwards.
        f->server.setHandler([this](const QByteArray& r) { return game(r); });
        return f;
    }

private Q_SLOTS:
    void init()
    {
        game = GameScript();
        m_dir = std::make_unique<QTemporaryDir>();
    }
    void cleanup() { m_dir.reset(); }

    void automaticConnectAtLoad()
    {
        auto f = loadedWindow();
        // Written after the window is built, because the port of the fixture's server is known
        // only then, and before load, which acts on it.
        writeIni("[options]\nautoconnect=1\nautoconnectserv=127.0.0.1\nautoconnectport=" +
                 QByteArray::number(f->server.port()) + "\nautoconnectrcon=secret\n");
        f->window->load();
        f->settle();
        QCOMPARE(tagOf(f->find<QPushButton>(u"cmdconnect"_s)), u"YES"_s);
        QCOMPARE(f->find<QComboBox>(u"comserver"_s)->currentText(), u"127.0.0.1"_s);
        // The whole conversation of a connect: three commands and one query. A question added to
        // the connect sequence has to be counted here.
        QCOMPARE(game.commands.size(), 3);
        QCOMPARE(game.queries.size(), 1);
        // Raised around the automatic connect: the status answer stayed out of the pane.
        QVERIFY(!f->pane().contains(u"map: mp_toujane"_s));
        // The game mode is reported although the raw status answer is kept out, so the pane is not
        // simply silent while loading.
        QVERIFY(f->pane().contains(u"Server running game mode [tdm]"_s));
        QVERIFY(!f->link().exchange().busy());
        QVERIFY(!f->state().StartingUp());
        QVERIFY(!f->window->progress().isVisible());
        f->verifyNoUnexpectedBoxes();
    }

    void automaticConnectWithoutPortTriesNothing()
    {
        auto f = loadedWindow();
        writeIni("[options]\nautoconnect=1\nautoconnectserv=10.1.2.3\nautoconnectport=\n"
                 "autoconnectrcon=secret\n");
        // With the port left empty the address and password still go into their fields, but the
        // link is never opened and no box complains.
        f->window->load();
        QCOMPARE(f->find<QComboBox>(u"comserver"_s)->currentText(), u"10.1.2.3"_s);
        QCOMPARE(f->find<PasswordBox>(u"txtPWD"_s)->text(), u"secret"_s);
        QCOMPARE(tagOf(f->find<QPushButton>(u"cmdconnect"_s)), u"NO"_s);
        QVERIFY(!f->link().isOpen());
        f->verifyNoUnexpectedBoxes();
    }

    void unloadWritesTheListAndTheLogs()
    {
        {
            auto f = loadedWindow();
            // The two options lead to different ends below: savercon=1 writes the pane to the Rcon
            // log at close, and savemessages=0 leaves no Messages log at all.
            writeIni("; kept comment\n[options]\nsavercon=1\nsavemessages=0\n");
            f->window->load();
            f->find<QComboBox>(u"comserver"_s)->setEditText(u"10.0.0.5"_s);
            f->find<QComboBox>(u"comport"_s)->setEditText(u"28961"_s);
            f->find<PasswordBox>(u"txtPWD"_s)->setText(u"hunter2"_s);
            // Takes the server, port and password from the three fields just filled, so these have
            // to be set first.
            f->window->savedServers().Saveserver_Click();
            f->outputs().AddOutputText(u"pane text"_s);
            QVERIFY(f->window->close());
            f->verifyNoUnexpectedBoxes();
        }
        const QByteArray ini = fileBytes(inWork(u"tallowmere.ini"_s));
        // Saving the list must keep lines it does not own, such as a comment at the top of the
        // file.
        QVERIFY(ini.startsWith("; kept comment\n"));
        QVERIFY(ini.contains("server1=10.0.0.5"));
        QVERIFY(ini.contains("port1=28961"));
        // The password must not stand in the file as typed, yet the second window below has to get
        // it back.
        QVERIFY2(!ini.contains("hunter2"), ini.constData());
        // The one pane line is written with a carriage return and a line feed at its end.
        QCOMPARE(fileBytes(inWork(LogFiles::baseName(LogFiles::Record::Rcon) + u".log"_s)),
                 QByteArray("pane text\r\n"));
        QVERIFY(!QFile::exists(inWork(LogFiles::baseName(LogFiles::Record::Messages) + u".log"_s)));

        // The next start reads the server back, password and all.
        auto again = loadedWindow();
        again->window->load();
        auto* list = again->find<QListWidget>(u"lstservers"_s);
        QCOMPARE(list->count(), 1);
        QCOMPARE(list->item(0)->text(), u"10.0.0.5:28961"_s);
        list->setCurrentRow(0);
        again->window->savedServers().lstservers_Click();
        QCOMPARE(again->find<PasswordBox>(u"txtPWD"_s)->text(), u"hunter2"_s);
        again->verifyNoUnexpectedBoxes();
    }

    // The window closed while a Populate waits on a server that has stopped
    // answering, the player refresh waiting its turn behind it: the wait gives
    // up at once and the window then goes without a touch of what it has freed.
    void closingInTheMiddleOfAPopulate()
    {
        auto f = loadedWindow();
        f->window->load();
        f->find<QComboBox>(u"comserver"_s)->setEditText(u"127.0.0.1"_s);
        f->find<QComboBox>(u"comport"_s)->setEditText(QString::number(f->server.port()));
        f->find<PasswordBox>(u"txtPWD"_s)->setText(u"secret"_s);
        f->find<QPushButton>(u"cmdconnect"_s)->click();
        QTRY_COMPARE(tagOf(f->find<QPushButton>(u"cmdconnect"_s)), u"YES"_s);
        // The connect must have finished all its questions before the handler is replaced, or the
        // count of asked would include some of them.
        QTRY_VERIFY(!f->link().exchange().busy());

        int asked = 0;
        MainWindow* window = f->window.get();
        // Never answers, so the populate stays waiting. Its first question is the signal that it
        // is truly under way.
        f->server.setHandler([&asked, window](const QByteArray&) {
            if (++asked == 1) {
                // Put off to the next turn of the event loop, so the close does not run inside the
                // server's own handler. The window is the timer's context object, so the call is
                // dropped if the window is destroyed first.
                QTimer::singleShot(0, window, [window] {
                    // Pressed while the first populate is still waiting, so this one has to queue
                    // behind it. The close that follows must discard it.
                    window->players().cmdplypop()->click();
                    window->close();
                });
            }
            return QList<QByteArray>{};
        });
        window->server().cmdservpop()->click();
        // The click only starts the populate: the close comes from its first question.
        QTRY_VERIFY(!f->link().isOpen());
        // One question in all: neither a repeat by the first populate nor anything from the queued
        // player refresh was sent.
        QCOMPARE(asked, 1);
        QVERIFY(!window->progress().isVisible());
        // The populate asked meanwhile is dropped as the window goes: it never runs.
        QVERIFY(!f->link().exchange().busy());
        f->verifyNoUnexpectedBoxes();
        // The window is destroyed while the fixture and its server live on, and then the event
        // loop turns once more: work still queued for the window would run there, and a late
        // question would raise the count.
        f->window.reset();
        QCoreApplication::processEvents();
        QCOMPARE(asked, 1);
        f->verifyNoUnexpectedBoxes();
    }

    void removedServerIsGoneAtTheNextLoad()
    {
        // Three servers with their ports and passwords in matching numbers, so that a wrong
        // pairing after the removal can be seen.
        writeIni("[servers]\nserver1=a.example\nserver2=b.example\nserver3=c.example\n"
                 "[ports]\nport1=1\nport2=2\nport3=3\n[rcon]\nrcon1=p1\nrcon2=p2\nrcon3=p3\n"
                 "[options]\nsavercon=0\nsavemessages=0\n");
        {
            auto f = loadedWindow();
            f->window->load();
            QCOMPARE(f->window->savedServers().SavedServerCount(), 3);
            f->find<QComboBox>(u"comserver"_s)->setEditText(u"b.example"_s);
            f->find<QComboBox>(u"comport"_s)->setEditText(u"2"_s);
            // The entry to remove is the one typed in the server and port fields, here b.example
            // with port 2.
            f->window->savedServers().removeserver_Click();
            auto* list = f->find<QListWidget>(u"lstservers"_s);
            QCOMPARE(list->count(), 2);
            // With b.example gone, row 1 is c.example. Its password must be p3: p2 would mean that
            // the list had closed up without its passwords.
            list->setCurrentRow(1);
            f->window->savedServers().lstservers_Click();
            QCOMPARE(f->find<PasswordBox>(u"txtPWD"_s)->text(), u"p3"_s);
            f->window->close();
        }
        auto again = loadedWindow();
        again->window->load();
        // Counted in a new window, so the removal must have reached the file and not only the list
        // on screen.
        QCOMPARE(again->find<QListWidget>(u"lstservers"_s)->count(), 2);
    }

    void savingAnIncompleteServerIsRefused()
    {
        auto f = loadedWindow();
        f->window->load();
        // Only the password is emptied here; that alone must be enough for the save to be refused.
        f->find<PasswordBox>(u"txtPWD"_s)->clear();
        f->dialogs.expect(u"In complete details"_s);
        f->window->savedServers().Saveserver_Click();
        QCOMPARE(f->dialogs.boxes().constFirst().text,
                 u"Need a Server, Port and password to be present to save"_s);
        f->verifyNoUnexpectedBoxes();
    }

    void failedListWriteIsReportedAndTheLogsAreStillSaved()
    {
        auto f = loadedWindow();
        f->window->load();
        f->find<PasswordBox>(u"txtPWD"_s)->setText(u"pw"_s);
        // A folder where the settings file should be: every write fails, the
        // save's own and the one at exit.
        QVERIFY(QDir(m_dir->path()).mkdir(u"tallowmere.ini"_s));
        // Two failures are announced, one for the save and one for the close. The count of 1 after
        // the save shows that each step reports once.
        f->dialogs.expect(u"INI Write Fail"_s);
        f->dialogs.expect(u"INI Write Fail"_s);
        f->window->savedServers().Saveserver_Click();
        QCOMPARE(f->dialogs.boxes().size(), 1);
        f->window->close();
        QVERIFY(f->dialogs.boxes().constFirst().text.startsWith(
            u"Failed to write new server list to INI file (Server)"_s));
        QVERIFY(f->dialogs.boxes().constFirst().text.contains(u"Error code "_s));
        // The logs are other files: a failed list must not cost them.
        QVERIFY(QFile::exists(inWork(LogFiles::baseName(LogFiles::Record::Rcon) + u".log"_s)));
        QVERIFY(QFile::exists(inWork(LogFiles::baseName(LogFiles::Record::Messages) + u".log"_s)));
        f->verifyNoUnexpectedBoxes();
    }

    void windowComesBackAsItWasLeft()
    {
        WindowFixture::Options options;
        options.keyFolder = m_keys.path();
        options.workDir = m_dir->path();
        // The window's size and split go to a file of their own, beside the keys and outside the
        // working folder.
        options.windowStateFile = m_keys.filePath(u"window.ini"_s);
        QList<int> split;
        {
            WindowFixture f(options);
            f.window->show();
            QVERIFY(QTest::qWaitForWindowExposed(f.window.get()));
            f.window->resize(1030, 700);
            auto* splitter = f.find<QSplitter>(u"splitMain"_s);
            splitter->setSizes({300, 250});
            QCoreApplication::processEvents();
            // The sizes are read back because QSplitter fits the requested 300 and 250 to the
            // height it has. Comparing with the request itself could fail without anything being
            // lost.
            split = splitter->sizes();
            f.window->close();
        }
        // Not in the settings file of the working folder.
        QVERIFY(!fileBytes(inWork(u"tallowmere.ini"_s)).contains("geometry"));
        WindowFixture again(options);
        again.window->show();
        QVERIFY(QTest::qWaitForWindowExposed(again.window.get()));
        QCOMPARE(again.window->size(), QSize(1030, 700));
        QCOMPARE(again.find<QSplitter>(u"splitMain"_s)->sizes(), split);
        again.verifyNoUnexpectedBoxes();
    }

    void deferredPagesAreBuiltAfterTheFirstFrameInTheirPlaces()
    {
        WindowFixture::Options options;
        options.keyFolder = m_keys.path();
        options.workDir = m_dir->path();
        // Asks for a window whose pages are filled in later; the captions have to be there from
        // the start.
        options.deferTabs = true;
        WindowFixture f(options);
        auto* tabs = f.find<QTabWidget>(u"tabMain"_s);
        const QStringList captions{u"Server"_s,     u"COD2 Modes"_s, u"Maps"_s,     u"Weapons"_s,
                                   u"Players"_s,    u"Mods"_s,       u"Messages"_s, u"Misc"_s,
                                   u"COD2 other"_s, u"Journal"_s,    u"Servers"_s};
        QStringList shown;
        for (int i = 0; i < tabs->count(); ++i) {
            shown.append(shownCaption(tabs->tabText(i)));
        }
        QCOMPARE(shown, captions);
        // The first frame has the pages' captions only, not even the page on show.
        QVERIFY(!f.window->findChild<QWidget*>(u"cmdservpop"_s));
        QVERIFY(!f.window->findChild<QWidget*>(u"cmdplypop"_s));
        f.window->show();
        // Only asks for the load. It runs once the shown window has painted, which is why the next
        // check waits.
        f.window->loadAfterFirstFrame();
        QTRY_VERIFY(f.window->findChild<QWidget*>(u"cmdplypop"_s));
        shown.clear();
        for (int i = 0; i < tabs->count(); ++i) {
            shown.append(shownCaption(tabs->tabText(i)));
        }
        QCOMPARE(shown, captions);
        // Putting pages into a tab widget can shift its current index, so the page on show is
        // checked again after the late ones have arrived.
        QCOMPARE(tabs->currentIndex(), 0);
        QCOMPARE(f.window->pageOnShow(), &f.window->server());
        QVERIFY(f.window->findChild<QWidget*>(u"cmdservpop"_s));
        QVERIFY(f.window->findChild<QWidget*>(u"cmdpopwep"_s));
        QVERIFY(f.window->findChild<QWidget*>(u"lblmods"_s));
        // The load ran: the settings file was read (the prefix box has its default).
        QCOMPARE(f.find<QLineEdit>(u"txtprefix"_s)->text(), u"RemoteUser"_s);
        // The menus that work the late pages reach them.
        QVERIFY(f.find<QAction>(u"gmsd"_s)->isEnabled());
        f.verifyNoUnexpectedBoxes();
    }

    // What waits for the first frame runs after it, in the order given; what
    // comes later runs at the next turn of the event loop.
    void workAfterTheFirstFrameRunsInItsOrder()
    {
        WindowFixture f;
        int paints = 0;
        EventCounter counter(f.window.get(), QEvent::Paint, paints);
        QStringList done;
        // Makes a piece of work that notes its name and whether a paint has been seen: "first" run
        // with paints at 0 would be noted as "first before". The name is captured by value because
        // the work runs after record has returned.
        const auto record = [&](const QString& name) {
            return [&, name] { done.append(name + (paints > 0 ? u" after"_s : u" before"_s)); };
        };
        f.window->afterFirstFrame(record(u"first"_s));
        f.window->afterFirstFrame(record(u"second"_s));
        // The window is not shown yet, so even a turn of the event loop must not run the waiting
        // work.
        QCoreApplication::processEvents();
        QVERIFY(done.isEmpty());
        f.window->show();
        QTRY_COMPARE(done, (QStringList{u"first after"_s, u"second after"_s}));
        f.window->afterFirstFrame(record(u"later"_s));
        // Still 2 right after the call: work given after the first frame is queued too, and not
        // run from within afterFirstFrame.
        QCOMPARE(done.size(), 2);
        QTRY_COMPARE(done.size(), 3);
        QCOMPARE(done.last(), u"later after"_s);
        f.verifyNoUnexpectedBoxes();
    }

    void twoServersOnOneHostAreTwoEntries()
    {
        auto f = loadedWindow();
        f->window->load();
        f->find<PasswordBox>(u"txtPWD"_s)->setText(u"pw"_s);
        f->find<QComboBox>(u"comserver"_s)->setEditText(u"127.0.0.1"_s);
        // Same host and password, so the port alone must make the second one a separate entry.
        for (const QString& port : {u"28960"_s, u"28961"_s}) {
            f->find<QComboBox>(u"comport"_s)->setEditText(port);
            f->window->savedServers().Saveserver_Click();
        }
        auto* list = f->find<QListWidget>(u"lstservers"_s);
        QCOMPARE(list->count(), 2);
        QCOMPARE(list->item(1)->text(), u"127.0.0.1:28961"_s);
        // The exact same one again is refused with a word, not in silence.
        f->dialogs.expect(u"Already saved"_s);
        f->window->savedServers().Saveserver_Click();
        QCOMPARE(f->dialogs.boxes().constLast().text,
                 u"127.0.0.1:28961 is already in the Saved List"_s);
        // The refusal must also leave the list as it was.
        QCOMPARE(list->count(), 2);
        f->verifyNoUnexpectedBoxes();
    }

    void arrowKeysInTheSavedListPickAsAClickDoes()
    {
        auto f = loadedWindow();
        writeIni("[servers]\nserver1=10.0.0.1\nserver2=10.0.0.2\n[ports]\nport1=28960\n"
                 "port2=28961\n[rcon]\nrcon1=one\nrcon2=two\n");
        f->window->load();
        // Filling the list picked nothing.
        QCOMPARE(f->find<QComboBox>(u"comserver"_s)->currentText(), u"127.0.0.1"_s);
        f->window->show();
        // The key press below goes to the list as the focused control, and a widget has the focus
        // only in an active window.
        QVERIFY(QTest::qWaitForWindowActive(f->window.get()));
        auto* list = f->find<QListWidget>(u"lstservers"_s);
        list->setFocus();
        // Changing the current row is enough to fill the fields; no click handler is called in
        // this test.
        list->setCurrentRow(0);
        QCOMPARE(f->find<QComboBox>(u"comserver"_s)->currentText(), u"10.0.0.1"_s);
        QTest::keyClick(list, Qt::Key_Down);
        QCOMPARE(f->find<QComboBox>(u"comserver"_s)->currentText(), u"10.0.0.2"_s);
        QCOMPARE(f->find<QComboBox>(u"comport"_s)->currentText(), u"28961"_s);
        QCOMPARE(f->find<PasswordBox>(u"txtPWD"_s)->text(), u"two"_s);
        f->verifyNoUnexpectedBoxes();
    }

    void menusHaveEveryEntryInOrder()
    {
        auto f = loadedWindow();
        // Entries are object names in menu order, with "-" for a separator. The comparison is
        // case-sensitive, so COMMFFON and commFFOFF have to stay spelt as they are.
        const QList<QPair<QString, QStringList>> menus = {
            {u"File"_s,
             {u"Saveserver"_s, u"removeserver"_s, u"-"_s, u"savemessages"_s, u"clearmessage"_s,
              u"savercon"_s, u"clearrcon"_s, u"-"_s, u"mpref"_s, u"-"_s, u"Exit"_s}},
            {u"Common Tasks"_s,
             {u"commmap_restart"_s, u"commmap_rotate"_s, u"-"_s, u"COMMFFON"_s, u"commFFOFF"_s,
              u"commFFREFL"_s, u"commFFSHARE"_s}},
            {u"Game mode switch"_s, {u"gmsd"_s, u"gmctf"_s, u"gmdm"_s, u"gmtdm"_s, u"gmhq"_s}},
            // The keys of the common actions, ahead of Help.
            {u"Server"_s,
             {u"mconnect"_s, u"mstatus"_s, u"-"_s, u"mpopulate"_s, u"mrefreshplayers"_s}},
            {u"Help"_s, {u"mhelpsite"_s, u"mhelpforum"_s, u"-"_s, u"helpabout"_s, u"helpinfo"_s}},
        };
        const QList<QAction*> bar = f->window->menuBar()->actions();
        // Compared before the loop, so that every index m is valid in both lists.
        QCOMPARE(bar.size(), menus.size());
        for (int m = 0; m < menus.size(); ++m) {
            // Each with its Alt letter.
            QVERIFY(bar[m]->text().contains(u'&'));
            // text() returns a copy, so removing the mnemonic sign here does not change the menu.
            QCOMPARE(bar[m]->text().remove(u'&'), menus[m].first);
            QStringList names;
            for (const QAction* a : bar[m]->menu()->actions()) {
                names.append(a->isSeparator() ? u"-"_s : a->objectName());
            }
            QCOMPARE(names, menus[m].second);
        }
        // A doubled ampersand is how Qt writes a literal one, so the entry shows as "Search &
        // Destroy".
        QCOMPARE(withoutMnemonic(f->find<QAction>(u"gmsd"_s)->text()), u"Search && Destroy"_s);
        QCOMPARE(withoutMnemonic(f->find<QAction>(u"helpinfo"_s)->text()),
                 u"Version 1.0.0 - 10/Nov/2005"_s);
        const QStringList tabs = {u"Server"_s,     u"COD2 Modes"_s, u"Maps"_s,     u"Weapons"_s,
                                  u"Players"_s,    u"Mods"_s,       u"Messages"_s, u"Misc"_s,
                                  u"COD2 other"_s, u"Journal"_s,    u"Servers"_s};
        auto* strip = f->find<QTabWidget>(u"tabMain"_s);
        // The count comes first here too: a page too many would otherwise go unnoticed, as the
        // loop runs over the expected captions.
        QCOMPARE(strip->count(), tabs.size());
        for (int i = 0; i < tabs.size(); ++i) {
            QCOMPARE(shownCaption(strip->tabText(i)), tabs[i]);
        }
        QCOMPARE(f->window->windowTitle(), u"Tallowmere"_s);
        QCOMPARE(f->window->objectName(), u"Main"_s);
    }
};

QTEST_MAIN(TestLifecycle)
#include "tst_lifecycle.moc"
