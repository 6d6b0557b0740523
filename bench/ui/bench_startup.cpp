// Start-up to the first shown frame of the main window, and the peak memory of
// that start, against a bare Qt main window with nine empty tabs, in one run.
// Targets: both at most 1.5 times the bare window's.
#include "common/Clock.h"
#include "ui/main/MainWindow.h"
#include "ui/toolkit/MessageBoxService.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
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

long peakRssKb()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// Prints the peak memory once the window has drawn its first frame, then quits.
class FirstFrame : public QObject
{
public:
    explicit FirstFrame(QWidget* window) { window->installEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && !m_seen) {
            m_seen = true;
            QTimer::singleShot(0, [] {
                std::printf("shown %ld\n", peakRssKb());
                std::fflush(stdout);
                QApplication::quit();
            });
        }
        return QObject::eventFilter(watched, event);
    }

private:
    bool m_seen = false;
};

int child(int argc, char* argv[], bool bare)
{
    QApplication app(argc, argv);
    QTemporaryDir cwd;
    QDir::setCurrent(cwd.path());
    if (bare) {
        QMainWindow window;
        auto* tabs = new QTabWidget;
        for (int i = 0; i < 9; ++i) {
            tabs->addTab(new QWidget, QStringLiteral("Tab %1").arg(i + 1));
        }
        window.setCentralWidget(tabs);
        window.resize(1180, 780);
        FirstFrame watch(&window);
        window.show();
        return QApplication::exec();
    }
    SteadyClock clock;
    MessageBoxService dialogs;
    MainWindow::Setup setup;
    setup.keyFolder = cwd.path();
    setup.workDir = cwd.path();
    MainWindow window(dialogs, clock, std::move(setup));
    FirstFrame watch(&window);
    window.show();
    window.load();
    return QApplication::exec();
}

struct Sample
{
    double ms = 0;
    long kb = 0;
};

Sample runChild(const QString& self, const QString& mode)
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
    process.start(self, {mode});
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
    if (argc > 1 && (qstrcmp(argv[1], "main") == 0 || qstrcmp(argv[1], "bare") == 0)) {
        return child(argc, argv, qstrcmp(argv[1], "bare") == 0);
    }
    QCoreApplication app(argc, argv);
    const QString self = QCoreApplication::applicationFilePath();
    std::vector<double> mainMs, bareMs, mainKb, bareKb;
    for (int round = 0; round < 7; ++round) {
        const Sample b = runChild(self, QStringLiteral("bare"));
        const Sample m = runChild(self, QStringLiteral("main"));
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
                "(target <= 1.5): %s\n",
                median(mainKb), median(bareKb), memRatio, memRatio <= 1.5 ? "met" : "NOT MET");
    return timeRatio <= 1.5 && memRatio <= 1.5 ? 0 : 1;
}
