// What the user saved and what the program has shown reach their files when
// they happen, not at exit: the Saved List and its labels in the settings file
// when the save ends, and, when the preferences ask for the logs, each line of
// the message log and of the response pane in its dated log file as it shows.
#include "gui/WindowFixture.h"
#include "link/LogFiles.h"
#include "support/TestFiles.h"
#include "ui/main/Console.h"
#include "ui/main/SavedServerList.h"
#include "ui/toolkit/PasswordBox.h"

#include <QAction>
#include <QLineEdit>
#include <QListWidget>
#include <QTabWidget>
#include <QTableView>

using namespace Qt::StringLiterals;

class TestRecords : public QObject
{
    Q_OBJECT

    std::unique_ptr<WindowFixture> f;

    QString rconLog() const
    {
        return f->filePath(LogFiles::baseName(LogFiles::Record::Rcon) + u".log"_s);
    }
    QString messagesLog() const
    {
        return f->filePath(LogFiles::baseName(LogFiles::Record::Messages) + u".log"_s);
    }
    QByteArray ini() const { return fileBytes(f->filePath(u"tallowmere.ini"_s)); }
    void load(const QByteArray& options)
    {
        putFile(f->filePath(u"tallowmere.ini"_s), "[options]\r\n" + options);
        f->window->load();
    }
    QByteArray logged(const QString& path) const
    {
        return QFile::exists(path) ? fileBytes(path) : QByteArray();
    }
    // The message log's line for `text`, as the file holds it.
    static QByteArray messageLine(const QByteArray& text) { return ' ' + text + "\r\n"; }

private Q_SLOTS:
    void init() { f = std::make_unique<WindowFixture>(); }
    void cleanup()
    {
        f->verifyNoUnexpectedBoxes();
        f.reset();
    }

    void theSavedListIsOnDiskWhenEachChangeEnds()
    {
        load("savercon=0\r\nsavemessages=0\r\n");
        f->find<QComboBox>(u"comserver"_s)->setEditText(u"10.0.0.5"_s);
        f->find<QComboBox>(u"comport"_s)->setEditText(u"28961"_s);
        f->find<PasswordBox>(u"txtPWD"_s)->setText(u"hunter2"_s);
        f->find<QAction>(u"Saveserver"_s)->trigger();
        QVERIFY2(ini().contains("server1=10.0.0.5\r\n"), ini().constData());
        QVERIFY(ini().contains("port1=28961\r\n"));
        QVERIFY(!ini().contains("hunter2"));

        // A label typed in the Servers table, F2 and Enter.
        auto* tabs = f->find<QTabWidget>(u"tabMain"_s);
        auto* table = f->find<QTableView>(u"msfservers"_s);
        f->window->show();
        QVERIFY(QTest::qWaitForWindowActive(f->window.get()));
        for (int i = 0; i < tabs->count(); ++i) {
            if (tabs->widget(i)->isAncestorOf(table)) {
                tabs->setCurrentIndex(i);
            }
        }
        table->setFocus();
        int labelColumn = -1;
        for (int c = 0; c < table->model()->columnCount(); ++c) {
            if (table->model()->headerData(c, Qt::Horizontal).toString() == u"Label"_s) {
                labelColumn = c;
            }
        }
        QVERIFY(labelColumn >= 0);
        table->setCurrentIndex(table->model()->index(0, labelColumn));
        QTest::keyClick(table, Qt::Key_F2);
        QLineEdit* editor = nullptr;
        QTRY_VERIFY((editor = table->viewport()->findChild<QLineEdit*>()) != nullptr);
        QTest::keyClicks(editor, u"Clan war"_s);
        QTest::keyClick(editor, Qt::Key_Return);
        QTRY_VERIFY2(ini().contains("label1=Clan war\r\n"), ini().constData());

        f->find<QAction>(u"removeserver"_s)->trigger();
        QVERIFY2(!ini().contains("10.0.0.5"), ini().constData());
    }

