// A Connect click in the main window, on the real clock, to the moment the
// connect's questions (status, the status query, the rotation and the cfg
// files) have all been answered and the line is free, against:
// - the practice server, with the game's 500 ms throttle on;
// - openarena-server (the ioquake3 engine, whose answers end by going quiet),
//   when it is installed.
// Each server is connected to kRounds times; the slowest connect counts.
// Target: every connect within 1.5 s. Also a connect to a port where nothing
// answers, stopped with the button's Cancel: from the click to the line free.
// Target: within 0.1 s. And a Server Populate (three listings) on the
// practice server, from the click until the line is free. Target: within 1.5 s.
#include "common/Clock.h"
#include "link/RconLink.h"
#include "link/ServerConnection.h"
#include "practice-server/PracticeServer.h"
#include "state/SharedState.h"
#include "support/OpenArenaServer.h"
#include "support/QuietDialogs.h"
#include "support/WaitFor.h"
#include "ui/main/MainWindow.h"
#include "ui/toolkit/PasswordBox.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QNetworkDatagram>
#include <QPushButton>
#include <QTemporaryDir>
#include <QUdpSocket>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <optional>

namespace {

constexpr int kRounds = 5;
constexpr qint64 kConnectLimitMs = 1500;
constexpr qint64 kCancelLimitMs = 100;

using Bench::waitFor;

struct Window
{
    QTemporaryDir work;
    QTemporaryDir keys;
    SteadyClock clock;
    QuietDialogs dialogs;
    std::optional<MainWindow> window;

