// tallowmere-practice-server: a stand-in for the game's dedicated server, to try the tool
// without a live server.

#include "practice-server/PracticeServer.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QHostAddress>
#include <QTime>

#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

// Ends the program with status 2, so a check that calls it needs no else branch or return value
// after it. std::exit does not unwind the stack: locals of main, the application object among
// them, are not destroyed on this path.
[[noreturn]] void fail(const QString& message)
{
    std::fprintf(stderr, "tallowmere-practice-server: %s\n", qPrintable(message));
    std::exit(2);
}

// Reads an option as a base-ten integer and accepts both bounds. When the option was not given,
// value() yields its declared default, so defaults pass through the same check. With bounds 16 and
// 16384, "8", "1.5" and "abc" all end in fail().
int intValue(const QCommandLineParser& parser, const QCommandLineOption& option, int low, int high)
{
    // toInt() returns 0 for unreadable text, and 0 is a legal value for several options, so only
    // this flag tells the two apart.
    bool ok = false;
    const int value = parser.value(option).toInt(&ok);
    if (!ok || value < low || value > high) {
        fail(u"--%1 wants a whole number from %2 to %3"_s.arg(option.names().constFirst())
                 .arg(low)
                 .arg(high));
    }
    return value;
}

double doubleValue(const QCommandLineParser& parser, const QCommandLineOption& option, double low,
                   double high)
{
    bool ok = false;
    const double value = parser.value(option).toDouble(&ok);
    if (!ok || value < low || value > high) {
        fail(u"--%1 wants a number from %2 to %3"_s.arg(option.names().constFirst())
                 .arg(low)
                 .arg(high));
    }
    return value;
}

} // namespace

