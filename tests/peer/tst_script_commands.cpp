// tallowmere rcon and tallowmere status, the program run as a script runs it: no
// display, the Saved List of a settings file in its working folder, against
// practice servers on loopback (one answering, one with another password, one
// silent, one saved without a password) and against openarena-server.
#include "practice-server/PracticeServer.h"
#include "settings/PasswordProtector.h"
#include "support/OpenArenaServer.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// A ceiling against a hang, not an expected duration: the timeouts the tests pass to the program
// are 1.5 to 3 seconds.
constexpr int kRunMs = 60'000;

// What one finished run of the program left behind: its exit code and both output channels,
// decoded as UTF-8.
struct Ran
{
    // -1 stands for a run that did not exit normally. A normal exit reports 0 to 255 here, so no
    // expected code can match a crash by accident.
    int exitCode = -1;
    QString out;
    QString err;
};

// Starts a practice server on loopback that accepts the given password, or one that stays silent.
// The caller owns it and has to keep it alive as long as a run may talk to it. A failed listen
// ends the whole test program through qFatal, since QVERIFY cannot be used in a function that
// returns a value.
std::unique_ptr<PracticeServer> practice(const QByteArray& password, bool silent = false)
{
    PracticeOptions options;
    options.password = password;
    options.simulate = false;
    // Each test's process is a sender of its own: the server's throttle would drop one
    // that comes right after the last test's.
    options.throttle = false;
    options.faults.silent = silent;
    auto server = std::make_unique<PracticeServer>(options);
    // Port 0 lets the system pick a free port, so the five servers can run side by side. The
    // number chosen is read back through port().
    if (!server->listen(QHostAddress(QHostAddress::LocalHost), 0)) {
        qFatal("practice server: %s", qPrintable(server->errorString()));
    }
    return server;
}

} // namespace

// The program runs as a child process while the practice servers live in this one, on its event
// loop. initTestCase starts the servers and writes the settings file the runs read. Tests then
// call run() for a finished result, or start() when they must look at the process while it is
// alive. The Saved List order is alpha, bravo, silent, bare, and the tests that list all servers
// index their output lines by it, so a server added or moved there changes those tests too.
class ScriptCommandsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void rconExitCodes_data();
    void rconExitCodes();
    void rconAllAsJson();
    void passwordGiven_data();
    void passwordGiven();
    void aPasswordFileOthersMayReadIsWarnedOf();
    void passwordNeverInTheProcess();
    void statusOverview();
    void statusAsJson();
    void openArena();

private:
    // Returns as soon as the process has started. The process is a child of this test object, so
    // it is destroyed with it at the latest.
    QProcess* start(const QStringList& arguments, const QByteArray& input = {});
    Ran run(const QStringList& arguments, const QByteArray& input = {});
    // "{alpha}" and the like in an argument become that server's port.
    QStringList expand(QStringList arguments) const;

    // Holds the config folder, the working folder and the password files of the tests. It is
    // removed with this object.
    QTemporaryDir m_scratch;
    std::unique_ptr<PracticeServer> m_alpha;  // saved as "alpha", its password protected
    std::unique_ptr<PracticeServer> m_bravo;  // saved as "bravo" with a password it refuses
    std::unique_ptr<PracticeServer> m_silent; // saved, answers nothing
    std::unique_ptr<PracticeServer> m_bare;   // saved without a password
    std::unique_ptr<PracticeServer> m_loose;  // not saved; its password is "given-secret"
};

