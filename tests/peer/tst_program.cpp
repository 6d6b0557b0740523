// The program as it is shipped, a process of its own: started in a folder whose
// settings connect it at start to the practice server on loopback, it must
// reach the server. Run from the build tree and from an installation made for
// the test.
#include "practice-server/PracticeServer.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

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
};

QTEST_GUILESS_MAIN(ProgramTest)
#include "tst_program.moc"
