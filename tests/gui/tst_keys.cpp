// The keys of the main window: each menu opens with Alt and its letter, the
// common actions have shortcuts shown in their menu entries and in the
// tool-tips of the buttons they press, and after a box or another window of the
// program closes the focus is back on the control the admin was using.
#include "gui/WindowFixture.h"
#include "support/Captions.h"
#include "ui/players/PlayersTab.h"
#include "ui/toolkit/FlexGrid.h"
#include "ui/toolkit/MessageBoxService.h"
#include "ui/toolkit/ShortcutHint.h"

#include <QAction>
#include <QApplication>
#include <QHelpEvent>
#include <QMenu>
#include <QMessageBox>
#include <QTabWidget>
#include <QTimer>
#include <QToolTip>

using namespace Qt::StringLiterals;

// Sends key presses to a shown main window and checks their effect where it ends: the control with
// the focus, the command the fixture's server received, or the boxes its dialogs recorded. Every
// test and data row gets its own window from init, which waits until the window is active and its
// first focus has settled. The _data functions supply rows to the test of the same name. Pages are
// picked by caption through showPage. Checks that depend on queued work use the QTRY macros, which
// keep the event loop turning while they wait.
class TestKeys : public QObject
{
    Q_OBJECT

    std::unique_ptr<WindowFixture> f;

    QTabWidget* tabs() const { return f->find<QTabWidget>(u"tabMain"_s); }
    void showPage(const QString& caption) const
    {
        // Looks the page up by caption, so the rows do not depend on the order of the tabs. A
        // caption that no tab has leaves the current page as it is.
        for (int i = 0; i < tabs()->count(); ++i) {
            if (shownCaption(tabs()->tabText(i)) == caption) {
                tabs()->setCurrentIndex(i);
            }
        }
    }

private Q_SLOTS:
    void init()
    {
        f = std::make_unique<WindowFixture>();
        f->openTowardsServer();
        f->window->show();
        QVERIFY(QTest::qWaitForWindowActive(f->window.get()));
        // The window starts at the server address (a step queued by the activation).
        QCoreApplication::processEvents();
        // Tests that set the focus themselves rely on this wait: the queued step would otherwise
        // run later and take the focus from the control they chose.
        QTRY_COMPARE(QApplication::focusWidget(), f->find<QWidget>(u"comserver"_s));
    }
    void cleanup()
    {
        // Has to come before the reset, since the record of boxes goes with the fixture.
        f->verifyNoUnexpectedBoxes();
        f.reset();
    }

    // Tab leaves the player grid for the next control, Shift+Tab for the one
    // before; it never walks the cells and so never moves the selection.
    void tabLeavesThePlayerGrid()
    {
        showPage(u"Players"_s);
        FlexGrid* grid = f->window->players().msfplayers();
        for (int i = 0; i < 3; ++i) {
            // A row is given as one text with a tab between its cells: for 4 columns this makes
            // "x", tab, "x", tab, "x", tab, "x".
            grid->addGridRow(QStringList(grid->columnCount(), u"x"_s).join(u'\t'));
        }
        grid->setGridRow(2);
        grid->setFocus();
        QTRY_VERIFY(grid->hasFocus());
        QTest::keyClick(grid, Qt::Key_Tab);
        QTRY_VERIFY(!grid->hasFocus());
        QCOMPARE(grid->gridRow(), 2);
        grid->setFocus();
        QTRY_VERIFY(grid->hasFocus());
        // Qt reports Shift+Tab as Key_Backtab with the Shift modifier, not as Key_Tab, so this is
        // the event a real keyboard would give.
        QTest::keyClick(grid, Qt::Key_Backtab, Qt::ShiftModifier);
        QTRY_VERIFY(!grid->hasFocus());
        QCOMPARE(grid->gridRow(), 2);
    }

    void menusOpenWithAltAndTheirLetter_data()
    {
        QTest::addColumn<QString>("menu");
        QTest::addColumn<int>("key");
        QTest::newRow("File") << u"mnufile"_s << int(Qt::Key_F);
        QTest::newRow("Common Tasks") << u"mnucommon"_s << int(Qt::Key_C);
        QTest::newRow("Game mode switch") << u"mnugamemode"_s << int(Qt::Key_G);
        // The letter need not be the first of the caption: Server opens with Alt+R.
        QTest::newRow("Server") << u"mnukeys"_s << int(Qt::Key_R);
        QTest::newRow("Help") << u"mnuhelp"_s << int(Qt::Key_H);
    }
    void menusOpenWithAltAndTheirLetter()
    {
        QFETCH(QString, menu);
        QFETCH(int, key);
        auto* shown = f->find<QMenu>(menu);
        // Makes sure that the key opens the menu, and that it was not already open.
        QVERIFY(!shown->isVisible());
        QTest::keyClick(f->window.get(), Qt::Key(key), Qt::AltModifier);
        QTRY_VERIFY(shown->isVisible());
        shown->close();
    }

