// The Tasks window: a task made in its editor is kept in the settings file, shows
// its next run, runs at its minute against a practice server and is logged; a task
// due while the program was closed is logged once as missed at the next start.
#include "gui/WindowFixture.h"
#include "practice-server/PracticeServer.h"
#include "support/TestFiles.h"
#include "tasks/TaskStore.h"
#include "ui/tasks/TaskCenter.h"
#include "ui/tasks/TaskEditor.h"
#include "ui/tasks/TasksWindow.h"

#include <QCheckBox>
#include <QDateTimeEdit>
#include <QListWidget>
#include <QSpinBox>
#include <QTableWidget>
#include <QTimeEdit>

using namespace Qt::StringLiterals;

// Drives the Tasks window through its named controls, with a practice server on this machine as
// the target. A test writes the settings file first and then opens the window at a chosen wall
// time, because loading reads both. The file lives in a directory kept for the whole run, so a
// test can drop the window and open another on the same settings to play a restart. Results are
// read from the table, the log list, the file itself and the commands the server ran.
class TestTasksWindow : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir work;
    std::unique_ptr<WindowFixture> f;
    std::unique_ptr<PracticeServer> alpha;

    // The port is known only once init() has made the server listen, and the editor and table name
    // the server by this same text.
    QString address() const { return u"127.0.0.1:"_s + QString::number(alpha->port()); }
    // The suffix 1 ties together the address, port, password and label of one server. `tasks` is
    // appended as it stands, so it must bring its own section header.
    void writeSettings(const QByteArray& tasks)
    {
        putFile(QDir(work.path()).filePath(u"tallowmere.ini"_s),
                "[servers]\r\nserver1=127.0.0.1\r\n[ports]\r\nport1=" +
                    QByteArray::number(alpha->port()) +
                    "\r\n[rcon]\r\nrcon1=practice\r\n[labels]\r\nlabel1=Alpha\r\n" + tasks);
    }
    // The clock is set before load() so that due and missed tasks are judged by the test's time
    // and not by the real date.
    void openWindow(const QDateTime& wall)
    {
        f = std::make_unique<WindowFixture>(QString(), work.path());
        f->clock.setWallTime(wall);
        f->window->load();
        f->find<QPushButton>(u"cmdtasks"_s)->click();
        QVERIFY(tasks());
    }
    // Null until the cmdtasks button has been clicked; editor() and cell() go through it, so they
    // need openWindow() first.
    TasksWindow* tasks() const { return f->window->findChild<TasksWindow*>(); }
    TaskCenter* center() const { return f->window->findChild<TaskCenter*>(); }
    TaskEditor* editor() const { return tasks()->editor(); }
    // A wrong name ends the whole run with the name printed, which lets callers use the result
    // without a null check.
    template <typename T> T* in(QWidget* w, const char* name) const
    {
        T* found = w->findChild<T*>(QString::fromLatin1(name));
        if (!found) {
            qFatal("no control named %s", name);
        }
        return found;
    }
    // Rows count from 0 without the header. The columns used here are name, servers, action,
    // schedule, next run and last result.
    QString cell(int row, int column) const
    {
        return in<QTableWidget>(tasks(), "msftasks")->item(row, column)->text();
    }
    QStringList logLines() const
    {
        QStringList lines;
        auto* list = in<QListWidget>(tasks(), "lsttasklog");
        for (int r = 0; r < list->count(); ++r) {
            lines.append(list->item(r)->text());
        }
        return lines;
    }
    // Fills the editor: every "every N" task on alpha with a typed command.
    void fillEditor(const QString& name, int whenIndex)
    {
        in<QLineEdit>(editor(), "txttaskname")->setText(name);
        // Item 0 is the one server from writeSettings().
        in<QListWidget>(editor(), "lsttaskservers")->item(0)->setCheckState(Qt::Checked);
        in<QComboBox>(editor(), "comtaskaction")->setCurrentIndex(0);
        in<QLineEdit>(editor(), "txttasktext")->setText(u"g_gametype"_s);
        // Index 0 is a single date and time, 2 is chosen weekdays and 3 is an interval in minutes.
        in<QComboBox>(editor(), "comtaskwhen")->setCurrentIndex(whenIndex);
    }

