// The Server tab's Send of all twelve fields and its Populate, against the
// practice server with the game's 500 ms throttle on, on the real clock. Each
// must take no more than 5 % over its floor, and the server must take every
// command once (none dropped by its throttle, none sent again).
//
// The floor of an operation is the time its commands and waits need at the
// least: a command leaves no sooner than the link's pacing interval after the
// one before it, sendinfo takes an answer as complete once it has been quiet
// for the link's settle time, and each of the operation's own waits runs its
// length as WaitSeconds defines it. Replies on loopback take well under a
// millisecond and count as nothing.
//
// WaitSeconds counts whole seconds of the clock, so a one-second wait that
// starts half a second into one lasts half a second or one and a half. Each
// run starts on a whole second, so that every run meets the same waits.
//
// Usage: bench_server_tab [rounds]   (default 3); BENCH_TRACE=1 also prints the
// practice server's log with the clock time of each line.
#include "common/Clock.h"
#include "link/CommandRunner.h"
#include "link/Outputs.h"
#include "link/RconLink.h"
#include "link/ServerConnection.h"
#include "practice-server/PracticeServer.h"
#include "serverconfig/ServerSettings.h"
#include "settings/IniFile.h"
#include "settings/PasswordProtector.h"
#include "state/SharedState.h"
#include "support/EventPump.h"
#include "support/QuietDialogs.h"
#include "ui/main/ConnectionRowView.h"
#include "ui/server/ServerTab.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <vector>

using namespace Qt::StringLiterals;
using namespace ServerSettings;

namespace {

class CountingOutputs final : public Outputs
{
public:
    void AddOutputText(const QString&) override {}
    void AddMessageLog(const QString&) override { ++logLines; }
    void ShowProgress(const QString&, ProgressMode) override {}
    int logLines = 0;
};

struct Row final : ConnectionRowView
{
    QString port;
    QString serverText() const override { return u"127.0.0.1"_s; }
    QString portText() const override { return port; }
};

// The floor of a list of steps sent from a whole second of the clock on: each
// command leaves `pacing` after the one before it at the earliest, its answer
// takes no time on the way but is taken as complete only once it has been
// quiet for `settle`, and each wait runs as WaitSeconds does, to the whole
// second nearest its start plus its length.
qint64 floorOf(const QList<CommandStep>& steps, qint64 pacing, qint64 settle)
{
    const auto waitEnd = [](qint64 from, int seconds) {
        return seconds > 0 ? (from + 500) / 1000 * 1000 + 1000 * qint64{seconds} : from;
    };
    qint64 now = 0;
    std::optional<qint64> lastSent;
    for (const CommandStep& step : steps) {
        now = lastSent ? std::max(now, *lastSent + pacing) : now;
        lastSent = now;
        if (!step.fireAndForget) {
            now += settle;
        }
        now = waitEnd(waitEnd(now, step.waitBeforeLog), step.waitAfterLog);
    }
    return now;
}

// Waits for the next whole second of the clock at least `gapMs` from now.
void startOnAWholeSecond(const Clock& clock, qint64 gapMs)
{
    const qint64 start = ((clock.nowMs() + gapMs) / 1000 + 1) * 1000;
    EventPump::waitUntil(clock, start);
}

struct Figures
{
    const char* name;
    qint64 floorMs;
    std::vector<qint64> runsMs;
    bool allTaken = true;

    qint64 worst() const { return *std::max_element(runsMs.begin(), runsMs.end()); }
    double over() const
    {
        return 100.0 * static_cast<double>(worst() - floorMs) / static_cast<double>(floorMs);
    }
    bool met() const { return allTaken && over() <= 5.0; }
    void print() const
    {
        std::printf("%-28s floor %5lld ms, runs:", name, static_cast<long long>(floorMs));
        for (qint64 ms : runsMs) {
            std::printf(" %lld", static_cast<long long>(ms));
        }
        std::printf(" ms; worst %+.2f %% (target <= 5 %%), every command taken: %s -> %s\n", over(),
                    allTaken ? "yes" : "NO", met() ? "met" : "NOT MET");
    }
};

} // namespace