// The servers have to listen before the settings file is written, because their ports are known
// only then.
void ScriptCommandsTest::initTestCase()
{
    QVERIFY(m_scratch.isValid());
    m_alpha = practice("practice");
    m_bravo = practice("another");
    m_silent = practice("practice", true);
    m_bare = practice("practice");
    m_loose = practice("given-secret");

    // This folder lies under the one start() hands the program as XDG_CONFIG_HOME. The two paths
    // have to stay in step, or the program would look elsewhere for what is needed to open the
    // protected password.
    PasswordProtector protector(m_scratch.filePath(u"config/Tallowmere"_s));
    const PasswordProtector::Protected sealed = protector.protect(u"practice");
    QVERIFY(sealed.result.ok());
    QVERIFY(QDir().mkpath(m_scratch.filePath(u"work"_s)));
    QFile ini(m_scratch.filePath(u"work/tallowmere.ini"_s));
    QVERIFY(ini.open(QIODevice::WriteOnly));
    const auto port = [](const std::unique_ptr<PracticeServer>& s) {
        return QByteArray::number(s->port());
    };
    // The number at the end of a key ties the entries of one server together. Only rcon1 is stored
    // protected; rcon2 is plain text and wrong on purpose, since bravo accepts "another"; rcon4 is
    // empty. Servers 3 and 4 get no label, so the tests reach them by address and port. The file
    // is flushed and closed when ini goes out of scope, before the first run starts.
    ini.write("[servers]\nserver1=127.0.0.1\nserver2=127.0.0.1\nserver3=127.0.0.1\n"
              "server4=127.0.0.1\n[ports]\nport1=" +
              port(m_alpha) + "\nport2=" + port(m_bravo) + "\nport3=" + port(m_silent) +
              "\nport4=" + port(m_bare) + "\n[rcon]\nrcon1=" + sealed.stored.toLatin1() +
              "\nrcon2=practice\nrcon3=practice\nrcon4=\n[labels]\nlabel1=alpha\nlabel2=bravo\n");
}

QStringList ScriptCommandsTest::expand(QStringList arguments) const
{
    for (QString& a : arguments) {
        a.replace(u"{alpha}"_s, QString::number(m_alpha->port()));
        a.replace(u"{silent}"_s, QString::number(m_silent->port()));
        a.replace(u"{bare}"_s, QString::number(m_bare->port()));
        a.replace(u"{loose}"_s, QString::number(m_loose->port()));
    }
    return arguments;
}

QProcess* ScriptCommandsTest::start(const QStringList& arguments, const QByteArray& input)
{
    auto* process = new QProcess(this);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // As cron runs it: no display at all.
    env.remove(u"DISPLAY"_s);
    env.remove(u"WAYLAND_DISPLAY"_s);
    // A platform such as offscreen set for the test run itself would otherwise be inherited and
    // hide that a command needs a display.
    env.remove(u"QT_QPA_PLATFORM"_s);
    env.insert(u"XDG_CONFIG_HOME"_s, m_scratch.filePath(u"config"_s));
    process->setProcessEnvironment(env);
    // The settings file written by initTestCase lies in this folder.
    process->setWorkingDirectory(m_scratch.filePath(u"work"_s));
    process->start(QStringLiteral(TALLOWMERE_PROGRAM), expand(arguments));
    if (!process->waitForStarted()) {
        qFatal("could not start the program");
    }
    // The channel closes only after the input has been written, so the program reads all of it and
    // then the end of input. With empty input it meets the end at once instead of waiting for
    // more.
    process->write(input);
    process->closeWriteChannel();
    return process;
}

Ran ScriptCommandsTest::run(const QStringList& arguments, const QByteArray& input)
{
    // The wait below sits in a lambda because the QTest macro leaves its function with a plain
    // return, which a function returning Ran does not allow.
    QProcess* process = start(arguments, input);
    // The practice servers answer from this event loop: wait with it running.
    [&] { QTRY_VERIFY_WITH_TIMEOUT(process->state() == QProcess::NotRunning, kRunMs); }();
    Ran ran;
    // After a crash exitCode() means nothing, so it is read only for a normal exit.
    ran.exitCode = process->exitStatus() == QProcess::NormalExit ? process->exitCode() : -1;
    ran.out = QString::fromUtf8(process->readAllStandardOutput());
    ran.err = QString::fromUtf8(process->readAllStandardError());
    // Deleted once control is back in the event loop; the outputs have been copied out by then.
    process->deleteLater();
    return ran;
}

