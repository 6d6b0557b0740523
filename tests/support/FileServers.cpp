/*
 * Sets up and runs a real vsftpd or sshd as a child process for tests. Each start() builds a
 * temporary folder with fresh keys, computes the pin a client checks, writes a configuration for a
 * free loopback port, launches the server and blocks until it sends something. A step that returns
 * false leaves its reason in m_error. stop(), also called by the destructors, ends the process
 * before the folder it works from is removed.
 */
#include "support/FileServers.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSslCertificate>
#include <QSslKey>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>

#include <pwd.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Binding to port 0 lets the system choose. The probe closes on return, which frees the number for
// the server about to start.
quint16 freePort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

// Blocks for at most 30 seconds. A program that cannot be started, crashes, or exits with a code
// other than 0 counts as failed, and only then is `error` written.
bool run(const QString& program, const QStringList& args, QString* error)
{
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(30000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        *error = program + QStringLiteral(" failed: ") +
                 QString::fromLocal8Bit(p.readAllStandardError());
        return false;
    }
    return true;
}

// Waits, a bounded time, until something answers on the port.
bool answers(quint16 port, QProcess& process)
{
    const QDeadlineTimer deadline(10000);
    while (!deadline.hasExpired()) {
        // A server that quits at once, for example over its configuration, ends the wait here
        // instead of using up the ten seconds.
        if (process.state() != QProcess::Running) {
            return false;
        }
        QTcpSocket s;
        s.connectToHost(QHostAddress::LocalHost, port);
        // A connection alone is not enough: FTP and SSH servers both speak first, so the greeting
        // shows that the server is really serving.
        if (s.waitForConnected(500) && s.waitForReadyRead(2000)) {
            return true;
        }
        // Serves as the pause between attempts, and is cut short if the process ends.
        process.waitForFinished(50);
    }
    return false;
}

// Asks the process to terminate, and kills it if it is still there after five seconds. The pointer
// is null afterwards, so a second call does nothing.
void end(std::unique_ptr<QProcess>& process)
{
    if (!process) {
        return;
    }
    if (process->state() != QProcess::NotRunning) {
        process->terminate();
        if (!process->waitForFinished(5000)) {
            process->kill();
            process->waitForFinished(5000);
        }
    }
    process.reset();
}

} // namespace

// Defined here because the header only declares QProcess and QTemporaryDir, and unique_ptr needs
// the complete types to delete them.
FtpServer::FtpServer() = default;
FtpServer::~FtpServer()
{
    stop();
}

// The fixed path is a fallback for users whose PATH lacks /usr/sbin.
QString FtpServer::binaryPath()
{
    const QString onPath = QStandardPaths::findExecutable(QStringLiteral("vsftpd"));
    if (!onPath.isEmpty()) {
        return onPath;
    }
    return QFile::exists(QStringLiteral("/usr/sbin/vsftpd")) ? QStringLiteral("/usr/sbin/vsftpd")
                                                             : QString();
}

QString FtpServer::root() const
{
    return m_dir ? m_dir->filePath(QStringLiteral("root")) : QString();
}

// Meaningful between start() and stop() only: without the scratch folder root() is empty, and the
// path would fall in the working directory.
QString FtpServer::filePath(const QString& name) const
{
    return QDir(root()).filePath(name);
}