// Turns the command line into a PracticeOptions, starts one server with it and hands control to
// the event loop. Values are checked before the server exists, so a bad argument ends the program
// without a port having been opened.
int main(int argc, char* argv[])
{
    // Declared before the server so that it outlives it: locals are destroyed in reverse order,
    // and the server's socket and timers depend on the application object.
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(u"tallowmere-practice-server"_s);

    QCommandLineParser parser;
    parser.setApplicationDescription(
        u"Answers like a Call of Duty 2 (1.3) dedicated server: rcon commands and the public\n"
        "getstatus query over UDP, with simulated players, so that every feature of Tallowmere\n"
        "can be tried without a live server. Connect Tallowmere to 127.0.0.1, port 28960,\n"
        "rcon password \"practice\". Every datagram received and sent is logged to stderr."_s);
    parser.addHelpOption();

    const QCommandLineOption host(u"host"_s, u"Address to listen on (default 127.0.0.1)."_s,
                                  u"address"_s, u"127.0.0.1"_s);
    // The default value follows DefaultPort, but the number in this help text and in the
    // description above is written out and has to be changed by hand.
    const QCommandLineOption port(u"port"_s, u"UDP port (default 28960; 0 takes a free one)."_s,
                                  u"port"_s, QString::number(PracticeServer::DefaultPort));
    const QCommandLineOption password(u"password"_s, u"The rcon password (default \"practice\")."_s,
                                      u"text"_s, u"practice"_s);
    // An option declared without a value name is a plain flag, read with isSet(); those with one
    // take an argument, read with value().
    const QCommandLineOption noPassword(
        u"no-password"_s, u"Run without an rcon password: every rcon command is refused."_s);
    // The size counts text, not the header each datagram carries. At 1294, an answer of 3000 bytes
    // leaves as three pieces of 1294, 1294 and 412 bytes.
    const QCommandLineOption chunk(u"chunk-size"_s,
                                   u"Bytes of text per answer datagram (default 1294)."_s,
                                   u"bytes"_s, u"1294"_s);
    const QCommandLineOption noThrottle(
        u"no-throttle"_s,
        u"Answer every rcon datagram; by default one arriving less than 500 ms after the "
        "last one is dropped, as the game does."_s);
    const QCommandLineOption load(
        u"load-seconds"_s,
        u"Silence after map, map_restart and map_rotate before they answer (default 3)."_s,
        u"seconds"_s, u"3"_s);
    const QCommandLineOption seed(u"seed"_s,
                                  u"Seed of the player simulation and the faults (default 1)."_s,
                                  u"number"_s, u"1"_s);
    const QCommandLineOption noSimulation(
        u"no-simulation"_s, u"Players stay as they are: no joins, leaves or ping changes."_s);
    const QCommandLineOption filler(
        u"filler-dvars"_s,
        u"Extra dvars that make a bare dvarlist as long as the game's (default 1000)."_s,
        u"count"_s, u"1000"_s);
    const QCommandLineOption oldTexts(
        u"old-engine-texts"_s,
        u"Refuse passwords with \"Bad rconpassword.\" as the older engine does, instead of "
        "\"Invalid password.\"."_s);
    const QCommandLineOption silent(u"silent"_s, u"Fault: answer nothing at all."_s);
    const QCommandLineOption statusOnly(u"status-only"_s,
                                        u"Fault: answer getstatus only, ignore rcon."_s);
    // A share, not a percentage: a quarter is 0.25, and 25 is refused by the range check below.
    const QCommandLineOption drop(u"drop"_s,
                                  u"Fault: lose this share (0 to 1) of the answer datagrams."_s,
                                  u"fraction"_s, u"0"_s);
    const QCommandLineOption delay(u"delay"_s, u"Fault: send every answer this much later."_s,
                                   u"ms"_s, u"0"_s);
    const QCommandLineOption firstOnly(u"first-only"_s,
                                       u"Fault: of a long answer send only the first datagram."_s);
    const QCommandLineOption garbage(u"garbage"_s,
                                     u"Fault: send random bytes after each answer's header."_s);
    const QCommandLineOption keepDuringLoad(
        u"load-keeps"_s, u"Keep what arrives during a map load and run it afterwards, in order."_s);
    const QCommandLineOption drip(
        u"drip"_s, u"Fault: send a datagram this often, without end, to the last rcon client."_s,
        u"ms"_s, u"0"_s);
    const QCommandLineOption hostName(
        u"hostname"_s, u"The server's name, colour codes and all (sv_hostname)."_s, u"text"_s);
    const QCommandLineOption bots(
        u"bots"_s,
        u"Bots to add to the players (as the game lists them in status; ping 0 in getstatus)."_s,
        u"count"_s, u"0"_s);
    const QCommandLineOption gameLog(
        u"game-log"_s,
        u"Write the game log (games_mp.log, as g_log names it) under this folder's main/, as "
        u"the game does under fs_homepath."_s,
        u"folder"_s);
    const QCommandLineOption quiet(u"quiet"_s, u"Do not log datagrams."_s);
    // A new option must be added here too. Otherwise the parser rejects it as unknown, isSet()
    // stays false, and value() gives empty text, which intValue() and doubleValue() refuse.
    parser.addOptions({host,       port,     password,     noPassword, chunk,    noThrottle,
                       load,       seed,     noSimulation, filler,     oldTexts, silent,
                       statusOnly, drop,     delay,        firstOnly,  garbage,  keepDuringLoad,
                       drip,       hostName, bots,         gameLog,    quiet});
    // Handles --help, unknown options and missing values itself by printing a message and exiting,
    // so the code below runs only after a successful parse.
    parser.process(app);
    // Catches a value typed without its option, such as a bare 28961 meant for --port, which would
    // otherwise be ignored silently.
    if (!parser.positionalArguments().isEmpty())
        fail(u"unexpected argument %1 (see --help)"_s.arg(parser.positionalArguments().first()));

    PracticeOptions options;
    // --no-password wins when both options are given. The text becomes one Latin-1 byte per
    // character, so characters outside Latin-1 do not survive.
    options.password = parser.isSet(noPassword) ? QByteArray() : parser.value(password).toLatin1();
    options.chunkSize = intValue(parser, chunk, 16, 16384);
    options.throttle = !parser.isSet(noThrottle);
    options.loadSeconds = doubleValue(parser, load, 0, 600);
    // The upper bound is the largest 32-bit signed int, as intValue() works in int; the cast to
    // unsigned therefore changes no value.
    options.seed = static_cast<quint32>(intValue(parser, seed, 0, 2147483647));
    options.simulate = !parser.isSet(noSimulation);
    options.fillerDvars = intValue(parser, filler, 0, 4000);
    options.oldEngineTexts = parser.isSet(oldTexts);
    options.faults.silent = parser.isSet(silent);
    options.faults.statusOnly = parser.isSet(statusOnly);
    options.faults.dropFraction = doubleValue(parser, drop, 0, 1);
    options.faults.delayMs = intValue(parser, delay, 0, 60000);
    options.faults.firstOnly = parser.isSet(firstOnly);
    options.faults.garbage = parser.isSet(garbage);
    options.faults.dripMs = intValue(parser, drip, 0, 60000);
    options.keepDuringLoad = parser.isSet(keepDuringLoad);
    options.hostName = parser.value(hostName).toLatin1();
    // The bound comes from the roster, so this check and its error message follow a change of
    // MaxSlots.
    options.bots = intValue(parser, bots, 0, PlayerRoster::MaxSlots);
    options.gameLogFolder = parser.value(gameLog);

    // QHostAddress parses literal IPv4 and IPv6 addresses and looks up no names, so "localhost"
    // leaves it null and is refused.
    const QHostAddress address(parser.value(host));
    if (address.isNull())
        fail(u"--host wants an IP address, not %1"_s.arg(parser.value(host)));
    const quint16 listenPort = static_cast<quint16>(intValue(parser, port, 0, 65535));

    // Takes a copy of the options, which leaves the local ones intact for the startup line below.
    PracticeServer server(options);
    if (!parser.isSet(quiet)) {
        // Connected before listen() so that no line logged from then on is missed. With --quiet
        // the signal has no receiver here, while errors and the startup line still reach stderr.
        QObject::connect(&server, &PracticeServer::logged, [](const QString& line) {
            const QByteArray text = QTime::currentTime().toString(u"HH:mm:ss.zzz"_s).toLatin1() +
                                    ' ' + line.toLatin1() + '\n';
            std::fputs(text.constData(), stderr);
            std::fflush(stderr);
        });
    }
    if (!server.listen(address, listenPort))
        fail(u"cannot listen on %1:%2: %3"_s.arg(address.toString())
                 .arg(listenPort)
                 .arg(server.errorString()));
    // Prints the port the server reports rather than the one requested: with --port 0 the request
    // is 0, and this line is where the user learns which port was taken.
    std::fprintf(stderr, "Practice server on %s:%u, rcon password %s\n",
                 qPrintable(server.address().toString()), server.port(),
                 options.password.isEmpty() ? "(none)"
                                            : ('"' + options.password + '"').constData());
    // Datagrams and timers are served from this loop; without it the socket would be open but
    // nothing would be answered.
    return app.exec();
}
