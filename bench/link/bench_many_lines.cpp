// Each server has a line of its own, on the real clock, against practice servers
// with the game's 500 ms throttle on:
// - a "say" to 20 servers through 20 links at once, against the same say to one
//   server alone. Target: within 1.2 times the one server's time;
// - a Disconnect while a map load keeps the server silent for 20 s, then a
//   Connect at once: from the Disconnect to the Connect's first datagram at the
//   server. Target: at most 1 s.
#include "common/Clock.h"
#include "link/RconLink.h"
#include "link/ServerConnection.h"
#include "practice-server/PracticeServer.h"
#include "state/SharedState.h"
#include "support/QuietDialogs.h"
#include "support/WaitFor.h"
#include "ui/main/MainWindow.h"
#include "ui/toolkit/PasswordBox.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace {

constexpr int kServers = 20;
constexpr double kManyLimit = 1.2;
constexpr qint64 kReconnectLimitMs = 1000;

using Bench::waitFor;

PracticeOptions practiceOptions()
{
    PracticeOptions options;
    options.simulate = false;
    options.throttle = true;
    return options;
}

struct Line
{
    std::unique_ptr<PracticeServer> server;
    std::unique_ptr<RconLink> link;
    bool answered = false;
    bool ended = false;
};

// `count` servers, a link open towards each.
std::vector<std::unique_ptr<Line>> makeLines(int count, DialogService& dialogs, const Clock& clock)
{
    std::vector<std::unique_ptr<Line>> lines;
    for (int i = 0; i < count; ++i) {
        auto line = std::make_unique<Line>();
        line->server = std::make_unique<PracticeServer>(practiceOptions());
        if (!line->server->listen(QHostAddress(QHostAddress::LocalHost), 0)) {
            qFatal("practice server: %s", qPrintable(line->server->errorString()));
        }
        line->link = std::make_unique<RconLink>(dialogs, clock);
        line->link->setPasswordSource([] { return QStringLiteral("practice"); });
        RconLink& link = *line->link;
        const quint16 port = line->server->port();
        std::optional<QString> opened;
        link.exchange().request(QStringLiteral("open"), QStringLiteral("Open"),
                                [&link, &opened, port]() -> QCoro::Task<void> {
                                    opened = co_await link.open(QStringLiteral("127.0.0.1"), port);
                                });
        if (!waitFor([&] { return opened.has_value() && !link.exchange().busy(); }, 10'000) ||
            !opened->isEmpty()) {
            qFatal("could not open a link");
        }
        lines.push_back(std::move(line));
    }
    return lines;
}

// One say on each line at once; the wall time until every one has ended.
qint64 sayOnAll(std::vector<std::unique_ptr<Line>>& lines, int& answered)
{
    for (auto& line : lines) {
        line->answered = false;
        line->ended = false;
    }
    QElapsedTimer wall;
    wall.start();
    for (auto& line : lines) {
        Line* l = line.get();
        l->link->exchange().request(
            QStringLiteral("say"), QStringLiteral("Say"), [l]() -> QCoro::Task<void> {
                const RconLink::Reply reply =
                    co_await l->link->sendOnce(QStringLiteral("say Hello from every line"), true);
                l->answered = reply.answered();
                l->ended = true;
            });
    }
    waitFor(
        [&] {
            return std::all_of(lines.cbegin(), lines.cend(), [](const auto& l) {
                return l->ended && !l->link->exchange().busy();
            });
        },
        60'000);
    answered = static_cast<int>(
        std::count_if(lines.cbegin(), lines.cend(), [](const auto& l) { return l->answered; }));
    return wall.elapsed();
}

// A window connected to a practice server whose loads take 20 s: Map Restart,
// a Disconnect once the load began, a Connect at once. From the Disconnect to
// the Connect's first datagram; -1 when none came.
qint64 reconnectDuringALoad()
{
    QTemporaryDir work;
    QTemporaryDir keys;
    SteadyClock clock;
    QuietDialogs dialogs;
    PracticeOptions options = practiceOptions();
    options.loadSeconds = 20.0;
    PracticeServer server(options);
    if (!server.listen(QHostAddress(QHostAddress::LocalHost), 0)) {
        qFatal("practice server: %s", qPrintable(server.errorString()));
    }
    MainWindow::Setup setup;
    setup.keyFolder = keys.path();
    setup.workDir = work.path();
    MainWindow window(dialogs, clock, std::move(setup));
    const auto find = [&window](const char* name) {
        return window.findChild<QWidget*>(QString::fromLatin1(name));
    };
    qobject_cast<QComboBox*>(find("comserver"))->setEditText(QStringLiteral("127.0.0.1"));
    qobject_cast<QComboBox*>(find("comport"))->setEditText(QString::number(server.port()));
    qobject_cast<PasswordBox*>(find("txtPWD"))->setText(QStringLiteral("practice"));
    auto* connectButton = qobject_cast<QPushButton*>(find("cmdconnect"));
    Exchange& line = window.link().exchange();
    connectButton->click();
    if (!waitFor([&] { return !line.busy() && !line.boxesPending(); }, 30'000) ||
        !window.state().connected()) {
        qFatal("the connect did not end");
    }

    bool loading = false;
    QElapsedTimer sinceDisconnect;
    std::optional<qint64> firstDatagramMs;
    QObject::connect(&server, &PracticeServer::logged, &server, [&](const QString& text) {
        if (text.contains(QStringLiteral("loading "))) {
            loading = true;
        }
        if (sinceDisconnect.isValid() && !firstDatagramMs && text.contains(QStringLiteral("<- "))) {
            firstDatagramMs = sinceDisconnect.elapsed();
            // Its questions would wait out the load: the user gives up on it.
            QTimer::singleShot(0, &window, [&window] { window.connection().disconnect(); });
        }
    });
    bool loadOver = false;
    QObject::connect(&server, &PracticeServer::logged, &server, [&](const QString& text) {
        loadOver = loadOver || text.contains(QStringLiteral(" loaded "));
    });
    qobject_cast<QPushButton*>(find("cmdrestartmap"))->click();
    if (!waitFor([&] { return loading; }, 10'000)) {
        qFatal("the load did not begin");
    }
    if (loadOver) {
        std::printf("the Map Restart click returned only once the load was over\n");
        return -1;
    }
    // Disconnect, then Connect from the event loop, as the user's next click.
    sinceDisconnect.start();
    connectButton->click();
    QTimer::singleShot(0, connectButton, [connectButton] { connectButton->click(); });
    waitFor([&] { return firstDatagramMs.has_value(); }, 30'000);
    waitFor([&] { return !line.busy() && !line.boxesPending(); }, 60'000);
    return firstDatagramMs.value_or(-1);
}

} // namespace

int main(int argc, char* argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    SteadyClock clock;
    QuietDialogs dialogs;

    auto one = makeLines(1, dialogs, clock);
    int oneAnswered = 0;
    const qint64 oneMs = sayOnAll(one, oneAnswered);
    auto many = makeLines(kServers, dialogs, clock);
    int manyAnswered = 0;
    const qint64 manyMs = sayOnAll(many, manyAnswered);
    const double ratio =
        static_cast<double>(manyMs) / static_cast<double>(std::max<qint64>(oneMs, 1));
    const bool manyMet = oneAnswered == 1 && manyAnswered == kServers && ratio <= kManyLimit;
    std::printf("say: one server %lld ms (%d answered); %d servers at once %lld ms (%d answered), "
                "%.2f times (target <= %.1f): %s\n",
                static_cast<long long>(oneMs), oneAnswered, kServers,
                static_cast<long long>(manyMs), manyAnswered, ratio, kManyLimit,
                manyMet ? "met" : "NOT MET");

    const qint64 reconnectMs = reconnectDuringALoad();
    const bool reconnectMet = reconnectMs >= 0 && reconnectMs <= kReconnectLimitMs;
    std::printf("disconnect during a 20 s load, then connect: first datagram %lld ms after the "
                "disconnect (target <= %lld ms): %s\n",
                static_cast<long long>(reconnectMs), static_cast<long long>(kReconnectLimitMs),
                reconnectMet ? "met" : "NOT MET");
    return manyMet && reconnectMet ? 0 : 1;
}