bool FtpServer::start()
{
    m_dir = std::make_unique<QTemporaryDir>();
    const QDir dir(m_dir->path());
    dir.mkdir(QStringLiteral("root"));
    // Handed to vsftpd as secure_chroot_dir. The key, the password list and the configuration lie
    // beside "root", not in it, so the login does not see them.
    dir.mkdir(QStringLiteral("empty"));
    // vsftpd refuses a top the login could write to when it runs as root.
    ::chmod(QFile::encodeName(root()).constData(), 0755);
    const QString cert = dir.filePath(QStringLiteral("cert.pem"));
    const QString key = dir.filePath(QStringLiteral("key.pem"));
    // Makes a self-signed certificate. -nodes leaves the key unencrypted, so vsftpd can load it
    // with nobody there to type a passphrase.
    if (!run(QStringLiteral("openssl"),
             {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"),
              QStringLiteral("ec"), QStringLiteral("-pkeyopt"),
              QStringLiteral("ec_paramgen_curve:P-256"), QStringLiteral("-nodes"),
              QStringLiteral("-keyout"), key, QStringLiteral("-out"), cert, QStringLiteral("-days"),
              QStringLiteral("2"), QStringLiteral("-subj"), QStringLiteral("/CN=127.0.0.1")},
             &m_error)) {
        return false;
    }
    QFile certFile(cert);
    certFile.open(QIODevice::ReadOnly);
    const QSslCertificate certificate(certFile.readAll(), QSsl::Pem);
    // The hash covers the public key in DER form, not the whole certificate. Its 32 bytes become
    // 44 base64 characters, the closing '=' included.
    m_pin = QStringLiteral("sha256//") +
            QString::fromLatin1(QCryptographicHash::hash(certificate.publicKey().toDer(),
                                                         QCryptographicHash::Sha256)
                                    .toBase64());
    writeFile(dir.filePath(QStringLiteral("passwords")), password().toLatin1() + '\n');
    m_port = freePort();
    // arg() fills the lowest marker left, so the calls must follow the numbering: the port takes
    // %1, the five strings %2 to %6, the rate %7. background=NO keeps the listener as the child
    // that m_process watches. TLS is offered but not forced, so plain logins work too, and
    // require_ssl_reuse=NO admits clients that open a new TLS session for the data connection.
    const QString conf = QStringLiteral("listen=YES\n"
                                        "listen_address=127.0.0.1\n"
                                        "listen_port=%1\n"
                                        "background=NO\n"
                                        "run_as_launching_user=YES\n"
                                        "anonymous_enable=YES\n"
                                        "local_enable=NO\n"
                                        "write_enable=NO\n"
                                        "anon_root=%2\n"
                                        "no_anon_password=NO\n"
                                        "secure_email_list_enable=YES\n"
                                        "email_password_file=%3\n"
                                        "secure_chroot_dir=%4\n"
                                        "pasv_enable=YES\n"
                                        "pasv_address=127.0.0.1\n"
                                        "ssl_enable=YES\n"
                                        "allow_anon_ssl=YES\n"
                                        "force_anon_logins_ssl=NO\n"
                                        "force_anon_data_ssl=NO\n"
                                        "require_ssl_reuse=NO\n"
                                        "rsa_cert_file=%5\n"
                                        "rsa_private_key_file=%6\n"
                                        "xferlog_enable=NO\n"
                                        "dirmessage_enable=NO\n"
                                        "seccomp_sandbox=NO\n"
                                        "idle_session_timeout=600\n"
                                        "anon_max_rate=%7\n")
                             .arg(m_port)
                             .arg(root(), dir.filePath(QStringLiteral("passwords")),
                                  dir.filePath(QStringLiteral("empty")), cert, key)
                             .arg(m_rate);
    QString all = conf;
    if (!m_commandLog.isEmpty()) {
        // The search text must match the line in `conf` exactly, or the command log stays off
        // without an error. log_ftp_protocol takes effect only with xferlog_std_format=NO.
        all.replace(
            QStringLiteral("xferlog_enable=NO\n"),
            QStringLiteral("xferlog_enable=YES\nlog_ftp_protocol=YES\nxferlog_std_format=NO\n"
                           "vsftpd_log_file=") +
                m_commandLog + u'\n');
    }
    const QString confPath = dir.filePath(QStringLiteral("vsftpd.conf"));
    writeFile(confPath, all.toLocal8Bit());
    m_process = std::make_unique<QProcess>();
    // With both channels merged, the readAll() below also picks up what the server wrote to
    // standard error.
    m_process->setProcessChannelMode(QProcess::MergedChannels);
    m_process->start(binaryPath(), {confPath});
    if (!m_process->waitForStarted(5000) || !answers(m_port, *m_process)) {
        m_error = QStringLiteral("vsftpd did not answer: ") +
                  QString::fromLocal8Bit(m_process->readAll());
        return false;
    }
    return true;
}

// Finds the sessions through Linux's /proc by their parent process id. SIGKILL gives them no
// chance to say goodbye to the client.
void FtpServer::dropSessions()
{
    if (!m_process) {
        return;
    }
    // Each session is a child of the listener.
    const qint64 parent = m_process->processId();
    QDir proc(QStringLiteral("/proc"));
    for (const QString& entry : proc.entryList(QDir::Dirs)) {
        bool ok = false;
        const qint64 pid = entry.toLongLong(&ok);
        // Only the numeric entries are processes; names such as "self" are passed over.
        if (!ok) {
            continue;
        }
        QFile stat(proc.filePath(entry + QStringLiteral("/stat")));
        // A process may have ended since the folder was listed.
        if (!stat.open(QIODevice::ReadOnly)) {
            continue;
        }
        const QByteArray text = stat.readAll();
        // The program name stands in parentheses and may itself hold blanks or ')', so the split
        // starts after the last one. "812 (vsftpd) S 640 ..." leaves "S", "640", ..., and
        // fields[1] is the parent, 640.
        const qsizetype close = text.lastIndexOf(')');
        const QList<QByteArray> fields = text.mid(close + 2).split(' ');
        if (fields.size() > 1 && fields[1].toLongLong() == parent) {
            ::kill(static_cast<pid_t>(pid), SIGKILL);
        }
    }
}

