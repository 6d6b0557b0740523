// Start-up to the first shown frame of the main window, and the peak memory of
// that start, against a bare Qt main window with nine empty tabs built as a
// program of its own (bench_bare_window), in one run. Targets: time at most 1.5
// times the bare window's, memory at most 1.3 times.
#include "common/Clock.h"
#include "support/FirstFrame.h"
#include "ui/main/MainWindow.h"
#include "ui/toolkit/MessageBoxService.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QMainWindow>
#include <QProcess>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <sys/resource.h>
#include <vector>

namespace {

int child(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QTemporaryDir cwd;
    SteadyClock clock;
    MessageBoxService dialogs;
    // As the program starts (src/app/main.cpp).
    MainWindow::Setup setup;
    setup.keyFolder = cwd.path();
    setup.workDir = cwd.path();
    setup.deferTabs = true;
    setup.historyFile = cwd.filePath(QStringLiteral("player-history.sqlite"));
    MainWindow window(dialogs, clock, std::move(setup));
    FirstFrame watch(&window);
    window.show();
    window.loadAfterFirstFrame();
    return QApplication::exec();
}

struct Sample
{
    double ms = 0;
    long kb = 0;
};

Sample runChild(const QString& program, const QStringList& arguments)
{
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    if (!env.contains(QStringLiteral("DISPLAY")) &&
        !env.contains(QStringLiteral("WAYLAND_DISPLAY"))) {
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    }
    process.setProcessEnvironment(env);
    QElapsedTimer timer;
    timer.start();
    process.start(program, arguments);
    Sample sample;
    while (process.waitForReadyRead(30'000)) {
        const QByteArray line = process.readLine().trimmed();
        if (line.startsWith("shown ")) {
            sample.ms = static_cast<double>(timer.nsecsElapsed()) / 1e6;
            sample.kb = line.mid(6).toLong();
            break;
        }
    }
    process.waitForFinished(30'000);
    return sample;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace

int main(int argc, char* argv[])
{
    if (argc > 1 && qstrcmp(argv[1], "main") == 0) {
        return child(argc, argv);
    }
    QCoreApplication app(argc, argv);
    const QString self = QCoreApplication::applicationFilePath();
    // The bare window is a program of its own, with nothing of Tallowmere's loaded.
    const QString bare = QFileInfo(self).dir().filePath(QStringLiteral("bench_bare_window"));
    std::vector<double> mainMs, bareMs, mainKb, bareKb;
    for (int round = 0; round < 15; ++round) {
        const Sample b = runChild(bare, {});
        const Sample m = runChild(self, {QStringLiteral("main")});
        if (b.kb == 0 || m.kb == 0) {
            std::fprintf(stderr, "a child did not show its window\n");
            return 1;
        }
        bareMs.push_back(b.ms);
        mainMs.push_back(m.ms);
        bareKb.push_back(static_cast<double>(b.kb));
        mainKb.push_back(static_cast<double>(m.kb));
    }
    const double timeRatio = median(mainMs) / median(bareMs);
    const double memRatio = median(mainKb) / median(bareKb);
    std::printf("start-up to first frame: Tallowmere %.1f ms, bare window %.1f ms, ratio %.2f "
                "(target <= 1.5): %s\n",
                median(mainMs), median(bareMs), timeRatio, timeRatio <= 1.5 ? "met" : "NOT MET");
    std::printf("peak memory of the start: Tallowmere %.0f KiB, bare window %.0f KiB, ratio %.2f "
                "(target <= 1.3): %s\n",
                median(mainKb), median(bareKb), memRatio, memRatio <= 1.3 ? "met" : "NOT MET");
    return timeRatio <= 1.5 && memRatio <= 1.3 ? 0 : 1;
}
