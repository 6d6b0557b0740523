// The Players tab in the main window against practice servers: the connect's
// own read of the status table fills the list, the list names the server it was
// read from, the actions stay at hand while Auto Update runs, the grid has the
// room at 1280x800 with the history folded, the header shows the sort; and the
// history's search results open and draw names in their colours.
#include "common/ClockTimer.h"
#include "gui/WindowFixture.h"
#include "players/PlayerGrid.h"
#include "players/PlayerHistory.h"
#include "practice-server/PracticeServer.h"
#include "ui/players/GameColours.h"
#include "ui/players/PlayerHistoryPanel.h"
#include "ui/players/PlayerNameDelegate.h"
#include "ui/players/PlayersTab.h"
#include "ui/toolkit/FlexGrid.h"
#include "ui/toolkit/PasswordBox.h"
#include "ui/toolkit/TaggedCheckBox.h"

#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeWidget>

using namespace Qt::StringLiterals;

namespace {

// How many pixels of the rectangle are close to `colour`.
int pixelsNear(const QImage& image, const QRect& rect, const QColor& colour)
{
    int count = 0;
    for (int y = rect.top(); y <= rect.bottom(); ++y) {
        for (int x = rect.left(); x <= rect.right(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (qAbs(c.red() - colour.red()) < 40 && qAbs(c.green() - colour.green()) < 40 &&
                qAbs(c.blue() - colour.blue()) < 40) {
                ++count;
            }
        }
    }
    return count;
}

} // namespace

class TestPlayersTab : public QObject
{
    Q_OBJECT

    std::unique_ptr<WindowFixture> f;
    std::unique_ptr<PracticeServer> practice;
    std::unique_ptr<PracticeServer> other;
    std::unique_ptr<PlayerHistory> ownHistory;

    PlayersTab& tab() const { return f->window->players(); }
    FlexGrid* grid() const { return tab().msfplayers(); }
    PlayerHistoryPanel& panel() const { return *tab().historyPanel(); }
    QLabel* line() const { return tab().lblplayercount(); }
    QWidget* focused() const { return QApplication::focusWidget(); }

    std::unique_ptr<PracticeServer> startPractice()
    {
        PracticeOptions options;
        options.clock = &f->clock;
        options.simulate = false;
        auto server = std::make_unique<PracticeServer>(options);
        if (!server->listen(QHostAddress(QHostAddress::LocalHost), 0)) {
            qFatal("practice server: %s", qPrintable(server->errorString()));
        }
        return server;
    }
    void connectTo(const PracticeServer& server)
    {
        f->find<QComboBox>(u"comserver"_s)->setEditText(u"127.0.0.1"_s);
        f->find<QComboBox>(u"comport"_s)->setEditText(QString::number(server.port()));
        f->find<PasswordBox>(u"txtPWD"_s)->setText(u"practice"_s);
        f->find<QPushButton>(u"cmdconnect"_s)->click();
        f->settle();
        QVERIFY(f->state().connected());
    }
    void disconnect()
    {
        f->find<QPushButton>(u"cmdconnect"_s)->click();
        f->settle();
        QVERIFY(!f->state().connected());
    }
    void showPlayersPage() const { f->window->showPage(&tab()); }
    QStringList gridNames() const
    {
        QStringList names;
        for (int r = 1; r < grid()->gridRows(); ++r) {
            QString name = grid()->gridText(r, PlayerGrid::Player).trimmed();
            // The game ends each name with a white code of its own.
            if (name.endsWith(u"^7"_s)) {
                name.chop(2);
            }
            names.append(name);
        }
        names.sort();
        return names;
    }
    QStringList rosterNames(const PracticeServer& server) const
    {
        QStringList names;
        for (const PracticePlayer& p : server.players().players()) {
            names.append(QString::fromLatin1(p.name));
        }
        names.sort();
        return names;
    }
    QString address(const PracticeServer& server) const
    {
        return u"127.0.0.1:"_s + QString::number(server.port());
    }
    // The window's history, or one of the test's own where the window has none.
    PlayerHistory& history()
    {
        if (!panel().history()) {
            ownHistory = std::make_unique<PlayerHistory>(f->filePath(u"players-test.sqlite"_s));
            panel().start(ownHistory.get());
        }
        return *panel().history();
    }
    // Tab until `target` has the focus; false when it never comes.
    bool tabTo(QWidget* target) const
    {
        for (int i = 0; i < 400 && focused() != target; ++i) {
            QTest::keyClick(focused() ? focused() : f->window.get(), Qt::Key_Tab);
        }
        return focused() == target;
    }
    // The offscreen platform gives the window back no activation once the
    // progress window has gone, as a window manager would.
    void activate() const
    {
        QApplication::setActiveWindow(f->window.get());
        QTRY_VERIFY(QApplication::activeWindow() == f->window.get());
        if (!focused()) {
            f->find<QWidget>(u"comserver"_s)->setFocus();
        }
        QTRY_VERIFY(focused());
    }

private Q_SLOTS:
    void init()
    {
        f = std::make_unique<WindowFixture>();
        f->state().changeOptions([&](Options& o) { o.clearrconnew = false; });
        f->state().changeOptions([&](Options& o) { o.clearmessnew = false; });
        practice = startPractice();
    }
    void cleanup()
    {
        f->verifyNoUnexpectedBoxes();
        f.reset();
        ownHistory.reset();
        practice.reset();
        other.reset();
    }

