// Select all + Send and Rifles Only on the Weapons page, against the practice
// server with the game's 500 ms throttle on, on the real clock. Each sends 21
// commands; none may be dropped by the throttle, all must be applied, and the
// wall time should be within 5 % of its floor: 21 times the link's pacing
// interval between two rcon datagrams.
#include "common/Clock.h"
#include "link/CommandRunner.h"
#include "link/Outputs.h"
#include "link/RconLink.h"
#include "link/ServerConnection.h"
#include "practice-server/PracticeServer.h"
#include "settings/IniFile.h"
#include "settings/PasswordProtector.h"
#include "state/SharedState.h"
#include "support/QuietDialogs.h"
#include "ui/main/ConnectionRowView.h"
#include "ui/weapons/WeaponsTab.h"
#include "weapons/WeaponTable.h"

#include <QApplication>
#include <QCoroTask>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTemporaryDir>

#include <cstdio>

namespace {

// The spacing the link keeps between two rcon datagrams.
constexpr qint64 kPacingMs = RconLink::SendSpacingMs;
constexpr int kCommands = WeaponTable::kCount;
constexpr double kTolerance = 0.05;

// Swallows output text and progress and keeps only a count of message log lines, which main checks
// after the first operation.
class QuietOutputs final : public Outputs
{
public:
    void AddOutputText(const QString&) override {}
    void AddMessageLog(const QString&) override { ++logLines; }
    void ShowProgress(const QString&, ProgressMode) override {}
    // Counts from construction and is not cleared between operations, so main compares it with 21
    // only after Select all + Send. That check also needs the opening, the page load and Select
    // all to have logged nothing.
    int logLines = 0;
};

struct LoopbackRow final : ConnectionRowView
{
    QString port;
    QString serverText() const override { return QStringLiteral("127.0.0.1"); }
    QString portText() const override { return port; }
};

// What the practice server saw of one operation.
struct Traffic
{
    // Started once in main and left running by reset(). Only differences between its readings are
    // used, so its zero point does not matter.
    QElapsedTimer clock;
    QList<qint64> rconAtMs;
    int dropped = 0;

