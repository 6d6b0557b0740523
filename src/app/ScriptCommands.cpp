/*
 * Runs the rcon and status subcommands from start to exit code without building a window. The
 * command line is parsed and checked first, then the settings file is loaded and the named or
 * saved servers become one list of targets, each server once. A single fleet run works through
 * that list while the core application's event loop turns, and its results are printed as text, a
 * table or JSON lines before being folded into one exit code. Plain answers go to standard output;
 * usage errors, notices and the plain form of a failed rcon go to standard error, so a script can
 * pipe the answers alone.
 */
#include "app/ScriptCommands.h"

#include "common/Clock.h"
#include "common/DialogService.h"
#include "fleet/FleetRun.h"
#include "players/ColourCodes.h"
#include "settings/IniFile.h"
#include "settings/PasswordProtector.h"
#include "settings/SavedServers.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>

#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>

using namespace Qt::StringLiterals;

namespace {

// The numeric order matters: exitCodeOf() keeps the larger of two codes, so a more serious outcome
// needs a higher number.
constexpr int kAnswered = 0;
constexpr int kUsage = 1;
constexpr int kNoAnswer = 2;
constexpr int kRefused = 3;

const QString kProgram = u"tallowmere"_s;

// No window, no boxes: what a box would say reaches the user as the outcome.
class NoDialogs final : public DialogService
{
public:
    // Each override returns at once, because a script has nobody to click: a message box counts as
    // confirmed with Ok, and the two prompts give back a null string.
    Answer msgBox(const QString&, Buttons, Icon, const QString&) override { return Answer::Ok; }
    QString inputBox(const QString&, const QString&, const QString&) override { return {}; }
    QString saveFileName(const QString&, const QString&, const QString&) override { return {}; }
};

void print(std::FILE* stream, const QString& text)
{
    // Written by length rather than as a C string, so a zero byte inside a server's answer does
    // not cut off the rest. The flush keeps standard output and standard error in the order they
    // were printed when both go to the same place.
    const QByteArray bytes = text.toLocal8Bit();
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stream);
    std::fflush(stream);
}

int usageError(const QString& command, const QString& text)
{
    // All three values go into one arg() call, which substitutes in a single pass. With chained
    // calls, a '%1' typed by the user and quoted in the text would be taken for a placeholder.
    print(stderr,
          u"%1 %2: %3\nTry '%1 %2 --help' for more information.\n"_s.arg(kProgram, command, text));
    return kUsage;
}

// The first line of a password file or of standard input, without its line end.
std::optional<QString> readPassword(const QString& file, bool fromStdin, QString* why)
{
    QByteArray line;
    if (fromStdin || file == u"-") {
        std::string text;
        if (!std::getline(std::cin, text)) {
            *why = u"no password on standard input"_s;
            return std::nullopt;
        }
        line = QByteArray::fromStdString(text);
    } else {
        QFile in(file);
        // Like a private key: a password others may read is theirs too.
        if (in.exists() && (in.permissions() & (QFile::ReadGroup | QFile::ReadOther))) {
            // Only a warning: the file is still read and its password used.
            print(stderr, u"%1: warning: the password file %2 can be read by other users "
                          u"(chmod 600 it)\n"_s.arg(kProgram, file));
        }
        if (!in.open(QIODevice::ReadOnly)) {
            *why = u"cannot read the password file %1: %2"_s.arg(file, in.errorString());
            return std::nullopt;
        }
        line = in.readLine(4096);
    }
    // Strips both kinds of line end, so a file saved with CR LF gives the same password as one
    // with LF. Spaces are kept, as they may belong to the password.
    while (line.endsWith('\n') || line.endsWith('\r')) {
        line.chop(1);
    }
    if (line.isEmpty()) {
        *why = u"the password given is empty"_s;
        return std::nullopt;
    }
    return QString::fromUtf8(line);
}

// When error is set, targets may already hold the servers named before the bad one, so the error
// has to be looked at first.
struct Choice
{
    QList<FleetTarget> targets;
    QString error;
};