void FtpServer::stop()
{
    end(m_process);
    m_dir.reset();
}

SftpServer::SftpServer() = default;
SftpServer::~SftpServer()
{
    stop();
}

// Gives the full path because sshd runs itself again and refuses to start without an absolute one.
QString SftpServer::binaryPath()
{
    return QFile::exists(QStringLiteral("/usr/sbin/sshd")) ? QStringLiteral("/usr/sbin/sshd")
                                                           : QString();
}

// Asks the user database by uid, so it does not depend on environment variables. Empty when the
// uid has no entry.
QString SftpServer::user()
{
    const passwd* pw = ::getpwuid(::getuid());
    return pw ? QString::fromLocal8Bit(pw->pw_name) : QString();
}

// The configuration sets no chroot, so this absolute path is also the one a client asks for over
// SFTP.
QString SftpServer::filePath(const QString& name) const
{
    return m_dir ? m_dir->filePath(QStringLiteral("files/") + name) : QString();
}

QString SftpServer::userKeyFile() const
{
    return m_dir ? m_dir->filePath(QStringLiteral("userkey")) : QString();
}

bool SftpServer::start()
{
    // sshd started by root separates privileges into this folder, which the
    // package's service makes at boot; a machine that never ran it lacks it.
    if (::getuid() == 0 && !QFileInfo::exists(QStringLiteral("/run/sshd"))) {
        ::mkdir("/run/sshd", 0755);
    }
    m_dir = std::make_unique<QTemporaryDir>();
    const QDir dir(m_dir->path());
    dir.mkdir(QStringLiteral("files"));
    const QString hostKey = dir.filePath(QStringLiteral("hostkey"));
    // Each run writes a private key and its .pub beside it, which the steps below read. The folder
    // is new, so ssh-keygen finds no older key to ask about.
    for (const QString& key : {hostKey, userKeyFile()}) {
        if (!run(QStringLiteral("ssh-keygen"),
                 {QStringLiteral("-q"), QStringLiteral("-t"), QStringLiteral("ed25519"),
                  QStringLiteral("-N"), QString(), QStringLiteral("-f"), key},
                 &m_error)) {
            return false;
        }
    }
    QFile pub(hostKey + QStringLiteral(".pub"));
    pub.open(QIODevice::ReadOnly);
    const QList<QByteArray> fields = pub.readAll().split(' ');
    // A .pub line reads "type base64 comment", so field 1 is the key. It is decoded before
    // hashing, and the 44 base64 characters of the result lose their '=' and become 43.
    m_hostKeyPin =
        QString::fromLatin1(QCryptographicHash::hash(QByteArray::fromBase64(fields.value(1)),
                                                     QCryptographicHash::Sha256)
                                .toBase64(QByteArray::OmitTrailingEquals));
    // The list holds this one key, so no other key can log in.
    QFile::copy(userKeyFile() + QStringLiteral(".pub"), dir.filePath(QStringLiteral("authorized")));
    m_port = freePort();
    // StrictModes no is needed because sshd would otherwise check the owner and mode of the
    // folders above the key list, and a shared temporary folder can fail that. Root may log in,
    // but by key only. internal-sftp runs inside sshd, so no separate SFTP program has to be
    // installed.
    const QString conf = QStringLiteral("ListenAddress 127.0.0.1\n"
                                        "Port %1\n"
                                        "HostKey %2\n"
                                        "PidFile none\n"
                                        "AuthorizedKeysFile %3\n"
                                        "StrictModes no\n"
                                        "UsePAM no\n"
                                        "PasswordAuthentication no\n"
                                        "KbdInteractiveAuthentication no\n"
                                        "PermitRootLogin prohibit-password\n"
                                        "Subsystem sftp internal-sftp\n"
                                        "AllowTcpForwarding no\n"
                                        "X11Forwarding no\n"
                                        "PrintMotd no\n")
                             .arg(m_port)
                             .arg(hostKey, dir.filePath(QStringLiteral("authorized")));
    const QString confPath = dir.filePath(QStringLiteral("sshd_config"));
    writeFile(confPath, conf.toLocal8Bit());
    m_process = std::make_unique<QProcess>();
    m_process->setProcessChannelMode(QProcess::MergedChannels);
    // -D keeps sshd in the foreground as our child, and -e sends its log to standard error, where
    // the failure message below collects it.
    m_process->start(binaryPath(),
                     {QStringLiteral("-D"), QStringLiteral("-e"), QStringLiteral("-f"), confPath});
    if (!m_process->waitForStarted(5000) || !answers(m_port, *m_process)) {
        m_error =
            QStringLiteral("sshd did not answer: ") + QString::fromLocal8Bit(m_process->readAll());
        return false;
    }
    return true;
}

void SftpServer::stop()
{
    end(m_process);
    m_dir.reset();
}
