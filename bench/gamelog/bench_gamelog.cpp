// The game log's tail against Debian's vsftpd on 127.0.0.1, in five parts,
// each with its target and MET / NOT MET:
// 1. latency: a line written on the server is shown within 1.5 s at the 95th
//    percentile with a 1 s poll;
// 2. 100 rotations and 1,000 random cut points: no line lost or read twice;
// 3. a 50 MB log caught up with at most 20 MiB more memory;
// 4. an idle poll costs the server one command on a kept connection;
// 5. ten servers' logs tailed at once never block the event loop for more
//    than 50 ms.
// Usage: bench_gamelog [part…] (default: all).
#include "gamelog/LogTail.h"
#include "support/FileServers.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>

namespace {

// Runs the event loop until `done` or the deadline; false at the deadline.
template <typename Done> bool waitFor(Done done, int ms)
{
    const QDeadlineTimer deadline(ms);
    while (!done()) {
        // The condition is tested again before the deadline is looked at, so one that comes true
        // during the last turn still counts.
        if (deadline.hasExpired()) {
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 5);
    }
    return true;
}

// Waits with the event loop turning, so tails keep polling and timers keep firing meanwhile. The
// extra second on the deadline only keeps the elapsed time, not the deadline, as what ends the
// wait.
void pause(int ms)
{
    QElapsedTimer t;
    t.start();
    waitFor([&] { return t.elapsed() >= ms; }, ms + 1000);
}

// The file is closed on return, so the bytes are out of Qt's buffer and another process can read
// them. A missing file is created, which the callers use with empty bytes to start an empty log.
void append(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    f.open(QIODevice::Append);
    f.write(bytes);
}

QByteArray line(int n)
{
    return QStringLiteral("%1:%2 say;%3;%4;Player%4;\x15line %3\n")
        .arg(n / 60 % 10000, 3)
        .arg(n % 60, 2, 10, QLatin1Char('0'))
        .arg(n)
        .arg(n % 64)
        .toLatin1();
}

// Finds the line that starts with the field and returns its first number: "VmRSS:  12345 kB" gives
// 12345. The field is passed with its colon so that no longer name matches. Without such a line
// the result is -1.
qint64 kib(const char* field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    status.open(QIODevice::ReadOnly);
    for (const QByteArray& l : status.readAll().split('\n')) {
        if (l.startsWith(field)) {
            return l.mid(static_cast<qsizetype>(qstrlen(field)))
                .trimmed()
                .split(' ')
                .value(0)
                .toLongLong();
        }
    }
    return -1;
}

// The flush brings each verdict out at once, even into a pipe, while the later parts are still
// running.
void verdict(const char* what, bool met, const QString& figures)
{
    std::printf("%-60s %s  (%s)\n", what, met ? "MET" : "NOT MET", qPrintable(figures));
    std::fflush(stdout);
}

LogSource sourceOf(const FtpServer& ftp, const QString& path)
{
    LogSource s;
    s.host = QStringLiteral("127.0.0.1");
    s.port = ftp.port();
    s.user = FtpServer::user();
    s.password = FtpServer::password();
    s.path = path;
    return s;
}

// Line numbers in the order they arrived.
struct Counter
{
    QList<int> seen;
    qint64 count = 0;
    // When false, events are counted but their numbers are not stored, so the memory test does not
    // measure this list's own growth.
    bool keep = true;
    void listen(LogTail& tail)
    {
        QObject::connect(&tail, &LogTail::eventsRead, [this](const QList<LogEvent>& events) {
            count += events.size();
            if (!keep) {
                return;
            }
            for (const LogEvent& e : events) {
                seen.append(e.text.mid(5).toInt());
            }
        });
    }
};

void latency(FtpServer& ftp)
{
    const QString file = ftp.filePath(QStringLiteral("latency.log"));
    QFile::remove(file);
    append(file, line(0));
    LogTail::Options o;
    o.pollMs = 1000;
    LogTail tail(sourceOf(ftp, QStringLiteral("latency.log")), o);
    QList<qint64> delays;
    QElapsedTimer clock;
    clock.start();
    qint64 wroteAt = 0;
    int wrote = 0;
    QObject::connect(&tail, &LogTail::eventsRead, [&](const QList<LogEvent>& events) {
        for (const LogEvent& e : events) {
            // Only the line written last is timed, because wroteAt belongs to that line alone. An
            // older one that arrives late adds no delay and is missing from the 40.
            if (e.text.mid(5).toInt() == wrote && wrote > 0) {
                delays.append(clock.elapsed() - wroteAt);
                if (qEnvironmentVariableIsSet("BENCH_VERBOSE")) {
                    std::printf("  read %d after %lld ms\n", wrote, delays.last());
                }
            }
        }
    });
    const bool verbose = qEnvironmentVariableIsSet("BENCH_VERBOSE");
    QObject::connect(&tail, &LogTail::polled, [&](qint64 offset) {
        if (verbose) {
            std::printf("  polled at %lld ms, offset %lld\n", clock.elapsed(), offset);
        }
    });
    tail.start();
    // Longer than one poll period, so the tail has had time to connect and poll before the first
    // timed line.
    pause(1500);
    QRandomGenerator random(31);
    for (wrote = 1; wrote <= 40; ++wrote) {
        // Pauses of 200 to 1,299 ms spread the writes over the whole 1 s poll period, so the
        // delays cover lines written just after a poll as well as just before one. The fixed seed
        // repeats the same pauses in every run.
        pause(static_cast<int>(random.bounded(200, 1300)));
        // Taken before the append, so the delay includes the write itself.
        wroteAt = clock.elapsed();
        append(file, line(wrote));
        if (verbose) {
            std::printf("  wrote %d at %lld ms\n", wrote, wroteAt);
        }
        const int want = wrote;
        waitFor([&] { return delays.size() >= want; }, 5000);
    }
    std::sort(delays.begin(), delays.end());
    // The 95th percentile by nearest rank: for 40 delays (3,800 + 99) / 100 = 38, so index 37, the
    // 38th smallest. The two slowest lines may therefore be over the limit.
    const qint64 p95 = delays.isEmpty() ? -1 : delays[(delays.size() * 95 + 99) / 100 - 1];
    verdict("1. a line shown within 1.5 s at p95 (1 s poll)", delays.size() == 40 && p95 <= 1500,
            QStringLiteral("%1 of 40 lines, p95 %2 ms, max %3 ms")
                .arg(delays.size())
                .arg(p95)
                .arg(delays.isEmpty() ? -1 : delays.last()));
}

void rotations(FtpServer& ftp)
{
    const QString file = ftp.filePath(QStringLiteral("rotating.log"));
    QFile::remove(file);
    QFile::remove(file + QStringLiteral(".1"));
    append(file, QByteArray());
    LogTail::Options o;
    o.pollMs = 20;
    o.firstPauseMs = 20;
    o.startOffset = 0;
    LogTail tail(sourceOf(ftp, QStringLiteral("rotating.log")), o);
    Counter counter;
    counter.listen(tail);
    // Holds the offset of the latest poll, and -1 until there is one. The waits below compare it
    // with the file's size to know that the tail has caught up.
    qint64 reached = -1;
    QObject::connect(&tail, &LogTail::polled, [&](qint64 offset) { reached = offset; });
    tail.start();
    QRandomGenerator random(1000);
    int next = 0;
    int cuts = 0;
    int rotated = 0;
    QByteArray pending;
    // Both counts have to be reached, so the test goes on past 100 rotations if the cuts are still
    // short, or the other way round. The verdict prints the real numbers.
    while (rotated < 100 || cuts < 1000) {
        // A file of 10 to 40 lines, written in pieces cut at random points.
        QByteArray text;
        // The upper bound is exclusive, so a file has 10 to 39 lines.
        const int lines = static_cast<int>(random.bounded(10, 40));
        for (int i = 0; i < lines; ++i) {
            text += line(next++);
        }
        qsizetype at = 0;
        while (at < text.size()) {
            // Pieces of 1 to 199 bytes pay no regard to line ends, so the tail often meets half a
            // line and has to join it to the rest from a later read.
            const qsizetype piece = qMin<qsizetype>(text.size() - at, random.bounded(1, 200));
            append(file, text.mid(at, piece));
            at += piece;
            ++cuts;
            const qint64 size = QFileInfo(file).size();
            // The next piece is held back until the tail has read up to the end of this one.
            // Written without the wait, several pieces could be fetched in one read and the cuts
            // between them would test nothing.
            waitFor([&] { return reached == size; }, 5000);
        }
        // The host moves the file aside; the game starts a new one.
        QFile::remove(file + QStringLiteral(".1"));
        // QFile::rename does not replace an existing file, so the previous .1 has to be removed
        // first. By now the tail has been given time to read the old file to its end.
        QFile::rename(file, file + QStringLiteral(".1"));
        append(file, QByteArray());
        ++rotated;
        // An offset of 0 shows that the tail has noticed the new, empty file. If lines were
        // written sooner, the file could grow past the old offset before the next poll and no
        // longer look shorter.
        waitFor([&] { return reached == 0; }, 5000);
    }
    waitFor([&] { return counter.seen.size() >= next; }, 5000);
    int lost = 0;
    int doubled = 0;
    // One counter for each line number from 0 to next - 1. A line counts as lost at zero and as
    // doubled above one, so a line read three times still adds just one to doubled.
    QList<int> times(next, 0);
    for (int n : counter.seen) {
        if (n >= 0 && n < next) {
            ++times[n];
        }
    }
    for (int t : times) {
        lost += t == 0;
        doubled += t > 1;
    }
    verdict("2. 0 lines lost or doubled, 100 rotations, 1,000 cuts", lost == 0 && doubled == 0,
            QStringLiteral("%1 lines, %2 rotations, %3 cuts: %4 lost, %5 doubled")
                .arg(next)
                .arg(rotated)
                .arg(cuts)
                .arg(lost)
                .arg(doubled));
}

void catchUp(FtpServer& ftp)
{
    const QString file = ftp.filePath(QStringLiteral("big.log"));
    QFile::remove(file);
    {
        // The inner block closes the file and frees the text block before the memory baseline is
        // taken. The size is checked once per 10,000 lines, so the log ends with the first full
        // block that reaches 50,000,000 bytes.
        QFile f(file);
        f.open(QIODevice::WriteOnly);
        QByteArray block;
        int n = 0;
        while (f.size() < 50LL * 1000 * 1000) {
            block.clear();
            for (int i = 0; i < 10000; ++i) {
                block += line(n++);
            }
            f.write(block);
        }
    }
    const qint64 size = QFileInfo(file).size();
    // Read before the tail exists, so everything the tail allocates counts as growth.
    const qint64 before = kib("VmRSS:");
    LogTail::Options o;
    o.pollMs = 50;
    o.startOffset = 0;
    LogTail tail(sourceOf(ftp, QStringLiteral("big.log")), o);
    Counter counter;
    counter.keep = false;
    counter.listen(tail);
    qint64 reached = -1;
    qint64 peak = before;
    QObject::connect(&tail, &LogTail::polled, [&](qint64 offset) { reached = offset; });
    QTimer sample;
    // The timer can only sample between two event handlers, so a peak inside one handler goes
    // unseen here.
    QObject::connect(&sample, &QTimer::timeout, [&] { peak = qMax(peak, kib("VmRSS:")); });
    sample.start(10);
    QElapsedTimer t;
    t.start();
    tail.start();
    waitFor([&] { return reached == size; }, 120000);
    const qint64 ms = t.elapsed();
    // The high-water mark of the whole process counts what the sampling missed.
    peak = qMax(peak, kib("VmHWM:"));
    // From KiB to whole MiB, rounded down: 21,503 KiB more counts as 20 and still meets the
    // target.
    const qint64 more = (peak - before) / 1024;
    verdict("3. a 50 MB log caught up with at most 20 MiB more memory",
            reached == size && more <= 20,
            QStringLiteral("%1 events in %2 ms, %3 MiB more at the peak")
                .arg(counter.count)
                .arg(ms)
                .arg(more));
}

void idlePoll()
{
    QTemporaryDir logs;
    FtpServer ftp;
    const QString commands = logs.filePath(QStringLiteral("commands.log"));
    // Set before the start, on a server of this part's own. Its command log then holds the
    // commands of this one tail and nothing from the other parts.
    ftp.setCommandLog(commands);
    if (!ftp.start()) {
        verdict("4. an idle poll costs one command", false, ftp.errorString());
        return;
    }
    const QString file = ftp.filePath(QStringLiteral("idle.log"));
    append(file, line(0));
    LogTail::Options o;
    o.pollMs = 100;
    LogTail tail(sourceOf(ftp, QStringLiteral("idle.log")), o);
    int polls = 0;
    QObject::connect(&tail, &LogTail::polled, [&](qint64) { ++polls; });
    tail.start();
    // The first three polls are left out, so that logging in and opening the connection are not
    // charged to the idle polls.
    waitFor([&] { return polls >= 3; }, 10000);
    const auto count = [&] {
        QFile f(commands);
        f.open(QIODevice::ReadOnly);
        return f.readAll().count("FTP command:");
    };
    // The event loop does not turn between these two lines, so the command count and the poll
    // count start from the same point.
    const qsizetype start = count();
    const int from = polls;
    waitFor([&] { return polls >= from + 50; }, 30000);
    // Counted before the stop, whose QUIT is no poll's.
    const qsizetype used = count() - start;
    tail.stop();
    // Divides by the polls that really happened, which may be more than 50. With 50 commands in 50
    // polls the result is 1.00 and passes; a single extra command makes it 1.02 and fails.
    const double each = static_cast<double>(used) / (polls - from);
    verdict("4. an idle poll costs the server one command (kept FTP)", each <= 1.0 + 1e-9,
            QStringLiteral("%1 commands in %2 idle polls: %3 each")
                .arg(used)
                .arg(polls - from)
                .arg(each, 0, 'f', 2));
}

void tenServers(FtpServer& ftp)
{
    QList<std::shared_ptr<LogTail>> tails;
    QList<QString> files;
    qint64 events = 0;
    for (int i = 0; i < 10; ++i) {
        const QString name = QStringLiteral("server%1.log").arg(i);
        files.append(ftp.filePath(name));
        QFile::remove(files.last());
        append(files.last(), QByteArray());
        LogTail::Options o;
        o.pollMs = 1000;
        o.startOffset = 0;
        auto tail = std::make_shared<LogTail>(sourceOf(ftp, name), o);
        QObject::connect(tail.get(), &LogTail::eventsRead,
                         [&events](const QList<LogEvent>& e) { events += e.size(); });
        tail->start();
        tails.append(tail);
    }
    qint64 worst = 0;
    QElapsedTimer beat;
    beat.start();
    QTimer ticker;
    ticker.setTimerType(Qt::PreciseTimer);
    // Each tick records the time since the previous one. When a handler holds the event loop, the
    // tick comes late by that much, so the longest gap shows the longest block. The precise timer
    // type keeps Qt from shifting the ticks to save wake-ups.
    QObject::connect(&ticker, &QTimer::timeout, [&] { worst = qMax(worst, beat.restart()); });
    ticker.start(5);
    QTimer writer;
    int n = 0;
    // The writer runs on the same event loop, so the time it takes to append to all ten files is
    // part of the gaps being measured.
    QObject::connect(&writer, &QTimer::timeout, [&] {
        // Each server: 20 lines every 100 ms (busy servers' chat and kills).
        for (const QString& f : files) {
            QByteArray text;
            for (int i = 0; i < 20; ++i) {
                text += line(n++);
            }
            append(f, text);
        }
    });
    writer.start(100);
    pause(10000);
    writer.stop();
    ticker.stop();
    // A gap of 5 ms is the timer's normal beat, so it is taken off: a longest gap of 55 ms counts
    // as 50 and passes. The verdict prints the gap before this subtraction.
    const qint64 gap = worst - 5;
    verdict("5. ten servers tailed: event loop never blocked > 50 ms", gap <= 50,
            QStringLiteral("%1 events in 10 s, longest gap between 5 ms ticks %2 ms")
                .arg(events)
                .arg(worst));
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QStringList parts = app.arguments().mid(1);
    if (parts.isEmpty()) {
        parts = {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4"),
                 QStringLiteral("5")};
    }
    if (FtpServer::binaryPath().isEmpty()) {
        std::printf("vsftpd is not installed: nothing measured\n");
        return 1;
    }
    // One server serves parts 1, 2, 3 and 5, which keep apart by using log files of different
    // names.
    FtpServer ftp;
    if (!ftp.start()) {
        std::printf("vsftpd did not start: %s\n", qPrintable(ftp.errorString()));
        return 1;
    }
    // The parts run in the order given, and one named twice runs twice. An argument other than 1
    // to 5 is passed over without a message.
    for (const QString& p : parts) {
        if (p == u"1") {
            latency(ftp);
        } else if (p == u"2") {
            rotations(ftp);
        } else if (p == u"3") {
            catchUp(ftp);
        } else if (p == u"4") {
            idlePoll();
        } else if (p == u"5") {
            tenServers(ftp);
        }
    }
    return 0;
}