// The servers named with --server (a label of the Saved List, or an address and
// port, saved or not) and, with --all, every saved one; each once, in that order.
Choice chooseTargets(const QList<FleetTarget>& saved, const QStringList& named, bool all)
{
    Choice choice;
    const auto add = [&choice](const FleetTarget& target) {
        for (const FleetTarget& t : std::as_const(choice.targets)) {
            if (t.port == target.port && t.host.compare(target.host, Qt::CaseInsensitive) == 0) {
                return;
            }
        }
        choice.targets.append(target);
    };
    for (const QString& name : named) {
        const FleetTarget* found = nullptr;
        // Labels are tried before addresses, so a label that looks like HOST:PORT wins. Unlabelled
        // entries are skipped, or an empty name would pick the first of them.
        for (const FleetTarget& t : saved) {
            if (!t.label.isEmpty() && t.label.compare(name, Qt::CaseInsensitive) == 0) {
                found = &t;
                break;
            }
        }
        if (found) {
            add(*found);
            continue;
        }
        // Splits at the last colon: 'example:28960' gives host 'example' and port 28960. 'example'
        // alone, ':28960' (no host) and 'example:70000' (port too high) all end in the error
        // below.
        const qsizetype colon = name.lastIndexOf(u':');
        bool portOk = false;
        const uint port = colon > 0 ? name.mid(colon + 1).toUInt(&portOk) : 0;
        if (!portOk || port < 1 || port > 65535) {
            choice.error = u"no saved server is labelled '%1' (name one by HOST:PORT)"_s.arg(name);
            return choice;
        }
        FleetTarget target;
        target.host = name.left(colon);
        target.port = static_cast<quint16>(port);
        // An address that is in the Saved List takes over the whole saved entry, with its label
        // and any password. Otherwise the target has only the host and port just parsed.
        for (const FleetTarget& t : saved) {
            if (t.port == target.port && t.host.compare(target.host, Qt::CaseInsensitive) == 0) {
                target = t;
                break;
            }
        }
        add(target);
    }
    // Servers already named keep their place at the front; add() drops their second appearance
    // here.
    if (all) {
        for (const FleetTarget& t : saved) {
            add(t);
        }
    }
    return choice;
}

// Folds all results into one code, the worst winning whatever the order. No answer, then a refused
// password, then no answer again goes 2, 3, 3: the assignment raises the code to 3 and qMax()
// never lowers it.
int exitCodeOf(const QList<FleetResult>& results)
{
    int code = kAnswered;
    for (const FleetResult& r : results) {
        switch (r.outcome) {
        case FleetOutcome::Answered:
            break;
        case FleetOutcome::PasswordRefused:
        case FleetOutcome::NoPassword:
            code = kRefused;
            break;
        case FleetOutcome::Pending:
        case FleetOutcome::NoAnswer:
        case FleetOutcome::NoSocket:
            code = qMax(code, kNoAnswer);
            break;
        }
    }
    return code;
}

QString nameOf(const FleetResult& r)
{
    return r.label.isEmpty() ? r.address() : r.label + u" ("_s + r.address() + u')';
}

// With JSON every result, failed or not, is one line on standard output, and the outcome field
// tells them apart. Without it, failures go to standard error, and an answer gets a heading only
// when more than one server was asked, so a single answer comes out bare.
void printRconResults(const QList<FleetResult>& results, bool json)
{
    for (const FleetResult& r : results) {
        if (json) {
            QJsonObject object{{u"server"_s, r.address()},
                               {u"label"_s, r.label},
                               {u"outcome"_s, outcomeWord(r.outcome)},
                               {u"text"_s, r.text}};
            print(stdout,
                  QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact)) + u'\n');
            continue;
        }
        if (r.outcome != FleetOutcome::Answered) {
            print(stderr,
                  u"%1: %2: %3: %4\n"_s.arg(kProgram, nameOf(r), outcomeWord(r.outcome), r.text));
            continue;
        }
        QString text = r.text;
        if (!text.isEmpty() && !text.endsWith(u'\n')) {
            text += u'\n';
        }
        if (results.size() > 1) {
            text = u"== "_s + nameOf(r) + u" ==\n"_s + text;
        }
        print(stdout, text);
    }
}

