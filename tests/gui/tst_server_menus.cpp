// The Common Tasks and Game mode switch menus of the main window: every item
// is there, enabled, and runs its operation against a scripted game server.
#include "gui/WindowFixture.h"
#include "serverconfig/GameModes.h"
#include "serverconfig/QuickCommands.h"
#include "support/Captions.h"
#include "support/GameScript.h"
#include "ui/server/ServerTab.h"

#include <QAction>
#include <QListWidget>
#include <QMenu>
#include <QRadioButton>

using namespace Qt::StringLiterals;

// Drives the main window's menu actions by object name and checks what reaches the scripted server
// and the message log. Qt Test runs init before and cleanup after every test row, so each row
// starts with a new window, server and script. The tests that expect commands call connectToGame
// first, then trigger an action, settle, and compare the whole command list and the single log
// line. The refusal test skips the connection and expects one box, no traffic and an empty log.
class TestServerMenus : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<WindowFixture> f;
    // The server's handler reaches this object through the captured this, so it has to stay valid
    // for as long as the fixture can still answer requests.
    GameScript game;

    QAction* action(const QString& name) const { return f->find<QAction>(name); }
    void connectToGame()
    {
        f->openTowardsServer(QString::fromLatin1(game.password));
        f->state().setConnected(u"127.0.0.1"_s, QString::number(f->server.port()));
        // The tests compare the complete list, so anything recorded before the menu action has to
        // be dropped here.
        game.commands.clear();
    }
    // The message log, oldest first (the window shows the newest on top).
    QStringList log() const
    {
        QStringList lines;
        auto* list = f->find<QListWidget>(u"lstmessages"_s);
        // Counts down because the newest row is row 0: three rows are read as 2, 1, 0. An empty
        // list starts at -1, so the loop is skipped and the result is empty.
        for (int i = list->count() - 1; i >= 0; --i) {
            lines.append(list->item(i)->text());
        }
        return lines;
    }
    // One line, after its time stamp.
    void verifyLoggedOnce(const QString& text) const
    {
        const QStringList lines = log();
        // QCOMPARE returns on a mismatch, so constFirst below is never called on an empty list.
        QCOMPARE(lines.size(), 1);
        // Only the two ends are compared, which leaves the time itself free to vary. The space
        // before the text makes it start at a word boundary.
        QVERIFY2(lines.constFirst().startsWith(u"Time: "_s) &&
                     lines.constFirst().endsWith(u' ' + text),
                 qPrintable(lines.constFirst()));
    }

