/*
 * Runs a real dedicated server as a child process and calls it ready only once it answers a
 * getstatus datagram with enough players. start() clears the previous run through stop(), picks a
 * port, passes every setting on the command line, then alternates between reading the console and
 * querying. The console text serves two ends: it explains a failed start, and it names the port
 * that was really opened. It outlives the process, so it can still be read after stop().
 */
#include "support/OpenArenaServer.h"

#include <QDeadlineTimer>
#include <QFileInfo>
#include <QNetworkDatagram>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUdpSocket>

namespace {

constexpr qsizetype MaxOutputBytes = 1024 * 1024;

// Binding to port 0 lets the system choose. The port is released on return, so another program can
// take it before the engine does, which is why start() reads the final one from the console.
// Returns 0 when the bind fails.
quint16 freeUdpPort()
{
    QUdpSocket probe;
    if (!probe.bind(QHostAddress(QHostAddress::LocalHost), 0))
        return 0;
    return probe.localPort();
}

} // namespace

OpenArenaServer::OpenArenaServer() : OpenArenaServer(Options()) {}

OpenArenaServer::OpenArenaServer(Options options) : m_options(std::move(options)) {}

OpenArenaServer::~OpenArenaServer()
{
    stop();
}

QString OpenArenaServer::binaryPath()
{
    const QString chosen = qEnvironmentVariable("TALLOWMERE_OPENARENA_SERVER");
    // A chosen path is final: when it is not executable the result is empty, with no fallback to
    // an installed server.
    if (!chosen.isEmpty())
        return QFileInfo(chosen).isExecutable() ? chosen : QString();
    const QString standard = QStringLiteral("/usr/games/openarena-server");
    if (QFileInfo(standard).isExecutable())
        return standard;
    return QStandardPaths::findExecutable(QStringLiteral("openarena-server"));
}

bool OpenArenaServer::isRunning() const
{
    return m_process && m_process->state() != QProcess::NotRunning;
}

