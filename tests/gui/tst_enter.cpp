// The keyboard alone, against the practice server: a connect, a populate and a
// kick without the mouse, and Enter acting on the box it is pressed in. With a
// command left in the Rcon Direct line, Enter sends it from that line only:
// in a search box it searches, in a box with its own button it presses that
// button, in any other field it does nothing.
#include "gui/WindowFixture.h"
#include "players/PlayerGrid.h"
#include "practice-server/PracticeServer.h"
#include "support/Captions.h"
#include "support/TestFiles.h"
#include "ui/players/PlayerHistoryPanel.h"
#include "ui/players/PlayersTab.h"
#include "ui/toolkit/FlexGrid.h"
#include "ui/toolkit/Mnemonics.h"
#include "ui/toolkit/Tag.h"

#include <QListWidget>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeWidget>

using namespace Qt::StringLiterals;

namespace {

const QByteArray kLeftInTheLine = "say ENTER-TEST";

} // namespace

class TestEnter : public QObject
{
    Q_OBJECT

    std::unique_ptr<WindowFixture> f;
    std::unique_ptr<PracticeServer> practice;
    std::unique_ptr<QTemporaryDir> work;

    QWidget* focus() const { return QApplication::focusWidget(); }
    // The operation's progress window has come and gone. The offscreen platform
    // has no window manager to give the activation back; the test does it as
    // one would, and the focus is where it was.
    void settle() const
    {
        f->settle();
        QApplication::setActiveWindow(f->window.get());
        QTRY_VERIFY(f->window->isActiveWindow());
        QTRY_VERIFY(focus() != nullptr);
    }
    // Alt and the underlined letter of a tab.
    void showTab(const QString& caption) const
    {
        auto* tabs = f->find<QTabWidget>(u"tabMain"_s);
        for (int i = 0; i < tabs->count(); ++i) {
            if (shownCaption(tabs->tabText(i)) == caption) {
                const QChar l = Mnemonics::letterOf(tabs->tabText(i));
                QTest::keyClick(focus(), l.toLatin1(), Qt::AltModifier);
                QTRY_COMPARE(tabs->currentIndex(), i);
                return;
            }
        }
        QFAIL("no such tab");
    }
    // Tab until the focus is on `target`, at most a lap of the window.
    void tabTo(QWidget* target) const
    {
        for (int i = 0; i < 200 && focus() != target; ++i) {
            QTest::keyClick(focus(), Qt::Key_Tab);
        }
        QCOMPARE(focus(), target);
    }
    void typeOver(QWidget* box, const QString& text) const
    {
        QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(box, text);
    }
    qsizetype ranCount(const QByteArray& command) const
    {
        return practice->ranCommands().count(command);
    }
    // Keys only: the address, the port and the password typed, Enter to move
    // on from the password, Enter on Connect.
    void connectByKeys()
    {
        auto* server = f->find<QComboBox>(u"comserver"_s);
        QTRY_COMPARE(focus(), static_cast<QWidget*>(server));
        typeOver(server, u"127.0.0.1"_s);
        QTest::keyClick(focus(), Qt::Key_Tab);
        typeOver(focus(), QString::number(practice->port()));
        QTest::keyClick(focus(), Qt::Key_Tab);
        auto* password = f->find<QLineEdit>(u"txtPWD"_s);
        QCOMPARE(focus(), static_cast<QWidget*>(password));
        QTest::keyClicks(password, u"practice"_s);
        QTest::keyClick(password, Qt::Key_Return);
        auto* connect = f->find<QPushButton>(u"cmdconnect"_s);
        QCOMPARE(focus(), static_cast<QWidget*>(connect));
        QTest::keyClick(connect, Qt::Key_Return);
        settle();
        QTRY_COMPARE(tagOf(connect), u"YES"_s);
    }
    void leaveACommandInTheLine() const
    {
        auto* direct = f->find<QComboBox>(u"comdirect"_s);
        direct->setFocus();
        QTRY_VERIFY(direct->hasFocus());
        QTest::keyClicks(direct, QString::fromLatin1(kLeftInTheLine));
        QCOMPARE(direct->currentText(), QString::fromLatin1(kLeftInTheLine));
    }

private Q_SLOTS:
    void init()
    {
        work = std::make_unique<QTemporaryDir>();
        WindowFixture::Options withHistory;
        withHistory.workDir = work->path();
        withHistory.historyFile = work->filePath(u"players.sqlite"_s);
        f = std::make_unique<WindowFixture>(withHistory);
        PracticeOptions po;
        po.clock = &f->clock;
        po.simulate = false;
        practice = std::make_unique<PracticeServer>(po);
        QVERIFY(practice->listen(QHostAddress(QHostAddress::LocalHost), 0));
        putFile(f->filePath(u"tallowmere.ini"_s),
                "[options]\r\nsavercon=0\r\nsavemessages=0\r\nclearrconnew=0\r\n"
                "clearmessnew=0\r\n");
        f->window->show();
        QVERIFY(QTest::qWaitForWindowActive(f->window.get()));
        f->window->load();
        // The window starts at the server address (a step queued by the activation).
        QCoreApplication::processEvents();
        f->dialogs.allow(u"Connected"_s);
        connectByKeys();
    }
    void cleanup()
    {
        f->verifyNoUnexpectedBoxes();
        f.reset();
        practice.reset();
        work.reset();
    }