// The out and err columns are regular expressions that may match anywhere in the text unless
// anchored, and "^$" demands that the channel stayed empty. The rows fix the exit codes scripts
// rely on: 0 for an answer or help, 1 for wrong usage, 2 for no answer, 3 for a password refused
// or not there.
void ScriptCommandsTest::rconExitCodes_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("out");
    QTest::addColumn<QString>("err");
    const QString usage = u"Try 'tallowmere rcon --help'"_s;
    // This row also goes through the protected password, as alpha is the server saved with one.
    QTest::newRow("by label") << QStringList{u"rcon"_s, u"--server"_s, u"alpha"_s, u"--"_s,
                                             u"g_gametype"_s}
                              << 0 << u"^\"g_gametype\" is:\"tdm"_s << u"^$"_s;
    QTest::newRow("by address, words joined")
        << QStringList{u"rcon"_s, u"--server"_s, u"127.0.0.1:{alpha}"_s,
                       u"--"_s,   u"dvarlist"_s, u"g_gametype"_s}
        << 0 << u"g_gametype"_s << u"^$"_s;
    // The fraction shows that whole seconds are not required. The message names the bare address
    // because this server has no label; bravo's in the next row has label and address.
    QTest::newRow("silent") << QStringList{u"rcon"_s,      u"--server"_s, u"127.0.0.1:{silent}"_s,
                                           u"--timeout"_s, u"1.5"_s,      u"--"_s,
                                           u"status"_s}
                            << 2 << u"^$"_s << u"127.0.0.1:\\d+: no answer"_s;
    QTest::newRow("refused") << QStringList{u"rcon"_s, u"--server"_s, u"bravo"_s, u"--"_s,
                                            u"status"_s}
                             << 3 << u"^$"_s << u"bravo \\(127.0.0.1:\\d+\\): password refused"_s;
    // A missing password gives the same exit code as a refused one; only the message tells them
    // apart.
    QTest::newRow("saved without a password")
        << QStringList{u"rcon"_s, u"--server"_s, u"127.0.0.1:{bare}"_s, u"--"_s, u"status"_s} << 3
        << u"^$"_s << u"no password: Not saved with a password"_s;
    QTest::newRow("no server") << QStringList{u"rcon"_s, u"--"_s, u"status"_s} << 1 << u"^$"_s
                               << u"name a server with --server, or --all\n"_s + usage;
    QTest::newRow("no command") << QStringList{u"rcon"_s, u"--server"_s, u"alpha"_s} << 1 << u"^$"_s
                                << u"no command given"_s;
    QTest::newRow("command before --")
        << QStringList{u"rcon"_s, u"--server"_s, u"alpha"_s, u"status"_s} << 1 << u"^$"_s
        << u"the command goes after '--'"_s;
    QTest::newRow("unknown label")
        << QStringList{u"rcon"_s, u"--server"_s, u"nobody"_s, u"--"_s, u"status"_s} << 1 << u"^$"_s
        << u"no saved server is labelled 'nobody'"_s;
    QTest::newRow("bad timeout") << QStringList{u"rcon"_s,      u"--server"_s, u"alpha"_s,
                                                u"--timeout"_s, u"soon"_s,     u"--"_s,
                                                u"status"_s}
                                 << 1 << u"^$"_s << u"--timeout takes a number"_s;
    QTest::newRow("unknown option") << QStringList{u"rcon"_s, u"--bogus"_s, u"--"_s, u"status"_s}
                                    << 1 << u"^$"_s << u"Unknown option 'bogus'"_s;
    // A dot does not match a line break here, so "(.|\n)*" is what lets the pattern run over
    // several lines. It also demands that the option comes before the exit status text.
    QTest::newRow("help") << QStringList{u"rcon"_s, u"--help"_s} << 0
                          << u"^Usage: tallowmere rcon \\[options\\] -- COMMAND\\.\\.\\.\n"
                             u"(.|\n)*--password-file(.|\n)*Exit status: 0"_s
                          << u"^$"_s;
    QTest::newRow("status help") << QStringList{u"status"_s, u"--help"_s} << 0
                                 << u"^Usage: tallowmere status \\[options\\]\n"_s << u"^$"_s;
}