    // Each key works through the button it names, on the page on show.
    void keysPressTheirButtons_data()
    {
        // An empty box means that no box may come, and an empty command means that no request is
        // checked. The Populate and refresh rows run unconnected on purpose: the "Not Connected"
        // box is the sign that the key reached its action.
        QTest::addColumn<QString>("page");
        QTest::addColumn<QKeySequence>("key");
        QTest::addColumn<QString>("box");
        QTest::addColumn<QByteArray>("command");
        QTest::newRow("Get Status")
            << u"Maps"_s << QKeySequence(u"Ctrl+T"_s) << QString() << QByteArray("Status");
        QTest::newRow("Populate, Players")
            << u"Players"_s << QKeySequence(u"F5"_s) << u"Not Connected"_s << QByteArray();
        QTest::newRow("Populate, Server")
            << u"Server"_s << QKeySequence(u"F5"_s) << u"Not Connected"_s << QByteArray();
        QTest::newRow("Populate, Weapons")
            << u"Weapons"_s << QKeySequence(u"F5"_s) << u"Not Connected"_s << QByteArray();
        QTest::newRow("Populate, Maps")
            << u"Maps"_s << QKeySequence(u"F5"_s) << u"Not Connected"_s << QByteArray();
        QTest::newRow("Populate, COD2 other")
            << u"COD2 other"_s << QKeySequence(u"F5"_s) << u"Not Connected"_s << QByteArray();
        QTest::newRow("Populate, COD2 Modes")
            << u"COD2 Modes"_s << QKeySequence(u"F5"_s) << u"Not Connected"_s << QByteArray();
        // Mods has nothing for F5 to press, so the key must pass without a box.
        QTest::newRow("Populate, a page without one")
            << u"Mods"_s << QKeySequence(u"F5"_s) << QString() << QByteArray();
        // Ctrl+R is tied to the player list and not to the page on show, unlike F5, so it has to
        // work from Misc.
        QTest::newRow("Refresh player list, from another page")
            << u"Misc"_s << QKeySequence(u"Ctrl+R"_s) << u"Not Connected"_s << QByteArray();
    }
    void keysPressTheirButtons()
    {
        QFETCH(QString, page);
        QFETCH(QKeySequence, key);
        QFETCH(QString, box);
        QFETCH(QByteArray, command);
        f->server.setHandler([](const QByteArray&) {
            return QList<QByteArray>{UdpResponder::print("map: mp_toujane\n")};
        });
        showPage(page);
        // A key that sends needs the connection, as its button does.
        if (!command.isEmpty()) {
            // Sets the connected state directly instead of pressing Connect, so the questions a
            // connect asks do not add to the single request counted below.
            f->state().setConnected(u"127.0.0.1"_s, QString::number(f->server.port()));
        }
        // Announced before the key is sent, because the box can open while the key is still being
        // handled.
        if (!box.isEmpty()) {
            f->dialogs.expect(box);
        }
        QTest::keySequence(f->window.get(), key);
        f->settle();
        if (!command.isEmpty()) {
            // A failed comparison returns from the test, so element 0 is read only when exactly
            // one request has arrived.
            QTRY_COMPARE(f->server.received().size(), 1);
            QCOMPARE(UdpResponder::command(f->server.received()[0].bytes), command);
        }
        QCOMPARE(f->dialogs.pending(), 0);
        // With pending() at 0 the announced box has come; this count also rules out a second one,
        // or one in a row that names none.
        QCOMPARE(f->dialogs.boxes().size(), box.isEmpty() ? 0 : 1);
    }

    void connectKeyConnectsAndDisconnects()
    {
        // Connecting asks several different things, so the reply is chosen by the request: a
        // server query gets a statusResponse, the status command gets the map line, and other
        // commands get an empty print.
        f->server.setHandler([](const QByteArray& request) {
            if (request.contains("getstatus")) {
                return QList<QByteArray>{"\xff\xff\xff\xffstatusResponse\n\\sv_"
                                         "hostname\\Practice\\mapname\\mp_toujane\n"};
            }
            // The table for status, as the game prints it; nothing for the rest.
            if (UdpResponder::command(request) == "status") {
                return QList<QByteArray>{UdpResponder::print("map: mp_toujane\n")};
            }
            return QList<QByteArray>{UdpResponder::print("")};
        });
        f->dialogs.allow(u"Connected"_s);
        auto* connect = f->find<QPushButton>(u"cmdconnect"_s);
        QTest::keySequence(f->window.get(), QKeySequence(u"Ctrl+Shift+C"_s));
        // The button keeps the connection state as text in its Tag property: YES when connected,
        // NO when not. The same key toggles between them.
        QTRY_COMPARE(connect->property("Tag").toString(), u"YES"_s);
        // Lets the work of the connect finish, so the second press meets a completed connection
        // and not one still asking its questions.
        f->settle();
        QTest::keySequence(f->window.get(), QKeySequence(u"Ctrl+Shift+C"_s));
        QTRY_COMPARE(connect->property("Tag").toString(), u"NO"_s);
    }

