// The Servers tab with 1,000 saved servers, all answering getstatus on
// loopback from sockets held by this process. A child process runs the window
// (once with the 1,000 servers, once with none) and reports: the time from a
// Refresh until every row holds a fresh answer, the longest the event loop
// went without a turn while the rows filled, the resident memory after the
// fill, and the CPU it used in the quiet seconds after. Targets: rows filled
// within 2 s, the loop never blocked for more than 50 ms, under 20 MiB more
// than with no servers, CPU between refreshes about 0 %.
#include "common/Clock.h"
#include "link/GlancePoller.h"
#include "support/QuietDialogs.h"
#include "ui/main/MainWindow.h"
#include "ui/overview/OverviewTab.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QNetworkDatagram>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QUdpSocket>

#include <cstdio>
#include <memory>
#include <sys/resource.h>
#include <vector>

namespace {

// The parent binds this many sockets and writes as many ini entries, and the run counts as failed
// unless the window reports exactly this many rows.
constexpr int kServers = 1000;

// Takes the figure from the VmRSS line of /proc/self/status: "VmRSS:   61000 kB" loses its
// six-character label, is trimmed and split at blanks, and gives 61000. It returns 0 when nothing
// can be read, which main takes for a missing report when it comes from the run without servers.
long residentKb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) {
        return 0;
    }
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:")) {
            return line.mid(6).trimmed().split(' ').first().toLong();
        }
    }
    return 0;
}

// User and system time of the whole process, all threads included, so only the difference of two
// calls is of use.
double cpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// A server of some size: the stock info keys and a dozen players.
QByteArray statusAnswer(int n)
{
    QByteArray text = "\xff\xff\xff\xffstatusResponse\n"
                      "\\g_antilag\\1\\g_gametype\\tdm\\gamename\\Call of Duty 2\\mapname\\"
                      "mp_toujane\\protocol\\118\\shortversion\\1.3\\sv_allowAnonymous\\0\\"
                      "sv_floodProtect\\1\\sv_hostname\\^1Fleet ^7server ^3";
    // The number follows the colour code directly, so server 7 ends its name in "^37".
    text += QByteArray::number(n);
    text += "\\sv_maxclients\\24\\sv_maxPing\\0\\sv_maxRate\\25000\\sv_minPing\\0\\"
            "sv_privateClients\\0\\sv_punkbuster\\0\\sv_pure\\1\\sv_voice\\0\\pswrd\\0\\mod\\0\n";
    for (int p = 0; p < 12; ++p) {
        text += QByteArray::number(p * 3) + ' ' + QByteArray::number(p == 0 ? 0 : 40 + p) + " \"^" +
                QByteArray::number(p % 10) + "Player" + QByteArray::number(p) + "\"\n";
    }
    return text;
}

// Runs the event loop until `done` (looked at every millisecond) or `ms` pass.
template <typename Done> bool pumpUntil(Done done, int ms)
{
    QEventLoop loop;
    QTimer look;
    look.setInterval(1);
    QObject::connect(&look, &QTimer::timeout, &loop, [&] {
        if (done()) {
            loop.quit();
        }
    });
    // The loop is the context object, so a deadline still pending when this function returns early
    // goes away with the loop.
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    // Looked at once before waiting, so a condition that already holds, as with no rows at all,
    // costs no turn of the loop.
    if (!done()) {
        look.start();
        loop.exec();
    }
    return done();
}

