// The Servers tab against 1,000 and 10,000 saved servers answering on
// loopback, beside qstat asking the same servers, in one run.
//
// Three kinds of process: this one runs the others and prints the figures; a
// helper holds the servers, one UDP socket each (as many sockets as servers,
// so the file limit is raised), and answers getinfo and getstatus as the game
// does, echoing the query's word, dropping a share of the datagrams both
// ways when asked; a window process runs the program's window on a settings
// file that lists them and reports what it saw.
//
// Targets: every row answered within 2x qstat's time at 1,000 and 10,000
// servers; no answer lost on a link that drops 5 % (both ways); the event
// loop never blocked more than 50 ms while the rows fill; adding one server
// to a 10,000-entry Saved List and the Servers tab's start with 10,000
// servers each block the window at most 50 ms; under 20 MiB more memory with
// 1,000 servers than with none; CPU between refreshes about 0 %.
#include "common/Clock.h"
#include "link/GlancePoller.h"
#include "state/SharedState.h"
#include "support/QuietDialogs.h"
#include "ui/main/MainWindow.h"
#include "ui/main/SavedServerList.h"
#include "ui/overview/OverviewModel.h"
#include "ui/overview/OverviewTab.h"
#include "ui/toolkit/PasswordBox.h"

#include <QApplication>
#include <QBitArray>
#include <QComboBox>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <netinet/in.h>
#include <random>
#include <sys/epoll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace {

// Raises the soft limit to the hard one, which a process may do without privileges. Child
// processes inherit the limit. If the hard limit is below the number of servers, socket() fails in
// responders(), which then ends with an error.
void raiseFileLimit()
{
    rlimit files{};
    getrlimit(RLIMIT_NOFILE, &files);
    files.rlim_cur = files.rlim_max;
    setrlimit(RLIMIT_NOFILE, &files);
}

// Memory resident at this moment, not the peak. The line reads like "VmRSS:   51234 kB": the 6
// skips the label, trimming drops the padding, and the first word is the number. 0 means that the
// figure could not be read.
long residentKb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) {
        return 0;
    }
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:")) {
            return line.mid(6).trimmed().split(' ').first().toLong();
        }
    }
    return 0;
}

// User and system time of the whole process, all its threads included, since it started; callers
// take the difference of two calls.
double cpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// ---------------------------------------------------------------- the servers

const QByteArray kHeader = QByteArrayLiteral("\xff\xff\xff\xff");

// A server of some size: the stock info keys and a dozen players.
QByteArray statusInfo(int n)
{
    // The number in the host name tells the servers apart. The text starts with a backslash so
    // that it can follow a challenge pair directly, and the newline at its end closes the info
    // line, after which the player lines come.
    return "\\g_antilag\\1\\g_gametype\\tdm\\gamename\\Call of Duty 2\\mapname\\"
           "mp_toujane\\protocol\\118\\shortversion\\1.3\\sv_allowAnonymous\\0\\"
           "sv_floodProtect\\1\\sv_hostname\\^1Fleet ^7server ^3" +
           QByteArray::number(n) +
           "\\sv_maxclients\\24\\sv_maxPing\\0\\sv_maxRate\\25000\\sv_minPing\\0\\"
           "sv_privateClients\\0\\sv_punkbuster\\0\\sv_pure\\1\\sv_voice\\0\\pswrd\\0\\mod\\0\n";
}

// One line a player: score, ping, quoted name. Player 3 gives 9 43 "^3Player3", from 3 * 3 and 40
// + 3; player 0 has ping 0. The text is the same for every server, so responders() builds it once.
QByteArray statusPlayers()
{
    QByteArray text;
    for (int p = 0; p < 12; ++p) {
        text += QByteArray::number(p * 3) + ' ' + QByteArray::number(p == 0 ? 0 : 40 + p) + " \"^" +
                QByteArray::number(p % 10) + "Player" + QByteArray::number(p) + "\"\n";
    }
    return text;
}