void ScriptCommandsTest::rconExitCodes()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QString, out);
    QFETCH(QString, err);
    const Ran ran = run(arguments);
    // The two texts go in with a single arg call, so a "%3" inside the program's own output is not
    // taken for a placeholder.
    const QString shown =
        u"exit %1\nstdout:\n%2\nstderr:\n%3"_s.arg(ran.exitCode).arg(ran.out, ran.err);
    QVERIFY2(ran.exitCode == exitCode, qPrintable(shown));
    QVERIFY2(QRegularExpression(out).match(ran.out).hasMatch(), qPrintable(shown));
    QVERIFY2(QRegularExpression(err).match(ran.err).hasMatch(), qPrintable(shown));
}

void ScriptCommandsTest::rconAllAsJson()
{
    // Earlier tests have already run commands on alpha. Without this the comparison with exactly
    // one command at the end would fail.
    m_alpha->clearRanCommands();
    m_bare->clearRanCommands();
    const Ran ran = run(
        {u"rcon"_s, u"--all"_s, u"--json"_s, u"--timeout"_s, u"2"_s, u"--"_s, u"sv_hostname"_s});
    // A refused password outranks a silent server.
    QCOMPARE(ran.exitCode, 3);
    // The output is one JSON object per line. Skipping empty parts drops the piece after the last
    // line break, leaving four lines for the four saved servers; the loose one is not among them.
    const QStringList lines = ran.out.split(u'\n', Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 4);
    // In Saved List order, not in the order the outcomes become known: the silent server takes the
    // full two seconds, yet its line comes before that of the bare one.
    const QList<std::pair<QString, quint16>> expected = {{u"answered"_s, m_alpha->port()},
                                                         {u"password refused"_s, m_bravo->port()},
                                                         {u"no answer"_s, m_silent->port()},
                                                         {u"no password"_s, m_bare->port()}};
    for (int i = 0; i < lines.size(); ++i) {
        QJsonParseError error;
        const QJsonObject object = QJsonDocument::fromJson(lines.at(i).toUtf8(), &error).object();
        QVERIFY2(error.error == QJsonParseError::NoError, qPrintable(lines.at(i)));
        QCOMPARE(object.value(u"outcome"_s).toString(), expected.at(i).first);
        QCOMPARE(object.value(u"server"_s).toString(),
                 u"127.0.0.1:%1"_s.arg(expected.at(i).second));
        // Both keys have to be present for every outcome, even for a server with no label or no
        // answer, so that a script can read them without asking first.
        QVERIFY(object.contains(u"label"_s));
        QVERIFY(object.contains(u"text"_s));
    }
    const QJsonObject first = QJsonDocument::fromJson(lines.first().toUtf8()).object();
    QCOMPARE(first.value(u"label"_s).toString(), u"alpha"_s);
    // The colour code "^7" stays in the text of an rcon answer. The status tests expect the same
    // name without it.
    QVERIFY(first.value(u"text"_s).toString().contains(u"Practice ^7Server"_s));
    // Exactly one entry: the program sent no command of its own and did not repeat this one.
    QCOMPARE(m_alpha->ranCommands(), QList<QByteArray>{"sv_hostname"});
    // Nothing at all went to the server saved without a password.
    QVERIFY(m_bare->ranCommands().isEmpty());
}

// The same password comes by three routes, with a line end of LF or CR LF. The loose server
// accepts only "given-secret", so a line end left on it would be refused.
void ScriptCommandsTest::passwordGiven_data()
{
    QTest::addColumn<QStringList>("how");
    QTest::addColumn<QByteArray>("input");
    const QString file = m_scratch.filePath(u"password.txt"_s);
    QFile out(file);
    QVERIFY(out.open(QIODevice::WriteOnly));
    out.write("given-secret\n");
    out.close();
    // Readable by the owner alone, because passwordGiven expects an empty error output and wider
    // permissions bring a warning.
    QVERIFY(out.setPermissions(QFile::ReadOwner | QFile::WriteOwner));
    QTest::newRow("file") << QStringList{u"--password-file"_s, file} << QByteArray();
    QTest::newRow("file -") << QStringList{u"--password-file"_s, u"-"_s}
                            << QByteArray("given-secret\n");
    QTest::newRow("stdin") << QStringList{u"--password-stdin"_s} << QByteArray("given-secret\r\n");
}

