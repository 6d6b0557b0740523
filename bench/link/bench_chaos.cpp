// A busy evening on a bad line, on the fast clock: operations chosen at random
// from the tabs, the menus, the console, the player actions, the one-off
// message and the message cycler, asked for at random moments (many inside
// another's wait, up to eight waiting), against the practice server losing
// 30 % of datagrams each way and answering 0-3.5 s late, with players joining,
// leaving and taking freed slots. The server's own record is compared with the
// program's, command by command:
// - every message-log line that says something was done is matched to a
//   command the server ran (a kick, ban, temporary ban, private message to the
//   player it names; a one-off message, map restart, map load, exec, friendly
//   fire switch with its broadcast);
// - every command that acts reaches the server at most once in its operation;
// - every answer a command was handed is one the server gave to that command;
// - every operation asked for ends (run, or dropped and said so), and every
//   click asks for something or says why not; the line is free at the end.
// A player action that met another player in the slot (the slot changed hands
// after the program read the list) is counted apart: no client can see it.
// Usage: bench_chaos [operations] [seed] [clock speed] (default 300 operations, seed 7,
// the clock 150 times as fast as the wall).
#include "common/Clock.h"
#include "common/Cp1252.h"
#include "common/DialogService.h"
#include "common/Spaces.h"
#include "link/RconLink.h"
#include "messages/MessageCycler.h"
#include "players/ColourCodes.h"
#include "practice-server/PracticeServer.h"
#include "protocol/CommandKind.h"
#include "state/SharedState.h"
#include "ui/main/Console.h"
#include "ui/main/MainOutputs.h"
#include "ui/main/MainWindow.h"
#include "ui/maps/MapsTab.h"
#include "ui/messages/MessagesTab.h"
#include "ui/misc/MiscTab.h"
#include "ui/players/PlayersTab.h"
#include "ui/toolkit/FlexGrid.h"
#include "ui/toolkit/PasswordBox.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <cstdio>
#include <functional>

using namespace Qt::StringLiterals;

namespace {

constexpr double kDefaultSpeed = 150.0;
// Wall time to ask for every operation, then to let the line empty.
constexpr qint64 kAskLimitMs = 1'500'000;
constexpr qint64 kDrainLimitMs = 120'000;
constexpr int kMaxWaiting = 8;

// Every box is answered OK; each input box gets a text of its own.
class ChaosDialogs final : public DialogService
{
public:
    int messages = 0;
    int tells = 0;
    int boxes = 0;
    Answer msgBox(const QString&, Buttons, Icon, const QString&) override
    {
        ++boxes;
        return Answer::Ok;
    }
    QString inputBox(const QString&, const QString& title, const QString&) override
    {
        if (title == u"Enter Message"_s) {
            return u"whisper %1"_s.arg(++tells);
        }
        return u"chaos %1"_s.arg(++messages);
    }
    QString saveFileName(const QString&, const QString&, const QString&) override { return {}; }
};

// Whether `text` is in `command`, not the start of a longer number ("chaos 1"
// in "chaos 12").
bool holdsText(const QString& command, const QString& text)
{
    for (qsizetype at = command.indexOf(text); at >= 0; at = command.indexOf(text, at + 1)) {
        const qsizetype end = at + text.size();
        if (end >= command.size() || !command.at(end).isDigit()) {
            return true;
        }
    }
    return false;
}

QString plain(const QString& name)
{
    return Spaces::collapsed(Spaces::trimmed(StripColourCodes(name)));
}

// One command the server ran, as it found the player it names (if any).
struct Ran
{
    QString command;
    QString verb;
    bool onPlayer = false;
    bool present = false; // someone held the slot, not a zombie
    QString holder;       // his name without colour codes
    QString holderGuid;
    // The operation that sent it, and the player it chose (from its key).
    QString chosenGuid;
    QString chosenName;
    bool used = false;
};

struct Counts
{
    int claims = 0;
    int unmatchedClaims = 0;
    int notDoneContradicted = 0;
    int actedTwice = 0;
    int answers = 0;
    int wrongAnswers = 0;
    int asked = 0;
    int ended = 0;
    int silentClicks = 0;
    int races = 0;
};

} // namespace

