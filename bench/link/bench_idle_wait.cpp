// How much of a core a command costs while it waits 15 seconds for a server that
// never answers. The target is under 1 % of one core.
#include "common/Clock.h"
#include "link/RconLink.h"
#include "support/OnLine.h"
#include "support/QuietDialogs.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QUdpSocket>

#include <cstdio>
#include <sys/resource.h>

namespace {

// Sums user and system time for the whole process since it started, all threads included, so the
// cost of one stretch of work is the difference between two calls.
double cpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QUdpSocket silentServer;
    silentServer.bind(QHostAddress::LocalHost, 0);

    SteadyClock clock;
    QuietDialogs dialogs;
    RconLink link(dialogs, clock);
    const quint16 port = silentServer.localPort();
    const std::optional<QString> opened = OnLine::run(
        link, [&link, port] { return link.open(QStringLiteral("127.0.0.1"), port); },
        QStringLiteral("Open"));
    if (!opened || !opened->isEmpty()) {
        std::fprintf(stderr, "could not open the socket\n");
        return 1;
    }
    QElapsedTimer wall;
    wall.start();
    const double cpuBefore = cpuSeconds();
    // The command as an operation of the line, the event loop idle meanwhile
    // (only what the wait itself costs is measured, not a loop that polls).
    QEventLoop idle;
    QObject::connect(&link.exchange(), &Exchange::operationEnded, &idle, &QEventLoop::quit);
    link.exchange().request(
        QStringLiteral("status"), QStringLiteral("Status"),
        [&link]() -> QCoro::Task<void> { co_await link.sendinfo(QStringLiteral("status"), true); });
    if (link.exchange().busy()) {
        idle.exec();
    }
    const double cpu = cpuSeconds() - cpuBefore;
    const double seconds = static_cast<double>(wall.elapsed()) / 1000.0;
    const double share = 100.0 * cpu / seconds;
    std::printf("sendinfo without an answer: %.2f s wall, %.4f s CPU, %.3f %% of one core "
                "(target < 1 %%): %s\n",
                seconds, cpu, share, share < 1.0 ? "met" : "NOT MET");
    return share < 1.0 ? 0 : 1;
}
