// The Players tab's history panel: what each populate records, the selected
// player's other names and note, the search and its copy buttons, "Forget all",
// and a history file that cannot be used, against the practice server.
#include "common/ClockTimer.h"
#include "gui/TabFixture.h"
#include "players/PlayerGrid.h"
#include "players/PlayerHistory.h"
#include "practice-server/PracticeServer.h"
#include "support/TestFiles.h"
#include "ui/players/PlayerHistoryPanel.h"
#include "ui/players/PlayersTab.h"
#include "ui/toolkit/FlexGrid.h"
#include "ui/toolkit/TaggedCheckBox.h"

#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTreeWidget>

using namespace Qt::StringLiterals;

// Drives a real Players tab through its widgets, then checks the same facts twice: in the history
// store by direct calls, and in what the panel and log show. Before each test, init builds a fresh
// fixture and connects it to a practice server on loopback. The test itself calls startHistory, so
// it can first change options or plant a file. A populate click is followed by settle, so the
// reads and their recording are done before anything is compared.
class TestPlayersHistory : public QObject
{
    Q_OBJECT

    std::unique_ptr<TabFixture<PlayersTab>> f;
    std::unique_ptr<PracticeServer> practice;
    std::unique_ptr<PlayerHistory> history;

    PlayersTab& tab() const { return *f->tab; }
    PlayerHistoryPanel& panel() const { return *tab().historyPanel(); }
    QString historyFile() const { return f->filePath(u"history/players.sqlite"_s); }

    void startHistory()
    {
        history = std::make_unique<PlayerHistory>(historyFile());
        // The panel gets a bare pointer and the test class keeps ownership, which is why cleanup
        // destroys the fixture, and the tab with it, ahead of the history.
        panel().start(history.get());
    }
    void click(const QString& name) const { f->find<QPushButton>(name)->click(); }
    int gridRowOf(const QString& guid) const
    {
        // Row 0 holds the headings, so players start at row 1. A missing GUID gives -1, and
        // callers test for a result above 0.
        for (int r = 1; r < tab().msfplayers()->gridRows(); ++r) {
            if (tab().msfplayers()->gridText(r, PlayerGrid::Guid).trimmed() == guid) {
                return r;
            }
        }
        return -1;
    }
    // Reads one column from the top-level items, in display order. In the aliases list, column 0
    // is the name and column 3 the server.
    QStringList column(const QTreeWidget* list, int c) const
    {
        QStringList out;
        for (int i = 0; i < list->topLevelItemCount(); ++i) {
            out.append(list->topLevelItem(i)->text(c));
        }
        return out;
    }
    int historyLogLines() const
    {
        // Matches on the words "Player history", so the line about a saved note, which begins
        // "Player note saved for", is not counted.
        return int(std::count_if(f->outputs.log.cbegin(), f->outputs.log.cend(),
                                 [](const QString& l) { return l.contains(u"Player history"_s); }));
    }

private Q_SLOTS:
    void init()
    {
        f = std::make_unique<TabFixture<PlayersTab>>();
        PracticeOptions options;
        options.clock = &f->clock;
        options.simulate = false;
        practice = std::make_unique<PracticeServer>(options);
        // Port 0 lets the system choose a free port, so the number is known only after listen
        // succeeds and is read back with port() for the connection.
        QVERIFY(practice->listen(QHostAddress(QHostAddress::LocalHost), 0));
        f->password = u"practice"_s;
        f->connectToServer(practice->port());
    }
    void cleanup()
    {
        f.reset();
        history.reset();
        practice.reset();
    }

