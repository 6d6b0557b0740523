// A busy evening on a bad line, on the fast clock: operations chosen at random
// from the tabs, the menus, the console, the player actions and the timers,
// asked for at random moments (many inside another's wait), against the
// practice server losing 30 % of datagrams each way and answering 0-3.5 s
// late, with players joining, leaving and taking freed slots. The server's own
// record is compared with what the program logged and read:
// - every broadcast (each one-off message is unique) reaches the server at most once;
// - every log line that says a broadcast, a kick or a restart was done has the
//   server's record of it;
// - every answer a command was handed is one that command can give.
// Usage: bench_chaos [operations] (default 300).
#include "common/Clock.h"
#include "common/DialogService.h"
#include "link/RconLink.h"
#include "practice-server/PracticeServer.h"
#include "state/SharedState.h"
#include "ui/main/Console.h"
#include "ui/main/MainOutputs.h"
#include "ui/main/MainWindow.h"
#include "ui/messages/MessagesTab.h"
#include "ui/players/PlayersTab.h"
#include "ui/toolkit/FlexGrid.h"
#include "ui/toolkit/PasswordBox.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QPushButton>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <functional>

using namespace Qt::StringLiterals;

namespace {

constexpr double kSpeed = 40.0;

// Every box is answered OK; the one-off message box gets a text of its own each time.
class ChaosDialogs final : public DialogService
{
public:
    int messages = 0;
    Answer msgBox(const QString&, Buttons, Icon, const QString&) override { return Answer::Ok; }
    QString inputBox(const QString&, const QString&, const QString&) override
    {
        return u"chaos %1"_s.arg(++messages);
    }
    QString saveFileName(const QString&, const QString&, const QString&) override { return {}; }
};

// Whether `text` can be the answer to `command` from this server.
bool fits(const QString& command, const QString& text)
{
    const QString verb = command.section(u' ', 0, 0).toLower();
    if (verb == u"getstatus"_s) {
        return text.contains(u"statusResponse"_s);
    }
    if (verb == u"status"_s) {
        return text.startsWith(u"map:"_s);
    }
    if (verb == u"dvarlist"_s) {
        // A long listing may have lost a datagram on the way: what came is
        // listing lines or its closing count.
        return text.contains(u"total dvars"_s) || text.contains(u" \""_s);
    }
    if (verb == u"dir"_s) {
        return text.contains(u"Directory of"_s);
    }
    if (verb == u"fdir"_s) {
        return text.contains(u"files listed"_s);
    }
    if (verb == u"serverinfo"_s) {
        return text.contains(u"Server info settings"_s);
    }
    if (verb == u"clientkick"_s) {
        return text.contains(u"EXE_PLAYERKICKED"_s) || text.contains(u"not active"_s) ||
               text.contains(u"Bad slot"_s);
    }
    // say, set, "name value", map_restart: the game prints nothing, or that a
    // latched value changes on the restart.
    return text.isEmpty() || text.contains(u"will be changed upon restarting"_s);
}

} // namespace

