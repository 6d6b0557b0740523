// The Servers tab against three practice servers on 127.0.0.1: one that never
// answers, one that answers its status query late, and one with a coloured
// name and bots.
#include "gui/WindowFixture.h"
#include "link/GlancePoller.h"
#include "practice-server/PracticeServer.h"
#include "support/Captions.h"
#include "support/TestFiles.h"
#include "ui/overview/OverviewModel.h"
#include "ui/overview/OverviewTab.h"
#include "ui/players/GameColours.h"
#include "ui/toolkit/PasswordBox.h"
#include "ui/toolkit/Tag.h"

#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QListWidget>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTableView>

using namespace Qt::StringLiterals;

class TestOverview : public QObject
{
    Q_OBJECT

private:
    // The slow server's answers leave this much clock time late: longer than
    // the answer wait, shorter than the give-up.
    static constexpr int kSlowMs = 8000;

    // server() takes the address of this fixture's clock, so the fixture has to exist before the
    // first server is made.
    std::unique_ptr<WindowFixture> f;
    std::unique_ptr<PracticeServer> silent;
    std::unique_ptr<PracticeServer> slow;
    std::unique_ptr<PracticeServer> coloured;
    // The two counters are bound by reference in countQueries(), which is why they are members and
    // not locals of init().
    int queriesToSlow = 0;
    int queriesToColoured = 0;

    std::unique_ptr<PracticeServer> server(PracticeOptions options)
    {
        options.clock = &f->clock;
        options.simulate = false;
        auto s = std::make_unique<PracticeServer>(options);
        // Port 0 lets the system pick a free port, so the number is known after this call and has
        // to be read with port(). qFatal stands here because QVERIFY returns without a value and
        // cannot be used in a function that returns one.
        if (!s->listen(QHostAddress(QHostAddress::LocalHost), 0)) {
            qFatal("no port");
        }
        return s;
    }
    static void countQueries(PracticeServer& s, int& count)
    {
        // Counting goes by the server's own log, so it shows what arrived and not what the window
        // meant to send. The server is also the context object, so the connection ends with it.
        QObject::connect(&s, &PracticeServer::logged, &s, [&count](const QString& line) {
            // Both parts must be in the line: the arrow marks something received, and the word
            // tells the status query from other traffic.
            if (line.contains(u"<- \""_s) && line.contains(u"getstatus"_s)) {
                ++count;
            }
        });
    }

    QTableView* table() const { return f->find<QTableView>(u"msfservers"_s); }
    QAbstractItemModel* model() const { return table()->model(); }
    // The shown text of the row (in the order shown) whose Server cell is `server`.
    int rowOf(const PracticeServer& s) const
    {
        const QString entry = u"127.0.0.1:"_s + QString::number(s.port());
        for (int r = 0; r < model()->rowCount(); ++r) {
            if (cell(r, OverviewModel::Server) == entry) {
                return r;
            }
        }
        return -1;
    }
    QString cell(int row, int column) const
    {
        return model()->index(row, column).data().toString();
    }
    QString cellOf(const PracticeServer& s, int column) const { return cell(rowOf(s), column); }
    // What the window system delivers for a double-click.
    void doubleClick(const QModelIndex& index) const
    {
        const QPoint at = table()->visualRect(index).center();
        QWidget* view = table()->viewport();
        QTest::mouseClick(view, Qt::LeftButton, {}, at);
        QTest::mousePress(view, Qt::LeftButton, {}, at);
        QTest::mouseDClick(view, Qt::LeftButton, {}, at);
        QTest::mouseRelease(view, Qt::LeftButton, {}, at);
    }
    QString connectTag() const { return tagOf(f->find<QPushButton>(u"cmdconnect"_s)); }
    void showServersTab() const
    {
        auto* tabs = f->find<QTabWidget>(u"tabMain"_s);
        tabs->setCurrentIndex(tabs->count() - 1);
        QCOMPARE(shownCaption(tabs->tabText(tabs->currentIndex())), u"Servers"_s);
    }

private Q_SLOTS:
    void init()
    {
        // The order matters: the fixture gives the clock, the servers then give their ports, and
        // the settings file needs those ports before a test calls load().
        f = std::make_unique<WindowFixture>();
        PracticeOptions quiet;
        quiet.faults.silent = true;
        silent = server(quiet);
        PracticeOptions late;
        late.faults.delayMs = kSlowMs;
        slow = server(late);
        PracticeOptions colours;
        colours.hostName = "^1Red ^4Blue ^7Server";
        colours.bots = 2;
        coloured = server(colours);
        queriesToSlow = 0;
        queriesToColoured = 0;
        countQueries(*slow, queriesToSlow);
        countQueries(*coloured, queriesToColoured);

        QByteArray ini = "[servers]\r\n";
        QByteArray ports = "[ports]\r\n";
        QByteArray rcon = "[rcon]\r\n";
        int k = 1;
        // One pass fills three sections under the same number, so the order of this list is the
        // numbering: silent is 1, slow is 2, coloured is 3. That is why label3 below belongs to
        // the coloured server.
        for (const PracticeServer* s : {silent.get(), slow.get(), coloured.get()}) {
            const QByteArray n = QByteArray::number(k++);
            ini += "server" + n + "=127.0.0.1\r\n";
            ports += "port" + n + '=' + QByteArray::number(s->port()) + "\r\n";
            rcon += "rcon" + n + "=practice\r\n";
        }
        putFile(f->filePath(u"tallowmere.ini"_s),
                ini + ports + rcon + "[labels]\r\nlabel3=Clan war\r\n");
        f->state().changeOptions([&](Options& o) { o.clearrconnew = false; });
        f->state().changeOptions([&](Options& o) { o.clearmessnew = false; });
    }
    void cleanup()
    {
        // The check reads the fixture's dialogs, so it has to come before the reset.
        f->verifyNoUnexpectedBoxes();
        f.reset();
        silent.reset();
        slow.reset();
        coloured.reset();
    }