void printStatusResults(const QList<FleetResult>& results, bool json)
{
    QStringList rows;
    // Starting widths for the first four columns, each at least as long as its header word. The
    // header row is added only after the measuring, so a smaller number here could let a header
    // push its column out of line.
    QList<qsizetype> widths = {6, 7, 3, 7};
    QList<QStringList> cells;
    for (const FleetResult& r : results) {
        const std::optional<ServerGlance>& g = r.glance;
        if (json) {
            QJsonObject object{{u"server"_s, r.address()},
                               {u"label"_s, r.label},
                               {u"outcome"_s, outcomeWord(r.outcome)}};
            if (g) {
                object.insert(u"hostname"_s, StripColourCodes(g->hostName));
                object.insert(u"map"_s, g->map);
                object.insert(u"gametype"_s, g->gameType);
                object.insert(u"players"_s, g->players);
                object.insert(u"bots"_s, g->bots);
                object.insert(u"maxclients"_s, g->maxClients);
            }
            print(stdout,
                  QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact)) + u'\n');
            continue;
        }
        QStringList row{r.label.isEmpty() ? u"-"_s : r.label, r.address()};
        if (g) {
            // A negative maxClients means there is no limit to show: 5 players of 20 print as
            // '5/20', but as '5' when it is negative.
            row << g->map
                << (g->maxClients >= 0 ? u"%1/%2"_s.arg(g->players).arg(g->maxClients)
                                       : QString::number(g->players))
                << StripColourCodes(g->hostName);
        } else {
            // A server without an overview still gets a full row of five cells, with its outcome
            // in the NAME column. The loops below index the cells by position and rely on that
            // count.
            row << u"-"_s << u"-"_s << outcomeWord(r.outcome);
        }
        for (int i = 0; i < widths.size(); ++i) {
            widths[i] = qMax(widths[i], row.at(i).size());
        }
        cells.append(row);
    }
    if (json) {
        return;
    }
    QStringList header{u"LABEL"_s, u"SERVER"_s, u"MAP"_s, u"PLAYERS"_s, u"NAME"_s};
    cells.prepend(header);
    for (const QStringList& row : std::as_const(cells)) {
        QString line;
        for (int i = 0; i < widths.size(); ++i) {
            // Two spaces separate the columns: a widest label of 10 characters pads each label to
            // 12. The last cell is added unpadded, so lines carry no trailing blanks for it.
            line += row.at(i).leftJustified(widths.at(i) + 2);
        }
        rows.append(line + row.last());
    }
    print(stdout, rows.join(u'\n') + u'\n');
}