    void reset()
    {
        rconAtMs.clear();
        dropped = 0;
    }
    // Sorts one log line of the server into an arrival or a drop. The doubled backslashes match
    // the log's escaped text, a backslash followed by xff, not raw 0xFF bytes; a change to the
    // server's log wording would leave both figures at zero.
    void see(const QString& line)
    {
        if (line.contains(QStringLiteral("<- \"\\xff\\xff\\xff\\xffrcon "))) {
            rconAtMs.append(clock.elapsed());
        } else if (line.contains(QStringLiteral("dropped:"))) {
            ++dropped;
        }
    }
    double meanGapMs() const
    {
        if (rconAtMs.size() < 2) {
            return 0.0;
        }
        // The gaps between neighbours add up to last minus first, and n arrivals have n - 1 gaps:
        // arrivals at 0, 510 and 1020 ms give 1020 / 2 = 510 ms.
        return static_cast<double>(rconAtMs.constLast() - rconAtMs.constFirst()) /
               static_cast<double>(rconAtMs.size() - 1);
    }
};

// Values come in the order of the weapon table, the same order main uses for its expected lists,
// so the two can be compared whole.
QList<int> serverValues(const PracticeServer& server)
{
    QList<int> values;
    for (const WeaponTable::Weapon& weapon : WeaponTable::rows()) {
        values.append(server.dvars().value(weapon.dvar.toLatin1()).toInt());
    }
    return values;
}

// Prints one operation's figures; true when every target is met.
bool report(const char* name, qint64 wallMs, const Traffic& traffic, bool applied)
{
    const double floorMs = static_cast<double>(kCommands * kPacingMs);
    // Share of time above the floor. Were the spacing 500 ms, the floor would be 21 x 500 = 10500
    // ms, and a wall time of 10920 ms would give 0.04, within the tolerance.
    const double over = static_cast<double>(wallMs) / floorMs - 1.0;
    // The count must match exactly, so a surplus command fails the run just as a missing one does.
    const bool met = traffic.rconAtMs.size() == kCommands && traffic.dropped == 0 && applied &&
                     over <= kTolerance;
    std::printf("%-22s %2lld commands, %d dropped, %s; %6lld ms wall, floor %5.0f ms "
                "(%d x %lld ms), %+6.1f %% (target <= +%.0f %%); %.0f ms between commands at "
                "the server: %s\n",
                name, static_cast<long long>(traffic.rconAtMs.size()), traffic.dropped,
                applied ? "all applied" : "NOT ALL APPLIED", static_cast<long long>(wallMs),
                floorMs, kCommands, static_cast<long long>(kPacingMs), over * 100.0,
                kTolerance * 100.0, traffic.meanGapMs(), met ? "met" : "NOT MET");
    return met;
}

// A click only starts its operation: handles events until the line has
// nothing running or waiting and every box it left has been shown.
bool settle(const RconLink& link)
{
    const QDeadlineTimer deadline(120'000);
    const auto settled = [&link] {
        return !link.exchange().busy() && !link.exchange().boxesPending();
    };
    while (!settled() && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    }
    // Asked again after the loop, so work that finished just as the deadline passed still counts
    // as settled.
    return settled();
}

} // namespace

int main(int argc, char* argv[])
{
    // Must precede the QApplication, which picks its platform when constructed. A platform already
    // set in the environment is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);

    PracticeOptions options;
    options.simulate = false;
    options.throttle = true;
    PracticeServer server(options);
    // Port 0 lets the system choose a free port; server.port() gives the real one afterwards.
    if (!server.listen(QHostAddress(QHostAddress::LocalHost), 0)) {
        std::fprintf(stderr, "practice server: %s\n", qPrintable(server.errorString()));
        return 1;
    }
    Traffic traffic;
    traffic.clock.start();
    QObject::connect(&server, &PracticeServer::logged, &server,
                     [&traffic](const QString& line) { traffic.see(line); });

    QTemporaryDir work;
    QTemporaryDir keys;
    SteadyClock clock;
    QuietDialogs dialogs;
    QuietOutputs outputs;
    SharedState state;
    RconLink link(dialogs, clock);
    link.setPasswordSource([&server] { return QString::fromLatin1(server.password()); });
    CommandRunner runner(link, state, outputs, dialogs);
    ServerConnection connection(link, state, outputs);
    LoopbackRow row;
    row.port = QString::number(server.port());
    IniFile ini(QDir(work.path()).absoluteFilePath(IniFile::kFileName.toString()));
    PasswordProtector protector(keys.path());
    // Starts non-empty so that a request that never ran reads as a failure; an empty string means
    // the socket opened.
    QString openError = QStringLiteral("the line did not run the open");
    link.exchange().request(QStringLiteral("bench-open"), QStringLiteral("Open"),
                            [&]() -> QCoro::Task<void> {
                                openError = co_await link.open(row.serverText(), server.port());
                            });
    if (!settle(link) || !openError.isEmpty()) {
        std::fprintf(stderr, "could not open the socket\n");
        return 1;
    }
    state.setConnected(row.serverText(), row.port);
    WeaponsTab tab(
        {.link = link, .state = state, .outputs = outputs, .dialogs = dialogs, .runner = runner});

    // Every weapon forbidden, and the page showing it, so Select all changes all 21.
    for (const WeaponTable::Weapon& weapon : WeaponTable::rows()) {
        // Set directly on the server, without any rcon command.
        server.dvars().set(weapon.dvar.toLatin1(), "0");
    }
    tab.cmdpopwep_Click();
    bool allMet = settle(link);
    tab.cmdwepselall_Click();
    allMet &= settle(link);
    // Drops the arrivals recorded so far, so that the count of 21 covers the Send alone.
    traffic.reset();
    QElapsedTimer wall;
    wall.start();
    tab.cmdwepsetserv_Click();
    allMet &= settle(link);
    qint64 wallMs = wall.elapsed();
    // The &= does not short-circuit, so the figures are printed even when an earlier step failed.
    // The parentheses in QList<int>(kCommands, 1) matter: they make 21 ones, where braces would
    // make a list of two numbers.
    allMet &=
        report("Select all + Send", wallMs, traffic,
               serverValues(server) == QList<int>(kCommands, 1) && outputs.logLines == kCommands);

    // The first operation left all weapons at 1, so the 18 zeros expected here show that this one
    // took effect. The three rifles were at 1 already; for them the command count is the evidence.
    QList<int> riflesOnly(kCommands, 0);
    for (const char* rifle : {"chknagant", "chkenfield", "chkkar98k"}) {
        riflesOnly[WeaponTable::rowOfCheckBox(QString::fromLatin1(rifle)).value()] = 1;
    }
    traffic.reset();
    wall.restart();
    tab.cmdriflesonly_Click();
    allMet &= settle(link);
    wallMs = wall.elapsed();
    allMet &= report("Rifles Only", wallMs, traffic, serverValues(server) == riflesOnly);
    return allMet ? 0 : 1;
}