private Q_SLOTS:
    void init()
    {
        game = GameScript();
        f = std::make_unique<WindowFixture>();
        // The handler looks up the game member at each request, so commands land in the same
        // object the tests read.
        f->server.setHandler([this](const QByteArray& request) { return game(request); });
    }
    void cleanup()
    {
        f->verifyNoUnexpectedBoxes();
        // An announced box that never appeared fails the test too.
        QCOMPARE(f->dialogs.pending(), 0);
        f.reset();
    }

    void menusHoldTheirItemsInOrder()
    {
        // A separator is listed as "dash", so its entry in the item table must carry that same
        // name for the comparison to hold.
        const auto names = [](const QMenu* menu) {
            QStringList out;
            for (const QAction* a : menu->actions()) {
                out.append(a->isSeparator() ? u"dash"_s : a->objectName());
            }
            return out;
        };
        QStringList common;
        for (const QuickCommands::MenuItem& item : QuickCommands::menuItems()) {
            common.append(item.name);
            // A separator adds its name to the expected order but is not looked up as an action.
            if (item.task != QuickCommands::Task::Separator) {
                QCOMPARE(withoutMnemonic(action(item.name)->text()), item.caption);
                QVERIFY2(action(item.name)->isEnabled(), qPrintable(item.name));
            }
        }
        auto* menu = f->find<QMenu>(u"mnucommon"_s);
        // title() returns a copy, so removing the ampersand leaves the menu itself unchanged.
        QCOMPARE(menu->title().remove(u'&'), QuickCommands::kMenuCaption.toString());
        QCOMPARE(names(menu), common);
        QStringList modes;
        for (const GameModes::MenuItem& item : GameModes::menuItems()) {
            modes.append(item.name);
            QCOMPARE(withoutMnemonic(action(item.name)->text()), item.caption);
            QVERIFY2(action(item.name)->isEnabled(), qPrintable(item.name));
        }
        menu = f->find<QMenu>(u"mnugamemode"_s);
        QCOMPARE(menu->title().remove(u'&'), GameModes::kMenuCaption.toString());
        QCOMPARE(names(menu), modes);
    }

    void commonTasks_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<QList<QByteArray>>("commands");
        QTest::addColumn<QString>("logLine");
        // Shared start of the announcement; the "ff on" row appends ON and expects a line ending
        // in "now ^2ON".
        const QByteArray say = "say ^3Tallowmere ^5(1.0)> ^7Friendly Fire now ^2";
        QTest::newRow("restart") << u"commmap_restart"_s << QList<QByteArray>{"map_restart"}
                                 << u"Map Restart"_s;
        QTest::newRow("rotate") << u"commmap_rotate"_s << QList<QByteArray>{"map_rotate"}
                                << u"Map Rotate"_s;
        QTest::newRow("ff on") << u"COMMFFON"_s
                               << QList<QByteArray>{"scr_friendlyfire 1", say + "ON"}
                               << u"Friendly Fire ON"_s;
        QTest::newRow("ff off") << u"commFFOFF"_s
                                << QList<QByteArray>{"scr_friendlyfire 0", say + "OFF"}
                                << u"Friendly Fire OFF"_s;
        QTest::newRow("ff reflective")
            << u"commFFREFL"_s << QList<QByteArray>{"scr_friendlyfire 2", say + "Reflective"}
            << u"Friendly Fire Reflective"_s;
        QTest::newRow("ff shared")
            << u"commFFSHARE"_s << QList<QByteArray>{"scr_friendlyfire 3", say + "Shared"}
            << u"Friendly Fire Shared"_s;
    }
    void commonTasks()
    {
        QFETCH(QString, item);
        QFETCH(QList<QByteArray>, commands);
        QFETCH(QString, logLine);
        connectToGame();
        // Map commands go out once and count as done when the load's answer comes.
        // The menu's value wins over the option selected on the Server tab.
        f->window->server().optff(0)->setChecked(true);
        action(item)->trigger();
        f->settle();
        // Order and count both matter: a map_restart sent twice would fail the "restart" row.
        QCOMPARE(game.commands, commands);
        verifyLoggedOnce(logLine);
    }

    // Each item switches to the mode its caption names.
    void gameModeSwitch_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<QByteArray>("type");
        QTest::addColumn<QString>("logLine");
        QTest::newRow("gmsd") << u"gmsd"_s << QByteArray("sd") << u"Mode changed to SD"_s;
        QTest::newRow("gmctf") << u"gmctf"_s << QByteArray("ctf") << u"Mode changed to CTF"_s;
        QTest::newRow("gmdm") << u"gmdm"_s << QByteArray("dm") << u"Mode changed to DM"_s;
        QTest::newRow("gmtdm") << u"gmtdm"_s << QByteArray("tdm") << u"Mode changed to TDM"_s;
        QTest::newRow("gmhq") << u"gmhq"_s << QByteArray("hq") << u"Mode changed to HeadQuarters"_s;
    }
    void gameModeSwitch()
    {
        QFETCH(QString, item);
        QFETCH(QByteArray, type);
        QFETCH(QString, logLine);
        connectToGame();
        action(item)->trigger();
        f->settle();
        // The mode must be set before the restart: the gmsd row expects "set g_gametype sd", then
        // "map_restart". The parentheses keep the macro from splitting the braced list at its
        // comma.
        QCOMPARE(game.commands, (QList<QByteArray>{"set g_gametype " + type, "map_restart"}));
        verifyLoggedOnce(logLine);
    }

    void everyItemNeedsAConnection_data()
    {
        QTest::addColumn<QString>("item");
        // Rows come from the menu tables themselves, so an item added there is covered without a
        // change here.
        for (const QuickCommands::MenuItem& item : QuickCommands::menuItems()) {
            if (item.task != QuickCommands::Task::Separator) {
                QTest::newRow(qPrintable(item.name)) << item.name;
            }
        }
        for (const GameModes::MenuItem& item : GameModes::menuItems()) {
            QTest::newRow(qPrintable(item.name)) << item.name;
        }
    }
    void everyItemNeedsAConnection()
    {
        QFETCH(QString, item);
        // Announced before the trigger, because cleanup rejects unexpected boxes.
        f->dialogs.expect(u"Not Connected"_s);
        action(item)->trigger();
        f->settle();
        QCOMPARE(f->dialogs.titles(), QStringList{u"Not Connected"_s});
        QVERIFY(f->server.received().isEmpty());
        QVERIFY(log().isEmpty());
    }
};

// These tests create widgets, so they need the application object this macro sets up.
QTEST_MAIN(TestServerMenus)
#include "tst_server_menus.moc"
