// The actions on several servers at once, from the Servers tab, against practice
// servers on 127.0.0.1: one that answers, one with another password than the one
// saved, one silent and one saved without a password.
#include "fleet/FleetRun.h"
#include "gui/WindowFixture.h"
#include "practice-server/PracticeServer.h"
#include "support/TestFiles.h"
#include "ui/fleet/FleetBar.h"
#include "ui/fleet/FleetResultsWindow.h"

#include <QAbstractProxyModel>
#include <QItemSelectionModel>
#include <QLabel>
#include <QListWidget>
#include <QSignalSpy>
#include <QTableView>
#include <QTableWidget>

using namespace Qt::StringLiterals;

// Presses the fleet buttons in a real window and checks both sides of each run: what the dialogs,
// results window and log show, and which commands reached the practice servers. init() starts four
// servers, writes their ports and saved passwords to an ini file and loads it, so the saved order
// there is the one select() counts by. A test queues its dialog answers, clicks a button, then
// lets outcomes() wait for the run before it compares anything. Where nothing may be sent, a test
// looks for the absence of a results window instead.
class TestFleet : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<WindowFixture> f;
    std::unique_ptr<PracticeServer> alpha;
    std::unique_ptr<PracticeServer> bravo;
    std::unique_ptr<PracticeServer> silent;
    std::unique_ptr<PracticeServer> bare;

    // The server runs on the fixture's clock, so f must be set before this is called. Port 0 lets
    // the system pick a free port, which is then known only through port(). A failed listen ends
    // the whole program, because QVERIFY cannot be used in a function that returns a value.
    std::unique_ptr<PracticeServer> server(QByteArray password, bool quiet = false)
    {
        PracticeOptions options;
        options.clock = &f->clock;
        options.simulate = false;
        options.password = std::move(password);
        options.faults.silent = quiet;
        options.loadSeconds = 2.0;
        auto s = std::make_unique<PracticeServer>(options);
        if (!s->listen(QHostAddress(QHostAddress::LocalHost), 0)) {
            qFatal("no port");
        }
        return s;
    }
    // Gives the text the results grid has in its first column, so it serves as the key into the
    // map from outcomes().
    static QString address(const PracticeServer& s)
    {
        return u"127.0.0.1:"_s + QString::number(s.port());
    }
    QTableView* table() const { return f->find<QTableView>(u"msfservers"_s); }
    FleetBar* bar() const { return f->window->findChild<FleetBar*>(); }
    // Selects the rows of these servers (saved in the order alpha, bravo, silent, bare).
    void select(std::initializer_list<const PracticeServer*> servers) const
    {
        // The selections below add to what is there, so rows left from an earlier selection would
        // otherwise join the run.
        table()->clearSelection();
        const QList<const PracticeServer*> order = {alpha.get(), bravo.get(), silent.get(),
                                                    bare.get()};
        // The view's row numbers are the proxy's and may differ from the saved order, so each
        // position is looked up in the source model and mapped. For silent, indexOf gives 2, and
        // source row 2 is mapped to wherever the view shows it.
        auto* proxy = qobject_cast<QAbstractProxyModel*>(table()->model());
        QVERIFY(proxy);
        for (const PracticeServer* s : servers) {
            const QModelIndex row =
                proxy->mapFromSource(proxy->sourceModel()->index(order.indexOf(s), 0));
            table()->selectionModel()->select(row, QItemSelectionModel::Select |
                                                       QItemSelectionModel::Rows);
        }
    }
    void click(const char* name) const { f->find<QPushButton>(QString::fromLatin1(name))->click(); }
    // Waits for the results window's run to end; the outcome shown per address.
    QMap<QString, QString> outcomes() const
    {
        // QTRY_VERIFY leaves its function with a bare return when it fails, which a function
        // returning a map does not allow, hence the lambda. It handles events while it waits, so
        // the run can go on. A timeout leaves only the lambda, and the code below still runs.
        [&] {
            QTRY_VERIFY_WITH_TIMEOUT(bar()->results() && bar()->results()->run().isFinished(),
                                     30000);
        }();
        QMap<QString, QString> shown;
        // After a timeout there may be no window. The empty map then makes the caller's
        // comparisons fail instead of a null pointer being followed.
        if (!bar()->results()) {
            return shown;
        }
        auto* grid = bar()->results()->findChild<QTableWidget*>(u"msffleet"_s);
        // Column 0 holds the address and column 2 the outcome. The servers listen on different
        // ports, so no row overwrites another in the map.
        for (int r = 0; r < grid->rowCount(); ++r) {
            shown.insert(grid->item(r, 0)->text(), grid->item(r, 2)->text());
        }
        return shown;
    }