bool OpenArenaServer::start()
{
    // stop() appends the old process's last output, so the clearing has to come after it.
    stop();
    m_error.clear();
    m_output.clear();
    const QString binary = binaryPath();
    if (binary.isEmpty()) {
        m_error = QStringLiteral("openarena-server is not installed");
        return false;
    }
    m_home = std::make_unique<QTemporaryDir>();
    if (!m_home->isValid()) {
        m_error = QStringLiteral("no temporary home folder: ") + m_home->errorString();
        return false;
    }
    m_port = freeUdpPort();
    if (m_port == 0) {
        m_error = QStringLiteral("no free UDP port on 127.0.0.1");
        return false;
    }

    // One setting becomes three separate arguments, so values need no quoting.
    const auto set = [](const QString& name, const QString& value) {
        return QStringList{QStringLiteral("+set"), name, value};
    };
    QStringList args;
    args << set(QStringLiteral("dedicated"), QStringLiteral("1"))
         << set(QStringLiteral("ttycon"), QStringLiteral("0"))
         // IPv4 only: the tests talk to 127.0.0.1.
         << set(QStringLiteral("net_enabled"), QStringLiteral("1"))
         << set(QStringLiteral("net_ip"), QStringLiteral("127.0.0.1"))
         << set(QStringLiteral("net_port"), QString::number(m_port))
         << set(QStringLiteral("fs_homepath"), m_home->path())
         // The engine's name for the rcon password.
         << set(QStringLiteral("rconpassword"), QString::fromLatin1(m_options.password))
         << set(QStringLiteral("bot_enable"), QStringLiteral("1"));
    // No heartbeats to the internet from a test.
    for (int i = 1; i <= 5; ++i)
        args << set(QStringLiteral("sv_master%1").arg(i), QString());
    // The bots follow the map because addbot acts on a running game.
    args << QStringLiteral("+map") << m_options.map;
    for (const QString& bot : std::as_const(m_options.bots))
        args << QStringLiteral("+addbot") << bot << QStringLiteral("1");

    m_process = std::make_unique<QProcess>();
    // One merged stream lets the search below find the port line whichever channel carries it.
    m_process->setProcessChannelMode(QProcess::MergedChannels);
    m_process->setWorkingDirectory(m_home->path());
    m_process->start(binary, args);
    if (!m_process->waitForStarted(5000)) {
        m_error = QStringLiteral("cannot start %1: %2").arg(binary, m_process->errorString());
        m_process.reset();
        return false;
    }
    m_process->closeWriteChannel();

    // The engine takes the next port when its own is taken; its console says which.
    static const QRegularExpression opened(
        QStringLiteral("Opening IP socket: 127\\.0\\.0\\.1:(\\d+)"));
    const QDeadlineTimer deadline(m_options.startTimeoutMs);
    int players = 0;
    while (!deadline.hasExpired()) {
        // This wait also lets QProcess notice an exit without an event loop. Together with the 300
        // ms query it can carry a pass about half a second beyond the deadline.
        m_process->waitForReadyRead(200);
        takeOutput();
        // The whole buffer is searched on each pass, since the line may arrive in pieces.
        const QRegularExpressionMatch match = opened.match(QString::fromLatin1(m_output));
        if (match.hasMatch())
            m_port = static_cast<quint16>(match.captured(1).toUInt());
        // The finished process stays in m_process here, its output already taken; the next stop()
        // or start() clears it away.
        if (m_process->state() == QProcess::NotRunning) {
            m_error = QStringLiteral("openarena-server stopped during start-up (exit code %1)")
                          .arg(m_process->exitCode());
            return false;
        }
        // No query goes out before the port line is seen, so a stranger on the first port cannot
        // pass for this server.
        if (match.hasMatch() && answersWithBots(&players))
            return true;
    }
    m_error = QStringLiteral("openarena-server did not answer getstatus with %1 bots within %2 ms "
                             "(%3 players seen)")
                  .arg(m_options.bots.size())
                  .arg(m_options.startTimeoutMs)
                  .arg(players);
    stop();
    return false;
}

bool OpenArenaServer::answersWithBots(int* players)
{
    // A new socket for each try keeps a late answer to an earlier one from being counted.
    QUdpSocket socket;
    if (!socket.bind(QHostAddress(QHostAddress::LocalHost), 0))
        return false;
    socket.writeDatagram(QByteArray(4, '\xff') + "getstatus", address(), m_port);
    if (!socket.waitForReadyRead(300))
        return false;
    const QByteArray answer = socket.receiveDatagram().data();
    if (!answer.startsWith(QByteArray(4, '\xff') + "statusResponse\n"))
        return false;
    // Header line, info line, then one line per player.
    *players = static_cast<int>(answer.count('\n')) - 2;
    // With two bots the answer has four newlines, and 4 - 2 = 2 is enough. Extra players do no
    // harm.
    return *players >= m_options.bots.size();
}

void OpenArenaServer::stop()
{
    if (m_process) {
        if (m_process->state() != QProcess::NotRunning) {
            m_process->terminate();
            if (!m_process->waitForFinished(5000)) {
                m_process->kill();
                m_process->waitForFinished(2000);
            }
        }
        // What the engine printed while shutting down is lost once the QProcess is gone.
        takeOutput();
        m_process.reset();
    }
    // The home folder goes last, because the engine may write to it until it ends.
    m_home.reset();
}

QByteArray OpenArenaServer::consoleOutput()
{
    takeOutput();
    return m_output;
}

void OpenArenaServer::takeOutput()
{
    if (!m_process)
        return;
    m_output += m_process->readAll();
    // Drops the oldest bytes: 100 bytes over the limit remove the first 100.
    if (m_output.size() > MaxOutputBytes)
        m_output.remove(0, m_output.size() - MaxOutputBytes);
}
