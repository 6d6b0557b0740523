// A day of unattended running on the fast clock: the message cycle at an
// interval of one minute and the automatic player refresh every 30 seconds, in
// one process with the real Messages and Players tabs, against the practice
// server with its simulated players on 127.0.0.1. Along the day the server goes
// silent for a while, a multi-command exchange holds the link, and the
// connection is dropped and made again. Every box stays open a few minutes, as
// for an administrator who is away, with the event loop running under it.
//
// Targets: resident memory grows by less than 1 MiB after the first hour; every
// tick of the cycle ends with a stated reason (a broadcast sent, or why not);
// never more than one box open at once.
//
// bench_soak [--scale N] [--hours H] [--hold-minutes M]
#include "common/Clock.h"
#include "common/ClockTimer.h"
#include "link/CommandRunner.h"
#include "link/Outputs.h"
#include "link/RconLink.h"
#include "link/ServerConnection.h"
#include "messages/MessageCycler.h"
#include "messages/MessageSets.h"
#include "practice-server/PracticeServer.h"
#include "settings/IniFile.h"
#include "settings/MessageSetStore.h"
#include "settings/PasswordProtector.h"
#include "state/SharedState.h"
#include "support/EventPump.h"
#include "ui/main/ConnectionRowView.h"
#include "ui/messages/MessagesTab.h"
#include "ui/players/PlayersTab.h"
#include "ui/toolkit/TaggedCheckBox.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMap>
#include <QMetaEnum>
#include <QTabWidget>
#include <QTemporaryDir>

#include <cstdio>
#include <functional>
#include <optional>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

using Tick = MessageCycler::Tick;

constexpr qint64 kMinuteMs = 60'000;
constexpr qint64 kHourMs = 60 * kMinuteMs;

// Reads the second field of statm, the resident size in pages, and turns it into KiB: with
// 4096-byte pages, 5000 pages give 20000 KiB. It returns 0 when the file cannot be opened or has
// too few fields.
long residentKiB()
{
    QFile statm(u"/proc/self/statm"_s);
    if (!statm.open(QIODevice::ReadOnly)) {
        return 0;
    }
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields.at(1).toLong() * (sysconf(_SC_PAGESIZE) / 1024) : 0;
}

// Every box is counted, and stays open for a while with the events running
// under it, as a real modal box does while nobody answers it.
class CountingDialogs final : public DialogService
{
public:
    // The clock is kept by reference, so it has to outlive the dialogs; main declares it first for
    // that reason.
    CountingDialogs(const Clock& clock, qint64 holdMs) : m_clock(clock), m_holdMs(holdMs) {}

    // The wait runs the event loop, so a timer can enter this method again before it returns, and
    // m_openNow is then 2. The calls end in reverse order: with a hold of 3 minutes, a box opened
    // at 0 and covered at minute 2 by another returns at minute 5, after the inner one, not at
    // minute 3.
    Answer msgBox(const QString&, Buttons buttons, Icon, const QString& title) override
    {
        ++m_shown[title];
        ++m_openNow;
        // The comparison is strict, so m_mostOpenAtMs keeps the first moment the peak was reached
        // and later equal peaks leave it alone.
        if (m_openNow > m_mostOpen) {
            m_mostOpen = m_openNow;
            m_mostOpenAtMs = m_clock.nowMs();
        }
        if (m_openNow > 1) {
            // Counts the box that opened on top, not the one under it, with the context text added
            // to its title, so one title can appear under several keys. The context is optional,
            // and without it the title alone is the key.
            ++m_nested[title + (m_context ? u" ("_s + m_context() + u')' : QString())];
        }
        EventPump::waitUntil(m_clock, m_clock.nowMs() + m_holdMs);
        --m_openNow;
        return buttons == Buttons::YesNo ? Answer::Yes : Answer::Ok;
    }
    // Returns at once with a null string and leaves m_openNow alone, so an input box is counted in
    // shown() but never as an open box.
    QString inputBox(const QString&, const QString& title, const QString&) override
    {
        ++m_shown[title];
        return {};
    }
    QString saveFileName(const QString&, const QString&, const QString&) override { return {}; }

    // Says what is under way, for the boxes that open over another.
    void setContext(std::function<QString()> context) { m_context = std::move(context); }
    int mostOpen() const { return m_mostOpen; }
    qint64 mostOpenAtMs() const { return m_mostOpenAtMs; }
    const QMap<QString, int>& shown() const { return m_shown; }
    const QMap<QString, int>& nested() const { return m_nested; }

private:
    const Clock& m_clock;
    qint64 m_holdMs;
    int m_openNow = 0;
    int m_mostOpen = 0;
    qint64 m_mostOpenAtMs = 0;
    QMap<QString, int> m_shown;
    QMap<QString, int> m_nested;
    std::function<QString()> m_context;
};