// The 12 clients and 24 places agree with the twelve lines of statusPlayers() and with
// sv_maxclients in statusInfo(), so both kinds of answer describe the same server.
QByteArray infoAnswer(int n)
{
    return kHeader + "infoResponse\n\\protocol\\118\\hostname\\^1Fleet ^7server ^3" +
           QByteArray::number(n) +
           "\\mapname\\mp_toujane\\clients\\12\\sv_maxclients\\24\\gametype\\tdm\\pure\\1";
}

// The helper: `count` sockets on 127.0.0.1, their ports written to `portFile`
// one a line, then "ready" on stdout; it answers until its stdin closes.
int responders(int count, int dropPermille, unsigned seed, const char* portFile)
{
    raiseFileLimit();
    const int poll = epoll_create1(0);
    std::vector<int> sockets;
    QByteArray ports;
    for (int n = 0; n < count; ++n) {
        // Non-blocking, because the receive loop below reads each socket until recvfrom() fails
        // for want of data; a blocking socket would hold up all the other servers there.
        const int fd = socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof(address);
        // The port in the address is still 0, so the kernel picks a free one at bind(), and
        // getsockname() reads back which it was.
        if (fd < 0 || bind(fd, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
            getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
            std::fprintf(stderr, "cannot bind server %d: %s\n", n, std::strerror(errno));
            return 1;
        }
        epoll_event event{};
        event.events = EPOLLIN;
        // The event carries the index into sockets, not the descriptor. The same index is the
        // server's number in its answers and its line in the port file.
        event.data.u32 = static_cast<quint32>(n);
        epoll_ctl(poll, EPOLL_CTL_ADD, fd, &event);
        sockets.push_back(fd);
        ports += QByteArray::number(ntohs(address.sin_port)) + '\n';
    }
    // The port file is written and closed before "ready" goes out, because Fleet reads it as soon
    // as it has seen that line.
    QFile file(QString::fromLocal8Bit(portFile));
    if (!file.open(QIODevice::WriteOnly) || file.write(ports) != ports.size()) {
        return 1;
    }
    file.close();
    epoll_event input{};
    input.events = EPOLLIN;
    // A value no server index reaches marks standard input among the events.
    input.data.u32 = UINT32_MAX;
    epoll_ctl(poll, EPOLL_CTL_ADD, STDIN_FILENO, &input);
    std::printf("ready\n");
    // Standard output is a pipe here and so is buffered; without the flush Fleet would go on
    // waiting for the line.
    std::fflush(stdout);

    const QByteArray players = statusPlayers();
    std::mt19937 random(seed);
    // With 50 per mille the draws 0 to 49 out of 0 to 999 count as lost, which is 5 %. Query and
    // answer are drawn separately, so a round trip succeeds with 0.95 * 0.95, about 90 %. At 0
    // nothing is drawn at all.
    const auto dropped = [&] {
        return dropPermille > 0 && static_cast<int>(random() % 1000) < dropPermille;
    };
    char buffer[2048];
    epoll_event events[256];
    for (;;) {
        const int ready = epoll_wait(poll, events, 256, -1);
        // An interrupted wait leaves ready at -1, so the loop over the events does nothing and the
        // wait starts again.
        if (ready < 0 && errno != EINTR) {
            return 1;
        }
        for (int e = 0; e < ready; ++e) {
            if (events[e].data.u32 == UINT32_MAX) {
                // End of input means that Fleet has closed its end or is gone, and the helper ends
                // with it. Anything actually written to it is read and ignored.
                if (read(STDIN_FILENO, buffer, sizeof(buffer)) <= 0) {
                    return 0;
                }
                continue;
            }
            const int n = static_cast<int>(events[e].data.u32);
            const int fd = sockets[static_cast<std::size_t>(n)];
            // Takes every datagram waiting on this socket before the next event, so a burst of
            // queries needs no further epoll_wait().
            for (;;) {
                sockaddr_in from{};
                socklen_t length = sizeof(from);
                const ssize_t got = recvfrom(fd, buffer, sizeof(buffer), 0,
                                             reinterpret_cast<sockaddr*>(&from), &length);
                if (got < 0) {
                    break;
                }
                if (dropped()) {
                    continue; // the query was lost on the way
                }
                const QByteArrayView query(buffer, got);
                QByteArray answer;
                if (query.startsWith(kHeader + "getstatus")) {
                    // The engine echoes the query's argument as its challenge.
                    QByteArrayView word = query.sliced(kHeader.size() + 9).trimmed();
                    // The 9 skipped above is the length of "getstatus", so "getstatus abc" leaves
                    // the word abc. The answer then begins with \challenge\abc, and the stock keys
                    // follow it on the same line. Without a word the pair is left out.
                    answer = kHeader + "statusResponse\n";
                    if (!word.isEmpty()) {
                        answer += "\\challenge\\" + word.toByteArray();
                    }
                    answer += statusInfo(n) + players;
                } else if (query.startsWith(kHeader + "getinfo")) {
                    answer = infoAnswer(n);
                } else {
                    continue;
                }
                if (dropped()) {
                    continue; // the answer was lost on the way
                }
                // Sent from the socket that received the query, so the answer comes from the port
                // that the port file lists for this server.
                sendto(fd, answer.constData(), static_cast<std::size_t>(answer.size()), 0,
                       reinterpret_cast<sockaddr*>(&from), length);
            }
        }
    }
}

// The helper, seen from this process.
class Fleet
{
public:
    // Returns once the helper has printed its line or has ended. A helper that fails leaves the
    // port list short or empty, so the caller has to compare its size with the count it asked for.
    Fleet(int count, int dropPermille, unsigned seed)
    {
        const QString portFile = m_dir.filePath(QStringLiteral("ports"));
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start(QCoreApplication::applicationFilePath(),
                        {QStringLiteral("responders"), QString::number(count),
                         QString::number(dropPermille), QString::number(seed), portFile});
        // Looking at the process state as well ends the loop when the helper stops without a line;
        // a wait that merely times out is repeated.
        while (m_process.state() != QProcess::NotRunning && !m_process.canReadLine()) {
            m_process.waitForReadyRead(30000);
        }
        QFile file(portFile);
        if (file.open(QIODevice::ReadOnly)) {
            for (const QByteArray& line : file.readAll().split('\n')) {
                // The newline after the last port leaves an empty piece at the end, which must not
                // become port 0.
                if (!line.isEmpty()) {
                    m_ports.push_back(static_cast<quint16>(line.toUInt()));
                }
            }
        }
    }
    // Closing the channel gives the helper end of input, on which it returns by itself; it is
    // killed only if that takes more than 5 s. The folder is declared before the process and so
    // outlives it.
    ~Fleet()
    {
        m_process.closeWriteChannel();
        if (!m_process.waitForFinished(5000)) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }
    const std::vector<quint16>& ports() const { return m_ports; }

private:
    QTemporaryDir m_dir;
    QProcess m_process;
    std::vector<quint16> m_ports;
};

// ---------------------------------------------------------------- the window

// Runs the event loop until `done` (looked at every millisecond) or `ms` pass.
template <typename Done> bool pumpUntil(Done done, int ms)
{
    // The condition is evaluated on the thread that runs the event loop, up to a thousand times a
    // second, so it has to be cheap and free of side effects. It is tested once before the loop,
    // so a wait already fulfilled costs nothing, and once more at the end, so the result is right
    // even when the time limit ended the loop.
    QEventLoop loop;
    QTimer look;
    look.setInterval(1);
    QObject::connect(&look, &QTimer::timeout, &loop, [&] {
        if (done()) {
            loop.quit();
        }
    });
    // The loop is the context object, so a shot still pending when the function returns is dropped
    // together with it.
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    if (!done()) {
        look.start();
        loop.exec();
    }
    return done();
}

// The longest the event loop went without a turn, seen by a timer that wants
// one every 5 ms.
class TurnWatch
{
public:
    TurnWatch()
    {
        m_ticker.setTimerType(Qt::PreciseTimer);
        m_ticker.setInterval(5);
        // The gap includes the ticker's own 5 ms: a handler that holds the loop for 40 ms shows up
        // as a gap of about 40 to 45 ms.
        QObject::connect(&m_ticker, &QTimer::timeout, [this] {
            m_longest = qMax(m_longest, m_since.elapsed());
            m_since.restart();
        });
    }
    void start()
    {
        m_longest = 0;
        m_since.start();
        m_ticker.start();
    }
    // Only gaps closed by a tick are counted. The event loop must therefore turn once more after
    // the work being measured and before this call, or that work is missing from the figure.
    qint64 stop()
    {
        m_ticker.stop();
        return m_longest;
    }

private:
    QTimer m_ticker;
    QElapsedTimer m_since;
    qint64 m_longest = 0;
};

// The main window is given the clock and the dialogs, so they are declared before it and destroyed
// after it. The tab pointer stays null until the caller looks the tab up after load(); answered()
// must not be called before then.
struct Window
{
    SteadyClock clock;
    QuietDialogs dialogs;
    std::unique_ptr<MainWindow> window;
    OverviewTab* tab = nullptr;

    explicit Window(const QString& work)
    {
        // Both folders are the work folder, where writeIni() has put the list of servers; an empty
        // folder gives a window without any.
        MainWindow::Setup setup;
        setup.keyFolder = work;
        setup.workDir = work;
        window = std::make_unique<MainWindow>(dialogs, clock, std::move(setup));
        window->resize(1280, 800);
        window->show();
    }
    // Finds the tab by position: the Servers tab has to be the last one in tabMain.
    void showServersTab() const
    {
        auto* tabs = window->findChild<QTabWidget*>(QStringLiteral("tabMain"));
        tabs->setCurrentIndex(tabs->count() - 1);
    }
    // Walks all rows at each call, which is too much to repeat every millisecond while turns are
    // being measured; the Refresh in fillChild() counts from a signal instead.
    int answered() const
    {
        const GlancePoller& poller = tab->poller();
        int n = 0;
        for (qsizetype i = 0; i < poller.size(); ++i) {
            n += poller.row(i).state == GlancePoller::State::Answering ? 1 : 0;
        }
        return n;
    }
};

// The fill: the refresh of the load, then a Refresh, each until every row is
// answered; the longest turn while it filled, memory, CPU in the quiet after.
int fillChild(const QString& work, int waitMs)
{
    Window w(work);
    // The tab is put on show before the load, so the first answers arrive in a visible view.
    w.showServersTab();
    w.window->load();
    w.tab = w.window->findChild<OverviewTab*>();
    const GlancePoller& poller = w.tab->poller();
    // With no saved servers this is 0, and both waits below are fulfilled at once. That run still
    // yields the memory and CPU figures that main() uses as its baseline.
    const auto rows = static_cast<int>(poller.size());
    // Starts after load() has returned, so the time spent in the load itself is not part of this
    // figure.
    QElapsedTimer first;
    first.start();
    pumpUntil([&] { return w.answered() == rows; }, waitMs);
    std::printf("first %d %lld\n", w.answered(),
                static_cast<long long>(w.answered() == rows ? first.elapsed() : -1));

    // After the first fill the rows are already answering, so their state alone cannot show that
    // the Refresh is complete. One bit a row marks those that have changed and are answering since
    // then, and a row that reports twice counts once.
    QBitArray fresh(rows);
    int freshCount = 0;
    QObject::connect(&poller, &GlancePoller::rowChanged, [&](int i) {
        if (poller.row(i).state == GlancePoller::State::Answering && !fresh.testBit(i)) {
            fresh.setBit(i);
            ++freshCount;
        }
    });
    auto* refresh = w.window->findChild<QPushButton*>(QStringLiteral("cmdrefreshservers"));
    const qint64 sentBefore = poller.queriesSent();
    TurnWatch turns;
    QElapsedTimer fill;
    // Started before the click, whose handlers run inside click(): a slow one delays the next tick
    // and so enters the longest turn.
    turns.start();
    fill.start();
    refresh->click();
    pumpUntil([&] { return freshCount >= rows; }, waitMs);
    // Taken before the wait for the view's batch, so that wait does not lengthen the fill time. -1
    // means that some row had not answered within waitMs.
    const qint64 fillMs = freshCount >= rows ? fill.elapsed() : -1;
    // The view shows the answers at its next batch: let it.
    QEventLoop batch;
    // Twice the batch interval leaves room for one whole batch. The turn watch is still running,
    // so the cost of showing it is measured too.
    QTimer::singleShot(2 * OverviewModel::kBatchMs, &batch, &QEventLoop::quit);
    batch.exec();
    const qint64 longest = turns.stop();
    const long kb = residentKb();

    // Quiet seconds after the fill; the next automatic refresh is 30 s away.
    const double cpuBefore = cpuSeconds();
    QElapsedTimer quiet;
    quiet.start();
    QEventLoop idle;
    QTimer::singleShot(3000, &idle, &QEventLoop::quit);
    idle.exec();
    // Share of one core: 0.03 s of CPU time in 3000 ms of quiet gives 0.03 * 100 * 1000 / 3000 = 1
    // %. The time really elapsed is used, since the 3 s shot may come late.
    const double cpuPercent =
        (cpuSeconds() - cpuBefore) * 100.0 * 1000.0 / static_cast<double>(quiet.elapsed());
    // fill() reads these eight values by position, so a change in their order or number has to be
    // made there as well.
    std::printf("fill %lld %lld %ld %.3f %d %d %lld %d\n", static_cast<long long>(fillMs),
                static_cast<long long>(longest), kb, cpuPercent, rows, freshCount,
                static_cast<long long>(poller.queriesSent() - sentBefore), poller.window().size());
    std::fflush(stdout);
    return 0;
}

// The tab's start over a list of servers, and adds to the Saved List.
int startChild(const QString& work)
{
    Window w(work);
    w.showServersTab();
    QElapsedTimer load;
    load.start();
    w.window->load();
    const qint64 loadMs = load.elapsed();
    w.tab = w.window->findChild<OverviewTab*>();
    const auto rows = static_cast<int>(w.tab->poller().size());
    // Lets the first refresh settle so that its answers do not fall into the timings below. After
    // 20 s the run goes on even if some rows are still open.
    pumpUntil([&] { return w.answered() == rows; }, 20000);

    // A second Servers tab over the same list: built, shown and painted.
    qint64 startMs = 0;
    {
        QElapsedTimer start;
        start.start();
        OverviewTab second({.state = w.window->state(), .clock = w.clock, .dialogs = w.dialogs},
                           w.window->savedServers());
        second.resize(1000, 700);
        second.show();
        // repaint() paints at once instead of at a later turn of the event loop, so the painting
        // falls within the measured time. The block then destroys this second tab, and it does not
        // follow the adds below.
        second.repaint();
        startMs = start.elapsed();
    }

    // Adds: the File menu's save of a server not listed, the tab following.
    auto* server = w.window->findChild<QComboBox*>(QStringLiteral("comserver"));
    auto* port = w.window->findChild<QComboBox*>(QStringLiteral("comport"));
    auto* password = w.window->findChild<PasswordBox*>(QStringLiteral("txtPWD"));
    std::vector<qint64> adds;
    TurnWatch turns;
    turns.start();
    for (int i = 0; i < 5; ++i) {
        server->setEditText(QStringLiteral("10.9.8.%1").arg(i + 1));
        port->setEditText(QStringLiteral("28960"));
        password->setText(QStringLiteral("secret"));
        QElapsedTimer add;
        add.start();
        w.window->savedServers().Saveserver_Click();
        adds.push_back(add.elapsed());
        // Gives the work that the save has queued its turns before the next add. The watch runs
        // across the whole series, so its longest gap covers the saves themselves and what follows
        // them.
        QEventLoop after;
        QTimer::singleShot(300, &after, &QEventLoop::quit);
        after.exec();
    }
    const qint64 longestAfter = turns.stop();
    // Sorted, the last value is the maximum and index 5 / 2 = 2 the median: 12, 14, 15, 20, 31
    // gives 31 and 15.
    std::sort(adds.begin(), adds.end());
    // main() reads the first five values by position.
    std::printf("start %lld %lld %lld %lld %lld %d\n", static_cast<long long>(loadMs),
                static_cast<long long>(startMs), static_cast<long long>(adds.back()),
                static_cast<long long>(adds[adds.size() / 2]), static_cast<long long>(longestAfter),
                static_cast<int>(w.window->savedServers().servers().size()));
    std::fflush(stdout);
    return 0;
}

// ---------------------------------------------------------------- this process

QList<QByteArray> runChild(const QStringList& arguments, int waitMs)
{
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    process.setProcessEnvironment(env);
    // Errors of the child go straight to the terminal, so the output collected here holds only its
    // report.
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(QCoreApplication::applicationFilePath(), arguments);
    // A child that overruns is killed, and only what it had flushed by then is returned. The
    // callers notice this by the missing line and not by an error code.
    if (!process.waitForFinished(waitMs)) {
        process.kill();
        process.waitForFinished();
    }
    QList<QByteArray> lines;
    for (const QByteArray& line : process.readAllStandardOutput().split('\n')) {
        if (!line.isEmpty()) {
            lines.append(line);
        }
    }
    return lines;
}

QList<QByteArray> valuesOf(const QList<QByteArray>& lines, const QByteArray& key)
{
    for (const QByteArray& line : lines) {
        // The blank after the key keeps it from matching a longer word. "fill 812 14" gives 812
        // and 14; a missing line gives an empty list, so callers read it with value() and a
        // default.
        if (line.startsWith(key + ' ')) {
            return line.mid(key.size() + 1).split(' ');
        }
    }
    return {};
}

void writeIni(const QString& work, const std::vector<quint16>& ports)
{
    QByteArray servers = "[servers]\r\n";
    QByteArray portKeys = "[ports]\r\n";
    // The entries are numbered from 1, and the number links the two sections: the ports 40001 and
    // 40002 become server1 with port1=40001 and server2 with port2=40002.
    for (std::size_t k = 0; k < ports.size(); ++k) {
        servers += "server" + QByteArray::number(k + 1) + "=127.0.0.1\r\n";
        portKeys +=
            "port" + QByteArray::number(k + 1) + '=' + QByteArray::number(ports[k]) + "\r\n";
    }
    QFile file(work + QStringLiteral("/tallowmere.ini"));
    if (file.open(QIODevice::WriteOnly)) {
        file.write(servers + portKeys);
    }
}

struct Qstat
{
    qint64 ms = -1;
    int answered = 0;
};

// qstat over the same servers, with players and rules, as an admin runs it.
Qstat runQstat(const QString& program, const std::vector<quint16>& ports)
{
    QTemporaryDir dir;
    const QString list = dir.filePath(QStringLiteral("servers"));
    QFile file(list);
    if (!file.open(QIODevice::WriteOnly)) {
        return {};
    }
    for (const quint16 port : ports) {
        file.write("127.0.0.1:" + QByteArray::number(port) + '\n');
    }
    // Closing writes out what QFile still buffers; qstat has to find the whole list when it
    // starts.
    file.close();
    QProcess process;
    QElapsedTimer timer;
    timer.start();
    // The lines of the list hold only address and port, so -default supplies the server type for
    // them.
    process.start(program, {QStringLiteral("-P"), QStringLiteral("-R"), QStringLiteral("-default"),
                            QStringLiteral("cod2s"), QStringLiteral("-f"), list});
    QByteArray output;
    // Goes on after qstat has ended until its remaining output is read. A run of more than 60 s is
    // killed, which also ends the loop; the answers printed up to then still count.
    while (process.state() != QProcess::NotRunning || process.bytesAvailable() > 0) {
        process.waitForReadyRead(100);
        output += process.readAllStandardOutput();
        if (timer.elapsed() > 60000) {
            process.kill();
        }
    }
    Qstat q;
    q.ms = timer.elapsed();
    static const QRegularExpression up(QStringLiteral("^127\\.0\\.0\\.1:\\d+\\s+\\d+/\\d+"),
                                       QRegularExpression::MultilineOption);
    q.answered = 0;
    for (auto it = up.globalMatch(QString::fromLatin1(output)); it.hasNext(); it.next()) {
        ++q.answered;
    }
    return q;
}

const char* verdict(bool met)
{
    return met ? "met" : "NOT MET";
}

// -1 stands for a time that was not reached or not reported. Both cases look the same here, and
// the checks in main() treat such a time as a target not met.
struct FillFigures
{
    long long firstRows = 0;
    long long firstMs = -1;
    long long fillMs = -1;
    long long longestMs = -1;
    long kb = 0;
    double cpu = -1;
    long long rows = 0;
    long long answered = 0;
    long long queries = 0;
    long long window = 0;
};

FillFigures fill(const QString& work, int waitMs)
{
    const QList<QByteArray> lines =
        runChild({QStringLiteral("fill"), work, QString::number(waitMs)}, 3 * waitMs + 30000);
    FillFigures f;
    const QList<QByteArray> first = valuesOf(lines, "first");
    f.firstRows = first.value(0).toLongLong();
    f.firstMs = first.value(1, "-1").toLongLong();
    const QList<QByteArray> v = valuesOf(lines, "fill");
    f.fillMs = v.value(0, "-1").toLongLong();
    f.longestMs = v.value(1, "-1").toLongLong();
    f.kb = v.value(2).toLong();
    f.cpu = v.value(3, "-1").toDouble();
    f.rows = v.value(4).toLongLong();
    f.answered = v.value(5).toLongLong();
    f.queries = v.value(6).toLongLong();
    f.window = v.value(7).toLongLong();
    return f;
}

} // namespace