    // The connect has read "status": the list shows its players with no
    // populate, and no further "status" went out for it.
    void connectFillsTheListFromItsOwnRead()
    {
        int statusAsked = 0;
        connect(practice.get(), &PracticeServer::logged, this, [&](const QString& text) {
            statusAsked += text.contains(u"<- "_s) && text.endsWith(u" status"_s) ? 1 : 0;
        });
        connectTo(*practice);
        QCOMPARE(gridNames(), rosterNames(*practice));
        QVERIFY2(line()->text().startsWith(
                     u"%1 players on %2 \u00b7 read "_s.arg(rosterNames(*practice).size())
                         .arg(address(*practice))),
                 qPrintable(line()->text()));
        QVERIFY(statusAsked <= 1);
    }

    // After a disconnect the rows stay and say whose they are; the next
    // server's connect replaces them with its own, never the last server's.
    void theListNamesTheServerItWasReadFrom()
    {
        other = startPractice();
        other->players().clear();
        QVERIFY(other->players().add(PlayerRoster::makeBot(1)));
        QVERIFY(other->players().add(PlayerRoster::makeBot(2)));
        connectTo(*practice);
        disconnect();
        QCOMPARE(gridNames(), rosterNames(*practice));
        QVERIFY2(line()->text().contains(u" on "_s + address(*practice) + u' '),
                 qPrintable(line()->text()));

        connectTo(*other);
        QCOMPARE(gridNames(), (QStringList{u"bot1"_s, u"bot2"_s}));
        QVERIFY2(line()->text().startsWith(u"2 players on "_s + address(*other)),
                 qPrintable(line()->text()));
        QVERIFY(!line()->text().contains(address(*practice)));
    }