int runCommand(const QString& which, int argc, char** argv)
{
    const bool rcon = which == u"rcon";
    // The subcommand's word is taken out; the rest is its own command line.
    QStringList arguments = QCoreApplication::arguments();
    // Index 0, the program's name, has to stay, because parse() skips the first entry.
    arguments.removeAt(1);
    QStringList commandWords;
    if (rcon) {
        // Everything after the first '--' is the command, later dashes included: 'rcon --all --
        // say -- hi' leaves '--all' to parse and sends 'say -- hi'. Cutting it off here also means
        // that any positional argument left for the parser is a command typed without its '--'.
        const qsizetype dashes = arguments.indexOf(u"--"_s);
        if (dashes >= 0) {
            commandWords = arguments.mid(dashes + 1);
            arguments = arguments.first(dashes);
        }
    }
    Q_UNUSED(argc);
    Q_UNUSED(argv);

    QCommandLineParser parser;
    parser.setApplicationDescription(
        rcon ? u"Sends one rcon command to saved servers and prints each answer. The passwords "
               u"come\nfrom the Saved List of tallowmere.ini (or from --password-file or "
               u"--password-stdin for\nthe servers named with --server), never from the command "
               u"line or the environment.\n\nExit status: 0 every server answered, 1 a usage "
               u"error, 2 a server did not answer,\n3 a password was refused or none is saved."_s
             : u"Prints the overview of saved servers, as each answers the public getstatus "
               u"query.\n\nExit status: 0 every server answered, 1 a usage error, 2 a server "
               u"did not answer."_s);
    const QCommandLineOption help = parser.addHelpOption();
    const QCommandLineOption server(
        u"server"_s, u"A saved server by its label, or any server by HOST:PORT. Repeatable."_s,
        u"LABEL|HOST:PORT"_s);
    const QCommandLineOption all(u"all"_s, u"Every server of the Saved List."_s);
    const QCommandLineOption json(u"json"_s, u"One JSON object a line, one a server."_s);
    const QCommandLineOption timeout(
        u"timeout"_s, u"Give up on a server that has not answered after S seconds."_s, u"S"_s);
    const QCommandLineOption passwordFile(
        u"password-file"_s,
        u"Read the password for the servers named with --server from the first line of FILE "
        u"('-': standard input)."_s,
        u"FILE"_s);
    const QCommandLineOption passwordStdin(
        u"password-stdin"_s,
        u"Read the password for the servers named with --server from standard input."_s);
    const QCommandLineOption folder(
        u"dir"_s, u"The folder of tallowmere.ini (default: the working folder)."_s, u"FOLDER"_s);
    parser.addOptions({server, all, json, timeout, folder});
    if (rcon) {
        parser.addOptions({passwordFile, passwordStdin});
        parser.addPositionalArgument(u"--"_s, u"Ends the options."_s);
        parser.addPositionalArgument(u"COMMAND"_s, u"The console command, its words as given."_s);
    }
    if (!parser.parse(arguments)) {
        return usageError(which, parser.errorText());
    }
    if (parser.isSet(help)) {
        QString text = parser.helpText();
        // The parser's usage line shows the name the program was started by and knows nothing of
        // the subcommand, so both are put in here.
        text.replace(u"Usage: "_s + QCoreApplication::arguments().constFirst(),
                     u"Usage: %1 %2"_s.arg(kProgram, which));
        if (rcon) {
            text.replace(u"[options] -- COMMAND"_s, u"[options] -- COMMAND..."_s);
        }
        print(stdout, text);
        return kAnswered;
    }
    if (!parser.positionalArguments().isEmpty()) {
        return usageError(which, rcon ? u"the command goes after '--'"_s
                                      : u"unexpected argument '%1'"_s.arg(
                                            parser.positionalArguments().constFirst()));
    }
    // Words are joined by single spaces, while spaces inside a quoted word survive. A command of
    // blanks only trims to nothing and is refused below.
    const QString command = commandWords.join(u' ').trimmed();
    if (rcon && command.isEmpty()) {
        return usageError(which, u"no command given after '--'"_s);
    }
    if (rcon && parser.isSet(passwordFile) && parser.isSet(passwordStdin)) {
        return usageError(which, u"give the password by one way only"_s);
    }
    qint64 limitMs = 0;
    if (parser.isSet(timeout)) {
        bool ok = false;
        const double seconds = parser.value(timeout).toDouble(&ok);
        if (!ok || seconds <= 0 || seconds > 86400) {
            return usageError(which, u"--timeout takes a number of seconds"_s);
        }
        // Fractions are accepted: 2.5 becomes 2500 ms. Without --timeout the limit stays 0.
        limitMs = static_cast<qint64>(seconds * 1000);
    }
    const QStringList named = parser.values(server);
    // The overview is of every saved server unless some are named.
    const bool everyOne = parser.isSet(all) || (!rcon && named.isEmpty());
    // Unlike status, rcon has no default target, so a command reaches the whole Saved List only
    // when --all is given.
    if (rcon && named.isEmpty() && !everyOne) {
        return usageError(which, u"name a server with --server, or --all"_s);
    }

    const QString dir = parser.isSet(folder) ? parser.value(folder) : QDir::currentPath();
    IniFile ini(QDir(dir).absoluteFilePath(IniFile::kFileName.toString()));
    PasswordProtector protector(PasswordProtector::defaultKeyFolder());
    // Both notices are set before load() is handed the protector, so that anything it reports
    // while the list is read already has somewhere to go.
    protector.setUnreadableNotice([] {
        print(stderr, u"%1: a saved rcon password could not be read (saved by another user or "
                      u"on another machine, or damaged); that server is taken as saved "
                      u"without one\n"_s.arg(kProgram));
    });
    protector.setKeyRefusedNotice(
        [](const QString& text) { print(stderr, kProgram + u": "_s + text + u'\n'); });
    SavedServers saved;
    saved.load(ini, protector);
    Choice choice = chooseTargets(savedTargets(saved), named, everyOne);
    if (!choice.error.isEmpty()) {
        return usageError(which, choice.error);
    }
    // Reached only when every saved server was asked for and there are none: a name either adds a
    // target or ends in the error above.
    if (choice.targets.isEmpty()) {
        return usageError(which, u"the Saved List of %1 is empty"_s.arg(ini.path()));
    }
    // The password is read only once the targets are settled, so a mistyped server name fails
    // without waiting on standard input.
    if (rcon && (parser.isSet(passwordFile) || parser.isSet(passwordStdin))) {
        QString why;
        const std::optional<QString> password =
            readPassword(parser.value(passwordFile), parser.isSet(passwordStdin), &why);
        if (!password) {
            return usageError(which, why);
        }
        // For the servers named; --all takes the saved passwords only, so that
        // one server's password never goes to another.
        const Choice namedOnly = chooseTargets(choice.targets, named, false);
        // With '--server A --all --password-stdin', A gets the password just read in place of any
        // saved one, and the other servers keep theirs.
        for (FleetTarget& target : choice.targets) {
            for (const FleetTarget& n : namedOnly.targets) {
                if (n.port == target.port &&
                    n.host.compare(target.host, Qt::CaseInsensitive) == 0) {
                    target.password = password;
                }
            }
        }
    }

    // The clock and dialogs are declared before the run that is given them, so they are destroyed
    // after it.
    SteadyClock clock;
    NoDialogs dialogs;
    FleetRun run(dialogs, clock);
    run.setTimeLimitMs(limitMs);
    // The 0 only ends the event loop; the program's exit status comes from exitCodeOf().
    QObject::connect(&run, &FleetRun::finished, QCoreApplication::instance(),
                     [] { QCoreApplication::exit(0); });
    if (rcon) {
        run.start(choice.targets, command);
    } else {
        run.startStatus(choice.targets);
    }
    // A run may be over before the loop starts. Its exit() call would then have had no loop to
    // end, and exec() would wait for a signal that has already passed.
    if (!run.isFinished()) {
        QCoreApplication::exec();
    }
    if (rcon) {
        printRconResults(run.results(), parser.isSet(json));
    } else {
        printStatusResults(run.results(), parser.isSet(json));
    }
    return exitCodeOf(run.results());
}

} // namespace

// Only the first word is looked at, so 'tallowmere --json rcon' is not taken for a script command.
// The application object is built after that check: when nothing is returned, none has been
// created, and the caller can still build its own. It has to live through runCommand(), which uses
// its arguments and event loop.
std::optional<int> runScriptCommand(int argc, char** argv)
{
    if (argc < 2 || (std::strcmp(argv[1], "rcon") != 0 && std::strcmp(argv[1], "status") != 0)) {
        return std::nullopt;
    }
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Tallowmere"));
    QCoreApplication::setOrganizationName(QStringLiteral("Tallowmere"));
    QCoreApplication::setApplicationVersion(QStringLiteral(TALLOWMERE_VERSION));
    return runCommand(QString::fromLocal8Bit(argv[1]), argc, argv);
}