    void logsGrowLineByLineInTimeOrder()
    {
        load("savercon=1\r\nsavemessages=1\r\n");
        f->server.setHandler([](const QByteArray&) {
            return QList<QByteArray>{UdpResponder::print("first half "),
                                     UdpResponder::print("and the rest\n")};
        });
        f->openTowardsServer();
        f->outputs().AddMessageLog(u"one"_s);
        f->outputs().AddMessageLog(u"two"_s);
        QVERIFY(OnLine::run(f->link(), [this] { return f->link().sendinfo(u"serverinfo"_s); }));
        f->outputs().AddMessageLog(u"three"_s);

        // While the window is open: nothing waits for the exit.
        const QByteArray messages = logged(messagesLog());
        const qsizetype one = messages.indexOf(messageLine("one"));
        const qsizetype two = messages.indexOf(messageLine("two"));
        const qsizetype three = messages.indexOf(messageLine("three"));
        QVERIFY2(one >= 0 && one < two && two < three, messages.constData());
        QVERIFY(messages.startsWith("Time: "));
        const QByteArray pane = logged(rconLog());
        QVERIFY2(pane.startsWith(">>RCON sent ["), pane.constData());
        QVERIFY(pane.endsWith("] \x18serverinfo\x18\r\nfirst half and the rest\r\n"));

        // The exit only ends the pane's record; nothing is written twice.
        QVERIFY(f->window->close());
        QCOMPARE(logged(rconLog()), pane + "\r\n");
        QCOMPARE(logged(messagesLog()).count(messageLine("three")), 1);
    }

    void logsAskedForMidSessionBeginWithWhatWasShown()
    {
        load("savercon=0\r\nsavemessages=0\r\n");
        f->outputs().AddOutputText(u"earlier answer\n"_s);
        f->outputs().AddMessageLog(u"earlier note"_s);
        f->outputs().AddMessageLog(u"later note"_s);
        QVERIFY(!QFile::exists(rconLog()));
        QVERIFY(!QFile::exists(messagesLog()));

        f->state().changeOptions([](Options& o) {
            o.savercon = true;
            o.savemessages = true;
        });
        f->outputs().AddOutputText(u"next answer\n"_s);
        f->outputs().AddMessageLog(u"next note"_s);
        QCOMPARE(logged(rconLog()), QByteArray("earlier answer\r\nnext answer\r\n"));
        const QByteArray messages = logged(messagesLog());
        const qsizetype earlier = messages.indexOf(messageLine("earlier note"));
        const qsizetype later = messages.indexOf(messageLine("later note"));
        const qsizetype next = messages.indexOf(messageLine("next note"));
        QVERIFY2(earlier >= 0 && earlier < later && later < next, messages.constData());

        // Asked no longer: the file keeps what it has, and grows no more.
        f->state().changeOptions([](Options& o) { o.savercon = false; });
        f->outputs().AddOutputText(u"not kept\n"_s);
        QCOMPARE(logged(rconLog()), QByteArray("earlier answer\r\nnext answer\r\n"));
    }

    // Emptied for a new server, as the preferences ask: the record is in its
    // file already, once.
    void aRecordEmptiedForANewServerIsInItsFileOnce()
    {
        load("savercon=1\r\nsavemessages=1\r\nclearrconnew=1\r\nclearmessnew=1\r\n");
        f->outputs().AddOutputText(u"old server\n"_s);
        f->outputs().AddMessageLog(u"old note"_s);
        f->window->console().prepareForNewServer();
        QCOMPARE(f->pane(), QString());
        QCOMPARE(f->find<QListWidget>(u"lstmessages"_s)->count(), 0);
        QCOMPARE(logged(rconLog()), QByteArray("old server\r\n\r\n"));
        QCOMPARE(logged(messagesLog()).count(messageLine("old note")), 1);
    }

    void noLogsAskedForNoneWritten()
    {
        load("savercon=0\r\nsavemessages=0\r\n");
        f->outputs().AddOutputText(u"answer\n"_s);
        f->outputs().AddMessageLog(u"note"_s);
        QVERIFY(f->window->close());
        QVERIFY(!QFile::exists(rconLog()));
        QVERIFY(!QFile::exists(messagesLog()));
    }
};

QTEST_MAIN(TestRecords)
#include "tst_records.moc"