// The measured side, started by runChild with the scratch folder as argv[2]. It prints a "first"
// line and then a "result" line, whose fields runChild reads by position.
int child(int argc, char* argv[])
{
    QApplication app(argc, argv);
    const QString work = QString::fromLocal8Bit(argv[2]);
    SteadyClock clock;
    QuietDialogs dialogs;
    MainWindow::Setup setup;
    setup.keyFolder = work;
    setup.workDir = work;
    MainWindow window(dialogs, clock, std::move(setup));
    window.show();
    window.load();
    auto* tab = window.findChild<OverviewTab*>();
    const GlancePoller& poller = tab->poller();
    // Read once after the load; both waits below compare against this count. With no servers it is
    // 0, so both end at once.
    const qsizetype rows = poller.size();
    const auto allAnswered = [&] {
        for (qsizetype i = 0; i < rows; ++i) {
            if (poller.row(i).state != GlancePoller::State::Answering) {
                return false;
            }
        }
        return true;
    };
    // The first refresh, which the load started.
    QElapsedTimer first;
    first.start();
    pumpUntil(allAnswered, 10000);
    // -1 marks a wait that ran out, so that it can't be taken for a time.
    const qint64 firstMs = allAnswered() ? first.elapsed() : -1;
    int answered = 0;
    for (qsizetype i = 0; i < rows; ++i) {
        answered += poller.row(i).state == GlancePoller::State::Answering ? 1 : 0;
    }
    std::printf("first %d %lld\n", answered, static_cast<long long>(firstMs));

    // The event loop's turns, seen by a timer that wants one every 5 ms.
    QElapsedTimer sinceTick;
    qint64 longestGap = 0;
    QTimer ticker;
    ticker.setTimerType(Qt::PreciseTimer);
    ticker.setInterval(5);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        // An idle loop already shows about 5 ms here, the ticker's own interval; a handler that
        // holds the loop for 40 ms shows at least 40.
        longestGap = qMax(longestGap, sinceTick.elapsed());
        sinceTick.restart();
    });

    // Rows may still stand at Answering from the first refresh, so allAnswered could hold before
    // any new answer came. Counting the changes signalled from here on tells the new answers from
    // the old.
    int fresh = 0;
    QObject::connect(&poller, &GlancePoller::rowChanged, [&](int i) {
        if (poller.row(i).state == GlancePoller::State::Answering) {
            ++fresh;
        }
    });
    // Looked up by object name, so the name here must stay the same as the one the window gives
    // its button.
    const auto* refresh = window.findChild<QPushButton*>(QStringLiteral("cmdrefreshservers"));
    QElapsedTimer fill;
    // Started before the click, because click() runs the connected slots directly and the time
    // they hold the loop has to count as a gap.
    sinceTick.start();
    ticker.start();
    fill.start();
    const_cast<QPushButton*>(refresh)->click();

    pumpUntil([&] { return fresh >= rows; }, 10000);
    const qint64 fillMs = fresh >= rows ? fill.elapsed() : -1;
    ticker.stop();
    const long kb = residentKb();

    // Quiet seconds after the fill; the next automatic refresh is 30 s away.
    const double cpuBefore = cpuSeconds();
    QElapsedTimer quiet;
    quiet.start();
    QEventLoop idle;
    QTimer::singleShot(5000, &idle, &QEventLoop::quit);
    idle.exec();
    // CPU seconds over elapsed milliseconds, as a percentage: 0.05 s used in 5000 ms is 0.05 *
    // 100000 / 5000 = 1.0 %.
    const double cpuPercent =
        (cpuSeconds() - cpuBefore) * 100.0 * 1000.0 / static_cast<double>(quiet.elapsed());
    std::printf("result %lld %lld %ld %.3f %lld\n", static_cast<long long>(fillMs),
                static_cast<long long>(longestGap), kb, cpuPercent, static_cast<long long>(rows));
    std::fflush(stdout);
    return 0;
}

// The defaults stand for a child that never reported. The order of the members matters, since
// runChild fills them by position.
struct Figures
{
    long long fillMs = -1;
    long long gapMs = -1;
    long kb = 0;
    double cpu = -1;
    long long rows = 0;
    long long firstRows = 0;
    long long firstMs = -1;
};

Figures runChild(const QString& work)
{
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    process.setProcessEnvironment(env);
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // The servers of this process answer while the child runs.
    QEventLoop running;
    // A nested event loop rather than a blocking wait, since the sockets can only answer while
    // this process handles events. The error signal is needed too: a program that fails to start
    // never emits finished.
    QObject::connect(&process, &QProcess::finished, &running, &QEventLoop::quit);
    QObject::connect(&process, &QProcess::errorOccurred, &running, &QEventLoop::quit);
    // Well above the child's own waits, which come to at most 10 + 10 + 5 seconds.
    QTimer::singleShot(60000, &running, &QEventLoop::quit);
    process.start(QCoreApplication::applicationFilePath(),
                  QStringList{QStringLiteral("window"), work});
    running.exec();
    Figures f;
    for (const QByteArray& line : process.readAllStandardOutput().split('\n')) {
        if (line.startsWith("result ")) {
            const QList<QByteArray> v = line.mid(7).split(' ');
            // The whole struct is replaced, so the two figures of the earlier "first" line are
            // carried over by hand. A field absent from the line reads as 0.
            f = {v.value(0).toLongLong(),
                 v.value(1).toLongLong(),
                 v.value(2).toLong(),
                 v.value(3).toDouble(),
                 v.value(4).toLongLong(),
                 f.firstRows,
                 f.firstMs};
        } else if (line.startsWith("first ")) {
            const QList<QByteArray> v = line.mid(6).split(' ');
            f.firstRows = v.value(0).toLongLong();
            f.firstMs = v.value(1).toLongLong();
        }
    }
    return f;
}