    void everyPopulateIsRecordedAndTheSelectedPlayerShowsHisHistory()
    {
        startHistory();
        QVERIFY(history->isOpen());
        tab().cmdplypop_Click();
        // The first read must finish before the second click, as the test expects two separate
        // sightings, not one.
        f->settle();
        tab().cmdplypop_Click();
        f->settle();
        QVERIFY(tab().msfplayers()->gridRows() > 2);
        // The port differs from run to run, so the expected server text is built from the live
        // one.
        const QString server = u"127.0.0.1:"_s + QString::number(practice->port());

        const QList<HistoryRow> ace = history->aliases(u"815335"_s, QString());
        // Two populates of an unchanged player give one row with seen at 2, not two rows.
        QCOMPARE(ace.size(), 1);
        // The stored name keeps its colour codes, though the search further down matches without
        // them.
        QVERIFY2(ace.at(0).name.startsWith(u"^1Ace^7Pilot"_s), qPrintable(ace.at(0).name));
        QCOMPARE(ace.at(0).ip, u"81.12.34.56"_s);
        QCOMPARE(ace.at(0).server, server);
        QCOMPARE(ace.at(0).seen, 2);

        // Selecting him shows his lines, and a note typed for him stays with him.
        const int row = gridRowOf(u"815335"_s);
        QVERIFY(row > 0);
        tab().msfplayers()->setGridRow(row);
        // Waits for the list to fill instead of reading it at once, and fails if the single line
        // doesn't appear in time.
        QTRY_COMPARE(panel().lsthistaliases()->topLevelItemCount(), 1);
        QCOMPARE(column(panel().lsthistaliases(), 3), QStringList{server});
        QVERIFY(f->find<QLabel>(u"lblhistplayer"_s)->text().contains(u"first seen"_s));
        f->find<QLineEdit>(u"txthistnote"_s)->setText(u"watch his aim"_s);
        click(u"cmdhistnote"_s);
        QCOMPARE(history->note(u"815335"_s, QString(), QString()), u"watch his aim"_s);
        // Save note says it saved.
        QVERIFY2(f->outputs.log.constLast().startsWith(u"Player note saved for "_s),
                 qPrintable(f->outputs.log.constLast()));
        // Moving to a player without a note must empty the field, or the first player's note could
        // be saved under the second. Going back must bring the note up again.
        tab().msfplayers()->setGridRow(gridRowOf(u"402117"_s));
        QCOMPARE(f->find<QLineEdit>(u"txthistnote"_s)->text(), QString());
        tab().msfplayers()->setGridRow(row);
        QCOMPARE(f->find<QLineEdit>(u"txthistnote"_s)->text(), u"watch his aim"_s);

        // The search ignores colour codes and case; the copy takes the result's GUID.
        f->find<QLineEdit>(u"txthistsearch"_s)->setText(u"bad wolf"_s);
        click(u"cmdhistsearch"_s);
        QTreeWidget* found = panel().lsthistfound();
        QCOMPARE(found->topLevelItemCount(), 1);
        // The copy buttons work on the current result, so one has to be selected before they are
        // clicked.
        found->setCurrentItem(found->topLevelItem(0));
        click(u"cmdhistcopyguid"_s);
        QCOMPARE(QGuiApplication::clipboard()->text(), u"402117"_s);
        click(u"cmdhistcopyip"_s);
        QCOMPARE(QGuiApplication::clipboard()->text(), u"192.168.100.200"_s);
        f->find<QComboBox>(u"comhistsearch"_s)->setCurrentIndex(2);
        // Only the start of an address is given, and at least two results must match it.
        f->find<QLineEdit>(u"txthistsearch"_s)->setText(u"203.0.113."_s);
        click(u"cmdhistsearch"_s);
        QVERIFY(found->topLevelItemCount() >= 2);
        f->verifyNoUnexpectedBoxes();

        // The next run reads back what this one recorded.
        history.reset();
        // The first history is closed before a second object opens the same file. Seen is still 2,
        // so reopening doesn't count as a sighting.
        PlayerHistory again(historyFile());
        QVERIFY(again.open());
        QCOMPARE(again.aliases(u"815335"_s, QString()).at(0).seen, 2);
        QCOMPARE(again.note(u"815335"_s, QString(), QString()), u"watch his aim"_s);
    }

    void theAutomaticRefreshRecordsEachRead()
    {
        startHistory();
        // The interval is set before the box is ticked, so the timer starts with it.
        f->state.changeOptions([&](Options& o) { o.autoqplayerint = 5; });
        tab().chkautoupdate()->setValue(1);
        QVERIFY(tab().tmrplayer().isActive());
        // The first read at once, then one a tick (five seconds on the fast clock).
        QTRY_VERIFY_WITH_TIMEOUT(!history->aliases(u"815335"_s, QString()).isEmpty() &&
                                     history->aliases(u"815335"_s, QString()).at(0).seen >= 3,
                                 10000);
        tab().chkautoupdate()->setValue(0);
        f->verifyNoUnexpectedBoxes();
    }

    void queryModeRecordsTheNames()
    {
        startHistory();
        tab().chkplyq()->setValue(1);
        tab().cmdplypop_Click();
        f->settle();
        QVERIFY(tab().msfplayers()->gridRows() > 2);
        const QList<HistoryRow> joe = history->search(PlayerHistory::SearchBy::Name, u"joe"_s);
        QCOMPARE(joe.size(), 1);
        // Rows read in query mode carry neither GUID nor address, and both are stored empty.
        QVERIFY(joe.at(0).guid.isEmpty() && joe.at(0).ip.isEmpty());
        // A query row has only its name to look him up by.
        for (int r = 1; r < tab().msfplayers()->gridRows(); ++r) {
            if (tab().msfplayers()->gridText(r, PlayerGrid::Player).trimmed() == u"Joe") {
                tab().msfplayers()->setGridRow(r);
            }
        }
        QCOMPARE(column(panel().lsthistaliases(), 0), QStringList{u"Joe"_s});
    }

