/*
 * Runs a LogTail against real FTP and SFTP servers on this machine, changes the log on disk, and
 * checks what the tail signals. The servers are started once and shared, and init() puts the log
 * back to three lines before each run. Each written line carries its own number as the slot, so
 * the list that Heard collects shows a lost, doubled or misplaced line at once. Signals come
 * through the event loop, so the checks wait with the QTRY macros instead of looking once.
 */
#include "gamelog/LogTail.h"
#include "support/FileServers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTest>

#include <memory>

namespace {

// "  0:07 J;7;7;Player7": a join whose slot numbers the line, to tell lost or
// doubled lines apart.
QByteArray joinLine(int n)
{
    // For n = 65 this gives "  1:05 J;65;65;Player65": 65 / 60 = 1 minute padded to three places,
    // and 65 % 60 = 5 seconds padded with a zero. One arg fills all three uses of %3.
    return QStringLiteral("%1:%2 J;%3;%3;Player%3\n")
        .arg(n / 60, 3)
        .arg(n % 60, 2, 10, QLatin1Char('0'))
        .arg(n)
        .toLatin1();
}

QByteArray joinLines(int from, int to)
{
    QByteArray out;
    for (int n = from; n < to; ++n) {
        out += joinLine(n);
    }
    return out;
}

void append(const QString& path, const QByteArray& bytes)
{
    // The file is closed when the function returns, so the bytes are on hand for the server by
    // then.
    QFile f(path);
    QVERIFY(f.open(QIODevice::Append));
    QCOMPARE(f.write(bytes), bytes.size());
}

void replace(const QString& path, const QByteArray& bytes)
{
    // On an existing path this empties the same file and writes into it; a new file comes about
    // only when the old one was moved away first.
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(f.write(bytes), bytes.size());
}

// What one tail said, kept in order.
struct Heard
{
    QList<int> slots;
    QStringList failures;
    QStringList notes;
    int recovered = 0;
    QStringList hostKeys;
    QStringList pins;

    // Call it before start(), so that no signal is missed. The lambdas hold this, so the object
    // has to stay where it is while the tail runs.
    void listen(LogTail& tail)
    {
        QObject::connect(&tail, &LogTail::eventsRead, [this](const QList<LogEvent>& events) {
            // Events of several reads go into one list, so it does not matter how the tail divides
            // the lines among its reads.
            for (const LogEvent& e : events) {
                slots.append(e.player.slot);
            }
        });
        QObject::connect(&tail, &LogTail::failed, [this](const QString& w) { failures.append(w); });
        QObject::connect(&tail, &LogTail::noted, [this](const QString& w) { notes.append(w); });
        QObject::connect(&tail, &LogTail::recovered, [this] { ++recovered; });
        QObject::connect(&tail, &LogTail::hostKeyUnknown,
                         [this](const QString& k) { hostKeys.append(k); });
        QObject::connect(&tail, &LogTail::certificateUntrusted,
                         [this](const QString& p, const QString&) { pins.append(p); });
    }
    QList<int> expected(int from, int to) const
    {
        QList<int> out;
        for (int n = from; n < to; ++n) {
            out.append(n);
        }
        return out;
    }
};

// QTRY macros wait five seconds by default; with 50 ms between polls there is room for many polls
// and retries within one wait.
LogTail::Options fast()
{
    LogTail::Options o;
    o.pollMs = 50;
    o.firstPauseMs = 50;
    o.longestPauseMs = 400;
    return o;
}

} // namespace