    void aPopulateAndAKickByKeys()
    {
        showTab(u"Players"_s);
        QTest::keySequence(f->window.get(), QKeySequence(u"F5"_s));
        settle();
        FlexGrid* grid = f->window->players().msfplayers();
        QTRY_VERIFY(grid->gridRows() > 2);
        tabTo(grid);
        QTest::keyClick(grid, Qt::Key_Down);
        QTRY_VERIFY(grid->gridRow() >= 1);
        const QString slot = grid->gridText(grid->gridRow(), PlayerGrid::Num).trimmed();
        const QByteArray kick = "clientkick " + slot.toLatin1();
        QTest::keyClick(grid, 'k', Qt::AltModifier);
        settle();
        QTRY_COMPARE(ranCount(kick), 1);
    }

    void enterInEachBox_data()
    {
        QTest::addColumn<QString>("page");
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QByteArray>("sent");
        QTest::addColumn<QString>("logged");
        QTest::newRow("Rcon Direct line: Send")
            << QString() << u"comdirect"_s << QString() << kLeftInTheLine << QString();
        QTest::newRow("join password: Set") << u"Server"_s << u"txtservpass"_s << u"letmein"_s
                                            << QByteArray("g_password \"letmein\"") << QString();
        QTest::newRow("Server MOTD: nothing")
            << u"Server"_s << u"txtservermotd"_s << u"Hello"_s << QByteArray() << QString();
        QTest::newRow("server address: nothing")
            << QString() << u"comserver"_s << QString() << QByteArray() << QString();
        QTest::newRow("history search: it searches")
            << u"Players"_s << u"txthistsearch"_s << u"a"_s << QByteArray() << QString();
        QTest::newRow("player note: Save note")
            << u"Players"_s << u"txthistnote"_s << u"plays fair"_s << QByteArray()
            << u"Player note saved for "_s;
    }
    void enterInEachBox()
    {
        QFETCH(QString, page);
        QFETCH(QString, box);
        QFETCH(QString, typed);
        QFETCH(QByteArray, sent);
        QFETCH(QString, logged);
        const bool history = box.startsWith(u"txthist"_s);
        if (history) {
            // A populate puts the players in the history; one is selected.
            showTab(u"Players"_s);
            QTest::keySequence(f->window.get(), QKeySequence(u"F5"_s));
            settle();
            FlexGrid* grid = f->window->players().msfplayers();
            QTRY_VERIFY(grid->gridRows() > 2);
            tabTo(grid);
            QTest::keyClick(grid, Qt::Key_Down);
            QTRY_VERIFY(grid->gridRow() >= 1);
            // The history panel starts folded: its button opens it.
            PlayerHistoryPanel* panel = f->window->players().historyPanel();
            tabTo(panel->cmdhistfold());
            QTest::keyClick(panel->cmdhistfold(), Qt::Key_Space);
            QTRY_VERIFY(!panel->folded());
        }
        leaveACommandInTheLine();
        practice->clearRanCommands();
        if (!page.isEmpty()) {
            showTab(page);
        }
        auto* target = f->find<QWidget>(box);
        if (box != u"comdirect"_s) {
            tabTo(target);
        }
        if (!typed.isEmpty()) {
            typeOver(target, typed);
        }
        auto* found = f->find<QTreeWidget>(u"lsthistfound"_s);
        const int messagesBefore = f->find<QListWidget>(u"lstmessages"_s)->count();
        QTest::keyClick(target, Qt::Key_Return);
        settle();
        if (box == u"txthistsearch"_s) {
            QTRY_VERIFY(found->topLevelItemCount() > 0);
        }
        if (!logged.isEmpty()) {
            auto* messages = f->find<QListWidget>(u"lstmessages"_s);
            QTRY_VERIFY(messages->count() > messagesBefore);
            QVERIFY2(messages->item(0)->text().contains(logged),
                     qPrintable(messages->item(0)->text()));
        }
        // A probe sent now comes after anything Enter might have sent.
        QVERIFY(
            OnLine::run(f->link(), [this] { return f->link().sendOnce(u"echo probe"_s, true); }));
        QTRY_VERIFY(ranCount("echo probe") == 1);
        QList<QByteArray> ran = practice->ranCommands();
        ran.removeAll("echo probe");
        QCOMPARE(ran.contains(kLeftInTheLine), sent == kLeftInTheLine);
        if (!sent.isEmpty()) {
            QVERIFY2(ran.contains(sent), ran.join('\n').constData());
        }
        if (sent.isEmpty()) {
            QVERIFY2(ran.isEmpty(), ran.join('\n').constData());
        }
    }
};

QTEST_MAIN(TestEnter)
#include "tst_enter.moc"