void writeIni(const QString& work, const std::vector<quint16>& ports)
{
    QByteArray servers = "[servers]\r\n";
    QByteArray portKeys = "[ports]\r\n";
    for (std::size_t k = 0; k < ports.size(); ++k) {
        servers += "server" + QByteArray::number(k + 1) + "=127.0.0.1\r\n";
        portKeys +=
            "port" + QByteArray::number(k + 1) + '=' + QByteArray::number(ports[k]) + "\r\n";
    }
    QFile file(work + QStringLiteral("/tallowmere.ini"));
    if (file.open(QIODevice::WriteOnly)) {
        file.write(servers + portKeys);
    }
}

} // namespace

int main(int argc, char* argv[])
{
    // Decided before anything else, because the child creates its own QApplication and a process
    // may hold only one application object.
    if (argc > 2 && qstrcmp(argv[1], "window") == 0) {
        return child(argc, argv);
    }
    // Each socket takes a file descriptor, and the usual soft limit of 1024 leaves little room
    // beside a thousand of them, so it is raised to the hard limit.
    rlimit files{};
    getrlimit(RLIMIT_NOFILE, &files);
    files.rlim_cur = files.rlim_max;
    setrlimit(RLIMIT_NOFILE, &files);

    QCoreApplication app(argc, argv);
    std::vector<std::unique_ptr<QUdpSocket>> sockets;
    std::vector<quint16> ports;
    for (int n = 0; n < kServers; ++n) {
        auto socket = std::make_unique<QUdpSocket>();
        // Port 0 lets the system pick a free port; localPort() below gives the one chosen.
        if (!socket->bind(QHostAddress(QHostAddress::LocalHost), 0)) {
            std::fprintf(stderr, "cannot bind server %d: %s\n", n,
                         qPrintable(socket->errorString()));
            return 1;
        }
        // The raw pointer stays valid after the unique_ptr moves into the vector, since the socket
        // itself does not move.
        QUdpSocket* s = socket.get();
        const QByteArray answer = statusAnswer(n);
        QObject::connect(s, &QUdpSocket::readyRead, s, [s, answer] {
            // Drained in full, because readyRead is not emitted again for datagrams left waiting.
            while (s->hasPendingDatagrams()) {
                // 64 bytes are ample for the 13-byte request, which must match exactly to be
                // answered.
                const QNetworkDatagram d = s->receiveDatagram(64);
                if (d.data() == "\xff\xff\xff\xffgetstatus") {
                    s->writeDatagram(answer, d.senderAddress(),
                                     static_cast<quint16>(d.senderPort()));
                }
            }
        });
        ports.push_back(s->localPort());
        sockets.push_back(std::move(socket));
    }

    QTemporaryDir none;
    QTemporaryDir fleet;
    writeIni(fleet.path(), ports);
    // One after the other, so the two windows do not compete for the processor. The first folder
    // holds no ini file and gives the baseline.
    const Figures empty = runChild(none.path());
    const Figures full = runChild(fleet.path());
    if (full.rows != kServers || empty.kb == 0) {
        std::fprintf(stderr, "the window did not report (rows %lld)\n", full.rows);
        return 1;
    }
    const double moreMiB = static_cast<double>(full.kb - empty.kb) / 1024.0;
    // The lower bound keeps the -1 of a timed-out fill from passing as a fast one.
    const bool fillMet = full.fillMs >= 0 && full.fillMs <= 2000;
    const bool gapMet = full.gapMs <= 50;
    const bool memMet = moreMiB < 20.0;
    const bool cpuMet = full.cpu < 1.0;
    std::printf("%d servers: every row filled %lld ms after Refresh (target <= 2000): %s\n",
                kServers, full.fillMs, fillMet ? "met" : "NOT MET");
    std::printf("the refresh of the load: %lld rows answered, all of them %lld ms after it\n",
                full.firstRows, full.firstMs);
    std::printf("longest event-loop turn while the rows filled: %lld ms (target <= 50): %s\n",
                full.gapMs, gapMet ? "met" : "NOT MET");
    std::printf("resident memory: %ld KiB with the servers, %ld KiB without, %.1f MiB more "
                "(target < 20): %s\n",
                full.kb, empty.kb, moreMiB, memMet ? "met" : "NOT MET");
    std::printf("CPU between refreshes: %.2f %% (without servers %.2f %%; target ~0): %s\n",
                full.cpu, empty.cpu, cpuMet ? "met" : "NOT MET");
    // The refresh of the load is printed but not judged; only the four targets decide the exit
    // status.
    return fillMet && gapMet && memMet && cpuMet ? 0 : 1;
}