    void everyServerShowsWhatItTold()
    {
        f->window->load();
        // A plain compare without waiting: the rows come from the settings file and are there
        // before any server has answered.
        QCOMPARE(model()->rowCount(), 3);
        QTRY_COMPARE(cellOf(*coloured, OverviewModel::State), u"answering"_s);
        QCOMPARE(cellOf(*coloured, OverviewModel::Label), u"Clan war"_s);
        QCOMPARE(cellOf(*coloured, OverviewModel::HostName), u"^1Red ^4Blue ^7Server"_s);
        QCOMPARE(cellOf(*coloured, OverviewModel::Map),
                 QString::fromLatin1(coloured->dvars().value("mapname")));
        QCOMPARE(cellOf(*coloured, OverviewModel::GameType),
                 QString::fromLatin1(coloured->dvars().value("g_gametype")));
        // The stock crowd has one connecting and one stuck at 999; the two bots show ping 0.
        const int players = static_cast<int>(coloured->players().players().size());
        const QString maxClients = QString::fromLatin1(coloured->dvars().value("sv_maxclients"));
        // The number before the slash is the size of the server's whole player list; the bots and
        // those connecting are not taken off.
        QCOMPARE(cellOf(*coloured, OverviewModel::Players),
                 u"%1/%2 (2 bots, 2 connecting)"_s.arg(players).arg(maxClients));
        QVERIFY(cellOf(*coloured, OverviewModel::Ping).toInt() >= 0);

        // The silent one, after the answer wait; the slow one at first too.
        QTRY_COMPARE(cellOf(*silent, OverviewModel::State), u"never answered"_s);
        // This state has to be caught before the slow answer comes. It can be, because the answer
        // wait ends before kSlowMs has passed.
        QTRY_COMPARE(cellOf(*slow, OverviewModel::State), u"never answered"_s);
        QCOMPARE(cellOf(*silent, OverviewModel::HostName), QString());
        // Its late answer still fills the row, with the ping it took.
        QTRY_COMPARE(cellOf(*slow, OverviewModel::State), u"answering"_s);
        // The ping is measured on the shared clock, so the delay of 8000 is part of it. At 30 s of
        // clock in 1.5 s of wall time, that is about 0.4 s of real waiting.
        QVERIFY(cellOf(*slow, OverviewModel::Ping).toInt() >= kSlowMs);
        // No host name was set in this server's options, so this is the practice server's own
        // default.
        QCOMPARE(cellOf(*slow, OverviewModel::HostName), u"^2Practice ^7Server"_s);
    }

