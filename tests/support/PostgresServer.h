#pragma once

#include <QString>
#include <QTemporaryDir>

#include <memory>

// A real PostgreSQL 15 for the tests: made with initdb in a scratch folder and
// run with pg_ctl on 127.0.0.1 at a free port, as an unprivileged user (the
// server refuses to run as root: under root it runs as nobody). Stopped and
// removed when it goes. Logins use a password (scram-sha-256).
class PostgresServer
{
public:
    static constexpr const char* kUser = "tallowmere";
    static constexpr const char* kPassword = "team-secret";

    PostgresServer();
    ~PostgresServer();
    PostgresServer(const PostgresServer&) = delete;
    PostgresServer& operator=(const PostgresServer&) = delete;

    // The folder of initdb and pg_ctl; empty when PostgreSQL 15 is not installed.
    static QString binaryFolder();

    // initdb (once) and start; false with errorString() when it did not come up.
    // With `tls`, the server takes TLS with a certificate for "localhost"
    // whose authority is rootCertificate().
    bool start(bool tls = false);
    bool stop(bool immediate = false);
    bool running() const { return m_running; }
    int port() const { return m_port; }
    QString rootCertificate() const;
    const QString& errorString() const { return m_error; }
    QString log() const;

    // A fresh database of the tests' user; its name.
    QString createDatabase();

private:
    bool run(const QString& program, const QStringList& args, bool asServerUser);
    bool makeCertificates();

    QTemporaryDir m_dir;
    QString m_data;
    bool m_made = false;
    bool m_running = false;
    bool m_tls = false;
    int m_port = 0;
    int m_databases = 0;
    QString m_error;
};

#define REQUIRE_POSTGRES()                                                                         \
    do {                                                                                           \
        if (PostgresServer::binaryFolder().isEmpty()) {                                            \
            QSKIP("PostgreSQL 15 is not installed (apt-get install postgresql)");                  \
        }                                                                                          \
    } while (false)
