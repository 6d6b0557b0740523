// Three operations asked for within one second, against the practice server
// with the game's 500 ms throttle on, on the real clock: a Weapons Send of 21
// boxes, a Server Send of 12 fields and a Maps Populate. They wait their turn
// on the one line and run one after another. Targets: the whole within 5 % of
// the sum of their floors (each run alone on a fresh window and server), no
// command dropped or sent twice (the server's own record against the three
// alone), and the window's event loop never blocked for more than 50 ms.
#include "common/Clock.h"
#include "link/RconLink.h"
#include "practice-server/PracticeServer.h"
#include "serverconfig/ServerSettings.h"
#include "state/SharedState.h"
#include "support/QuietDialogs.h"
#include "ui/main/MainWindow.h"
#include "ui/server/ServerTab.h"
#include "ui/toolkit/PasswordBox.h"
#include "ui/toolkit/SettingControls.h"
#include "ui/toolkit/TaggedCheckBox.h"
#include "ui/toolkit/TaggedTextBox.h"
#include "weapons/WeaponTable.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>
#include <functional>

namespace {

constexpr double kTolerance = 0.05;
constexpr qint64 kBlockedLimitMs = 50;

enum class Op
{
    WeaponsSend,
    ServerSend,
    MapsPopulate
};

const char* nameOf(Op op)
{
    switch (op) {
    case Op::WeaponsSend:
        return "Weapons Send (21 boxes)";
    case Op::ServerSend:
        return "Server Send (12 fields)";
    case Op::MapsPopulate:
        break;
    }
    return "Maps Populate";
}

struct Result
{
    qint64 wallMs = 0;
    QList<QByteArray> ran;
    int dropped = 0;
    qint64 longestBlockMs = 0;
};

bool waitFor(const std::function<bool()>& done, qint64 limitMs)
{
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > limitMs) {
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

// A fresh window and server; `ops` asked for `spacingMs` apart (the first at once).
Result run(const QList<Op>& ops, int spacingMs)
{
    Result result;
    QTemporaryDir work;
    QTemporaryDir keys;
    SteadyClock clock;
    QuietDialogs dialogs;
    PracticeOptions options;
    options.simulate = false;
    options.throttle = true;
    PracticeServer server(options);
    if (!server.listen(QHostAddress(QHostAddress::LocalHost), 0)) {
        qFatal("practice server: %s", qPrintable(server.errorString()));
    }
    QObject::connect(&server, &PracticeServer::logged, &server, [&result](const QString& line) {
        if (line.contains(QStringLiteral("dropped:"))) {
            ++result.dropped;
        }
    });
    for (const WeaponTable::Weapon& weapon : WeaponTable::rows()) {
        server.dvars().set(weapon.dvar.toLatin1(), "0");
    }

    MainWindow::Setup setup;
    setup.keyFolder = keys.path();
    setup.workDir = work.path();
    MainWindow window(dialogs, clock, std::move(setup));
    window.state().changeOptions([&](Options& o) { o.clearrconnew = false; });
    window.state().changeOptions([&](Options& o) { o.clearmessnew = false; });
    const auto find = [&window](const char* name) {
        return window.findChild<QWidget*>(QString::fromLatin1(name));
    };
    qobject_cast<QComboBox*>(find("comserver"))->setEditText(QStringLiteral("127.0.0.1"));
    qobject_cast<QComboBox*>(find("comport"))->setEditText(QString::number(server.port()));
    qobject_cast<PasswordBox*>(find("txtPWD"))->setText(QStringLiteral("practice"));
    qobject_cast<QPushButton*>(find("cmdconnect"))->click();
    Exchange& line = window.link().exchange();
    if (!waitFor([&line] { return !line.busy() && !line.boxesPending(); }, 30'000)) {
        qFatal("the connect did not end");
    }

    // What the Sends will send: every weapon allowed, every server field changed.
    for (const WeaponTable::Weapon& weapon : WeaponTable::rows()) {
        window.findChild<TaggedCheckBox*>(weapon.checkBox)->setValue(1);
    }
    for (const ServerSettings::Field& field : ServerSettings::fields()) {
        const SettingControl& control = window.server().settingControl(field.id);
        if (auto* box = qobject_cast<TaggedCheckBox*>(control.widget())) {
            box->setValue(1);
        } else if (auto* text = qobject_cast<TaggedTextBox*>(control.widget())) {
            text->setText(field.id == ServerSettings::ServerField::Name ||
                                  field.id == ServerSettings::ServerField::Motd
                              ? QStringLiteral("Bench")
                              : QStringLiteral("17"));
        }
        control.setChanged(true);
    }
    server.clearRanCommands();

    // The event loop's longest stall: a timer that should tick every 5 ms.
    QElapsedTimer beat;
    beat.start();
    qint64 lastBeat = 0;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, &ticker, [&] {
        const qint64 now = beat.elapsed();
        result.longestBlockMs = std::max(result.longestBlockMs, now - lastBeat);
        lastBeat = now;
    });
    ticker.start(5);

    const auto ask = [&find](Op op) {
        const char* button = op == Op::WeaponsSend  ? "cmdwepsetserv"
                             : op == Op::ServerSend ? "cmdservsetbasics"
                                                    : "cmdpopmaps";
        qobject_cast<QPushButton*>(find(button))->click();
    };
    QElapsedTimer wall;
    wall.start();
    for (qsizetype i = 1; i < ops.size(); ++i) {
        QTimer::singleShot(static_cast<int>(i) * spacingMs, &window,
                           [&ask, op = ops.at(i)] { ask(op); });
    }
    lastBeat = beat.elapsed();
    ask(ops.constFirst());
    // The ones asked for later may not have been asked yet.
    waitFor(
        [&] {
            return wall.elapsed() > (ops.size() - 1) * spacingMs && !line.busy() &&
                   !line.boxesPending();
        },
        120'000);
    result.wallMs = wall.elapsed();
    ticker.stop();
    result.ran = server.ranCommands();
    return result;
}

} // namespace

int main(int argc, char* argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);

    const QList<Op> ops = {Op::WeaponsSend, Op::ServerSend, Op::MapsPopulate};
    qint64 floorMs = 0;
    QList<QByteArray> expected;
    for (Op op : ops) {
        const Result alone = run({op}, 0);
        std::printf("alone: %-24s %3lld commands, %6lld ms wall (its floor), %d dropped, "
                    "event loop blocked at most %lld ms\n",
                    nameOf(op), static_cast<long long>(alone.ran.size()),
                    static_cast<long long>(alone.wallMs), alone.dropped,
                    static_cast<long long>(alone.longestBlockMs));
        floorMs += alone.wallMs;
        expected += alone.ran;
    }
    // Asked for 400 ms apart: all three within one second.
    const Result queued = run(ops, 400);
    const double over = static_cast<double>(queued.wallMs) / static_cast<double>(floorMs) - 1.0;
    const bool sameCommands = queued.ran == expected;
    const bool met = over <= kTolerance && sameCommands && queued.dropped == 0 &&
                     queued.longestBlockMs <= kBlockedLimitMs;
    std::printf("queued: the three asked for within 1 s: %lld commands (%lld expected, %s), %d "
                "dropped; %lld ms wall against %lld ms of floors, %+.1f %% (target <= +%.0f %%); "
                "event loop blocked at most %lld ms (target <= %lld ms): %s\n",
                static_cast<long long>(queued.ran.size()), static_cast<long long>(expected.size()),
                sameCommands ? "the same, in order, none twice" : "NOT THE SAME", queued.dropped,
                static_cast<long long>(queued.wallMs), static_cast<long long>(floorMs),
                over * 100.0, kTolerance * 100.0, static_cast<long long>(queued.longestBlockMs),
                static_cast<long long>(kBlockedLimitMs), met ? "met" : "NOT MET");
    return met ? 0 : 1;
}