    void theNameIsDrawnInItsColours()
    {
        f->window->show();
        f->window->load();
        showServersTab();
        QTRY_COMPARE(cellOf(*coloured, OverviewModel::State), u"answering"_s);
        // Room for the whole name: the host name takes what the other columns leave.
        f->window->resize(1600, 900);
        QTRY_VERIFY(table()->horizontalHeader()->sectionSize(OverviewModel::HostName) >= 300);
        const QModelIndex index = model()->index(rowOf(*coloured), OverviewModel::HostName);
        const QRect rect = table()->visualRect(index);
        QVERIFY(rect.isValid());
        const QImage cellImage = table()->viewport()->grab(rect).toImage();
        const auto holds = [&](const QColor& wanted) {
            for (int y = 0; y < cellImage.height(); ++y) {
                for (int x = 0; x < cellImage.width(); ++x) {
                    if (cellImage.pixelColor(x, y) == wanted) {
                        return true;
                    }
                }
            }
            return false;
        };
        QVERIFY(holds(GameColours::background()));
        QVERIFY(holds(GameColours::colour(1)));
        QVERIFY(holds(GameColours::colour(7)));
    }

    void aSlowServerGetsNoPileOfQueries()
    {
        f->window->show();
        f->window->load();
        showServersTab();
        QTRY_VERIFY(queriesToSlow >= 1);
        QTRY_COMPARE(cellOf(*coloured, OverviewModel::State), u"answering"_s);
        auto* refresh = f->find<QPushButton>(u"cmdrefreshservers"_s);
        // Refresh and F5, again and again, while its answer is on the way.
        for (int i = 0; i < 5; ++i) {
            refresh->click();
            QTest::keyClick(table(), Qt::Key_F5);
        }
        QTRY_COMPARE(cellOf(*slow, OverviewModel::State), u"answering"_s);
        // Its round only: the first query and the retries of one that may be
        // lost, all out before its first answer came.
        QCOMPARE(queriesToSlow, GlancePoller::kTries);
        // The answers still on their way are those of the round's retries.
        QVERIFY(slow->pendingAnswers() <= GlancePoller::kTries - 1);
        // The others were asked each time they had answered.
        QTRY_VERIFY(queriesToColoured > 1);
        // After its answer, Refresh asks it again.
        refresh->click();
        QTRY_VERIFY(queriesToSlow > GlancePoller::kTries);
    }

    void refreshedEveryThirtySeconds()
    {
        f->window->load();
        // The query of the load is seen first, so the second one can be put down to the timer;
        // nothing is pressed in this test.
        QTRY_COMPARE(queriesToColoured, 1);
        // 30 s on the fast clock: 1.5 s of the wall.
        QTRY_COMPARE_WITH_TIMEOUT(queriesToColoured, 2, 10000);
    }

    void f5AsksAgainWhileTheTabIsOnShow()
    {
        f->window->show();
        f->window->load();
        showServersTab();
        // A server whose answer is still due is not asked again, so without this wait F5 might add
        // no query.
        QTRY_COMPARE(cellOf(*coloured, OverviewModel::State), u"answering"_s);
        const int before = queriesToColoured;
        // The window's F5 presses the Populate of the page on show: here, Refresh.
        QTest::keyClick(f->window.get(), Qt::Key_F5);
        QTRY_COMPARE(queriesToColoured, before + 1);
    }

    void sortingByAnyColumn()
    {
        f->window->load();
        // The slow server is the last to answer, so after this no late ping can move the rows
        // between two comparisons.
        QTRY_COMPARE(cellOf(*slow, OverviewModel::State), u"answering"_s);
        QHeaderView* header = table()->horizontalHeader();
        const auto clickHeader = [&](int column) {
            // The middle of the section is clicked because a header takes a press near a section's
            // edge as the start of a resize.
            const int x = header->sectionViewportPosition(column) + header->sectionSize(column) / 2;
            QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                              QPoint(x, header->height() / 2));
        };
        header->resizeSection(OverviewModel::Ping, 60);
        f->window->show();
        clickHeader(OverviewModel::Ping);
        QCOMPARE(header->sortIndicatorSection(), int(OverviewModel::Ping));
        // Ascending: the coloured one answered at once, the slow one late, the
        // silent one never (last).
        const Qt::SortOrder order = header->sortIndicatorOrder();
        // Either first direction is accepted, and the expected rows follow from it: descending
        // gives {2, 1, 0}, so the coloured server is in row 2 and the silent one in row 0.
        const QList<int> expected = order == Qt::AscendingOrder ? QList{0, 1, 2} : QList{2, 1, 0};
        QCOMPARE(rowOf(*coloured), expected[0]);
        QCOMPARE(rowOf(*slow), expected[1]);
        QCOMPARE(rowOf(*silent), expected[2]);
        clickHeader(OverviewModel::Ping);
        QCOMPARE(rowOf(*coloured), expected[2]);

