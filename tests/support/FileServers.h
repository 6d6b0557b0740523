#pragma once

#include <QByteArray>
#include <QString>

#include <memory>

class QProcess;
class QTemporaryDir;

// Debian's own file servers for the game log's tests, each on a free port of
// 127.0.0.1 with a scratch folder that goes away with it. Both run as the
// user that starts them: vsftpd gives its folder to an anonymous login whose
// password is checked against a list (the only login it can check when it
// runs unprivileged), with explicit TLS offered on the same port under a
// certificate the test makes; sshd serves SFTP to the user running it, with
// a host key and a user key of its own.
class FtpServer
{
public:
    FtpServer();
    ~FtpServer();
    FtpServer(const FtpServer&) = delete;
    FtpServer& operator=(const FtpServer&) = delete;

    // Empty when vsftpd is not installed.
    static QString binaryPath();
    // Bytes a second each session may send (0: no limit); before start().
    void setMaxRate(int bytesPerSecond) { m_rate = bytesPerSecond; }
    // Every command a session receives is written to this file; before start().
    void setCommandLog(const QString& path) { m_commandLog = path; }
    bool start();
    void stop();
    QString errorString() const { return m_error; }
    quint16 port() const { return m_port; }
    // The folder the login sees as its top.
    QString root() const;
    QString filePath(const QString& name) const;
    static QString user() { return QStringLiteral("anonymous"); }
    static QString password() { return QStringLiteral("log-reader@example.org"); }
    // The public key pin of the server's certificate, as libcurl takes it.
    QString certificatePin() const { return m_pin; }
    // Kills every session the server has open (its children), leaving the
    // listener: a server that drops the connection.
    void dropSessions();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<QProcess> m_process;
    quint16 m_port = 0;
    QString m_error;
    QString m_pin;
    int m_rate = 0;
    QString m_commandLog;
};

class SftpServer
{
public:
    SftpServer();
    ~SftpServer();
    SftpServer(const SftpServer&) = delete;
    SftpServer& operator=(const SftpServer&) = delete;

    static QString binaryPath();
    bool start();
    void stop();
    QString errorString() const { return m_error; }
    quint16 port() const { return m_port; }
    QString filePath(const QString& name) const;
    // The user running the test: the one sshd can let in.
    static QString user();
    // The private key the client logs in with (its .pub beside it).
    QString userKeyFile() const;
    // The host key's SHA-256 as libcurl takes it (base64, no '=').
    QString hostKeyPin() const { return m_hostKeyPin; }

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<QProcess> m_process;
    quint16 m_port = 0;
    QString m_error;
    QString m_hostKeyPin;
};
