/*
 * Runs a throwaway PostgreSQL cluster in a temporary folder by driving initdb, pg_ctl and openssl
 * as child processes and waiting for each. start() builds the cluster the first time only and adds
 * certificates when TLS is first asked for; the folder and port then stay the same, so data
 * outlives a stop and a new start. Under root the files are handed to nobody and the server
 * programs run as that user. createDatabase() logs in over TCP, so it needs a started server.
 */
#include "support/PostgresServer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTcpServer>

#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

// Port 0 lets the system pick a free port; the probe closes on return, which frees the number for
// the server.
int freePort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

} // namespace

PostgresServer::PostgresServer()
{
    // Only the path is set here: initdb makes the folder, while the password file, log,
    // certificates and socket lie beside it.
    m_data = m_dir.filePath(u"data"_s);
    // The server's user must reach its folder.
    if (geteuid() == 0) {
        QProcess::execute(u"chown"_s, {u"nobody:nogroup"_s, m_dir.path()});
    }
}

// This body runs before m_dir is destroyed, so the server is told to stop before its folder is
// deleted. The data goes too, so a clean shutdown would gain nothing.
PostgresServer::~PostgresServer()
{
    if (m_running) {
        stop(true);
    }
}

QString PostgresServer::binaryFolder()
{
    const QString folder = u"/usr/lib/postgresql/15/bin"_s;
    return QFileInfo::exists(folder + u"/initdb"_s) && QFileInfo::exists(folder + u"/pg_ctl"_s)
               ? folder
               : QString();
}

// A timeout, a crash and a nonzero exit code all count as failure and leave the program's output
// in m_error.
bool PostgresServer::run(const QString& program, const QStringList& args, bool asServerUser)
{
    QProcess p;
    QString exe = binaryFolder() + u'/' + program;
    QStringList all = args;
    if (asServerUser && geteuid() == 0) {
        // Prepending builds the line backwards: it ends as "runuser -u nobody -- <folder>/initdb
        // -D ...". The "--" keeps runuser from taking -D for an option of its own.
        all.prepend(exe);
        all.prepend(u"--"_s);
        all.prepend(u"nobody"_s);
        all.prepend(u"-u"_s);
        exe = u"runuser"_s;
    }
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.setWorkingDirectory(m_dir.path());
    p.start(exe, all);
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        m_error = program + u": "_s + QString::fromLocal8Bit(p.readAll());
        return false;
    }
    return true;
}

bool PostgresServer::makeCertificates()
{
    // The order matters: the third step signs server.csr with the key and certificate made before
    // it. With -nodes the keys have no passphrase, so the server can start unattended.
    const QString d = m_dir.path();
    // An authority, and the server's certificate for localhost signed by it.
    const QList<QStringList> steps = {
        {u"req"_s, u"-x509"_s, u"-newkey"_s, u"rsa:2048"_s, u"-nodes"_s, u"-days"_s, u"2"_s,
         u"-subj"_s, u"/CN=Tallowmere test authority"_s, u"-keyout"_s, d + u"/ca.key"_s, u"-out"_s,
         d + u"/ca.crt"_s},
        {u"req"_s, u"-newkey"_s, u"rsa:2048"_s, u"-nodes"_s, u"-subj"_s, u"/CN=localhost"_s,
         u"-keyout"_s, d + u"/server.key"_s, u"-out"_s, d + u"/server.csr"_s},
        {u"x509"_s, u"-req"_s, u"-in"_s, d + u"/server.csr"_s, u"-CA"_s, d + u"/ca.crt"_s,
         u"-CAkey"_s, d + u"/ca.key"_s, u"-CAcreateserial"_s, u"-days"_s, u"2"_s, u"-out"_s,
         d + u"/server.crt"_s},
    };
    for (const QStringList& args : steps) {
        QProcess p;
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(u"openssl"_s, args);
        if (!p.waitForFinished(60000) || p.exitCode() != 0) {
            m_error = u"openssl: "_s + QString::fromLocal8Bit(p.readAll());
            return false;
        }
    }
    // PostgreSQL refuses a private key that others may read, and it must be able to read the key
    // itself, hence the change of owner below.
    QFile::setPermissions(d + u"/server.key"_s, QFile::ReadOwner | QFile::WriteOwner);
    if (geteuid() == 0) {
        QProcess::execute(u"chown"_s,
                          {u"nobody:nogroup"_s, d + u"/server.key"_s, d + u"/server.crt"_s});
    }
    return true;
}