private Q_SLOTS:
    // Qt Test runs this before each test function and each data row, so a run starts with new
    // servers, no recorded commands and no results window.
    void init()
    {
        f = std::make_unique<WindowFixture>();
        alpha = server("practice");
        bravo = server("another");
        silent = server("practice", true);
        bare = server("practice");
        QByteArray ini = "[servers]\r\n";
        QByteArray ports = "[ports]\r\n";
        QByteArray rcon = "[rcon]\r\n";
        // The ini keys count from 1 while table rows and entries count from 0: alpha is server1,
        // port1 and rcon1, but row 0.
        int k = 1;
        for (const PracticeServer* s : {alpha.get(), bravo.get(), silent.get(), bare.get()}) {
            const QByteArray n = QByteArray::number(k++);
            ini += "server" + n + "=127.0.0.1\r\n";
            ports += "port" + n + '=' + QByteArray::number(s->port()) + "\r\n";
            // The saved password is "practice" for bravo too, while bravo itself expects
            // "another"; that mismatch is what produces its refusal.
            rcon += "rcon" + n + '=' + (s == bare.get() ? "" : "practice") + "\r\n";
        }
        // The file must be in place before load() reads it. Only the first two servers get labels.
        putFile(f->filePath(u"tallowmere.ini"_s),
                ini + ports + rcon + "[labels]\r\nlabel1=Alpha\r\nlabel2=Bravo\r\n");
        f->window->load();
        // select() relies on one row for each saved server, so a file read only in part is caught
        // here.
        QCOMPARE(table()->model()->rowCount(), 4);
        QVERIFY(bar());
    }
    void cleanup()
    {
        f->verifyNoUnexpectedBoxes();
        f.reset();
        alpha.reset();
        bravo.reset();
        silent.reset();
        bare.reset();
    }

    void aSayOnEveryServerShowsEachOutcome()
    {
        click("cmdfleetall");
        // Entries are positions in the saved order, counted from 0.
        QCOMPARE(bar()->selectedEntries(), (QList<int>{0, 1, 2, 3}));
        // Both answers are queued before the click, because the boxes come up while click() is
        // still running. The text is asked for first, the confirmation second.
        f->dialogs.expectInput(u"Restart in five minutes"_s);
        f->dialogs.expect(u"Say"_s, DialogService::Answer::Yes);
        click("cmdfleetsay");
        const QMap<QString, QString> shown = outcomes();
        QCOMPARE(shown.value(address(*alpha)), u"answered"_s);
        QCOMPARE(shown.value(address(*bravo)), u"password refused"_s);
        QCOMPARE(shown.value(address(*silent)), u"no answer"_s);
        QCOMPARE(shown.value(address(*bare)), u"no password"_s);
        // The total counts all four selected servers, including the one nothing was sent to.
        QCOMPARE(bar()->results()->summary(),
                 u"1 of 4 answered; 1 no answer; 1 password refused; 1 no password"_s);

        // The confirmation named every server first, and the one it leaves out.
        const ScriptedDialogs::Box& asked = f->dialogs.boxes().last();
        QCOMPARE(asked.buttons, DialogService::Buttons::YesNo);
        // Four are selected and bare is left out, which leaves 3.
        QVERIFY(asked.text.contains(u"these 3 servers"_s));
        for (const PracticeServer* s : {alpha.get(), bravo.get(), silent.get(), bare.get()}) {
            QVERIFY2(asked.text.contains(address(*s)), qPrintable(asked.text));
        }
        QVERIFY(asked.text.contains(u"Alpha (%1)"_s.arg(address(*alpha))));
        // Standing after the heading puts bare's address in the list of servers left out, not
        // among those asked.
        QVERIFY(asked.text.indexOf(address(*bare)) >
                asked.text.indexOf(u"Not sent (not saved with a password)"_s));

        QCOMPARE(alpha->ranCommands().size(), 1);
        // Only the start and the end are compared, so the test does not fix what stands between
        // "say " and the typed text.
        QVERIFY(alpha->ranCommands().constFirst().startsWith("say "));
        QVERIFY(alpha->ranCommands().constFirst().endsWith("Restart in five minutes"));
        QVERIFY(bravo->ranCommands().isEmpty());
        // Nothing at all went to the server without a saved password.
        QVERIFY(bare->ranCommands().isEmpty());
        auto* log = f->find<QListWidget>(u"lstmessages"_s);
        QVERIFY(!log->findItems(u"Say on 3 servers: say"_s, Qt::MatchContains).isEmpty());
        // The closing line is waited for, as it may reach the log a little after the run counts as
        // finished.
        QTRY_VERIFY(
            !log->findItems(u"Say on 3 servers: 1 of 4 answered"_s, Qt::MatchContains).isEmpty());
    }

    // An empty "typed" means the action opens no input box, as with Restart map. "ran" is the
    // exact command expected at the server: typing server.cfg for Exec config must arrive as "exec
    // server.cfg".
    void eachActionSendsItsCommand_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QByteArray>("ran");
        QTest::newRow("rcon") << u"cmdfleetrcon"_s << u"g_gametype"_s << u"Rcon command"_s
                              << QByteArray("g_gametype");
        QTest::newRow("exec") << u"cmdfleetexec"_s << u"server.cfg"_s << u"Exec config"_s
                              << QByteArray("exec server.cfg");
        QTest::newRow("restart") << u"cmdfleetrestart"_s << QString() << u"Restart map"_s
                                 << QByteArray("map_restart");
        QTest::newRow("load map") << u"cmdfleetmap"_s << u"mp_carentan"_s << u"Load map"_s
                                  << QByteArray("map mp_carentan");
    }
    void eachActionSendsItsCommand()
    {
        QFETCH(QString, button);
        QFETCH(QString, typed);
        QFETCH(QString, title);
        QFETCH(QByteArray, ran);
        select({alpha.get(), bare.get()});
        if (!typed.isEmpty()) {
            f->dialogs.expectInput(typed);
        }
        f->dialogs.expect(title, DialogService::Answer::Yes);
        f->find<QPushButton>(button)->click();
        const QMap<QString, QString> shown = outcomes();
        QCOMPARE(shown.size(), 2);
        QCOMPARE(shown.value(address(*alpha)), u"answered"_s);
        QCOMPARE(shown.value(address(*bare)), u"no password"_s);
        // Comparing the whole list also rules out a repeated or additional command.
        QCOMPARE(alpha->ranCommands(), QList<QByteArray>{ran});
        // Of the two selected servers only alpha can be sent to, so the confirmation uses the
        // singular.
        QVERIFY(f->dialogs.boxes().last().text.contains(u"this server"_s));
    }

    void noAnswerAtTheConfirmationSendsNothing()
    {
        select({alpha.get()});
        f->dialogs.expect(u"Restart map"_s, DialogService::Answer::No);
        click("cmdfleetrestart");
        QVERIFY(!bar()->results());
        // Cancelling the input box asks nothing further.
        f->dialogs.expectInput(QString());
        click("cmdfleetsay");
        // Nothing left pending shows that the input box really came up and took the scripted
        // cancel.
        QCOMPARE(f->dialogs.pending(), 0);
        QVERIFY(!bar()->results());
        QVERIFY(alpha->ranCommands().isEmpty());
    }

    // "text" is only a part of the message the box must contain. In the first row nothing is
    // typed, because the refusal comes before any input box.
    void refusals_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("selected");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("text");
        QTest::newRow("nothing selected") << u"cmdfleetsay"_s << QString() << false
                                          << FleetBar::noSelectionTitle() << u"Select one"_s;
        // A semicolon separates console commands, so this input would run "quit" after the map
        // change.
        QTest::newRow("a map name that is two commands")
            << u"cmdfleetmap"_s << u"mp_toujane; quit"_s << true << u"Load map"_s
            << u"Not a map name"_s;
        QTest::newRow("a file name with a blank") << u"cmdfleetexec"_s << u"my server.cfg"_s << true
                                                  << u"Exec config"_s << u"Not a file name"_s;
    }
    void refusals()
    {
        QFETCH(QString, button);
        QFETCH(QString, typed);
        QFETCH(bool, selected);
        QFETCH(QString, title);
        QFETCH(QString, text);
        if (selected) {
            select({alpha.get()});
        }
        if (!typed.isEmpty()) {
            f->dialogs.expectInput(typed);
        }
        // No answer is given here because a refusal is a plain notice, not a question.
        f->dialogs.expect(title);
        f->find<QPushButton>(button)->click();
        QCOMPARE(f->dialogs.pending(), 0);
        QVERIFY2(f->dialogs.boxes().last().text.contains(text),
                 qPrintable(f->dialogs.boxes().last().text));
        QVERIFY(!bar()->results());
        QVERIFY(alpha->ranCommands().isEmpty());
    }

    void onlyServersWithoutPasswordSendsNothing()
    {
        select({bare.get()});
        // The notice has the same title as the usual confirmation, so its text is checked below to
        // tell them apart.
        f->dialogs.expect(u"Restart map"_s);
        click("cmdfleetrestart");
        QVERIFY(f->dialogs.boxes().last().text.contains(u"nothing is sent"_s));
        QVERIFY(!bar()->results());
    }

    void theConnectedServerIsAskedOnItsOwnLine()
    {
        f->find<QComboBox>(u"comserver"_s)->setEditText(u"127.0.0.1"_s);
        f->find<QComboBox>(u"comport"_s)->setEditText(QString::number(alpha->port()));
        f->find<QLineEdit>(u"txtPWD"_s)->setText(u"practice"_s);
        click("cmdconnect");
        f->settle();
        QVERIFY(f->state().connected());
        // The spy is created after connecting has settled, so it counts only operations that end
        // from here on.
        QSignalSpy ended(&f->link().exchange(), &Exchange::operationEnded);
        // Drops whatever connecting made alpha run, so that the list below holds the fleet command
        // alone.
        alpha->clearRanCommands();
        select({alpha.get(), bravo.get()});
        f->dialogs.expectInput(u"sv_hostname"_s);
        f->dialogs.expect(u"Rcon command"_s, DialogService::Answer::Yes);
        click("cmdfleetrcon");
        const QMap<QString, QString> shown = outcomes();
        QCOMPARE(shown.value(address(*alpha)), u"answered"_s);
        QCOMPARE(shown.value(address(*bravo)), u"password refused"_s);
        QCOMPARE(alpha->ranCommands(), QList<QByteArray>{"sv_hostname"});
        // It went through the window's line, as one operation of it.
        QCOMPARE(ended.size(), 1);
        // The title is the signal's second argument. It says 2 servers because both have a saved
        // password, even though bravo refuses its one.
        QCOMPARE(ended.constFirst().at(1).toString(), u"Rcon command on 2 servers"_s);
        // The refusal by bravo must not cost the window its connection to alpha.
        QVERIFY(f->state().connected());
    }
};

QTEST_MAIN(TestFleet)
#include "tst_fleet.moc"