// The loose server is not in the Saved List, so exit code 0 can only come from the password given
// here.
void ScriptCommandsTest::passwordGiven()
{
    QFETCH(QStringList, how);
    QFETCH(QByteArray, input);
    const Ran ran = run(QStringList{u"rcon"_s, u"--server"_s, u"127.0.0.1:{loose}"_s} + how +
                            QStringList{u"--"_s, u"g_gametype"_s},
                        input);
    QVERIFY2(ran.exitCode == 0, qPrintable(ran.err));
    QVERIFY(ran.out.startsWith(u"\"g_gametype\" is:"_s));
    QCOMPARE(ran.err, QString());
}

// The warning does not stop the command: the exit code stays 0, and the password itself must not
// appear in the message.
void ScriptCommandsTest::aPasswordFileOthersMayReadIsWarnedOf()
{
    const QString file = m_scratch.filePath(u"open-password.txt"_s);
    QFile out(file);
    QVERIFY(out.open(QIODevice::WriteOnly));
    out.write("given-secret\n");
    out.close();
    QVERIFY(out.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup |
                               QFile::ReadOther));
    const Ran ran = run({u"rcon"_s, u"--server"_s, u"127.0.0.1:{loose}"_s, u"--password-file"_s,
                         file, u"--"_s, u"g_gametype"_s});
    QCOMPARE(ran.exitCode, 0);
    QVERIFY2(ran.err.contains(u"can be read by other users"_s), qPrintable(ran.err));
    QVERIFY(!ran.err.contains(u"given-secret"_s));
}

// Uses start() and not run(), since the command line and environment can be read from /proc only
// while the process lives. Both outputs are checked after its end.
void ScriptCommandsTest::passwordNeverInTheProcess()
{
    // The silent server keeps the process waiting long enough to look at it.
    QProcess* process = start({u"rcon"_s, u"--server"_s, u"127.0.0.1:{silent}"_s,
                               u"--password-stdin"_s, u"--timeout"_s, u"3"_s, u"--"_s, u"status"_s},
                              "given-secret\n");
    const QString proc = u"/proc/%1/"_s.arg(process->processId());
    // Until the child has called exec, its /proc entry still shows this test's own words.
    const auto readWords = [&proc] {
        // Opened anew on each call to get the current words. A failed open gives an empty array,
        // so the polling below simply goes on.
        QFile cmdline(proc + u"cmdline"_s);
        return cmdline.open(QIODevice::ReadOnly) ? cmdline.readAll() : QByteArray();
    };
    // The address is an argument of the program and not of this test, so seeing it means exec has
    // happened and the next read shows the right process.
    QTRY_VERIFY(readWords().contains("127.0.0.1:"));
    const QByteArray words = readWords();
    QVERIFY(!words.contains("given-secret"));
    QVERIFY(!words.contains("practice"));
    QFile environ(proc + u"environ"_s);
    QVERIFY(environ.open(QIODevice::ReadOnly));
    QVERIFY(!environ.readAll().contains("given-secret"));
    QTRY_VERIFY_WITH_TIMEOUT(process->state() == QProcess::NotRunning, kRunMs);
    QCOMPARE(process->exitCode(), 2);
    QVERIFY(!process->readAllStandardOutput().contains("given-secret"));
    QVERIFY(!process->readAllStandardError().contains("given-secret"));
}

// Without --server or --all the command covers the whole Saved List. One silent server is enough
// for exit code 2, though the other three answered.
void ScriptCommandsTest::statusOverview()
{
    const Ran ran = run({u"status"_s, u"--timeout"_s, u"2"_s});
    QCOMPARE(ran.exitCode, 2);
    const QStringList lines = ran.out.split(u'\n', Qt::SkipEmptyParts);
    // The heading and one row for each of the four saved servers.
    QCOMPARE(lines.size(), 5);
    QVERIFY(lines.at(0).startsWith(u"LABEL"_s));
    QVERIFY2(
        QRegularExpression(u"^alpha +127\\.0\\.0\\.1:\\d+ +mp_toujane +\\d+/20 +Practice Server$"_s)
            .match(lines.at(1))
            .hasMatch(),
        qPrintable(lines.at(1)));
    // The public query needs no password: bravo and the bare one answer it too.
    QVERIFY(lines.at(2).startsWith(u"bravo"_s) && lines.at(2).contains(u"mp_toujane"_s));
    QVERIFY(lines.at(3).endsWith(u"no answer"_s));
    QVERIFY(lines.at(4).contains(u"mp_toujane"_s));

    const Ran one = run({u"status"_s, u"--server"_s, u"alpha"_s});
    QCOMPARE(one.exitCode, 0);
    // Two line breaks: the heading and the single row asked for.
    QCOMPARE(one.out.count(u'\n'), 2);
}