// The tail against Debian's vsftpd (FTP and explicit FTPS) and OpenSSH's
// sftp, on 127.0.0.1.
class LogTailTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<FtpServer> m_ftp;
    // Both servers stay null when their program is not found, and the two source functions below
    // read from them.
    std::unique_ptr<SftpServer> m_sftp;

    LogSource ftpSource(LogSource::Protocol protocol = LogSource::Protocol::Ftp) const
    {
        LogSource s;
        s.protocol = protocol;
        s.host = QStringLiteral("127.0.0.1");
        s.port = m_ftp->port();
        s.user = FtpServer::user();
        s.password = FtpServer::password();
        // From the login's folder: the test's server does not change root.
        s.path = QStringLiteral("main/games_mp.log");
        return s;
    }
    // The same file as the path in ftpSource(), but as seen on the disk, where the tests write to
    // it.
    QString ftpLog() const { return m_ftp->filePath(QStringLiteral("main/games_mp.log")); }
    // Logs in with a key file instead of a password and has the right host key pinned. The path is
    // the one on disk, so follows() can write to it directly.
    LogSource sftpSource() const
    {
        LogSource s;
        s.protocol = LogSource::Protocol::Sftp;
        s.host = QStringLiteral("127.0.0.1");
        s.port = m_sftp->port();
        s.user = SftpServer::user();
        s.keyFile = m_sftp->userKeyFile();
        s.hostKeyPin = m_sftp->hostKeyPin();
        s.path = m_sftp->filePath(QStringLiteral("games_mp.log"));
        return s;
    }
    void needFtp()
    {
        if (!m_ftp) {
            QSKIP("vsftpd is not installed (Debian package vsftpd)");
        }
    }
    void needSftp()
    {
        if (!m_sftp) {
            QSKIP("sshd is not installed (Debian package openssh-server)");
        }
    }

