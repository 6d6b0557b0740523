// Several servers at once and the scheduled tasks, against practice servers with
// the game's 500 ms throttle on:
// - a say to 20 servers in one run (each its own link and line), against the same
//   say to one server. Target: within 1.2 times the one server's time;
// - 1,000 task runs over a simulated week on the fast clock, each through the task
//   runner to two practice servers. Target: every run fired at its minute, none
//   twice, none more than a second of the fast clock late.
#include "common/Clock.h"
#include "fleet/FleetAction.h"
#include "fleet/FleetRun.h"
#include "link/Outputs.h"
#include "link/RconLink.h"
#include "practice-server/PracticeServer.h"
#include "state/SharedState.h"
#include "support/QuietDialogs.h"
#include "support/WaitFor.h"
#include "tasks/TaskRunner.h"
#include "tasks/TaskScheduler.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

// The limit for lateness is in milliseconds of the fast clock. At a scale of 100, its 1,000 ms
// pass in 10 ms of real time, so a short stall of the event loop already shows.
constexpr int kServers = 20;
constexpr double kManyLimit = 1.2;
constexpr int kTaskRuns = 1000;
constexpr qint64 kLateLimitMs = 1000;
constexpr double kWeekScale = 100.0;

// Discards what the task runner would show a user, so the console carries just the two result
// lines.
class NoOutputs final : public Outputs
{
public:
    void AddOutputText(const QString&) override {}
    void AddMessageLog(const QString&) override {}
    void ShowProgress(const QString&, ProgressMode) override {}
};

using Bench::waitFor;

// Port 0 lets the system choose a free port for each server, so many can listen on one address.
// The servers are handed a bare pointer to the clock, so a clock passed in has to outlive the
// returned list. A server that cannot listen ends the program through qFatal.
std::vector<std::unique_ptr<PracticeServer>> servers(int count, const Clock* clock)
{
    std::vector<std::unique_ptr<PracticeServer>> list;
    for (int i = 0; i < count; ++i) {
        PracticeOptions options;
        options.simulate = false;
        options.throttle = true;
        options.clock = clock;
        auto s = std::make_unique<PracticeServer>(options);
        if (!s->listen(QHostAddress(QHostAddress::LocalHost), 0)) {
            qFatal("practice server: %s", qPrintable(s->errorString()));
        }
        list.push_back(std::move(s));
    }
    return list;
}

// The ports are known only once the servers listen, so the list has to come from servers() and
// stay alive while the targets are in use.
QList<FleetTarget> targetsOf(const std::vector<std::unique_ptr<PracticeServer>>& list)
{
    QList<FleetTarget> targets;
    for (const auto& s : list) {
        targets.append({.label = QString(),
                        .host = u"127.0.0.1"_s,
                        .port = s->port(),
                        .password = u"practice"_s});
    }
    return targets;
}