// The pane and the message log as counts: the window keeps all of it on
// purpose (it is the record saved to the log files), which is not what this
// measures.
class CountingOutputs final : public Outputs
{
public:
    void AddOutputText(const QString& text) override { paneChars += text.size(); }
    void AddMessageLog(const QString&) override { ++logLines; }
    void ShowProgress(const QString&, ProgressMode) override {}

    qint64 paneChars = 0;
    qint64 logLines = 0;
};

struct Row final : ConnectionRowView
{
    QString server = u"127.0.0.1"_s;
    QString port;
    QString serverText() const override { return server; }
    QString portText() const override { return port; }
};

// Looks the name up through Qt's meta-object data, so the enum has to stay registered with it; a
// value that has no key gives an empty string.
QString tickName(Tick tick)
{
    return QString::fromLatin1(QMetaEnum::fromType<Tick>().valueToKey(static_cast<int>(tick)));
}

// Takes the word after the first occurrence of the name; a name that is absent, or comes last with
// no value behind it, gives the fallback.
double argument(const QStringList& args, const QString& name, double fallback)
{
    const qsizetype at = args.indexOf(name);
    return at >= 0 && at + 1 < args.size() ? args.at(at + 1).toDouble() : fallback;
}

} // namespace

int main(int argc, char* argv[])
{
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    const double scale = argument(args, u"--scale"_s, 300.0);
    const double hours = argument(args, u"--hours"_s, 24.0);
    const qint64 holdMs = static_cast<qint64>(argument(args, u"--hold-minutes"_s, 3.0) * kMinuteMs);
    const qint64 dayMs = static_cast<qint64>(hours * kHourMs);

    ScaledClock clock(scale);
    CountingDialogs dialogs(clock, holdMs);

    PracticeOptions practiceOptions;
    practiceOptions.clock = &clock;
    practiceOptions.simulate = true;
    practiceOptions.seed = 7;
    PracticeServer practice(practiceOptions);
    if (!practice.listen(QHostAddress(QHostAddress::LocalHost), 0)) {
        std::fprintf(stderr, "the practice server could not listen: %s\n",
                     qPrintable(practice.errorString()));
        return 1;
    }
    practice.dvars().force("sv_hostname", "^1Soak ^7Server");
    practice.dvars().force("scr_friendlyfire", "2");
    qint64 saysReceived = 0;
    QObject::connect(&practice, &PracticeServer::logged, [&](const QString& line) {
        if (line.contains(u"<- \""_s) && line.contains(u"rcon practice say "_s)) {
            ++saysReceived;
        }
    });

    QTemporaryDir work;
    CountingOutputs outputs;
    SharedState state;
    RconLink link(dialogs, clock);
    link.setPasswordSource([] { return u"practice"_s; });
    QObject::connect(&link, &RconLink::outputText,
                     [&outputs](const QString& text) { outputs.AddOutputText(text); });
    CommandRunner runner(link, state, outputs, dialogs);
    ServerConnection connection(link, state, outputs);
    Row row;
    row.port = QString::number(practice.port());
    IniFile ini(QDir(work.path()).absoluteFilePath(IniFile::kFileName.toString()));
    PasswordProtector protector(work.path());

    const QList<MessageSet> sets = {
        {u"Soak"_s,
         {u"Welcome to %SN%"_s, u"Friendly fire is %FF% on %ip%"_s, u"^2No camping ^7please"_s,
          u"%sn% at %IP%: friendly fire %ff%"_s, u"Visit our forum"_s}}};
    if (!MessageSetStore::write(ini, sets).result.ok()) {
        std::fprintf(stderr, "the message sets could not be written\n");
        return 1;
    }

    QTabWidget window;
    auto* players = new PlayersTab(PlayersTab::Services{.link = link,
                                                        .state = state,
                                                        .outputs = outputs,
                                                        .dialogs = dialogs,
                                                        .clock = clock,
                                                        .connection = connection,
                                                        .row = row,
                                                        .workDir = work.path()});
    auto* messages = new MessagesTab(MessagesTab::Services{.link = link,
                                                           .state = state,
                                                           .outputs = outputs,
                                                           .dialogs = dialogs,
                                                           .clock = clock,
                                                           .ini = ini});
    window.addTab(players, u"Players"_s);
    window.addTab(messages, u"Messages"_s);
    window.resize(1000, 600);
    window.show();

    dialogs.setContext([players] {
        return players->refreshRunning() ? u"opened by the player refresh"_s
                                         : u"no player refresh under way"_s;
    });

    state.changeOptions([](Options& options) {
        options.autoqplayer = true;
        options.autoqplayerint = 30;
        options.automessage = true;
        options.messageset = 1;
        options.messagetime = 1;
    });
    messages->load();
    players->applyStartPreferences(state.options());

    // How each minute of the cycle ended, and how the tries of held minutes
    // ended. The cycler's own handler of its timer runs first: a tick that
    // stays off the line (or only counts) has emitted tickEnded by the time
    // the timer's signal reaches this handler; one that went onto the line
    // reports once its operation has ended, and that report is the minute's.
    // Ticks that come while it runs report at once, with the line still
    // taken by it.
    const QString tickKey = u"cycler-tick"_s;
    QMap<Tick, qint64> minuteEnds;
    qint64 minutes = 0;
    qint64 ticks = 0;
    qint64 broadcasts = 0;
    Tick lastOutcome = Tick::Counted;
    // A tick went onto the line since the last report.
    bool startedOnLine = false;
    bool tickRunning = false;
    // This minute's tick runs on the line: its report is the minute's.
    bool minuteOnLine = false;
    QObject::connect(&link.exchange(), &Exchange::lineChanged, [&] {
        const bool now = link.exchange().runningKey() == tickKey;
        if (now && !tickRunning) {
            startedOnLine = true;
        }
        tickRunning = now;
    });
    QObject::connect(&messages->cycler(), &MessageCycler::tickEnded, [&](Tick outcome) {
        lastOutcome = outcome;
        ++ticks;
        broadcasts += outcome == Tick::Broadcast ? 1 : 0;
        startedOnLine = false;
        if (link.exchange().holds(tickKey)) {
            return;
        }
        if (minuteOnLine) {
            minuteOnLine = false;
            ++minuteEnds[outcome];
        }
    });
    QObject::connect(&messages->cycler().tmrmessage(), &ClockTimer::timeout, [&] {
        ++minutes;
        if (startedOnLine && tickRunning) {
            minuteOnLine = true;
        } else {
            ++minuteEnds[lastOutcome];
        }
    });
    qint64 runningSinceMs = -1;
    qint64 runningMs = 0;
    QObject::connect(&messages->cycler(), &MessageCycler::runningChanged, [&](bool running) {
        if (running) {
            runningSinceMs = clock.nowMs();
        } else if (runningSinceMs >= 0) {
            runningMs += clock.nowMs() - runningSinceMs;
            runningSinceMs = -1;
        }
    });
    qint64 refreshes = 0;
    QObject::connect(&players->tmrplayer(), &ClockTimer::timeout, [&refreshes] { ++refreshes; });

    const qint64 startMs = clock.nowMs();
    const auto at = [&](double hour) { return startMs + static_cast<qint64>(hour * kHourMs); };
    const auto connectAndStart = [&] {
        state.changeOptions([](Options& o) { o.autoqplayer = true; });
        // Asked for as the connect button does; the bench waits for its end.
        std::optional<ServerConnection::Result> result;
        link.exchange().request(
            u"soak-connect"_s, u"Connect"_s,
            [&connection, &result, server = row.server, port = row.port]() -> QCoro::Task<void> {
                result = co_await connection.connectTo(server, port);
            });
        EventPump::waitUntil(clock, clock.nowMs() + 10 * kMinuteMs,
                             [&result] { return result.has_value(); });
        if (result != ServerConnection::Result::Connected) {
            std::fprintf(stderr, "no connection to the practice server\n");
        }
        messages->startAtLaunch();
    };
    connectAndStart();
    if (!messages->cycler().running() || !players->tmrplayer().isActive()) {
        std::fprintf(stderr, "the cycle or the refresh did not start\n");
        return 1;
    }

    // The day's events, by clock hour (scaled to a shorter run).
    const double h = hours / 24.0;
    struct Event
    {
        double hour;
        const char* what;
        std::function<void()> run;
    };
    QList<Event> events = {
        {6.0 * h, "server silent",
         [&] {
             PracticeFaults faults;
             faults.silent = true;
             practice.setFaults(faults);
         }},
        {6.0 * h + 20.0 / 60.0, "server answers again", [&] { practice.setFaults({}); }},
        {12.0 * h, "an operation holds the line for five minutes",
         [&] {
             link.exchange().request(
                 u"soak-hold"_s, u"Soak Hold"_s,
                 [&link]() -> QCoro::Task<void> { co_await link.WaitSeconds(5 * 60); });
         }},
        {18.0 * h, "disconnect", [&] { connection.disconnect(); }},
        {18.0 * h + 10.0 / 60.0, "connect again", connectAndStart},
    };

    std::printf("soak: %.1f clock hours at %.0fx (about %.1f wall minutes), boxes held %lld clock "
                "minutes\n",
                hours, scale, hours * 60.0 / scale, static_cast<long long>(holdMs / kMinuteMs));
    std::fflush(stdout);

    long baselineKiB = 0;
    long mostGrowthKiB = 0;
    long lastKiB = 0;
    const long startKiB = residentKiB();
    int nextHour = 1;
    qsizetype nextEvent = 0;
    while (clock.nowMs() < startMs + dayMs) {
        EventPump::waitUntil(clock, qMin(clock.nowMs() + kMinuteMs, startMs + dayMs));
        while (nextEvent < events.size() && clock.nowMs() >= at(events.at(nextEvent).hour)) {
            std::printf("  %6.2f h: %s\n", static_cast<double>(clock.nowMs() - startMs) / kHourMs,
                        events.at(nextEvent).what);
            events.at(nextEvent).run();
            ++nextEvent;
        }
        if (clock.nowMs() - startMs >= nextHour * kHourMs * h) {
            lastKiB = residentKiB();
            if (nextHour == 1) {
                baselineKiB = lastKiB;
            } else {
                mostGrowthKiB = qMax(mostGrowthKiB, lastKiB - baselineKiB);
            }
            ++nextHour;
        }
    }
    messages->cycler().stop();
    players->chkautoupdate()->setValue(0);
    // The last minute's tick may still be on the line.
    EventPump::waitUntil(clock, clock.nowMs() + 2 * kMinuteMs,
                         [&link] { return !link.exchange().busy(); });
    EventPump::doEvents();
    lastKiB = residentKiB();
    mostGrowthKiB = qMax(mostGrowthKiB, lastKiB - baselineKiB);

    // Every minute of a running cycle ends with one of the reasons; with an
    // interval of one minute every one is due, so none may be merely counted.
    const qint64 expectedMinutes = runningMs / kMinuteMs;
    qint64 stated = 0;
    std::printf("\ncycle: %lld minutes ticked (running %.1f clock hours: about %lld due), "
                "%lld ticks with the tries of held minutes\n",
                static_cast<long long>(minutes), static_cast<double>(runningMs) / kHourMs,
                static_cast<long long>(expectedMinutes), static_cast<long long>(ticks));
    std::printf("  how the minutes ended:\n");
    for (auto it = minuteEnds.cbegin(); it != minuteEnds.cend(); ++it) {
        std::printf("    %-15s %lld\n", qPrintable(tickName(it.key())),
                    static_cast<long long>(it.value()));
        if (it.key() != Tick::Counted) {
            stated += it.value();
        }
    }
    std::printf("broadcasts answered: %lld (%lld in the minute, %lld by a later try of a held "
                "minute); say datagrams the server received: %lld\n",
                static_cast<long long>(broadcasts),
                static_cast<long long>(minuteEnds.value(Tick::Broadcast)),
                static_cast<long long>(broadcasts - minuteEnds.value(Tick::Broadcast)),
                static_cast<long long>(saysReceived));
    std::printf("player refreshes: %lld; response pane text: %.1f KiB in all, %.1f KiB per clock "
                "hour (the window keeps it as its record); message log lines: %lld\n",
                static_cast<long long>(refreshes), static_cast<double>(outputs.paneChars) / 1024.0,
                static_cast<double>(outputs.paneChars) / 1024.0 / hours,
                static_cast<long long>(outputs.logLines));
    std::printf("boxes shown:");
    for (auto it = dialogs.shown().cbegin(); it != dialogs.shown().cend(); ++it) {
        std::printf(" \"%s\" %d;", qPrintable(it.key()), it.value());
    }
    std::printf("\nboxes opened over another:");
    for (auto it = dialogs.nested().cbegin(); it != dialogs.nested().cend(); ++it) {
        std::printf(" \"%s\" %d;", qPrintable(it.key()), it.value());
    }
    std::printf("\nresident memory: %ld KiB at the start, %ld KiB after the first hour, %ld KiB "
                "at the end\n\n",
                startKiB, baselineKiB, lastKiB);

    const bool memoryMet = mostGrowthKiB < 1024;
    const bool reasonsMet = stated == minutes && minuteEnds.value(Tick::Counted) == 0 &&
                            qAbs(minutes - expectedMinutes) <= 2;
    const bool boxesMet = dialogs.mostOpen() <= 1;
    std::printf("memory growth after the first hour: %ld KiB (target < 1024): %s\n", mostGrowthKiB,
                memoryMet ? "met" : "NOT MET");
    std::printf("minutes ending with a stated reason: %lld of %lld (about %lld due): %s\n",
                static_cast<long long>(stated), static_cast<long long>(minutes),
                static_cast<long long>(expectedMinutes), reasonsMet ? "met" : "NOT MET");
    std::printf(
        "most boxes open at once: %d (target 1)%s: %s\n", dialogs.mostOpen(),
        dialogs.mostOpen() > 1
            ? qPrintable(u" at %1 h"_s.arg(
                  static_cast<double>(dialogs.mostOpenAtMs() - startMs) / kHourMs, 0, 'f', 2))
            : "",
        boxesMet ? "met" : "NOT MET");
    return memoryMet && reasonsMet && boxesMet ? 0 : 1;
}
