#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QString>
#include <QStringList>

#include <memory>

class QProcess;
class QTemporaryDir;

// A real engine for the peer tests: Debian's openarena-server (the ioquake3 dedicated
// server) on a free loopback port, with an rcon password, a map and bots, and a home folder
// of its own that goes away with it. The engine answers the same connectionless protocol as
// the game, in the older engine's words ("Bad rconpassword.") and with its own chunk size.
class OpenArenaServer
{
public:
    struct Options
    {
        QByteArray password = QByteArrayLiteral("peerpass");
        QString map = QStringLiteral("oa_dm1");
        QStringList bots = {QStringLiteral("Angelyss"), QStringLiteral("Arachna")};
        // How long start() waits for the server to answer getstatus with all its bots.
        int startTimeoutMs = 30000;
    };

    OpenArenaServer();
    explicit OpenArenaServer(Options options);
    ~OpenArenaServer();
    OpenArenaServer(const OpenArenaServer&) = delete;
    OpenArenaServer& operator=(const OpenArenaServer&) = delete;

    // The server program, or empty when it is not installed. TALLOWMERE_OPENARENA_SERVER in
    // the environment names another one.
    static QString binaryPath();

    // Starts the server and waits until it answers getstatus with every bot in the game.
    // False, with errorString() and consoleOutput() telling why, when it does not.
    bool start();
    // Terminates the server, and kills it when it does not go within five seconds.
    void stop();
    bool isRunning() const;

    QString errorString() const { return m_error; }
    QHostAddress address() const { return QHostAddress(QHostAddress::LocalHost); }
    quint16 port() const { return m_port; }
    QByteArray password() const { return m_options.password; }
    const Options& options() const { return m_options; }
    // What the engine printed on its console so far (the last megabyte).
    QByteArray consoleOutput();

private:
    void takeOutput();
    bool answersWithBots(int* players);

    Options m_options;
    std::unique_ptr<QTemporaryDir> m_home;
    std::unique_ptr<QProcess> m_process;
    QByteArray m_output;
    QString m_error;
    quint16 m_port = 0;
};