void ScriptCommandsTest::statusAsJson()
{
    const Ran ran = run({u"status"_s, u"--all"_s, u"--json"_s, u"--timeout"_s, u"2"_s});
    QCOMPARE(ran.exitCode, 2);
    const QStringList lines = ran.out.split(u'\n', Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 4);
    const QJsonObject alpha = QJsonDocument::fromJson(lines.at(0).toUtf8()).object();
    QCOMPARE(alpha.value(u"outcome"_s).toString(), u"answered"_s);
    QCOMPARE(alpha.value(u"label"_s).toString(), u"alpha"_s);
    QCOMPARE(alpha.value(u"map"_s).toString(), u"mp_toujane"_s);
    QCOMPARE(alpha.value(u"hostname"_s).toString(), u"Practice Server"_s);
    QCOMPARE(alpha.value(u"maxclients"_s).toInt(), 20);
    // toInt() gives 0 for a missing key, so this also proves that the key is there.
    QVERIFY(alpha.value(u"players"_s).toInt() > 0);
    const QJsonObject silent = QJsonDocument::fromJson(lines.at(2).toUtf8()).object();
    QCOMPARE(silent.value(u"outcome"_s).toString(), u"no answer"_s);
    // A server that did not answer leaves the key out instead of giving an empty map name.
    QVERIFY(!silent.contains(u"map"_s));
}

// The same commands against a real engine, to show that the program does not merely agree with the
// practice server. The address is not saved, so rcon gets its password on standard input, while
// status needs none.
void ScriptCommandsTest::openArena()
{
    if (OpenArenaServer::binaryPath().isEmpty()) {
        QSKIP("openarena-server is not installed (apt-get install openarena-server)");
    }
    OpenArenaServer engine;
    QVERIFY2(engine.start(), qPrintable(engine.errorString()));
    const QString address = u"127.0.0.1:%1"_s.arg(engine.port());

    const Ran answered = run({u"rcon"_s, u"--server"_s, address, u"--password-stdin"_s, u"--json"_s,
                              u"--"_s, u"g_gametype"_s},
                             engine.password() + '\n');
    QVERIFY2(answered.exitCode == 0, qPrintable(answered.out + answered.err));
    const QJsonObject object = QJsonDocument::fromJson(answered.out.toUtf8()).object();
    QCOMPARE(object.value(u"outcome"_s).toString(), u"answered"_s);
    QCOMPARE(object.value(u"server"_s).toString(), address);
    QVERIFY2(object.value(u"text"_s).toString().contains(u"g_gametype"_s),
             qPrintable(answered.out));

    const Ran refused =
        run({u"rcon"_s, u"--server"_s, address, u"--password-stdin"_s, u"--"_s, u"status"_s},
            "not-the-password\n");
    QCOMPARE(refused.exitCode, 3);
    // The engine's own words follow the program's, so a script's log shows what the server said.
    QVERIFY2(refused.err.contains(u"password refused: Bad rconpassword."_s),
             qPrintable(refused.err));

    const Ran status = run({u"status"_s, u"--server"_s, address, u"--json"_s});
    QCOMPARE(status.exitCode, 0);
    const QJsonObject glance = QJsonDocument::fromJson(status.out.toUtf8()).object();
    QCOMPARE(glance.value(u"map"_s).toString(), engine.options().map);
    // The bot count must equal the number the engine was started with.
    QCOMPARE(glance.value(u"bots"_s).toInt(), engine.options().bots.size());
    engine.stop();
}

QTEST_GUILESS_MAIN(ScriptCommandsTest)
#include "tst_script_commands.moc"
