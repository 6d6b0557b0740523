// Appending to the response pane must cost no more after 100 000 lines than at
// 100 (ratio at most 2 in one run); also the cost and the memory of a line, and
// that the pane stays at its bound.
#include "link/RconLink.h"
#include "ui/main/MainOutputs.h"
#include "ui/windows/ProgressWindow.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QListWidget>
#include <QPlainTextEdit>

#include <algorithm>
#include <cstdio>
#include <vector>

#include <malloc.h>
#include <unistd.h>

namespace {

const QString kLine = QStringLiteral(
    "  3    -2  112 123456 Joe^7                  50 10.0.0.7:28961         4321  5000\r\n");

// Median wall nanoseconds of one append, over `rounds` batches of `batch` appends,
// the pane's repaint after each batch included.
double appendCost(MainOutputs& session, int rounds, int batch)
{
    std::vector<double> perAppend;
    for (int r = 0; r < rounds; ++r) {
        QElapsedTimer t;
        t.start();
        for (int i = 0; i < batch; ++i) {
            session.AddOutputText(kLine);
        }
        QApplication::processEvents();
        perAppend.push_back(static_cast<double>(t.nsecsElapsed()) / batch);
    }
    std::sort(perAppend.begin(), perAppend.end());
    return perAppend[perAppend.size() / 2];
}

} // namespace

long residentKb()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly)) {
        return 0;
    }
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields[1].toLong() * (sysconf(_SC_PAGESIZE) / 1024) : 0;
}

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QPlainTextEdit pane;
    QListWidget log;
    ProgressWindow progress;
    pane.setReadOnly(true);
    pane.resize(900, 300);
    pane.show();
    MainOutputs session(&pane, &log, &progress);

    // Warm up, then measure near 100 lines.
    for (int i = 0; i < 100; ++i) {
        session.AddOutputText(kLine);
    }
    QApplication::processEvents();
    malloc_trim(0);
    const long startKb = residentKb();
    const double early = appendCost(session, 9, 20);
    // 100 000 lines: far past what the pane keeps, so it has been trimming for
    // most of them.
    constexpr int lines = 100'000;
    for (int i = 0; i < lines; ++i) {
        session.AddOutputText(kLine);
    }
    QApplication::processEvents();
    // What the trimming freed goes back to the system first, so that only what
    // the pane holds is counted.
    malloc_trim(0);
    const long fullKb = residentKb();
    const double late = appendCost(session, 9, 20);
    const double ratio = late / early;
    const int kept = pane.document()->blockCount();
    std::printf("pane append: %.1f us a line at ~100 lines, %.1f us a line after %d lines "
                "(ratio %.2f, target <= 2): %s\n",
                early / 1000.0, late / 1000.0, lines, ratio, ratio <= 2.0 ? "met" : "NOT MET");
    std::printf("pane keeps %d lines (%lld characters, bound %lld); resident memory %+ld KiB "
                "for them, %.0f bytes a kept line; %lld characters dropped\n",
                kept, static_cast<long long>(pane.document()->characterCount()),
                static_cast<long long>(RconLink::PaneKeepChars), fullKb - startKb,
                kept > 0 ? static_cast<double>(fullKb - startKb) * 1024.0 / kept : 0.0,
                static_cast<long long>(session.droppedChars()));

    // An answer without line feeds: 300 datagrams of 1294 characters (385 KB),
    // each shown as it comes and the window repainted after each. The pane's
    // work per datagram must stay bounded: no stall of the window.
    session.clearPane();
    const QString piece(1294, QLatin1Char('x'));
    double longestMs = 0;
    QElapsedTimer all;
    all.start();
    for (int i = 0; i < 300; ++i) {
        QElapsedTimer one;
        one.start();
        session.AddOutputText(piece);
        QApplication::processEvents();
        longestMs = std::max(longestMs, static_cast<double>(one.nsecsElapsed()) / 1e6);
    }
    const bool flowed = longestMs <= 50.0;
    std::printf("pane, 300 datagrams without line feeds (385 KB): %lld ms in all, the longest "
                "%.1f ms (target <= 50 ms): %s\n",
                static_cast<long long>(all.elapsed()), longestMs, flowed ? "met" : "NOT MET");
    return ratio <= 2.0 && flowed ? 0 : 1;
}