// One say on every server in one run; the wall time until it ended, and how many answered.
qint64 sayOnAll(const std::vector<std::unique_ptr<PracticeServer>>& list, int& answered)
{
    SteadyClock clock;
    QuietDialogs dialogs;
    FleetRun run(dialogs, clock);
    const QString command =
        *FleetAction{FleetAction::Kind::Say, u"Hello from every line"_s}.command();
    QElapsedTimer wall;
    wall.start();
    // The practice servers live in this process and need its event loop, so the run and the
    // answers both advance inside waitFor. A run that reaches the 60 s limit is not reported here;
    // the caller judges it by the number of servers that answered.
    run.start(targetsOf(list), command);
    waitFor([&] { return run.isFinished(); }, 60'000);
    const qint64 ms = wall.elapsed();
    answered = 0;
    for (const FleetResult& r : run.results()) {
        answered += r.outcome == FleetOutcome::Answered ? 1 : 0;
    }
    return ms;
}

// Answers are counted per server, not per run: each run goes to two servers, so 1,000 complete
// runs give 2,000. Lateness is in fast-clock time, wallMs in real time.
struct WeekOutcome
{
    int runs = 0;
    int twice = 0;
    int answered = 0;
    qint64 worstLateMs = 0;
    qint64 wallMs = 0;
};

// Tasks whose due minutes over the week come to at least kTaskRuns; the run stops at
// the kTaskRuns-th.
WeekOutcome aWeekOfTasks()
{
    // The clock is declared before everything that refers to it, so it is destroyed last. It is
    // set to midnight on a Monday before the tasks are made, and the same moment becomes their
    // handledUpTo.
    ScaledClock clock(kWeekScale);
    const QDateTime monday(QDate(2027, 1, 4), QTime(0, 0));
    clock.setWallTime(monday);
    auto list = servers(2, &clock);
    QuietDialogs dialogs;
    RconLink link(dialogs, clock);
    SharedState state;
    NoOutputs outputs;
    const QList<FleetTarget> targets = targetsOf(list);
    // The runner asks for its targets through this callback, which returns a copy of the list. The
    // list is captured by reference and has to outlive the runner.
    TaskRunner runner({link, state, dialogs, clock, outputs}, [&targets] { return targets; });
    TaskScheduler scheduler(clock);
    QList<ScheduledTask> tasks;
    // Each task names its servers by the address of the same targets the runner is given. The
    // stored form of the schedule is dereferenced unchecked, so it has to be one that fromStored
    // can read.
    const auto add = [&](const QString& name, QStringView when, FleetAction action) {
        ScheduledTask t;
        t.name = name;
        for (const FleetTarget& target : targets) {
            t.servers.append(target.address());
        }
        t.action = std::move(action);
        t.when = *TaskWhen::fromStored(when);
        t.handledUpTo = monday;
        tasks.append(t);
    };
    add(u"every 15"_s, u"every 15", {FleetAction::Kind::Say, u"Quarter hour"_s});
    add(u"nightly"_s, u"daily 03:30", {FleetAction::Kind::Command, u"g_gametype"_s});
    add(u"weekdays"_s, u"weekdays 1,2,3,4,5 12:07", {FleetAction::Kind::Exec, u"server.cfg"_s});
    add(u"hourly"_s, u"every 60", {FleetAction::Kind::Command, u"sv_hostname"_s});
    scheduler.setTasks(tasks);

    WeekOutcome outcome;
    // A run is identified by its task and its due moment together. Two tasks due in the same
    // minute, such as the quarter-hourly and the hourly one at 01:00, are therefore not taken for
    // a run fired twice.
    QSet<std::pair<int, qint64>> seen;
    int ended = 0;
    QObject::connect(&runner, &TaskRunner::runEnded, &runner,
                     [&](const QString&, const QList<FleetResult>& results) {
                         ++ended;
                         for (const FleetResult& r : results) {
                             outcome.answered += r.outcome == FleetOutcome::Answered ? 1 : 0;
                         }
                     });
    // The lateness is taken before the runner is started, so it holds the scheduler's delay and
    // not the time the servers take to answer.
    QObject::connect(
        &scheduler, &TaskScheduler::due, &scheduler, [&](int index, const QDateTime& due) {
            ++outcome.runs;
            if (seen.contains({index, due.toMSecsSinceEpoch()})) {
                ++outcome.twice;
            }
            seen.insert({index, due.toMSecsSinceEpoch()});
            outcome.worstLateMs = std::max(outcome.worstLateMs, due.msecsTo(clock.wallTime()));
            runner.run(scheduler.tasks().at(index), due);
        });
    QElapsedTimer wall;
    wall.start();
    scheduler.start();
    while (outcome.runs < kTaskRuns) {
        // Every run ended before the clock skips on.
        if (!waitFor([&] { return runner.running() == 0; }, 30'000)) {
            qFatal("a task run did not end");
        }
        const std::optional<QDateTime> next = scheduler.nextDue();
        if (!next) {
            break;
        }
        // The jump stops two seconds of the fast clock (20 ms of real time) before the due moment,
        // so the scheduler's own timer still has to fire. From 00:00:00 to a task at 00:15 it
        // skips 900,000 - 2,000 = 898,000 ms. With less than two seconds left the clock is not
        // touched, so it never goes back.
        const qint64 skip = clock.wallTime().msecsTo(*next) - 2000;
        if (skip > 0) {
            clock.setNowMs(clock.nowMs() + skip);
            // The scheduler has to work out its wait anew, since the one it had was set before the
            // clock jumped.
            scheduler.rearm();
        }
        const int before = outcome.runs;
        if (!waitFor([&] { return outcome.runs > before; }, 10'000)) {
            qFatal("a due task did not fire");
        }
    }
    // The loop ends as soon as the last run has fired, while its servers may still be answering.
    // This wait lets those answers into the count.
    waitFor([&] { return runner.running() == 0; }, 30'000);
    outcome.wallMs = wall.elapsed();
    Q_UNUSED(ended);
    return outcome;
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    std::setvbuf(stdout, nullptr, _IOLBF, 0);

    auto one = servers(1, nullptr);
    int oneAnswered = 0;
    const qint64 oneMs = sayOnAll(one, oneAnswered);
    auto many = servers(kServers, nullptr);
    int manyAnswered = 0;
    const qint64 manyMs = sayOnAll(many, manyAnswered);
    // A time of 0 ms is raised to 1 to keep the division defined. With 40 ms for one server, 46 ms
    // for twenty gives 1.15 and passes, while 49 ms gives 1.23 and does not.
    const double ratio =
        static_cast<double>(manyMs) / static_cast<double>(std::max<qint64>(oneMs, 1));
    // The ratio counts only if every server answered; a fast run with answers missing fails.
    const bool manyMet = oneAnswered == 1 && manyAnswered == kServers && ratio <= kManyLimit;
    std::printf("say in one run: one server %lld ms (%d answered); %d servers %lld ms "
                "(%d answered), %.2f times (target <= %.1f): %s\n",
                static_cast<long long>(oneMs), oneAnswered, kServers,
                static_cast<long long>(manyMs), manyAnswered, ratio, kManyLimit,
                manyMet ? "MET" : "NOT MET");

    const WeekOutcome week = aWeekOfTasks();
    const bool weekMet = week.runs == kTaskRuns && week.twice == 0 && week.worstLateMs >= 0 &&
                         week.worstLateMs <= kLateLimitMs && week.answered == 2 * kTaskRuns;
    std::printf("%d task runs over a simulated week (fast clock x%.0f, %lld ms of wall time): "
                "%d twice, %d of %d server answers, latest %lld ms after its minute "
                "(target: all, none twice, <= %lld ms): %s\n",
                week.runs, kWeekScale, static_cast<long long>(week.wallMs), week.twice,
                week.answered, 2 * week.runs, static_cast<long long>(week.worstLateMs),
                static_cast<long long>(kLateLimitMs), weekMet ? "MET" : "NOT MET");
    return manyMet && weekMet ? 0 : 1;
}