    Window()
    {
        MainWindow::Setup setup;
        setup.keyFolder = keys.path();
        setup.workDir = work.path();
        window.emplace(dialogs, clock, std::move(setup));
        window->state().changeOptions([](Options& o) { o.clearrconnew = false; });
        window->state().changeOptions([](Options& o) { o.clearmessnew = false; });
    }
    template <typename T> T* find(const char* name)
    {
        return window->findChild<T*>(QString::fromLatin1(name));
    }
    void fill(quint16 port, const QString& password)
    {
        find<QComboBox>("comserver")->setEditText(QStringLiteral("127.0.0.1"));
        find<QComboBox>("comport")->setEditText(QString::number(port));
        find<PasswordBox>("txtPWD")->setText(password);
    }
    bool idle() { return !window->link().exchange().busy(); }
};

struct Figures
{
    qint64 slowestMs = -1;
    qint64 fastestMs = -1;
    bool allConnected = true;
};

// kRounds connects, each from the click until the line is free, a disconnect
// between them; the window waits out the server's throttle before each click.
Figures connectRounds(quint16 port, const QString& password)
{
    Window w;
    w.fill(port, password);
    auto* button = w.find<QPushButton>("cmdconnect");
    Figures figures;
    for (int round = 0; round < kRounds; ++round) {
        QElapsedTimer wait;
        wait.start();
        waitFor([&wait] { return wait.elapsed() >= 1100; }, 2000);
        QElapsedTimer t;
        t.start();
        button->click();
        const bool ended = waitFor([&w] { return w.idle(); }, 30'000);
        const qint64 ms = t.elapsed();
        const bool connected = ended && w.window->state().connected();
        figures.allConnected = figures.allConnected && connected;
        figures.slowestMs = std::max(figures.slowestMs, ms);
        figures.fastestMs = figures.fastestMs < 0 ? ms : std::min(figures.fastestMs, ms);
        w.window->connection().disconnect();
    }
    return figures;
}

// A connect to a port nothing answers on, cancelled once its first question
// has gone: from the Cancel click to the line free; -1 when it did not stop.
qint64 cancelASilentConnect()
{
    QUdpSocket silent;
    if (!silent.bind(QHostAddress(QHostAddress::LocalHost), 0)) {
        qFatal("no port for the silent server");
    }
    bool asked = false;
    QObject::connect(&silent, &QUdpSocket::readyRead, &silent, [&] {
        while (silent.hasPendingDatagrams()) {
            silent.receiveDatagram();
            asked = true;
        }
    });
    Window w;
    w.fill(silent.localPort(), QStringLiteral("practice"));
    auto* button = w.find<QPushButton>("cmdconnect");
    button->click();
    if (!waitFor([&] { return asked; }, 5000)) {
        return -1;
    }
    QElapsedTimer t;
    t.start();
    button->click();
    if (!waitFor([&w] { return w.idle(); }, 20'000)) {
        return -1;
    }
    return t.elapsed();
}

// A Server Populate on the practice server once connected: from the click until
// the line is free; -1 when it did not end.
qint64 serverPopulate(quint16 port)
{
    Window w;
    w.fill(port, QStringLiteral("practice"));
    w.find<QPushButton>("cmdconnect")->click();
    if (!waitFor([&w] { return w.idle(); }, 30'000) || !w.window->state().connected()) {
        return -1;
    }
    // Not right on the connect's heels: its last question's throttle is over.
    QElapsedTimer pause;
    pause.start();
    waitFor([&pause] { return pause.elapsed() >= 1100; }, 2000);
    QElapsedTimer t;
    t.start();
    w.find<QPushButton>("cmdservpop")->click();
    if (!waitFor([&w] { return w.idle(); }, 30'000)) {
        return -1;
    }
    return t.elapsed();
}

bool report(const char* what, const Figures& f)
{
    const bool met = f.allConnected && f.slowestMs >= 0 && f.slowestMs <= kConnectLimitMs;
    std::printf("connect to %s: %d rounds, fastest %lld ms, slowest %lld ms%s "
                "(target <= %lld ms): %s\n",
                what, kRounds, static_cast<long long>(f.fastestMs),
                static_cast<long long>(f.slowestMs), f.allConnected ? "" : ", not all connected",
                static_cast<long long>(kConnectLimitMs), met ? "MET" : "NOT MET");
    return met;
}

} // namespace

int main(int argc, char* argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    bool met = true;

    PracticeOptions options;
    options.simulate = false;
    options.throttle = true;
    PracticeServer practice(options);
    if (!practice.listen(QHostAddress(QHostAddress::LocalHost), 0)) {
        qFatal("practice server: %s", qPrintable(practice.errorString()));
    }
    met =
        report("the practice server", connectRounds(practice.port(), QStringLiteral("practice"))) &&
        met;
    const qint64 populateMs = serverPopulate(practice.port());
    const bool populateMet = populateMs >= 0 && populateMs <= kConnectLimitMs;
    std::printf("server populate on the practice server: %lld ms (target <= %lld ms): %s\n",
                static_cast<long long>(populateMs), static_cast<long long>(kConnectLimitMs),
                populateMet ? "MET" : "NOT MET");
    met = populateMet && met;

    if (OpenArenaServer::binaryPath().isEmpty()) {
        std::printf("connect to openarena-server: not installed, not measured: NOT MET\n");
        met = false;
    } else {
        OpenArenaServer engine;
        if (!engine.start()) {
            std::printf("openarena-server did not start: %s: NOT MET\n",
                        qPrintable(engine.errorString()));
            met = false;
        } else {
            met = report("openarena-server",
                         connectRounds(engine.port(), QString::fromLatin1(engine.password()))) &&
                  met;
        }
    }

    const qint64 cancelMs = cancelASilentConnect();
    const bool cancelMet = cancelMs >= 0 && cancelMs <= kCancelLimitMs;
    std::printf("cancel a connect to a port where nothing answers: line free %lld ms after the "
                "click (target <= %lld ms): %s\n",
                static_cast<long long>(cancelMs), static_cast<long long>(kCancelLimitMs),
                cancelMet ? "MET" : "NOT MET");
    return met && cancelMet ? 0 : 1;
}