    // With Auto Update on only its Populate is greyed; a kick driven by keys
    // alone (the grid's arrows, Tab to the button, Space) reaches the server
    // between the refreshes, after its slot check.
    void kickByKeysWhileAutoUpdateRuns()
    {
        f->window->show();
        QVERIFY(QTest::qWaitForWindowActive(f->window.get()));
        connectTo(*practice);
        activate();
        showPlayersPage();
        f->state().changeOptions([](Options& o) { o.autoqplayerint = 5; });
        tab().chkautoupdate()->setValue(1);
        f->settle();
        QVERIFY(tab().tmrplayer().isActive());
        QVERIFY(!tab().cmdplypop()->isEnabled());
        for (const QString& name : {u"cmdplykick"_s, u"cmdplyban"_s, u"cmdtempban"_s,
                                    u"cmdplymessage"_s, u"cmdsavenames"_s}) {
            QVERIFY2(f->find<QPushButton>(name)->isEnabled(), qPrintable(name));
        }

        const int before = static_cast<int>(practice->players().players().size());
        QVERIFY(tabTo(grid()));
        // The arrows choose a player (never the fixed first column, which
        // cannot be chosen).
        QTest::keyClick(grid(), Qt::Key_Down);
        QVERIFY(grid()->gridRow() >= 1);
        QTest::keyClick(grid(), Qt::Key_Down);
        QVERIFY(grid()->gridRow() >= 2);
        const QString num = grid()->gridText(grid()->gridRow(), PlayerGrid::Num).trimmed();
        const QString name = grid()->gridText(grid()->gridRow(), PlayerGrid::Player).trimmed();
        auto* kick = f->find<QPushButton>(u"cmdplykick"_s);
        QVERIFY(tabTo(kick));
        QTest::keyClick(kick, Qt::Key_Space);
        f->settle();
        QTRY_COMPARE(static_cast<int>(practice->players().players().size()), before - 1);
        QVERIFY(!practice->players().find(num.toInt()) ||
                QString::fromLatin1(practice->players().find(num.toInt())->name) != name);
        tab().chkautoupdate()->setValue(0);
        f->settle();
    }

    // At 1280x800 the grid has the room: the history starts folded to its
    // title, and opens (and folds again) by its button.
    void gridHasTheRoomAt1280x800()
    {
        f->window->resize(1280, 800);
        f->window->show();
        QVERIFY(QTest::qWaitForWindowExposed(f->window.get()));
        showPlayersPage();
        connectTo(*practice);
        QVERIFY(panel().folded());
        QToolButton* fold = panel().cmdhistfold();
        qDebug() << tab().isVisible() << panel().isVisible() << fold->isVisible()
                 << tab().parentWidget();
        QVERIFY(fold->isVisible());
        QVERIFY(!panel().lsthistfound()->isVisible());
        QTRY_VERIFY(grid()->rowHeight(0) > 0);
        const int rowsShown = grid()->viewport()->height() / grid()->rowHeight(0);
        QVERIFY2(rowsShown >= 12, qPrintable(QString::number(rowsShown)));
        // (Eight rows showed with the history open beneath.)
        // The folded panel is its title only.
        QVERIFY2(panel().height() < 3 * fold->sizeHint().height(),
                 qPrintable(QString::number(panel().height())));

        fold->click();
        QVERIFY(!panel().folded());
        QTRY_VERIFY(panel().lsthistfound()->isVisible());
        fold->click();
        QVERIFY(panel().folded());
        QVERIFY(!panel().lsthistfound()->isVisible());
    }

    // The header shows the column sorted on and which way: score downwards,
    // the others upwards.
    void headerShowsTheSortArrow_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<int>("column");
        QTest::addColumn<Qt::SortOrder>("order");
        QTest::newRow("score") << u"Score"_s << int(PlayerGrid::Score) << Qt::DescendingOrder;
        QTest::newRow("player") << u"Player"_s << int(PlayerGrid::Player) << Qt::AscendingOrder;
        QTest::newRow("ping") << u"Ping"_s << int(PlayerGrid::Ping) << Qt::AscendingOrder;
    }
    void headerShowsTheSortArrow()
    {
        QFETCH(QString, entry);
        QFETCH(int, column);
        QFETCH(Qt::SortOrder, order);
        connectTo(*practice);
        QHeaderView* header = grid()->horizontalHeader();
        QVERIFY(!header->isSortIndicatorShown());
        tab().complayersort()->setCurrentIndex(tab().complayersort()->findText(entry));
        tab().complayersort_Click();
        QVERIFY(header->isSortIndicatorShown());
        QCOMPARE(header->sortIndicatorSection(), column);
        QCOMPARE(header->sortIndicatorOrder(), order);
        // A click on a header sorts on it, and the arrow follows.
        header->sectionClicked(PlayerGrid::Score);
        QCOMPARE(header->sortIndicatorSection(), int(PlayerGrid::Score));
        QCOMPARE(header->sortIndicatorOrder(), Qt::DescendingOrder);
    }