int main(int argc, char* argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(1, QString::fromLocal8Bit(argv[1]).toInt()) : 3;

    SteadyClock clock;
    QuietDialogs dialogs;
    PracticeOptions options;
    options.clock = &clock;
    options.simulate = false;
    options.throttle = true;
    PracticeServer practice(options);
    if (!practice.listen(QHostAddress(QHostAddress::LocalHost), 0)) {
        std::fprintf(stderr, "practice server: %s\n", qPrintable(practice.errorString()));
        return 1;
    }
    int rconTaken = 0;
    int dropped = 0;
    QObject::connect(&practice, &PracticeServer::logged, [&](const QString& line) {
        if (line.contains(u"dropped"_s)) {
            ++dropped;
        } else if (line.contains(u"<- \"\\xff\\xff\\xff\\xffrcon "_s)) {
            ++rconTaken;
        }
        if (qEnvironmentVariableIsSet("BENCH_TRACE")) {
            std::printf("%lld %s\n", static_cast<long long>(clock.nowMs()),
                        qPrintable(line.left(90)));
        }
    });

    QTemporaryDir work;
    CountingOutputs outputs;
    SharedState state;
    RconLink link(dialogs, clock);
    link.setPasswordSource([&practice] { return QString::fromLatin1(practice.password()); });
    CommandRunner runner(link, state, outputs, dialogs);
    ServerConnection connection(link, state, outputs);
    Row row;
    row.port = QString::number(practice.port());
    IniFile ini(QDir(work.path()).absoluteFilePath(IniFile::kFileName.toString()));
    PasswordProtector protector(work.path());
    // The socket opens through the line, as the connect sequence opens it.
    std::optional<QString> opened;
    link.exchange().request(u"open"_s, u"Open"_s,
                            [&link, &practice, &opened]() -> QCoro::Task<void> {
                                opened = co_await link.open(u"127.0.0.1"_s, practice.port());
                            });
    const auto settled = [&link] { return !link.exchange().busy(); };
    EventPump::waitUntil(clock, clock.nowMs() + 30'000, settled);
    if (!opened || !opened->isEmpty()) {
        std::fprintf(stderr, "could not open the socket\n");
        return 1;
    }
    state.setConnected(u"127.0.0.1"_s, row.port);
    ServerTab tab(
        {.link = link, .state = state, .outputs = outputs, .dialogs = dialogs, .runner = runner});

    const qint64 pacing = RconLink::SendSpacingMs;
    const qint64 settle = RconLink::ReplySettleMs;
    QList<CommandStep> sendPlan;
    for (const Field& f : fields()) {
        sendPlan += sendSteps(f.id, QString()).steps;
    }
    QList<CommandStep> populatePlan;
    for (const PopulateGroup& group : populateGroups()) {
        // Each question is followed by one second for the rest of its answer.
        populatePlan.append({.command = group.command, .quiet = true, .waitBeforeLog = 1});
    }
    Figures send{"Send, all twelve fields", floorOf(sendPlan, pacing, settle), {}};
    Figures populate{"Populate", floorOf(populatePlan, pacing, settle), {}};

    // The rounds alternate between two sets of values, so every field changes.
    const auto typeRound = [&tab](int round) {
        for (const Field& f : fields()) {
            const SettingControl& c = tab.settingControl(f.id);
            if (c.isCheckBox()) {
                qobject_cast<TaggedCheckBox*>(c.widget())->setValue(round % 2 == 0 ? 1 : 0);
            } else {
                qobject_cast<QLineEdit*>(c.widget())
                    ->setText(f.kind == FieldKind::Text && f.form == GameCommand::Form::Quoted
                                  ? u"Round %1 text"_s.arg(round)
                                  : QString::number(100 + round));
            }
        }
    };

    for (int round = 0; round < rounds; ++round) {
        typeRound(round);
        startOnAWholeSecond(clock, pacing);
        int takenBefore = rconTaken;
        const int logBefore = outputs.logLines;
        QElapsedTimer wall;
        wall.start();
        tab.cmdservsetbasics_Click();
        EventPump::waitUntil(clock, clock.nowMs() + 120'000, settled);
        send.runsMs.push_back(wall.elapsed());
        send.allTaken = send.allTaken && rconTaken - takenBefore == sendPlan.size() &&
                        outputs.logLines - logBefore == sendPlan.size();

        startOnAWholeSecond(clock, pacing);
        takenBefore = rconTaken;
        wall.start();
        tab.cmdservpop_Click();
        EventPump::waitUntil(clock, clock.nowMs() + 120'000, settled);
        populate.runsMs.push_back(wall.elapsed());
        populate.allTaken =
            populate.allTaken && rconTaken - takenBefore == populatePlan.size() &&
            tab.settingControl(ServerField::Name).value() == u"Round %1 text"_s.arg(round);
    }
    if (dropped > 0) {
        send.allTaken = false;
        populate.allTaken = false;
    }
    std::printf("pacing %lld ms per command, answers complete after %lld ms of quiet; %d rounds; "
                "datagrams dropped by the throttle: %d\n",
                static_cast<long long>(pacing), static_cast<long long>(settle), rounds, dropped);
    send.print();
    populate.print();
    return send.met() && populate.met() ? 0 : 1;
}
