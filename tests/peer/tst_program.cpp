// The program as it is shipped, a process of its own: started in a folder whose
// settings connect it at start to the practice server on loopback, it must
// reach the server. Run from the build tree and from an installation made for
// the test.
#include "practice-server/PracticeServer.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

constexpr int kConnectMs = 30'000;

} // namespace

class ProgramTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void connectsAtStart_data()
    {
        QTest::addColumn<bool>("installed");
        QTest::newRow("build tree") << false;
        QTest::newRow("installation") << true;
    }

    void connectsAtStart()
    {
        QFETCH(bool, installed);
        QTemporaryDir scratch;
        QVERIFY(scratch.isValid());
        QString program = QStringLiteral(TALLOWMERE_PROGRAM);
        if (installed) {
            const QString prefix = scratch.filePath(u"prefix"_s);
            QProcess install;
            install.start(
                QStringLiteral(CMAKE_COMMAND),
                {u"--install"_s, QStringLiteral(TALLOWMERE_BUILD_DIR), u"--prefix"_s, prefix});
            QVERIFY(install.waitForFinished(120'000));
            QVERIFY2(install.exitCode() == 0, install.readAllStandardError().constData());
            program = prefix + u"/bin/tallowmere"_s;
        }

        PracticeServer server;
        server.setPassword("secret");
        // A free port: the one of the practice server started by hand may be taken.
        QVERIFY2(server.listen(QHostAddress(QHostAddress::LocalHost), 0),
                 qPrintable(server.errorString()));
        const QString work = scratch.filePath(u"work"_s);
        QVERIFY(QDir().mkpath(work));
        QFile ini(work + u"/tallowmere.ini"_s);
        QVERIFY(ini.open(QIODevice::WriteOnly));
        ini.write("[options]\nautoconnect=1\nautoconnectserv=127.0.0.1\nautoconnectport=" +
                  QByteArray::number(server.port()) + "\nautoconnectrcon=secret\n");
        ini.close();

        QProcess tallowmere;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
        env.insert(u"XDG_CONFIG_HOME"_s, scratch.filePath(u"config"_s));
        env.insert(u"XDG_DATA_HOME"_s, scratch.filePath(u"data"_s));
        tallowmere.setProcessEnvironment(env);
        tallowmere.setWorkingDirectory(work);
        tallowmere.start(program, {});
        QVERIFY2(tallowmere.waitForStarted(), qPrintable(tallowmere.errorString()));
        // The connect sequence's own console command: the password was taken.
        QTRY_VERIFY_WITH_TIMEOUT(server.ranCommands().contains("status") ||
                                     tallowmere.state() == QProcess::NotRunning,
                                 kConnectMs);
        const QByteArray errors = tallowmere.readAllStandardError();
        QVERIFY2(tallowmere.state() == QProcess::Running, errors.constData());
        QVERIFY2(server.ranCommands().contains("status"), errors.constData());
        tallowmere.kill();
        QVERIFY(tallowmere.waitForFinished());
    }

    // Killed with SIGKILL after three actions of its own (the connect at start,
    // and two players kicked by the automatic 999 kick: the stock crowd's
    // Lagger, stuck at ping 999, then one who comes only after the first kick),
    // the program has lost nothing of them:
    // its logs were appended as their lines showed, not at an exit it never had.
    void aKillLosesNothingShown()
    {
        QTemporaryDir scratch;
        QVERIFY(scratch.isValid());
        PracticeServer server;
        server.setPassword("secret");
        QVERIFY2(server.listen(QHostAddress(QHostAddress::LocalHost), 0),
                 qPrintable(server.errorString()));
        const QString work = scratch.filePath(u"work"_s);
        QVERIFY(QDir().mkpath(work));
        QFile ini(work + u"/tallowmere.ini"_s);
        QVERIFY(ini.open(QIODevice::WriteOnly));
        ini.write("[options]\nautoconnect=1\nautoconnectserv=127.0.0.1\nautoconnectport=" +
                  QByteArray::number(server.port()) +
                  "\nautoconnectrcon=secret\nsavercon=1\nsavemessages=1\nautoqplayer=1\n"
                  "autoqplayerint=5\nautokick999=1\nautokick999int=1\n");
        ini.close();

        QProcess tallowmere;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
        env.insert(u"XDG_CONFIG_HOME"_s, scratch.filePath(u"config"_s));
        env.insert(u"XDG_DATA_HOME"_s, scratch.filePath(u"data"_s));
        tallowmere.setProcessEnvironment(env);
        tallowmere.setWorkingDirectory(work);
        tallowmere.start(QStringLiteral(TALLOWMERE_PROGRAM), {});
        QVERIFY2(tallowmere.waitForStarted(), qPrintable(tallowmere.errorString()));
        const auto kicks = [&server] {
            return std::count_if(server.ranCommands().cbegin(), server.ranCommands().cend(),
                                 [](const QByteArray& c) { return c.startsWith("clientkick "); });
        };
        // The first kick, then a second player stuck at ping 999 comes.
        QTRY_VERIFY_WITH_TIMEOUT(kicks() >= 1 || tallowmere.state() == QProcess::NotRunning,
                                 kConnectMs);
        QVERIFY2(tallowmere.state() == QProcess::Running, tallowmere.readAllStandardError());
        PracticePlayer late;
        late.slot = -1;
        late.name = "LateStuck";
        late.stuck = true;
        late.ping = 999;
        late.guid = 777001;
        late.address = "10.0.0.77:28960";
        late.qport = 4242;
        QVERIFY(server.players().add(late));
        QTRY_VERIFY_WITH_TIMEOUT(kicks() >= 2, kConnectMs);
        // A kick is said done once a list read after it shows the player gone:
        // the second one's line is in the file as soon as it is shown.
        const QString day = QDate::currentDate().toString(u"ddMMyy"_s);
        const auto kickLines = [&] {
            QFile shown(work + u"/tallowmere_messages_"_s + day + u".log"_s);
            return shown.open(QIODevice::ReadOnly)
                       ? shown.readAll().count("Player Auto Kicked for 999 ping [")
                       : 0;
        };
        QTRY_COMPARE_WITH_TIMEOUT(kickLines(), 2, kConnectMs);
        tallowmere.kill(); // SIGKILL: no exit, no save at exit
        QVERIFY(tallowmere.waitForFinished());
        QCOMPARE(tallowmere.exitStatus(), QProcess::CrashExit);

        QFile rcon(work + u"/tallowmere_rcon_"_s + day + u".log"_s);
        QFile messages(work + u"/tallowmere_messages_"_s + day + u".log"_s);
        QVERIFY(rcon.open(QIODevice::ReadOnly));
        QVERIFY(messages.open(QIODevice::ReadOnly));
        const QByteArray pane = rcon.readAll();
        const QByteArray log = messages.readAll();
        // The connect: what it read of the server, and its line in the message log.
        QVERIFY2(pane.contains("Server running game mode ["), pane.constData());
        // Each kick: its command's echo, then the server's answer under it.
        qsizetype from = 0;
        for (int k = 0; k < 2; ++k) {
            const qsizetype echo = pane.indexOf(">>RCON sent [", from);
            QVERIFY2(echo >= 0, pane.constData());
            const qsizetype command = pane.indexOf("\x18"
                                                   "clientkick ",
                                                   echo);
            const qsizetype answer = pane.indexOf("EXE_PLAYERKICKED", echo);
            QVERIFY2(command > echo && answer > command, pane.constData());
            from = answer;
        }
        // The message log: the connect, then each kick's line, in time order.
        const qsizetype connected = log.indexOf("Connected to server 127.0.0.1:");
        const qsizetype first = log.indexOf("Lagger");
        const qsizetype second = log.indexOf("LateStuck");
        QVERIFY2(connected >= 0 && first > connected && second > first, log.constData());
        QVERIFY2(log.mid(first - 40, 80).contains("ick"), log.constData());
        QVERIFY2(log.mid(second - 40, 80).contains("ick"), log.constData());
        // In Windows-1252 with CR LF line ends.
        QVERIFY(!pane.contains("\r\r") && !QByteArray(pane).replace("\r\n", "").contains('\n'));
        QVERIFY(log.endsWith("\r\n"));
    }
};

QTEST_GUILESS_MAIN(ProgramTest)
#include "tst_program.moc"