QString PostgresServer::rootCertificate() const
{
    return m_dir.filePath(u"ca.crt"_s);
}

bool PostgresServer::start(bool tls)
{
    if (binaryFolder().isEmpty()) {
        m_error = u"PostgreSQL 15 is not installed"_s;
        return false;
    }
    // initdb refuses a folder that already has content, so a restart skips this and keeps the port
    // chosen the first time.
    if (!m_made) {
        const QString pwfile = m_dir.filePath(u"pw"_s);
        QFile pw(pwfile);
        if (!pw.open(QIODevice::WriteOnly)) {
            m_error = u"cannot write the password file"_s;
            return false;
        }
        pw.write(kPassword);
        pw.close();
        if (geteuid() == 0) {
            QProcess::execute(u"chown"_s, {u"nobody:nogroup"_s, pwfile});
        }
        if (!run(u"initdb"_s,
                 {u"-D"_s, m_data, u"-U"_s, QString::fromLatin1(kUser), u"--pwfile"_s, pwfile,
                  u"--auth=scram-sha-256"_s, u"-E"_s, u"UTF8"_s, u"--no-sync"_s,
                  u"--no-instructions"_s},
                 true)) {
            return false;
        }
        m_made = true;
        m_port = freePort();
    }
    // Once set, m_tls stays set: a later start(false) still passes the ssl options.
    if (tls && !m_tls) {
        if (!makeCertificates()) {
            return false;
        }
        m_tls = true;
    }
    // The Unix socket goes into the scratch folder (-k), as the default one may be closed to
    // nobody. Without fsync the tests run faster.
    QString options =
        u"-h 127.0.0.1 -p %1 -k %2 -c fsync=off -c synchronous_commit=off"_s.arg(m_port).arg(
            m_dir.path());
    if (m_tls) {
        options += u" -c ssl=on -c ssl_cert_file=%1/server.crt -c ssl_key_file=%1/server.key"_s.arg(
            m_dir.path());
    }
    if (!run(u"pg_ctl"_s,
             {u"-D"_s, m_data, u"-o"_s, options, u"-l"_s, m_dir.filePath(u"log"_s), u"-w"_s,
              u"-t"_s, u"60"_s, u"start"_s},
             true)) {
        // pg_ctl itself says little about a failed start; the reason is usually in the server's
        // log.
        m_error += log();
        return false;
    }
    m_running = true;
    return true;
}

bool PostgresServer::stop(bool immediate)
{
    if (!m_running) {
        return true;
    }
    // "fast" drops the clients and shuts down cleanly; "immediate" aborts, so the next start goes
    // through crash recovery.
    const bool ok = run(u"pg_ctl"_s,
                        {u"-D"_s, m_data, u"-m"_s, immediate ? u"immediate"_s : u"fast"_s, u"-w"_s,
                         u"-t"_s, u"60"_s, u"stop"_s},
                        true);
    // A failed stop leaves this true, so the destructor tries once more.
    m_running = !ok;
    return ok;
}

QString PostgresServer::log() const
{
    QFile f(m_dir.filePath(u"log"_s));
    return f.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(f.readAll()) : QString();
}

QString PostgresServer::createDatabase()
{
    const QString name = u"team%1"_s.arg(++m_databases);
    const QString connection = u"postgres-admin-"_s + name;
    {
        // Leaving this block destroys the query and the handle, which Qt wants gone before the
        // connection is removed below.
        QSqlDatabase db = QSqlDatabase::addDatabase(u"QPSQL"_s, connection);
        db.setHostName(u"127.0.0.1"_s);
        db.setPort(m_port);
        db.setDatabaseName(u"postgres"_s);
        db.setUserName(QString::fromLatin1(kUser));
        db.setPassword(QString::fromLatin1(kPassword));
        db.setConnectOptions(u"sslmode=disable"_s);
        if (!db.open()) {
            m_error = db.lastError().text();
            QSqlDatabase::removeDatabase(connection);
            return {};
        }
        QSqlQuery q(db);
        // A name of the tests' own making, never input.
        if (!q.exec(u"CREATE DATABASE "_s + name)) {
            m_error = q.lastError().text();
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(connection);
    return name;
}