private Q_SLOTS:
    void initTestCase()
    {
        if (!FtpServer::binaryPath().isEmpty()) {
            m_ftp = std::make_unique<FtpServer>();
            QVERIFY2(m_ftp->start(), qPrintable(m_ftp->errorString()));
            // The FTP log lies in this folder, and replace() does not make folders.
            QDir(m_ftp->root()).mkdir(QStringLiteral("main"));
        }
        if (!SftpServer::binaryPath().isEmpty()) {
            m_sftp = std::make_unique<SftpServer>();
            QVERIFY2(m_sftp->start(), qPrintable(m_sftp->errorString()));
        }
    }
    // Qt Test runs this before each row of a data table, so rows that rotate or truncate the log
    // do not affect the next.
    void init()
    {
        if (m_ftp) {
            replace(ftpLog(), joinLines(0, 3));
        }
        if (m_sftp) {
            replace(m_sftp->filePath(QStringLiteral("games_mp.log")), joinLines(0, 3));
        }
    }

    void follows_data()
    {
        QTest::addColumn<int>("protocol");
        QTest::newRow("ftp") << int(LogSource::Protocol::Ftp);
        QTest::newRow("ftps pinned") << int(LogSource::Protocol::Ftps);
        QTest::newRow("sftp") << int(LogSource::Protocol::Sftp);
    }
    // New lines arrive once each; a line cut by a read waits for its end; a
    // rotation and a truncation start the new file from its beginning.
    void follows()
    {
        QFETCH(int, protocol);
        const auto p = LogSource::Protocol(protocol);
        LogSource source;
        QString file;
        if (p == LogSource::Protocol::Sftp) {
            needSftp();
            source = sftpSource();
            file = source.path;
        } else {
            needFtp();
            source = ftpSource(p);
            // Matters to the FTPS row; plain FTP shows no certificate to compare.
            source.certificatePin = m_ftp->certificatePin();
            file = ftpLog();
        }
        LogTail tail(source, fast());
        Heard heard;
        heard.listen(tail);
        tail.start();
        QTRY_COMPARE(heard.slots, heard.expected(0, 3));

        append(file, joinLines(3, 5));
        QTRY_COMPARE(heard.slots, heard.expected(0, 5));

        // Half a line, then its end.
        const QByteArray line = joinLine(5);
        // Cuts "  0:05 J;5;5;Player5" after "  0:05 J;", which is nine bytes.
        append(file, line.first(9));
        // A read has taken the half line, and gave nothing for it.
        const qint64 size = QFileInfo(file).size();
        QSignalSpy polled(&tail, &LogTail::polled);
        // The first argument of polled is the log's size. Waiting for the size that includes the
        // half line proves that the tail has seen it; without this the next check would pass
        // simply by being early.
        QTRY_VERIFY(!polled.isEmpty() && polled.last().at(0).toLongLong() == size);
        QCOMPARE(heard.slots, heard.expected(0, 5));
        append(file, line.sliced(9));
        QTRY_COMPARE(heard.slots, heard.expected(0, 6));

        // Rotated: the old file moved away, a new (shorter) one in its place.
        QVERIFY(QFile::rename(file, file + QStringLiteral(".1")));
        replace(file, joinLines(100, 102));
        QTRY_COMPARE(heard.slots.mid(6), heard.expected(100, 102));
        QVERIFY2(!heard.notes.isEmpty() &&
                     heard.notes.last().contains(QStringLiteral("began anew")),
                 qPrintable(heard.notes.join(u'\n')));

        // Truncated to nothing, then written again.
        replace(file, QByteArray());
        // The second note tells that the empty file was noticed. Writing the next line before that
        // could hide the truncation from the tail.
        QTRY_VERIFY(heard.notes.size() >= 2);
        append(file, joinLines(200, 201));
        // Six lines from the first file and two from the rotated one come before this.
        QTRY_COMPARE(heard.slots.mid(8), heard.expected(200, 201));
        QVERIFY2(heard.failures.isEmpty(), qPrintable(heard.failures.join(u'\n')));
        // QFile::rename() does not overwrite, so a file left here would make the rename fail in
        // the next row.
        QFile::remove(file + QStringLiteral(".1"));
    }

    // A log already long when the tail starts is read from its last 64 KiB,
    // from a line's start; what was skipped is said.
    void startsNearTheEnd()
    {
        needFtp();
        // Lines from 1000 on are 30 bytes long, so the last 64 KiB hold about 65536 / 30 = 2184 of
        // them. The first line read is then near 2816, well above the 1000 asked for below.
        replace(ftpLog(), joinLines(0, 5000));
        LogTail tail(ftpSource(), fast());
        Heard heard;
        heard.listen(tail);
        tail.start();
        QTRY_VERIFY(!heard.slots.isEmpty() && heard.slots.last() == 4999);
        QVERIFY(heard.slots.first() > 1000);
        // No gap and no broken line from the first slot on, wherever the reading began.
        QCOMPARE(heard.slots, heard.expected(heard.slots.first(), 5000));
        QCOMPARE(heard.notes.size(), 1);
        QVERIFY(heard.notes[0].startsWith(QStringLiteral("Skipped ")));
    }

    void failures_data()
    {
        QTest::addColumn<QString>("what");
        QTest::addColumn<QString>("words");
        QTest::newRow("wrong password") << "password"
                                        << "refused the login of anonymous";
        QTest::newRow("missing file") << "file"
                                      << "No log file at ftp://127.0.0.1:";
        QTest::newRow("untrusted certificate") << "certificate"
                                               << "is not trusted";
        QTest::newRow("other certificate pinned") << "pin"
                                                  << "is not the one trusted";
        QTest::newRow("wrong host key") << "hostkey"
                                        << "is not the one trusted (SHA256:AAAA)";
        QTest::newRow("host key not trusted yet") << "newhost"
                                                  << "is not trusted yet";
        QTest::newRow("nothing listening") << "port"
                                           << "Cannot connect to 127.0.0.1";
    }
    // Each failure is said once, in words, however many times the tail tries.
    void failures()
    {
        QFETCH(QString, what);
        QFETCH(QString, words);
        LogSource source;
        if (what == u"hostkey" || what == u"newhost") {
            needSftp();
            source = sftpSource();
            // AAAA stands for a key trusted earlier that differs from the server's; an empty pin
            // means that none has been trusted yet. The two must be told apart in words.
            source.hostKeyPin = what == u"hostkey" ? QStringLiteral("AAAA") : QString();
        } else {
            needFtp();
            source = ftpSource(what == u"certificate" || what == u"pin" ? LogSource::Protocol::Ftps
                                                                        : LogSource::Protocol::Ftp);
        }
        if (what == u"password") {
            source.password = QStringLiteral("not-the-password");
        } else if (what == u"file") {
            source.path = QStringLiteral("main/nothing.log");
        } else if (what == u"pin") {
            source.certificatePin =
                QStringLiteral("sha256//AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA=");
        } else if (what == u"port") {
            // Port 0 lets the system choose a free port. The listener closes at the end of this
            // block, so nothing answers there when the tail connects.
            QTcpServer closed;
            closed.listen(QHostAddress::LocalHost, 0);
            source.port = closed.serverPort();
        }
        LogTail tail(source, fast());
        Heard heard;
        heard.listen(tail);
        QSignalSpy failed(&tail, &LogTail::failed);
        tail.start();
        QTRY_COMPARE(heard.failures.size(), 1);
        QVERIFY2(heard.failures[0].contains(words), qPrintable(heard.failures[0]));
        // The message is meant for reading, so the login's password must not appear in it.
        QVERIFY(!heard.failures[0].contains(FtpServer::password()));
        QVERIFY(heard.slots.isEmpty());
        if (what == u"newhost") {
            // Besides the failure, the tail hands over the key the server showed, in the same form
            // as hostKeyPin, so that it can be pinned.
            QTRY_COMPARE(heard.hostKeys, QStringList{m_sftp->hostKeyPin()});
        }
        if (what == u"certificate") {
            QTRY_COMPARE(heard.pins, QStringList{m_ftp->certificatePin()});
        }
        tail.stop();
        // The tail may have tried again during the waits above; the count must still be one.
        QCOMPARE(heard.failures.size(), 1);
    }

    // The server drops the connection in the middle of a read: the tail
    // connects again and goes on from the last byte it had, no line lost or
    // read twice.
    void droppedMidRead()
    {
        needFtp();
        // A server of its own, so the rate limit and the dropped sessions do not touch the shared
        // one. The source still comes from ftpSource(), with only the port changed.
        FtpServer slow;
        // vsftpd lets the first hundred KiB or so go at once, then keeps to
        // its rate.
        slow.setMaxRate(300000);
        QVERIFY2(slow.start(), qPrintable(slow.errorString()));
        QDir(slow.root()).mkdir(QStringLiteral("main"));
        const QString file = slow.filePath(QStringLiteral("main/games_mp.log"));
        replace(file, joinLines(0, 2));
        LogSource source = ftpSource();
        source.port = slow.port();
        LogTail tail(source, fast());
        Heard heard;
        heard.listen(tail);
        tail.start();
        QTRY_COMPARE(heard.slots, heard.expected(0, 2));
        // About 800 KiB: near three seconds at the server's rate.
        const int total = 30002;
        append(file, joinLines(2, total));
        QTRY_VERIFY(heard.slots.size() > 10);
        // The drop has to fall in the middle of the read. Had all lines arrived already, the rest
        // of the test would prove nothing.
        QVERIFY(heard.slots.size() < total);
        slow.dropSessions();
        QTRY_VERIFY(!heard.failures.isEmpty());
        // The new connection reads at the limited rate too, so the usual five seconds may not be
        // enough.
        QTRY_VERIFY_WITH_TIMEOUT(heard.slots.size() >= total, 30000);
        // Resuming too early would double lines and too late would lose some; a line cut by the
        // drop must be joined from both reads.
        QCOMPARE(heard.slots, heard.expected(0, total));
        QTRY_COMPARE(heard.recovered, 1);
        // Going on after a drop must not be taken for a new file or a skip, either of which would
        // leave a note.
        QVERIFY(heard.notes.isEmpty());
    }
};

QTEST_GUILESS_MAIN(LogTailTest)
#include "tst_logtail.moc"