    void tipsAndMenusShowTheKeys_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("tip");
        QTest::newRow("Connect")
            << u"cmdconnect"_s << u"Connect to the server, or disconnect from it (Ctrl+Shift+C)"_s;
        QTest::newRow("Get Status") << u"cmdstatus"_s << u"Get Status (Ctrl+T)"_s;
        // Two keys lead to this button, so its tip lists both: F5 while its page is on show, and
        // Ctrl+R from elsewhere.
        QTest::newRow("Players") << u"cmdplypop"_s
                                 << u"Get current player list from server (F5, Ctrl+R)"_s;
        QTest::newRow("Weapons")
            << u"cmdpopwep"_s
            << u"Check existing settings on server and sets below fields up (F5)"_s;
        QTest::newRow("Server")
            << u"cmdservpop"_s
            << u"Check existing settings on server and sets below fields up (F5)"_s;
        // No tip of its own: its caption.
        QTest::newRow("Maps") << u"cmdpopmaps"_s << u"Populate from server (F5)"_s;
        QTest::newRow("COD2 Modes")
            << u"cmdmodespop"_s
            << u"Read the limits of every game mode from the server into the fields (F5)"_s;
    }
    void tipsAndMenusShowTheKeys()
    {
        QFETCH(QString, button);
        QFETCH(QString, tip);
        auto* control = f->find<QPushButton>(button);
        QCOMPARE(ShortcutHint::tipOf(control), tip);
        // The shown tip, where the mouse rests on the button.
        showPage(shownCaption(
            qobject_cast<QTabWidget*>(tabs())->tabText(tabs()->indexOf([control, this] {
                // Climbs from the button to the ancestor that is itself a tab page. A button
                // outside the tabs ends at null, for which indexOf gives -1 and tabText an empty
                // text, so no page is changed.
                QWidget* w = control;
                while (w && tabs()->indexOf(w) < 0) {
                    w = w->parentWidget();
                }
                return w;
            }()))));
        // Sent by hand, so the test needs neither a mouse pointer nor the hover delay. The two
        // positions are the same point, in the button's and in screen coordinates.
        QHelpEvent help(QEvent::ToolTip, QPoint(2, 2), control->mapToGlobal(QPoint(2, 2)));
        QApplication::sendEvent(control, &help);
        QTRY_COMPARE(QToolTip::text(), tip);
        // The Weapons and Server rows expect the same text, so a tip left showing could let the
        // later row pass without a tip of its own.
        QToolTip::hideText();
        // The menu entries name the same keys.
        QCOMPARE(f->find<QAction>(u"mconnect"_s)->shortcut(), QKeySequence(u"Ctrl+Shift+C"_s));
        QCOMPARE(f->find<QAction>(u"mstatus"_s)->shortcut(), QKeySequence(u"Ctrl+T"_s));
        QCOMPARE(f->find<QAction>(u"mpopulate"_s)->shortcut(), QKeySequence(u"F5"_s));
        QCOMPARE(f->find<QAction>(u"mrefreshplayers"_s)->shortcut(), QKeySequence(u"Ctrl+R"_s));
    }

    // Not to the server address: back to where the admin was.
    void focusComesBackAfterAWindowOfTheProgram_data()
    {
        QTest::addColumn<bool>("realBox");
        QTest::newRow("preferences window") << false;
        QTest::newRow("message box") << true;
    }
    // The offscreen platform has no window manager to move the activation from
    // window to window; the test does it as one would.
    void focusComesBackAfterAWindowOfTheProgram()
    {
        QFETCH(bool, realBox);
        QWidget* main = f->window.get();
        // Deliberately not comserver, which has the focus at the start: a return to the starting
        // control would then show up as a failure.
        auto* direct = f->find<QComboBox>(u"comdirect"_s);
        direct->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(direct));
        if (realBox) {
            MessageBoxService boxes;
            bool seen = false;
            QTimer closer;
            closer.setInterval(10);
            // msgBox does not return until the box is closed, so the box has to be answered from
            // inside its own event loop. Ticks that come before it opens find no modal widget and
            // do nothing.
            QObject::connect(&closer, &QTimer::timeout, [&seen] {
                if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                    seen = true;
                    QApplication::setActiveWindow(box);
                    box->accept();
                }
            });
            closer.start();
            boxes.msgBox(u"Done"_s, DialogService::Buttons::Ok, DialogService::Icon::Information,
                         u"Saved"_s);
            QVERIFY(seen);
        } else {
            f->find<QAction>(u"mpref"_s)->trigger();
            QWidget* prefs = f->find<QWidget>(u"frmpref"_s);
            QVERIFY(QTest::qWaitForWindowExposed(prefs));
            QApplication::setActiveWindow(prefs);
            // Without this loss of activation the return to the main window below would test
            // nothing.
            QVERIFY(!main->isActiveWindow());
            // Closing the preferences asks this question, so the answer has to be ready before
            // close is called.
            f->dialogs.expect(u"Have you Saved?"_s, DialogService::Answer::Ok);
            prefs->close();
            QTRY_VERIFY(!prefs->isVisible());
        }
        QApplication::setActiveWindow(main);
        QVERIFY(main->isActiveWindow());
        // Past the step the activation would have queued to move it.
        QCoreApplication::processEvents();
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(direct));
    }
};

QTEST_MAIN(TestKeys)
#include "tst_keys.moc"
