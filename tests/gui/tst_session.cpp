// What comes back at the next start from the user's configuration folder: the
// server last used (its password only when the Saved List holds it), the Rcon
// Direct history (the newest 50, rcon passwords masked), the message interval
// and the player sort; none of it in the settings file of the working folder.
#include "gui/WindowFixture.h"
#include "ui/messages/MessagesTab.h"
#include "ui/players/PlayersTab.h"

#include <QAction>
#include <QFile>
#include <QTemporaryDir>

using namespace Qt::StringLiterals;

// Runs the window twice over the same folders: the first run fills in fields and closes, the
// second loads and must show what was kept. Between the two the test reads the stored files
// directly, to prove that passwords are not in them. Both runs take their folders from `options`,
// so they share one key folder, one working folder and one window state file. The first window has
// to be closed and destroyed before the files are read.
class TestSession : public QObject
{
    Q_OBJECT

    QTemporaryDir m_keys;
    // Made anew for each row by `init`, while `m_keys` lives as long as the test object.
    std::unique_ptr<QTemporaryDir> m_work;

    WindowFixture::Options options() const
    {
        WindowFixture::Options o;
        o.keyFolder = m_keys.path();
        o.workDir = m_work->path();
        o.windowStateFile = m_keys.filePath(u"window.ini"_s);
        return o;
    }
    static void setRow(const WindowFixture& f, const QString& server, const QString& port,
                       const QString& password)
    {
        f.find<QComboBox>(u"comserver"_s)->setEditText(server);
        f.find<QComboBox>(u"comport"_s)->setEditText(port);
        f.find<QLineEdit>(u"txtPWD"_s)->setText(password);
    }

private Q_SLOTS:
    void init()
    {
        m_work = std::make_unique<QTemporaryDir>();
        // The key folder is shared by all tests here, so the state file of the previous row must
        // go or its server and history would show up in this one.
        QFile::remove(m_keys.filePath(u"window.ini"_s));
    }

    void lastServerComesBack_data()
    {
        QTest::addColumn<bool>("saved");
        QTest::addColumn<QString>("password");
        QTest::newRow("on the Saved List") << true << u"secret"_s;
        QTest::newRow("not saved: no password") << false << QString();
    }
    void lastServerComesBack()
    {
        QFETCH(bool, saved);
        QFETCH(QString, password);
        {
            // The inner block ends the first fixture before the file is opened and before a second
            // window uses the same folders.
            WindowFixture f(options());
            f.window->load();
            if (saved) {
                setRow(f, u"10.1.2.3"_s, u"28961"_s, u"secret"_s);
                f.find<QAction>(u"Saveserver"_s)->trigger();
            }
            // Filled in again for both rows, so that `close` finds the same three fields whether
            // or not the server was saved just before.
            setRow(f, u"10.1.2.3"_s, u"28961"_s, u"secret"_s);
            f.window->close();
            f.verifyNoUnexpectedBoxes();
        }
        // The password is never kept beside the window state, and the settings
        // file of the working folder learns nothing of the last run.
        QFile ini(m_keys.filePath(u"window.ini"_s));
        QVERIFY(ini.open(QIODevice::ReadOnly));
        const QByteArray stored = ini.readAll();
        // Finding the address proves that the state was really written; without it the check for
        // the password would also pass on an empty file.
        QVERIFY(stored.contains("10.1.2.3"));
        QVERIFY(!stored.contains("secret"));
        QFile work(m_work->filePath(u"tallowmere.ini"_s));
        // The file need not exist at all, and then there is nothing to check.
        if (work.open(QIODevice::ReadOnly)) {
            QVERIFY(!work.readAll().contains("lastRun"));
        }

        WindowFixture again(options());
        again.window->load();
        QCOMPARE(again.find<QComboBox>(u"comserver"_s)->currentText(), u"10.1.2.3"_s);
        QCOMPARE(again.find<QComboBox>(u"comport"_s)->currentText(), u"28961"_s);
        QCOMPARE(again.find<QLineEdit>(u"txtPWD"_s)->text(), password);
        again.verifyNoUnexpectedBoxes();
    }

    void historyIntervalAndSortComeBack()
    {
        {
            WindowFixture f(options());
            f.window->load();
            // The same word serves as rcon password here and as game password in the history
            // below, so one search of the file covers both.
            setRow(f, u"127.0.0.1"_s, u"28960"_s, u"hush"_s);
            auto* direct = f.find<QComboBox>(u"comdirect"_s);
            // With the two password commands added below the list holds 62 entries. Keeping the
            // newest 50 drops the first 12, "say 0" to "say 11".
            for (int i = 0; i < 60; ++i) {
                direct->addItem(u"say %1"_s.arg(i));
            }
            direct->addItem(u"rcon_password newpass"_s);
            direct->addItem(u"set g_password hush"_s);
            f.window->messages().txtinterval()->setText(u"7"_s);
            f.window->players().complayersort()->setCurrentIndex(4);
            f.window->close();
        }
        QFile ini(m_keys.filePath(u"window.ini"_s));
        QVERIFY(ini.open(QIODevice::ReadOnly));
        const QByteArray stored = ini.readAll();
        QVERIFY(!stored.contains("newpass"));
        QVERIFY(!stored.contains("hush"));

        WindowFixture again(options());
        again.window->load();
        auto* direct = again.find<QComboBox>(u"comdirect"_s);
        QStringList history;
        for (int i = 0; i < direct->count(); ++i) {
            history.append(direct->itemText(i));
        }
        QCOMPARE(history.size(), 50);
        QCOMPARE(history.first(), u"say 12"_s);
        // Position 47 is "say 59" because the list now starts at 12, and 12 + 47 = 59; the two
        // masked commands follow.
        QCOMPARE(history.at(47), u"say 59"_s);
        QCOMPARE(history.at(48), u"rcon_password ********"_s);
        QCOMPARE(history.at(49), u"set g_password ********"_s);
        // Loading the history must not put one of its entries into the edit line.
        QVERIFY(direct->currentText().isEmpty());
        QCOMPARE(again.window->messages().txtinterval()->text(), u"7"_s);
        QCOMPARE(again.window->players().complayersort()->currentIndex(), 4);
        again.verifyNoUnexpectedBoxes();
    }
};

QTEST_MAIN(TestSession)
#include "tst_session.moc"