private Q_SLOTS:
    void init()
    {
        PracticeOptions options;
        options.simulate = false;
        alpha = std::make_unique<PracticeServer>(options);
        // Port 0 lets the system pick a free one, so runs side by side do not clash.
        QVERIFY(alpha->listen(QHostAddress(QHostAddress::LocalHost), 0));
    }
    void cleanup()
    {
        // The fixture is missing if the test stopped before openWindow(). The check for unexpected
        // boxes needs it alive, so it comes before the reset.
        if (f) {
            f->verifyNoUnexpectedBoxes();
        }
        f.reset();
        alpha.reset();
        // The directory outlives the test, so the file is removed to keep one test's tasks out of
        // the next.
        QFile::remove(QDir(work.path()).filePath(u"tallowmere.ini"_s));
    }

    void aTaskMadeInTheEditorIsKeptAndShowsItsNextRun()
    {
        writeSettings({});
        openWindow(QDateTime(QDate(2027, 1, 4), QTime(10, 0)));
        in<QPushButton>(tasks(), "cmdtaskadd")->click();
        QVERIFY(editor());
        fillEditor(u"Noon on weekdays"_s, 2);
        // Weekdays run at a set time, so the interval box is off for them.
        QVERIFY(!in<QSpinBox>(editor(), "spntaskevery")->isEnabled());
        in<QTimeEdit>(editor(), "timtaskat")->setTime(QTime(12, 0));
        // The days count from Monday as 1: boxes 2 and 4 are Tuesday and Thursday, stored below as
        // "weekdays 2,4 12:00".
        in<QCheckBox>(editor(), "chktaskday2")->setChecked(true);
        in<QCheckBox>(editor(), "chktaskday4")->setChecked(true);
        in<QPushButton>(editor(), "cmdtaskok")->click();
        QTRY_VERIFY(!editor());
        QCOMPARE(in<QTableWidget>(tasks(), "msftasks")->rowCount(), 1);
        QCOMPARE(cell(0, 0), u"Noon on weekdays"_s);
        QCOMPARE(cell(0, 1), address());
        QCOMPARE(cell(0, 2), u"Rcon command: g_gametype"_s);
        QCOMPARE(cell(0, 3), u"Tue, Thu at 12:00"_s);
        // Monday at 10:00: the next is Tuesday noon.
        QCOMPARE(cell(0, 4), u"Tue 2027-01-05 12:00"_s);

        // Reads through an IniFile of its own, so the checks see what reached the disk and not
        // what the window holds.
        IniFile ini(f->filePath(u"tallowmere.ini"_s));
        const QList<ScheduledTask> stored = TaskStore::read(ini);
        QCOMPARE(stored.size(), 1);
        QCOMPARE(stored.constFirst().name, u"Noon on weekdays"_s);
        QCOMPARE(stored.constFirst().when.stored(), u"weekdays 2,4 12:00"_s);
        // The saved list is still there beside it.
        QCOMPARE(ini.read(u"labels", u"label1", 100).value_or(QString()), u"Alpha"_s);

        // Paused, it has no next run.
        in<QTableWidget>(tasks(), "msftasks")->selectRow(0);
        in<QPushButton>(tasks(), "cmdtasktoggle")->click();
        QCOMPARE(cell(0, 4), u"paused"_s);
        // The pause must be in the file too, or the task would run again after a restart.
        QVERIFY(!TaskStore::read(ini).constFirst().enabled);
        // Removed after a question.
        f->dialogs.expect(TasksWindow::removeTitle(), DialogService::Answer::Yes);
        in<QPushButton>(tasks(), "cmdtaskremove")->click();
        QCOMPARE(in<QTableWidget>(tasks(), "msftasks")->rowCount(), 0);
        QVERIFY(TaskStore::read(ini).isEmpty());
    }

    void theEditorSaysWhatIsMissing_data()
    {
        QTest::addColumn<bool>("named");
        QTest::addColumn<bool>("server");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("why");
        QTest::newRow("no name") << false << true << u"status"_s << u"Give the task a name."_s;
        QTest::newRow("no server")
            << true << false << u"status"_s << u"Tick at least one server."_s;
        QTest::newRow("no command")
            << true << true << QString() << u"Nothing to send: the command is empty."_s;
        // The text "once" is also a signal to the test body, which then picks a single date one
        // minute before the window's clock.
        QTest::newRow("once, in the past")
            << true << true << u"once"_s << u"That time has passed: choose one to come."_s;
    }
    void theEditorSaysWhatIsMissing()
    {
        QFETCH(bool, named);
        QFETCH(bool, server);
        QFETCH(QString, text);
        QFETCH(QString, why);
        writeSettings({});
        openWindow(QDateTime(QDate(2027, 1, 4), QTime(10, 0)));
        in<QPushButton>(tasks(), "cmdtaskadd")->click();
        // fillEditor() gives a complete task; the lines after it take away what this row is about.
        fillEditor(named ? u"Status"_s : QString(), 1);
        in<QListWidget>(editor(), "lsttaskservers")
            ->item(0)
            ->setCheckState(server ? Qt::Checked : Qt::Unchecked);
        in<QLineEdit>(editor(), "txttasktext")->setText(text);
        if (text == u"once") {
            in<QComboBox>(editor(), "comtaskwhen")->setCurrentIndex(0);
            in<QDateTimeEdit>(editor(), "dattaskonce")
                ->setDateTime(QDateTime(QDate(2027, 1, 4), QTime(9, 59)));
        }
        // Has to be announced before the click, since the box is raised and answered while the
        // click is being handled.
        f->dialogs.expect(TaskEditor::title());
        in<QPushButton>(editor(), "cmdtaskok")->click();
        QCOMPARE(f->dialogs.boxes().last().text, why);
        // A refused task leaves the editor open for correction, and nothing reaches the scheduler.
        QVERIFY(editor());
        QCOMPARE(center()->scheduler().tasks().size(), 0);
    }

    void aDueTaskRunsAtItsMinuteAndIsLogged()
    {
        writeSettings({});
        // Three seconds short of 10:01, so the first run is due soon after the task is saved.
        openWindow(QDateTime(QDate(2027, 1, 4), QTime(10, 0, 57)));
        in<QPushButton>(tasks(), "cmdtaskadd")->click();
        fillEditor(u"Every minute"_s, 3);
        in<QSpinBox>(editor(), "spntaskevery")->setValue(1);
        in<QPushButton>(editor(), "cmdtaskok")->click();
        QCOMPARE(cell(0, 4), u"Mon 2027-01-04 10:01"_s);
        // Compares the whole list, so a second run of the same minute would fail here.
        QTRY_COMPARE_WITH_TIMEOUT(alpha->ranCommands(), QList<QByteArray>{"g_gametype"}, 10000);
        // Waited for separately: the server has the command before its answer is back and logged.
        QTRY_COMPARE(logLines().size(), 1);
        QVERIFY2(logLines().constFirst().contains(
                     u"Every minute: Rcon command: g_gametype (due 10:01): 1 of 1 answered"_s),
                 qPrintable(logLines().constFirst()));
        QCOMPARE(cell(0, 5), u"Rcon command: g_gametype (due 10:01): 1 of 1 answered"_s);
        QCOMPARE(cell(0, 4), u"Mon 2027-01-04 10:02"_s);
        // Its minute is marked handled in the file.
        IniFile ini(f->filePath(u"tallowmere.ini"_s));
        // The mark is the minute the run was due, not the moment it ran; the next start counts
        // missed runs from it.
        QCOMPARE(TaskStore::read(ini).constFirst().handledUpTo,
                 QDateTime(QDate(2027, 1, 4), QTime(10, 1)));
    }

    void aTaskDueWhileClosedIsLoggedOnceAsMissed()
    {
        writeSettings(
            "[tasks]\r\nname1=Nightly\r\nservers1=127.0.0.1:" + QByteArray::number(alpha->port()) +
            "\r\naction1=restart\r\nwhen1=daily 03:30\r\nenabled1=1\r\n"
            "handled1=2027-01-02T03:30:00\r\n");
        // Closed from Saturday 03:30 until Monday 10:00: Sunday's and Monday's runs passed.
        openWindow(QDateTime(QDate(2027, 1, 4), QTime(10, 0)));
        QCOMPARE(logLines().size(), 1);
        // The last handled run is 2 January, so those of the 3rd and 4th at 03:30 were missed.
        // They share one line that gives the count and the earliest.
        QVERIFY2(logLines().constFirst().contains(
                     u"Nightly: missed 2 times, first due at 2027-01-03 03:30 (not run late)"_s),
                 qPrintable(logLines().constFirst()));
        auto* messages = f->find<QListWidget>(u"lstmessages"_s);
        QCOMPARE(messages->findItems(u"Task \"Nightly\": missed"_s, Qt::MatchContains).size(), 1);
        QCOMPARE(cell(0, 4), u"Tue 2027-01-05 03:30"_s);
        // Missed runs are reported and not made up, so the server must have received nothing.
        QVERIFY(alpha->ranCommands().isEmpty());

        // The next start tells nothing more.
        f.reset();
        // Same file, five minutes later. The first start must have saved its mark, or the same two
        // runs would be reported again.
        openWindow(QDateTime(QDate(2027, 1, 4), QTime(10, 5)));
        QVERIFY(logLines().isEmpty());
        QVERIFY(alpha->ranCommands().isEmpty());
    }
};

QTEST_MAIN(TestTasksWindow)
#include "tst_tasks_window.moc"