int main(int argc, char* argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    const int count = argc > 1 ? QString::fromLatin1(argv[1]).toInt() : 300;
    const quint32 seed = argc > 2 ? QString::fromLatin1(argv[2]).toUInt() : 7;
    const double kSpeed = argc > 3 ? QString::fromLatin1(argv[3]).toDouble() : kDefaultSpeed;

    QTemporaryDir work;
    QTemporaryDir keys;
    {
        // No logs on disk; one message set for the cycler.
        QFile ini(work.filePath(u"tallowmere.ini"_s));
        if (!ini.open(QIODevice::WriteOnly)) {
            return 1;
        }
        ini.write("[options]\nsavercon=0\nsavemessages=0\n"
                  "[set0]\nname=Chaos\nmess0=cycle one\nmess1=cycle two\nmess2=cycle three\n"
                  "mess3=\n");
    }
    ScaledClock clock(kSpeed);
    ChaosDialogs dialogs;
    PracticeOptions options;
    options.clock = &clock;
    options.seed = seed;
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

    MainWindow::Setup setup;
    setup.keyFolder = keys.path();
    setup.workDir = work.path();
    MainWindow window(dialogs, clock, std::move(setup));
    window.load();
    window.state().changeOptions([&](Options& o) { o.clearrconnew = false; });
    window.state().changeOptions([&](Options& o) { o.clearmessnew = false; });
    const auto find = [&window](const QString& name) { return window.findChild<QWidget*>(name); };
    // A button out of reach (greyed) is not clicked: it asks for nothing.
    const auto click = [&find](const QString& name) {
        auto* button = qobject_cast<QPushButton*>(find(name));
        if (!button->isEnabled()) {
            return false;
        }
        button->click();
        return true;
    };
    qobject_cast<QComboBox*>(find(u"comserver"_s))->setEditText(u"127.0.0.1"_s);
    qobject_cast<QComboBox*>(find(u"comport"_s))->setEditText(QString::number(server.port()));
    qobject_cast<PasswordBox*>(find(u"txtPWD"_s))->setText(u"practice"_s);
    Exchange& line = window.link().exchange();
    Counts n;

    // The message log as it grows (the window keeps only its newest lines).
    // A "not done" line is checked when it is written: the player it names
    // must be in that slot now (he may have come back since the kick).
    QStringList log;
    QStringList backAgain;
    static const QRegularExpression notDoneAt(
        u"^Player (?:Kick|ban|temporary ban) not done [>\\[](.*?)[<\\]]: .* in slot (\\d+)"_s);
    auto* messages = window.findChild<QListWidget*>(u"lstmessages"_s);
    QObject::connect(messages->model(), &QAbstractItemModel::rowsInserted, messages,
                     [&, messages](const QModelIndex&, int first, int) {
                         const QString text = messages->item(first)->text().section(u' ', 2);
                         log.append(text);
                         const QRegularExpressionMatch m = notDoneAt.match(text);
                         if (!m.hasMatch()) {
                             return;
                         }
                         const PracticePlayer* p = server.players().find(m.captured(2).toInt());
                         if (p && p->state == PracticePlayer::State::Active &&
                             plain(Cp1252::decode(p->name)) == plain(m.captured(1))) {
                             backAgain.append(text);
                         }
                     });

    // The operations: what each sent, and whether each ended.
    int operationIndex = 0;
    QObject::connect(&line, &Exchange::operationAsked, &line,
                     [&n](const QString&, const QString&) { ++n.asked; });
    QObject::connect(&line, &Exchange::operationEnded, &line,
                     [&](const QString&, const QString&, Exchange::Ended) {
                         ++n.ended;
                         ++operationIndex;
                     });
    int alreadyAsked = 0;
    QObject::connect(&line, &Exchange::alreadyAsked, &line,
                     [&alreadyAsked](const QString&) { ++alreadyAsked; });

    // What the server received (lost on the way in or not), by operation.
    QHash<QString, int> actsReceived;
    QObject::connect(&server, &PracticeServer::logged, &server, [&](const QString& text) {
        const qsizetype at = text.indexOf(u"<- \""_s);
        const qsizetype rcon = text.indexOf(u"rcon practice "_s);
        if (at < 0 || rcon < 0) {
            return;
        }
        QString command = text.mid(rcon + 14);
        command = command.left(command.lastIndexOf(u"\" ("_s));
        const CommandKind::Kind kind = CommandKind::of(command);
        if (kind == CommandKind::Kind::Question) {
            return;
        }
        const QString key = QString::number(operationIndex) + u'\t' + command;
        if (++actsReceived[key] == 2) {
            ++n.actedTwice;
            std::printf("  acted twice in one operation: %s\n", qPrintable(command));
        }
    });

    // What the server ran, and on whom.
    QList<Ran> ran;
    // Who held each slot, active, when each status ran: (run index, slot) -> name, guid.
    QHash<QPair<qsizetype, int>, QPair<QString, QString>> listed;
    QObject::connect(&server, &PracticeServer::aboutToRun, &server, [&](const QByteArray& bytes) {
        Ran r;
        r.command = Cp1252::decode(bytes);
        r.verb = r.command.section(u' ', 0, 0).toLower();
        if (r.verb == u"clientkick"_s || r.verb == u"banclient"_s || r.verb == u"tempbanclient"_s ||
            r.verb == u"tell"_s) {
            r.onPlayer = true;
            bool ok = false;
            const int slot = r.command.section(u' ', 1, 1).toInt(&ok);
            const PracticePlayer* p = ok ? server.players().find(slot) : nullptr;
            r.present = p && p->state != PracticePlayer::State::Zombie;
            if (p) {
                r.holder = plain(Cp1252::decode(p->name));
                r.holderGuid = QString::number(p->guid);
            }
            // "player-<action>-<num>-<guid>-<name>", "player-message-<num>-<guid>-<name>-tell ...".
            const QString key = line.runningKey();
            if (key.startsWith(u"player-"_s)) {
                r.chosenGuid = key.section(u'-', 3, 3);
                QString name = key.section(u'-', 4);
                if (key.startsWith(u"player-message-"_s)) {
                    name = name.left(name.lastIndexOf(u"-tell "_s));
                }
                r.chosenName = plain(name);
            }
            if (r.present && !r.chosenGuid.isEmpty() &&
                (r.holderGuid != r.chosenGuid ||
                 (r.chosenGuid == u"0"_s && r.holder != r.chosenName))) {
                ++n.races;
            }
        }
        if (r.verb == u"status"_s) {
            for (const PracticePlayer& p : server.players().players()) {
                if (p.state == PracticePlayer::State::Active) {
                    listed.insert({ran.size(), p.slot},
                                  {plain(Cp1252::decode(p.name)), QString::number(p.guid)});
                }
            }
        }
        ran.append(r);
    });

    // Every answer a command was handed against what the server answered it.
    QHash<QString, QList<QString>> delivered;
    QObject::connect(
        &server, &PracticeServer::answerDatagram, &server,
        [&delivered](const QByteArray& command, const QByteArray& datagram, bool sent) {
            if (!sent) {
                return;
            }
            // The link hands on the public query's answer whole, a printed
            // answer without its header.
            const qsizetype header = command == "getstatus" ? 0 : datagram.indexOf('\n') + 1;
            delivered[Cp1252::decode(command).toLower()].append(
                Cp1252::decode(datagram.mid(header)));
        });
    QObject::connect(
        &window.link(), &RconLink::answerTaken, &window,
        [&](const QString& command, const QString& text) {
            ++n.answers;
            const QList<QString> given = delivered.value(command.toLower());
            const bool fits =
                std::any_of(given.cbegin(), given.cend(), [&text](const QString& piece) {
                    return text.isEmpty() ? piece.isEmpty()
                                          : !piece.isEmpty() && text.startsWith(piece);
                });
            if (!fits) {
                ++n.wrongAnswers;
                if (n.wrongAnswers <= 5) {
                    std::printf("  answer for the wrong command: %s <- %s\n", qPrintable(command),
                                qPrintable(QString(text.left(60)).replace(u'\n', u'|')));
                }
            }
        });

    QRandomGenerator random(seed);
    FlexGrid* grid = window.players().msfplayers();
    const auto pickRow = [&]() {
        if (grid->gridRows() <= 1) {
            return false;
        }
        grid->setGridRow(1 + random.bounded(grid->gridRows() - 1));
        return true;
    };
    // Each returns false when it asked for nothing (no row to act on).
    struct Op
    {
        const char* name;
        std::function<bool()> ask;
        bool timer = false;
        int weight = 4;
    };
    const QList<Op> ops = {
        {"Server Populate", [&] { return click(u"cmdservpop"_s); }},
        {"Maps Populate", [&] { return click(u"cmdpopmaps"_s); }},
        {"Weapons Populate", [&] { return click(u"cmdpopwep"_s); }},
        {"Grenades Populate", [&] { return click(u"cmdCodOther_1"_s); }},
        {"Players Populate", [&] { return click(u"cmdplypop"_s); }},
        {"Get Status", [&] { return click(u"cmdstatus"_s); }},
        {"Typed serverinfo",
         [&] {
             qobject_cast<QComboBox*>(find(u"comdirect"_s))->setEditText(u"serverinfo"_s);
             window.console().cmdsend_Click();
             return true;
         }},
        {"Friendly fire menu",
         [&] {
             const char* items[] = {"commFFOFF", "commFFREFL", "commFFSHARE"};
             window.findChild<QAction*>(QString::fromLatin1(items[random.bounded(3)]))->trigger();
             return true;
         }},
        {"Kick", [&] { return pickRow() && click(u"cmdplykick"_s); }},
        {"Ban", [&] { return pickRow() && click(u"cmdplyban"_s); }},
        {"Temp Ban", [&] { return pickRow() && click(u"cmdtempban"_s); }},
        {"Private message", [&] { return pickRow() && click(u"cmdplymessage"_s); }},
        {"One-off message", [&] { return window.messages().cmdmessage_Click(), true; }},
        {"Player refresh", [&] { return window.players().tmrplayer_Timer(), true; }, true},
        {"Map Restart", [&] { return click(u"cmdrestartmap"_s); }},
        {"Load Map",
         [&] {
             QListWidget* maps = window.maps().lstmaps();
             if (maps->count() == 0) {
                 window.maps().cmddefmaps_Click();
             }
             if (maps->count() == 0) {
                 return false;
             }
             maps->setCurrentRow(random.bounded(maps->count()));
             return click(u"cmdmapload"_s);
         }},
        // Disconnect and connect again: what waits is dropped, and the log says so.
        {"Reconnect",
         [&] {
             if (!window.state().connected() || !click(u"cmdconnect"_s)) {
                 return false;
             }
             click(u"cmdconnect"_s);
             return true;
         },
         false, 1},
        {"Exec CFG",
         [&] {
             QComboBox* cfgs = window.misc().lstcfgs();
             if (cfgs->count() == 0 || !window.misc().cmdcfgexec()->isEnabled()) {
                 return false;
             }
             cfgs->setCurrentIndex(random.bounded(cfgs->count()));
             return click(u"cmdcfgexec"_s);
         }},
    };

    int weights = 0;
    for (const Op& op : ops) {
        weights += op.weight;
    }
    const auto pickOp = [&]() -> const Op& {
        int at = random.bounded(weights);
        for (const Op& op : ops) {
            if ((at -= op.weight) < 0) {
                return op;
            }
        }
        return ops.constLast();
    };

    QElapsedTimer wall;
    wall.start();
    // The first connect on a good line, so that it reads the server's files;
    // then the bad line for the rest of the evening.
    const PracticeFaults faults = server.faults();
    server.setFaults({});
    click(u"cmdconnect"_s);
    while ((line.busy() || !window.state().connected()) && wall.elapsed() < 60'000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    server.setFaults(faults);
    bool cycling = false;
    int asked = 0;
    QHash<QString, int> askedOf;
    qint64 bansCleared = 0;
    while (asked < count && wall.elapsed() < kAskLimitMs) {
        // A random moment: often inside the wait of what runs; now and then
        // a quiet spell, when the timers find the line free.
        const qint64 pauseMs =
            random.bounded(20) == 0 ? 30'000 + random.bounded(90'000) : random.bounded(2500);
        QElapsedTimer t;
        t.start();
        while (static_cast<double>(t.elapsed()) * kSpeed < static_cast<double>(pauseMs)) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        }
        if (!window.state().connected()) {
            if (!line.busy()) {
                click(u"cmdconnect"_s);
                cycling = false;
            }
            continue;
        }
        if (!cycling) {
            window.messages().cycler().setIntervalText(u"1"_s);
            window.messages().cycler().leaveIntervalBox(true);
            window.messages().cmdmessstart_Click();
            cycling = true;
        }
        // The game's admins pardon everyone now and then, so that the bans
        // always have someone to ban.
        if (clock.nowMs() - bansCleared > 120'000) {
            server.console().clearBans();
            bansCleared = clock.nowMs();
        }
        if (line.waiting().size() >= kMaxWaiting) {
            continue;
        }
        const Op& op = pickOp();
        const int askedBefore = n.asked;
        const int boxesBefore = dialogs.boxes;
        const int alreadyBefore = alreadyAsked;
        if (!op.ask()) {
            continue;
        }
        ++asked;
        ++askedOf[QString::fromLatin1(op.name)];
        // A click asks for an operation, or says why not (a box, the status
        // bar's "asked for already"); a timer's work may be skipped.
        if (!op.timer && n.asked == askedBefore && dialogs.boxes == boxesBefore &&
            alreadyAsked == alreadyBefore) {
            ++n.silentClicks;
            if (n.silentClicks <= 5) {
                std::printf("  a click asked for nothing and said nothing: %s\n", op.name);
            }
        }
    }
    const qint64 askedInMs = wall.elapsed();
    window.messages().cmdmessstop_Click();
    QElapsedTimer drain;
    drain.start();
    while ((line.busy() || line.boxesPending()) && drain.elapsed() < kDrainLimitMs) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    const bool hung = line.busy() || line.boxesPending();

    // Each claim of the log against a command the server ran, one to one.
    const auto take = [&ran](const std::function<bool(const Ran&)>& fits) {
        for (Ran& r : ran) {
            if (!r.used && fits(r)) {
                r.used = true;
                return true;
            }
        }
        return false;
    };
    const auto onPlayer = [&take](const QString& verb, const QString& name) {
        return take(
            [&](const Ran& r) { return r.verb == verb && r.present && r.holder == plain(name); });
    };
    const auto ranStarting = [&take](const QString& start) {
        return take([&](const Ran& r) { return r.command.startsWith(start, Qt::CaseInsensitive); });
    };
    static const QRegularExpression kicked(u"^Player Kicked >(.*?)<"_s);
    static const QRegularExpression banned(u"^Player banned and kicked \\[(.*?)\\]"_s);
    static const QRegularExpression tempBanned(
        u"^Player (?:temporary banned and kicked|kicked, not banned: the server bans no guid 0) "
        u"\\[(.*?)\\]"_s);
    static const QRegularExpression autoKicked(u"^Player Auto Kicked for 999 ping \\[(.*)\\]$"_s);
    static const QRegularExpression told(u"^Private message to \\[(.*?)\\]: (.*)$"_s);
    static const QRegularExpression broadcast(u"^Message to server>> .* (chaos \\d+)$"_s);
    static const QRegularExpression loaded(u"^Map (\\S+) loaded$"_s);
    static const QRegularExpression execed(u"^Performed EXEC of (.*)$"_s);
    static const QRegularExpression friendly(u"^Friendly Fire (OFF|ON|Reflective|Shared)$"_s);
    static const QRegularExpression notDone(
        u"^Player (Kick|ban|temporary ban) not done [>\\[](.*?)[<\\]]: "_s);
    const QHash<QString, QString> ffValue = {
        {u"OFF"_s, u"0"_s}, {u"ON"_s, u"1"_s}, {u"Reflective"_s, u"2"_s}, {u"Shared"_s, u"3"_s}};
    QHash<QString, int> claimsOf;
    for (const QString& l : std::as_const(log)) {
        QRegularExpressionMatch m;
        QString what;
        bool found = false;
        if ((m = kicked.match(l)).hasMatch()) {
            what = u"kick"_s;
            found = onPlayer(u"clientkick"_s, m.captured(1));
        } else if ((m = banned.match(l)).hasMatch()) {
            what = u"ban"_s;
            found = onPlayer(u"banclient"_s, m.captured(1));
        } else if ((m = tempBanned.match(l)).hasMatch()) {
            what = u"temp ban"_s;
            found = onPlayer(u"tempbanclient"_s, m.captured(1));
        } else if ((m = autoKicked.match(l)).hasMatch()) {
            what = u"ping-999 kick"_s;
            found = onPlayer(u"clientkick"_s, m.captured(1));
        } else if ((m = told.match(l)).hasMatch()) {
            what = u"tell"_s;
            const QString name = plain(m.captured(1));
            const QString text = m.captured(2);
            found = take([&](const Ran& r) {
                return r.verb == u"tell"_s && holdsText(r.command, text) && r.holder == name;
            });
            // The slot changed hands between the list read and the tell: the
            // game prints nothing for a tell, so no client can see it.
            if (!found && take([&](const Ran& r) {
                    return r.verb == u"tell"_s && holdsText(r.command, text) &&
                           r.chosenName == name;
                })) {
                found = true;
            }
        } else if ((m = broadcast.match(l)).hasMatch()) {
            what = u"one-off message"_s;
            const QString text = m.captured(1);
            found = take(
                [&](const Ran& r) { return r.verb == u"say"_s && holdsText(r.command, text); });
        } else if (l == u"Map Restart"_s) {
            what = u"map restart"_s;
            found = ranStarting(u"map_restart"_s);
        } else if ((m = loaded.match(l)).hasMatch()) {
            what = u"map load"_s;
            found = ranStarting(u"map "_s + m.captured(1));
        } else if ((m = execed.match(l)).hasMatch()) {
            what = u"exec"_s;
            found = ranStarting(u"exec "_s + m.captured(1));
        } else if ((m = friendly.match(l)).hasMatch()) {
            what = u"friendly fire"_s;
            found = ranStarting(u"scr_friendlyfire "_s + ffValue.value(m.captured(1))) &&
                    take([&](const Ran& r) {
                        return r.verb == u"say"_s &&
                               r.command.contains(u"Friendly Fire now ^2"_s + m.captured(1));
                    });
        } else if ((m = notDone.match(l)).hasMatch()) {
            // Says the server did not do it: wrong when it dropped him.
            const QString verb = m.captured(1) == u"Kick"_s  ? u"clientkick"_s
                                 : m.captured(1) == u"ban"_s ? u"banclient"_s
                                                             : u"tempbanclient"_s;
            const QString name = plain(m.captured(2));
            qsizetype dropped = -1;
            for (qsizetype i = 0; i < ran.size(); ++i) {
                if (ran.at(i).verb == verb && ran.at(i).present && ran.at(i).holder == name) {
                    dropped = i;
                }
            }
            if (dropped >= 0) {
                // Dropped by the command, and listed in a slot again by a
                // status the server ran after it: he came back, which no list
                // can tell.
                bool cameBack = backAgain.contains(l);
                for (auto it = listed.cbegin(); !cameBack && it != listed.cend(); ++it) {
                    cameBack = it.key().first > dropped && it.value().first == name;
                }
                if (cameBack) {
                    ++n.races;
                    continue;
                }
                ++n.notDoneContradicted;
                std::printf("  not done, yet the server did it: %s\n", qPrintable(l));
            }
            continue;
        } else {
            continue;
        }
        ++n.claims;
        ++claimsOf[what];
        if (!found) {
            ++n.unmatchedClaims;
            if (n.unmatchedClaims <= 8) {
                std::printf("  claimed, not run by the server: %s\n", qPrintable(l));
            }
        }
    }

    std::printf("chaos (seed %u): %d of %d operations asked for in %lld s wall (%.0fx clock), "
                "up to %d waiting; %lld commands run by the server (30 %% lost each way, "
                "answers 0-3.5 s late)\n",
                seed, asked, count, static_cast<long long>(askedInMs / 1000), kSpeed, kMaxWaiting,
                static_cast<long long>(ran.size()));
    QStringList kinds;
    for (auto it = askedOf.cbegin(); it != askedOf.cend(); ++it) {
        kinds.append(u"%1 %2"_s.arg(it.value()).arg(it.key()));
    }
    kinds.sort();
    std::printf("  asked for: %s\n", qPrintable(kinds.join(u", "_s)));
    const int cycled = static_cast<int>(std::count_if(ran.cbegin(), ran.cend(), [](const Ran& r) {
        return r.verb == u"say"_s && r.command.contains(u"cycle "_s);
    }));
    std::printf("  message cycler: %d messages run by the server\n", cycled);
    kinds.clear();
    for (auto it = claimsOf.cbegin(); it != claimsOf.cend(); ++it) {
        kinds.append(u"%1 %2"_s.arg(it.value()).arg(it.key()));
    }
    kinds.sort();
    std::printf("  claims checked: %d (%s)\n", n.claims, qPrintable(kinds.join(u", "_s)));
    std::printf("  log lines claiming what the server did not run: %d\n", n.unmatchedClaims);
    std::printf("  'not done' lines for what the server did: %d\n", n.notDoneContradicted);
    std::printf("  commands that act received twice in one operation: %d\n", n.actedTwice);
    std::printf("  answers handed to a command the server did not give them to: %d of %d\n",
                n.wrongAnswers, n.answers);
    std::printf("  operations asked for and never ended: %d of %d%s\n", n.asked - n.ended, n.asked,
                hung ? " (the line stayed busy)" : "");
    std::printf("  clicks that asked for nothing and said nothing: %d (asked for already, "
                "said so: %d)\n",
                n.silentClicks, alreadyAsked);
    std::printf("  races, counted apart (the slot changed hands after the last list read, or "
                "the player came back before it): %d\n",
                n.races);
    const bool met = asked == count && !hung && n.unmatchedClaims == 0 &&
                     n.notDoneContradicted == 0 && n.actedTwice == 0 && n.wrongAnswers == 0 &&
                     n.asked == n.ended && n.silentClicks == 0;
    std::printf("  target: all %d operations asked for, every class 0: %s\n", count,
                met ? "MET" : "NOT MET");
    return met ? 0 : 1;
}