    void recordingOffRecordsNothing()
    {
        f->state.changeOptions([](Options& o) { o.historyrecord = false; });
        startHistory();
        tab().cmdplypop_Click();
        f->settle();
        QVERIFY(tab().msfplayers()->gridRows() > 2);
        // The grid filled, so the zero comes from the option and not from a failed read.
        QCOMPARE(history->rowCount(), 0);
        QVERIFY(f->find<QLabel>(u"lblhiststate"_s)->text().startsWith(u"Not recording"_s));
        // Turned on again (as the preferences do), the line says so at once.
        f->state.changeOptions([](Options& o) { o.historyrecord = true; });
        // There is no settle here: the label must change within the changeOptions call itself.
        QVERIFY(f->find<QLabel>(u"lblhiststate"_s)->text().startsWith(u"Recording every"_s));
    }

    void forgetAllAsksFirst()
    {
        startHistory();
        tab().cmdplypop_Click();
        f->settle();
        const qint64 kept = history->rowCount();
        QVERIFY(kept > 0);
        // The answer is queued before the click, because the question is asked while the click is
        // being handled. Cancel must leave the row count as it was.
        f->dialogs.expect(u"Forget all"_s, DialogService::Answer::Cancel);
        click(u"cmdhistforget"_s);
        QCOMPARE(history->rowCount(), kept);
        f->dialogs.expect(u"Forget all"_s, DialogService::Answer::Ok);
        click(u"cmdhistforget"_s);
        QCOMPARE(history->rowCount(), 0);
        QCOMPARE(f->outputs.log.last().contains(u"Player history forgotten"_s), true);
        f->verifyNoUnexpectedBoxes();
    }

    void aBadFileLeavesTheListsAsTheyWereAndSaysSoOnce()
    {
        QVERIFY(QDir().mkpath(f->filePath(u"history"_s)));
        // The file must be in place before the history starts. A block of 'x' bytes lacks the
        // SQLite header, so it can't be opened as a database.
        putFile(historyFile(), QByteArray(4096, 'x'));
        startHistory();
        QVERIFY(!history->isOpen());
        for (int i = 0; i < 3; ++i) {
            tab().cmdplypop_Click();
            f->settle();
            QVERIFY(gridRowOf(u"815335"_s) > 0);
        }
        // Three populates ran with the history off, yet the failure is logged once, not once per
        // read.
        QCOMPARE(historyLogLines(), 1);
        QVERIFY(f->find<QLabel>(u"lblhiststate"_s)->text().startsWith(u"History off: "_s));
        QVERIFY(!f->find<QPushButton>(u"cmdhistsearch"_s)->isEnabled());
        f->verifyNoUnexpectedBoxes();
        // The file is left as it was found.
        QCOMPARE(fileBytes(historyFile()), QByteArray(4096, 'x'));
    }

    void aFileLockedByAnotherCopyMidRunIsGivenUpOnce()
    {
        startHistory();
        tab().cmdplypop_Click();
        f->settle();
        {
            // A second named connection stands in for another copy of the program. The inner block
            // ends the handle's life before removeDatabase, which Qt requires to drop a connection
            // no longer in use.
            QSqlDatabase other = QSqlDatabase::addDatabase(u"QSQLITE"_s, u"other"_s);
            other.setDatabaseName(historyFile());
            QVERIFY(other.open());
            // BEGIN EXCLUSIVE takes the lock at once without writing anything, so the history's
            // writes fail while the grid must go on filling.
            QSqlQuery(other).exec(u"BEGIN EXCLUSIVE"_s);
            for (int i = 0; i < 3; ++i) {
                tab().cmdplypop_Click();
                f->settle();
                QVERIFY(gridRowOf(u"815335"_s) > 0);
            }
            QSqlQuery(other).exec(u"ROLLBACK"_s);
            other.close();
        }
        QSqlDatabase::removeDatabase(u"other"_s);
        QCOMPARE(historyLogLines(), 1);
        // The lock is already released here, and the history is still closed.
        QVERIFY(!history->isOpen());
        f->verifyNoUnexpectedBoxes();
    }
};

// Supplies main() with the application object that widgets need, and runs the private slots in
// order of declaration with init and cleanup around each test.
QTEST_MAIN(TestPlayersHistory)
#include "tst_players_history.moc"