int main(int argc, char* argv[])
{
    // The program starts itself again in these modes, with the arguments in the order that Fleet,
    // fill() and the start run pass them. The helper needs no application object, while the two
    // window modes create a QApplication of their own.
    if (argc > 5 && qstrcmp(argv[1], "responders") == 0) {
        return responders(std::atoi(argv[2]), std::atoi(argv[3]),
                          static_cast<unsigned>(std::strtoul(argv[4], nullptr, 10)), argv[5]);
    }
    if (argc > 3 && qstrcmp(argv[1], "fill") == 0) {
        raiseFileLimit();
        QApplication app(argc, argv);
        return fillChild(QString::fromLocal8Bit(argv[2]), std::atoi(argv[3]));
    }
    if (argc > 2 && qstrcmp(argv[1], "start") == 0) {
        QApplication app(argc, argv);
        return startChild(QString::fromLocal8Bit(argv[2]));
    }
    // Done before any child is started, so that the start run, which does not raise the limit
    // itself, inherits it.
    raiseFileLimit();
    QCoreApplication app(argc, argv);
    const QString qstat = QStandardPaths::findExecutable(QStringLiteral("quakestat"));
    if (qstat.isEmpty()) {
        std::printf("quakestat not found (Debian's qstat): the tab is timed alone\n");
    }
    bool allMet = true;

    // An empty folder, so a window without saved servers: its memory and CPU are what the run with
    // 1,000 servers is compared with.
    QTemporaryDir none;
    const FillFigures empty = fill(none.path(), 2000);

    for (const int count : {1000, 10000}) {
        Fleet fleet(count, 0, 1);
        if (static_cast<int>(fleet.ports().size()) != count) {
            std::fprintf(stderr, "the helper did not start %d servers\n", count);
            return 1;
        }
        const Qstat q = qstat.isEmpty() ? Qstat{} : runQstat(qstat, fleet.ports());
        QTemporaryDir work;
        writeIni(work.path(), fleet.ports());
        const FillFigures f = fill(work.path(), 20000);
        std::printf("\n%d servers on loopback:\n", count);
        if (!qstat.isEmpty()) {
            std::printf("  qstat -P -R: %d answered in %lld ms\n", q.answered,
                        static_cast<long long>(q.ms));
        }
        std::printf(
            "  the tab, the refresh of the load: %lld rows answered, all %lld ms after it\n",
            f.firstRows, f.firstMs);
        std::printf("  the tab, Refresh: %lld of %lld rows answered, all %lld ms after it "
                    "(%lld queries, window at the end %lld)\n",
                    f.answered, f.rows, f.fillMs, f.queries, f.window);
        // The ratio needs both times. With qstat at 1200 ms and the tab at 1800 ms it is 1.50 and
        // met. If qstat is missing, or if the tab did not finish, only the completeness of the
        // fill is judged, and an unfinished fill fails there.
        if (!qstat.isEmpty() && q.ms > 0 && f.fillMs >= 0) {
            const double ratio = static_cast<double>(f.fillMs) / static_cast<double>(q.ms);
            const bool met = ratio <= 2.0;
            allMet = allMet && met;
            std::printf("  tab / qstat = %.2f (target <= 2): %s\n", ratio, verdict(met));
        } else {
            const bool met = f.fillMs >= 0;
            allMet = allMet && met;
            std::printf("  every row answered: %s\n", verdict(met));
        }
        const bool turnMet = f.longestMs >= 0 && f.longestMs <= 50;
        allMet = allMet && turnMet;
        std::printf("  longest event-loop turn while the rows filled: %lld ms (target <= 50): %s\n",
                    f.longestMs, verdict(turnMet));
        if (count == 1000) {
            // Both figures are in KiB: 71680 against 61440 makes 10.0 MiB more.
            const double moreMiB = static_cast<double>(f.kb - empty.kb) / 1024.0;
            const bool memMet = moreMiB < 20.0;
            const bool cpuMet = f.cpu < 1.0;
            allMet = allMet && memMet && cpuMet;
            std::printf("  resident memory: %ld KiB, %ld KiB without servers, %.1f MiB more "
                        "(target < 20): %s\n",
                        f.kb, empty.kb, moreMiB, verdict(memMet));
            std::printf("  CPU between refreshes: %.2f %% (without servers %.2f %%; target ~0): "
                        "%s\n",
                        f.cpu, empty.cpu, verdict(cpuMet));
        } else {
            // The Saved List and the tab with this many servers.
            const QList<QByteArray> lines =
                runChild({QStringLiteral("start"), work.path()}, 120000);
            const QList<QByteArray> v = valuesOf(lines, "start");
            const long long loadMs = v.value(0, "-1").toLongLong();
            const long long startMs = v.value(1, "-1").toLongLong();
            const long long addMax = v.value(2, "-1").toLongLong();
            const long long addMedian = v.value(3, "-1").toLongLong();
            const long long after = v.value(4, "-1").toLongLong();
            const bool startMet = startMs >= 0 && startMs <= 50;
            // The slowest of the five adds is judged, not the median, and the longest gap in the
            // whole series has to stay within the limit too.
            const bool addMet = addMax >= 0 && addMax <= 50 && after <= 50;
            allMet = allMet && startMet && addMet;
            std::printf("  the window's load with them: %lld ms\n", loadMs);
            std::printf("  the Servers tab's start (built, shown, painted): %lld ms (target <= "
                        "50): %s\n",
                        startMs, verdict(startMet));
            std::printf("  adding one server to the Saved List: at most %lld ms, median %lld, "
                        "longest turn after %lld ms (target <= 50): %s\n",
                        addMax, addMedian, after, verdict(addMet));
        }
        std::fflush(stdout);
    }

    for (const int count : {1000, 10000}) {
        // 5 % of the queries and 5 % of the answers dropped. qstat takes
        // minutes over 10,000 such servers: it is run beside 1,000.
        Fleet fleet(count, 50, 7);
        const bool withQstat = !qstat.isEmpty() && count <= 1000;
        const Qstat q = withQstat ? runQstat(qstat, fleet.ports()) : Qstat{};
        QTemporaryDir work;
        writeIni(work.path(), fleet.ports());
        const FillFigures f = fill(work.path(), 20000);
        std::printf("\n%d servers on a link that drops 5 %% both ways:\n", count);
        if (withQstat) {
            std::printf("  qstat -P -R: %d of %d answered in %lld ms\n", q.answered, count,
                        static_cast<long long>(q.ms));
        }
        // On the lossy link only completeness after the Refresh decides; the time and the number
        // of queries are printed for information.
        const bool met = f.answered == count;
        allMet = allMet && met;
        std::printf(
            "  the tab, the refresh of the load: %lld rows answered, all %lld ms after it\n",
            f.firstRows, f.firstMs);
        std::printf("  the tab, Refresh: %lld of %d rows answered (%lld lost), in %lld ms, %lld "
                    "queries (target: none lost): %s\n",
                    f.answered, count, count - f.answered, f.fillMs, f.queries, verdict(met));
        std::fflush(stdout);
    }
    std::printf("\n%s\n", allMet ? "every target met" : "NOT MET");
    // The exit status tells a calling script whether every target was met in this run.
    return allMet ? 0 : 1;
}