        clickHeader(OverviewModel::Label);
        const int labelled = rowOf(*coloured);
        // The other two labels are empty and equal, so the one labelled row must be at an end. The
        // second click turns the order round and moves it from 0 to 2 or back.
        QVERIFY(labelled == 0 || labelled == 2);
        clickHeader(OverviewModel::Label);
        QCOMPARE(rowOf(*coloured), 2 - labelled);
        // The host name sorts by its text without colour codes: "Practice" before "Red".
        clickHeader(OverviewModel::HostName);
        const int a = rowOf(*slow);
        const int b = rowOf(*coloured);
        // With the codes left in, "^1Red" would come before "^2Practice" and this comparison would
        // fail, so it does tell the two ways of sorting apart.
        QCOMPARE(a < b, header->sortIndicatorOrder() == Qt::AscendingOrder);
    }

    void doubleClickConnectsAsTheSavedListDoes()
    {
        f->window->show();
        f->window->load();
        showServersTab();
        QTRY_COMPARE(cellOf(*coloured, OverviewModel::State), u"answering"_s);
        const QModelIndex index = model()->index(rowOf(*coloured), OverviewModel::Map);
        QSignalSpy doubleClicks(table(), &QTableView::doubleClicked);
        doubleClick(index);
        QCOMPARE(doubleClicks.size(), 1);
        QTRY_COMPARE(connectTag(), u"YES"_s);
        f->settle();
        QCOMPARE(f->find<QComboBox>(u"comport"_s)->currentText(),
                 QString::number(coloured->port()));
        QCOMPARE(f->find<PasswordBox>(u"txtPWD"_s)->text(), u"practice"_s);
        QCOMPARE(f->find<QListWidget>(u"lstservers"_s)->currentRow(), 2);
        // The connected server is marked, in the row of its own.
        QTRY_COMPARE(cellOf(*coloured, OverviewModel::Connected), u"\u25cf"_s);
        QCOMPARE(cellOf(*slow, OverviewModel::Connected), QString());
        QVERIFY(model()
                    ->index(rowOf(*coloured), OverviewModel::Server)
                    .data(Qt::FontRole)
                    .value<QFont>()
                    .bold());

        // While connected, another row asks once; Cancel keeps the connection.
        f->dialogs.expect(OverviewTab::switchTitle(), DialogService::Answer::Cancel);
        doubleClick(model()->index(rowOf(*slow), OverviewModel::Map));
        QCOMPARE(f->find<QComboBox>(u"comport"_s)->currentText(),
                 QString::number(coloured->port()));
        QCOMPARE(connectTag(), u"YES"_s);
        // OK: a disconnect, then the connect to it.
        f->dialogs.expect(OverviewTab::switchTitle());
        doubleClick(model()->index(rowOf(*slow), OverviewModel::Map));
        QTRY_COMPARE(f->find<QComboBox>(u"comport"_s)->currentText(),
                     QString::number(slow->port()));
        QTRY_COMPARE(connectTag(), u"YES"_s);
        f->settle();
        QTRY_COMPARE(cellOf(*slow, OverviewModel::Connected), u"\u25cf"_s);
        QCOMPARE(cellOf(*coloured, OverviewModel::Connected), QString());
        QCOMPARE(f->find<PasswordBox>(u"txtPWD"_s)->text(), u"practice"_s);
        // The server connected to asks nothing.
        doubleClick(model()->index(rowOf(*slow), OverviewModel::Map));
        QVERIFY(f->dialogs.unexpected().isEmpty());
        const QString hint = f->find<QLabel>(u"lblservers"_s)->text();
        QVERIFY(!hint.contains(u"Disconnect"_s));

        f->find<QPushButton>(u"cmdconnect"_s)->click();
        QTRY_COMPARE(connectTag(), u"NO"_s);
        QTRY_COMPARE(cellOf(*slow, OverviewModel::Connected), QString());
        QCOMPARE(f->find<QLabel>(u"lblservers"_s)->text(), hint);
    }

    void enterConnectsInsteadOfSending()
    {
        f->window->show();
        f->window->load();
        showServersTab();
        QTRY_COMPARE(cellOf(*slow, OverviewModel::State), u"answering"_s);
        table()->setFocus();
        table()->setCurrentIndex(model()->index(rowOf(*slow), OverviewModel::Server));
        QTest::keyClick(table(), Qt::Key_Return);
        QTRY_COMPARE(connectTag(), u"YES"_s);
        f->settle();
        QCOMPARE(f->find<QComboBox>(u"comport"_s)->currentText(), QString::number(slow->port()));
        QCOMPARE(cellOf(*slow, OverviewModel::Connected), u"\u25cf"_s);

        // To another server by the keys: Enter asks once, then switches.
        const int from = table()->currentIndex().row();
        const int to = rowOf(*coloured);
        for (int r = from; r != to; r += to > from ? 1 : -1) {
            QTest::keyClick(table(), to > from ? Qt::Key_Down : Qt::Key_Up);
        }
        QCOMPARE(table()->currentIndex().row(), to);
        f->dialogs.expect(OverviewTab::switchTitle());
        QTest::keyClick(table(), Qt::Key_Return);
        QTRY_COMPARE(f->find<QComboBox>(u"comport"_s)->currentText(),
                     QString::number(coloured->port()));
        QTRY_COMPARE(connectTag(), u"YES"_s);
        f->settle();
        QTRY_COMPARE(cellOf(*coloured, OverviewModel::Connected), u"\u25cf"_s);
        QCOMPARE(cellOf(*slow, OverviewModel::Connected), QString());
    }

    // F2 opens the label's editor at the first press, on the row the keys
    // moved to, whichever cell of it is current.
    void f2EditsTheLabelOfTheFocusedRow_data()
    {
        QTest::addColumn<QList<int>>("keys");
        QTest::newRow("the first row, on arrival") << QList<int>{};
        QTest::newRow("two rows down") << QList<int>{Qt::Key_Down, Qt::Key_Down};
        QTest::newRow("on the map cell") << QList<int>{Qt::Key_Down,  Qt::Key_Right, Qt::Key_Right,
                                                       Qt::Key_Right, Qt::Key_Right, Qt::Key_Right};
    }
    void f2EditsTheLabelOfTheFocusedRow()
    {
        QFETCH(QList<int>, keys);
        f->window->show();
        f->window->load();
        showServersTab();
        QTRY_COMPARE(cellOf(*coloured, OverviewModel::State), u"answering"_s);
        f->window->activateWindow();
        // The focus comes as Tab brings it.
        table()->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(table()->hasFocus());
        for (const int key : keys) {
            QTest::keyClick(table(), Qt::Key(key));
        }
        const int row = qMax(0, table()->currentIndex().row());
        const QString server = cell(row, OverviewModel::Server);
        QTest::keyClick(table(), Qt::Key_F2);
        auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        QVERIFY(editor);
        QVERIFY(table()->viewport()->isAncestorOf(editor));
        editor->selectAll();
        QTest::keyClicks(editor, u"Night league"_s);
        QTest::keyClick(editor, Qt::Key_Return);
        // The label went to the row that had the focus, and nothing connected.
        int labelled = -1;
        QTRY_VERIFY((labelled = [&] {
                        for (int r = 0; r < model()->rowCount(); ++r) {
                            if (cell(r, OverviewModel::Label) == u"Night league"_s) {
                                return r;
                            }
                        }
                        return -1;
                    }()) >= 0);
        QCOMPARE(cell(labelled, OverviewModel::Server), server);
        QCOMPARE(connectTag(), u"NO"_s);
    }

    // A server that answered and then went quiet shows greyed, with the age
    // of its last answer, and without players or a ping that would look live.
    void aServerThatStoppedAnsweringIsGreyedWithItsAge()
    {
        f->window->load();
        QTRY_COMPARE(cellOf(*coloured, OverviewModel::State), u"answering"_s);
        QVERIFY(!cellOf(*coloured, OverviewModel::Players).isEmpty());
        PracticeFaults faults = coloured->faults();
        faults.silent = true;
        coloured->setFaults(faults);
        // The next refresh goes unanswered.
        f->find<QPushButton>(u"cmdrefreshservers"_s)->click();
        QTRY_VERIFY_WITH_TIMEOUT(cellOf(*coloured, OverviewModel::State).startsWith(u"no answer"_s),
                                 10000);
        const QModelIndex name = model()->index(rowOf(*coloured), OverviewModel::HostName);
        QCOMPARE(name.data().toString(), u"Red Blue Server"_s);
        QCOMPARE(name.data(Qt::ForegroundRole).value<QColor>(),
                 QGuiApplication::palette().color(QPalette::Disabled, QPalette::Text));
        QCOMPARE(cellOf(*coloured, OverviewModel::Map),
                 QString::fromLatin1(coloured->dvars().value("mapname")));
        QCOMPARE(cellOf(*coloured, OverviewModel::Players), QString());
        QCOMPARE(cellOf(*coloured, OverviewModel::Ping), QString());
        QVERIFY(cellOf(*coloured, OverviewModel::State).endsWith(u" s ago"_s));
        // The age moves on with the clock.
        QTRY_VERIFY_WITH_TIMEOUT(cellOf(*coloured, OverviewModel::State).endsWith(u" min ago"_s),
                                 10000);
        // Answering again, it is live again.
        faults.silent = false;
        coloured->setFaults(faults);
        f->find<QPushButton>(u"cmdrefreshservers"_s)->click();
        QTRY_COMPARE(cellOf(*coloured, OverviewModel::State), u"answering"_s);
        QVERIFY(!cellOf(*coloured, OverviewModel::Players).isEmpty());
        QVERIFY(!model()
                     ->index(rowOf(*coloured), OverviewModel::Map)
                     .data(Qt::ForegroundRole)
                     .isValid());
    }

    // In a 1280-pixel window the state comes first and every column shows.
    void everyColumnShowsAt1280()
    {
        f->window->resize(1280, 800);
        f->window->show();
        f->window->load();
        showServersTab();
        QHeaderView* header = table()->horizontalHeader();
        QCOMPARE(header->visualIndex(OverviewModel::State), 1);
        QCOMPARE(model()->headerData(OverviewModel::State, Qt::Horizontal).toString(), u"State"_s);
        QTRY_VERIFY(table()->viewport()->width() > 0);
        for (int c = 0; c < OverviewModel::ColumnCount; ++c) {
            QVERIFY2(header->sectionViewportPosition(c) + header->sectionSize(c) <=
                         table()->viewport()->width(),
                     qPrintable(model()->headerData(c, Qt::Horizontal).toString()));
        }
    }

    void aLabelGoesToTheSettingsFile()
    {
        f->window->show();
        f->window->load();
        showServersTab();
        const QModelIndex index = model()->index(rowOf(*silent), OverviewModel::Label);
        table()->setFocus();
        table()->setCurrentIndex(index);
        QTest::keyClick(table(), Qt::Key_F2);
        QLineEdit* editor = nullptr;
        // The view makes the editor as a child of its viewport when the edit starts, so it is
        // looked for there and waited for.
        QTRY_VERIFY((editor = table()->viewport()->findChild<QLineEdit*>()) != nullptr);
        QTest::keyClicks(editor, u"Down for works"_s);
        QTest::keyClick(editor, Qt::Key_Return);
        QTRY_COMPARE(cellOf(*silent, OverviewModel::Label), u"Down for works"_s);
        // Return ended the edit in the editor; the same key on the table itself would have
        // connected.
        QCOMPARE(connectTag(), u"NO"_s);
        f->window->close();
        const QByteArray file = fileBytes(f->filePath(u"tallowmere.ini"_s));
        // The silent server is number 1, so its label becomes label1. The file is read after the
        // window is closed, and the entries not edited must still be there.
        QVERIFY(file.contains("label1=Down for works\r\n"));
        QVERIFY(file.contains("label3=Clan war\r\n"));
        QVERIFY(file.contains("server3=127.0.0.1\r\n"));
    }
};

QTEST_MAIN(TestOverview)
#include "tst_overview.moc"