int main(int argc, char* argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    const int count = argc > 1 ? QString::fromLatin1(argv[1]).toInt() : 300;

    QTemporaryDir work;
    QTemporaryDir keys;
    ScaledClock clock(kSpeed);
    ChaosDialogs dialogs;
    PracticeOptions options;
    options.clock = &clock;
    options.simulate = true;
    options.simulateIntervalMs = 4000;
    options.loadSeconds = 2.0;
    options.keepDuringLoad = true;
    options.faults.dropFraction = 0.3;
    options.faults.requestDropFraction = 0.3;
    options.faults.delayMs = 3500;
    options.faults.randomDelay = true;
    PracticeServer server(options);
    if (!server.listen(QHostAddress(QHostAddress::LocalHost), 0)) {
        std::fprintf(stderr, "practice server: %s\n", qPrintable(server.errorString()));
        return 1;
    }
    QList<QByteArray> received;
    QObject::connect(&server, &PracticeServer::logged, &server, [&received](const QString& line) {
        const qsizetype at = line.indexOf(u"<- \""_s);
        if (at >= 0 && line.contains(u"rcon practice "_s)) {
            received.append(line.mid(line.indexOf(u"rcon practice "_s) + 14).toLatin1());
        }
    });

    MainWindow::Setup setup;
    setup.keyFolder = keys.path();
    setup.workDir = work.path();
    MainWindow window(dialogs, clock, std::move(setup));
    window.state().changeOptions([&](Options& o) { o.clearrconnew = false; });
    window.state().changeOptions([&](Options& o) { o.clearmessnew = false; });
    const auto find = [&window](const QString& name) { return window.findChild<QWidget*>(name); };
    const auto click = [&find](const QString& name) {
        qobject_cast<QPushButton*>(find(name))->click();
    };
    qobject_cast<QComboBox*>(find(u"comserver"_s))->setEditText(u"127.0.0.1"_s);
    qobject_cast<QComboBox*>(find(u"comport"_s))->setEditText(QString::number(server.port()));
    qobject_cast<PasswordBox*>(find(u"txtPWD"_s))->setText(u"practice"_s);
    Exchange& line = window.link().exchange();

    int wrongAnswers = 0;
    int answers = 0;
    QObject::connect(&window.link(), &RconLink::answerTaken, &window,
                     [&](const QString& command, const QString& text) {
                         ++answers;
                         if (!fits(command, text)) {
                             ++wrongAnswers;
                             if (wrongAnswers <= 5) {
                                 std::printf("  answer for the wrong command: %s <- %s\n",
                                             qPrintable(command),
                                             qPrintable(text.left(60).replace(u'\n', u'|')));
                             }
                         }
                     });

    QRandomGenerator random(7);
    const QList<std::pair<const char*, std::function<void()>>> ops = {
        {"Server Populate", [&] { click(u"cmdservpop"_s); }},
        {"Maps Populate", [&] { click(u"cmdpopmaps"_s); }},
        {"Weapons Populate", [&] { click(u"cmdpopwep"_s); }},
        {"Grenades Populate", [&] { click(u"cmdCodOther_1"_s); }},
        {"Players Populate", [&] { click(u"cmdplypop"_s); }},
        {"Get Status", [&] { click(u"cmdstatus"_s); }},
        {"Typed serverinfo",
         [&] {
             qobject_cast<QComboBox*>(find(u"comdirect"_s))->setEditText(u"serverinfo"_s);
             window.console().cmdsend_Click();
         }},
        {"Friendly fire menu",
         [&] {
             const char* items[] = {"commFFOFF", "commFFREFL", "commFFSHARE"};
             window.findChild<QAction*>(QString::fromLatin1(items[random.bounded(3)]))->trigger();
         }},
        {"Kick",
         [&] {
             FlexGrid* grid = window.players().msfplayers();
             if (grid->gridRows() > 1) {
                 grid->setGridRow(1 + random.bounded(grid->gridRows() - 1));
                 click(u"cmdplykick"_s);
             }
         }},
        {"One-off message", [&] { window.messages().cmdmessage_Click(); }},
        {"Player refresh", [&] { window.players().tmrplayer_Timer(); }},
        {"Map Restart", [&] { click(u"cmdrestartmap"_s); }},
    };

    QElapsedTimer wall;
    wall.start();
    click(u"cmdconnect"_s);
    int asked = 0;
    while (asked < count && wall.elapsed() < 600'000) {
        // A random moment: often inside the wait of what runs.
        const qint64 pauseMs = random.bounded(2500);
        QElapsedTimer t;
        t.start();
        while (static_cast<double>(t.elapsed()) * kSpeed < static_cast<double>(pauseMs)) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        }
        if (!window.state().connected() && !line.busy()) {
            click(u"cmdconnect"_s);
            continue;
        }
        // Keep the queue short, as a user would: at most three waiting.
        if (line.waiting().size() >= 3) {
            continue;
        }
        const auto& [name, ask] = ops.at(random.bounded(static_cast<int>(ops.size())));
        static_cast<void>(name);
        ask();
        ++asked;
    }
    while ((line.busy() || line.boxesPending()) && wall.elapsed() < 900'000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }

    // What the log claims against what the server ran.
    auto* outputs = dynamic_cast<MainOutputs*>(&window.outputs());
    const QStringList log = outputs->messageLines();
    const QList<QByteArray>& ran = server.ranCommands();
    int unfoundClaims = 0;
    int twice = 0;
    for (int n = 1; n <= dialogs.messages; ++n) {
        const QByteArray text = "Admin chaos " + QByteArray::number(n);
        const QByteArray tail = " chaos " + QByteArray::number(n);
        qsizetype sent = 0;
        for (const QByteArray& r : received) {
            sent += r.endsWith(tail) ? 1 : 0;
        }
        if (sent > 1) {
            ++twice;
        }
        bool logged = false;
        for (const QString& l : log) {
            logged = logged || l.endsWith(u" chaos "_s + QString::number(n));
        }
        bool done = false;
        for (const QByteArray& r : ran) {
            done = done || r.endsWith(tail);
        }
        if (logged && !done) {
            ++unfoundClaims;
        }
    }
    const auto countLog = [&log](const QString& what) {
        return static_cast<int>(std::count_if(log.begin(), log.end(), [&](const QString& l) {
            return l.contains(what, Qt::CaseInsensitive);
        }));
    };
    const auto countRan = [&ran](const QByteArray& what) {
        return static_cast<int>(std::count_if(
            ran.begin(), ran.end(), [&](const QByteArray& r) { return r.startsWith(what); }));
    };
    const int restartsLogged = countLog(u" Map Restart"_s);
    const int restartsRan = countRan("map_restart");
    const int kicksLogged = countLog(u"kicked"_s);
    const int kicksRan = countRan("clientkick");
    unfoundClaims +=
        std::max(0, restartsLogged - restartsRan) + std::max(0, kicksLogged - kicksRan);

    std::printf("chaos: %d operations asked for in %lld s wall (%.0fx clock); %lld commands "
                "received, %lld run by the server (30 %% lost each way, answers 0-3.5 s late)\n",
                asked, static_cast<long long>(wall.elapsed() / 1000), kSpeed,
                static_cast<long long>(received.size()), static_cast<long long>(ran.size()));
    std::printf("  broadcasts received twice: %d of %d one-off messages\n", twice,
                dialogs.messages);
    std::printf("  log lines claiming what the server did not run: %d (restarts %d logged / %d "
                "run, kicks %d logged / %d run)\n",
                unfoundClaims, restartsLogged, restartsRan, kicksLogged, kicksRan);
    std::printf("  answers handed to a command that cannot give them: %d of %d\n", wrongAnswers,
                answers);
    const bool met = twice == 0 && unfoundClaims == 0 && wrongAnswers == 0;
    std::printf("  %s\n", met ? "met" : "NOT MET");
    return met ? 0 : 1;
}