    // A search result opens by Enter (and by a click): his names, where he was
    // seen, his note, and whether he is on the list now.
    void searchResultOpens()
    {
        history();
        f->window->show();
        QVERIFY(QTest::qWaitForWindowExposed(f->window.get()));
        connectTo(*practice);
        showPlayersPage();
        QVERIFY(history().isOpen());
        // The connect's list was recorded; a note for Joe.
        QVERIFY(history().setNote(u"123456"_s, u"10.0.0.7"_s, u"Joe^7"_s, u"Warned twice"_s,
                                  QDateTime::currentDateTimeUtc()));
        panel().setFolded(false);
        auto* search = f->find<QLineEdit>(u"txthistsearch"_s);
        search->setText(u"joe"_s);
        panel().cmdhistsearch_Click();
        QTreeWidget* found = panel().lsthistfound();
        QCOMPARE(found->topLevelItemCount(), 1);

        found->setFocus();
        found->setCurrentItem(found->topLevelItem(0));
        QTest::keyClick(found, Qt::Key_Return);
        const QString summary = panel().lblhistplayer()->text();
        QVERIFY2(summary.startsWith(u"Joe: first seen"_s), qPrintable(summary));
        QVERIFY2(summary.contains(address(*practice)), qPrintable(summary));
        QVERIFY2(summary.contains(u"on the player list now, slot 3"_s), qPrintable(summary));
        QCOMPARE(f->find<QLineEdit>(u"txthistnote"_s)->text(), u"Warned twice"_s);
        QVERIFY(panel().lsthistaliases()->topLevelItemCount() >= 1);

        // Offline: after a disconnect the same result says he is not known online.
        disconnect();
        grid()->setGridRow(0);
        QTest::mouseClick(found->viewport(), Qt::LeftButton, {},
                          found->visualItemRect(found->topLevelItem(0)).center());
        QVERIFY2(panel().lblhistplayer()->text().contains(u"not connected"_s),
                 qPrintable(panel().lblhistplayer()->text()));
        // The note saved from there is his.
        f->find<QLineEdit>(u"txthistnote"_s)->setText(u"Banned next time"_s);
        f->find<QPushButton>(u"cmdhistnote"_s)->click();
        QCOMPARE(history().note(u"123456"_s, u"10.0.0.7"_s, u"Joe^7"_s), u"Banned next time"_s);
    }

    // The results draw a name in its colours, its codes hidden, as the grid does.
    void searchResultsDrawNamesInTheirColours()
    {
        history();
        connectTo(*practice);
        f->window->resize(1280, 800);
        f->window->show();
        QVERIFY(QTest::qWaitForWindowExposed(f->window.get()));
        showPlayersPage();
        panel().setFolded(false);
        f->find<QLineEdit>(u"txthistsearch"_s)->setText(u"ace"_s);
        panel().cmdhistsearch_Click();
        QTreeWidget* found = panel().lsthistfound();
        QCOMPARE(found->topLevelItemCount(), 1);
        QVERIFY(qobject_cast<PlayerNameDelegate*>(found->itemDelegateForColumn(0)));
        QVERIFY(
            qobject_cast<PlayerNameDelegate*>(panel().lsthistaliases()->itemDelegateForColumn(0)));
        // The text keeps its codes (copy name copies them); the drawing does not show them.
        QVERIFY(found->topLevelItem(0)->text(0).startsWith(u"^1Ace"_s));
        QTRY_VERIFY(found->visualItemRect(found->topLevelItem(0)).height() > 0);
        const QRect cell = found->visualRect(found->model()->index(0, 0));
        const QImage image = found->viewport()->grab().toImage();
        const QRect scaled(cell.topLeft() * image.devicePixelRatio(),
                           cell.size() * image.devicePixelRatio());
        QVERIFY(pixelsNear(image, scaled, QColor(255, 0, 0)) > 10);
        QCOMPARE(image.pixelColor(scaled.topLeft() + QPoint(1, 1)), GameColours::background());
    }
};

QTEST_MAIN(TestPlayersTab)
#include "tst_players_tab.moc"
