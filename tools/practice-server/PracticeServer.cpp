/*
 * Plays a game server over UDP: it answers getstatus queries and password-protected rcon commands,
 * and can lose, delay or garble traffic on demand. A datagram goes from readPending to handle,
 * rcon lines go on to handleRcon and the console, and the printed text leaves through answer,
 * which may wait, and deliver, which writes to the socket. A command that loads a map opens a
 * silent period in which new datagrams are held or ignored; when it ends, its answer leaves and
 * the held ones run. A timer steps the simulated players, and what changes is written to the game
 * log.
 */
#include "practice-server/PracticeServer.h"

#include "common/Clock.h"
#include "common/ClockTimer.h"
#include "practice-server/StockDvars.h"

#include <QNetworkDatagram>
#include <QScopedValueRollback>
#include <QTimer>
#include <QUdpSocket>

namespace {

// The two headers below are built from this one, so it has to stay above them: globals of one
// source file are initialised from top to bottom.
const QByteArray OutOfBand = QByteArray(4, '\xff');
const QByteArray PrintHeader = OutOfBand + "print\n";
const QByteArray StatusHeader = OutOfBand + "statusResponse\n";

// Datagrams taken from the socket in one go; the rest wait for the next turn of the event
// loop so that a flood cannot starve the timers.
constexpr int DatagramsPerTurn = 64;
// More than a UDP datagram can carry, so a request is not cut when it is read.
constexpr qint64 MaxDatagramBytes = 65536;

// The game reads one line: a line feed or NUL ends it, and '%' turns into '.'.
QByteArray requestLine(const QByteArray& datagram)
{
    // Reading starts behind the four marker bytes; handle has already checked that they are there.
    // "say 50%" comes out as "say 50.".
    QByteArray line;
    for (qsizetype i = OutOfBand.size(); i < datagram.size(); ++i) {
        const char c = datagram.at(i);
        if (c == '\n' || c == '\0')
            break;
        line += c == '%' ? '.' : c;
    }
    return line;
}

QByteArray peerText(const QHostAddress& peer, quint16 port)
{
    return peer.toString().toLatin1() + ':' + QByteArray::number(port);
}

} // namespace

// A clock of its own is made only when the options bring none, and m_clock refers to whichever is
// used. The simulation, the log and the faults each have their own generator, with seeds derived
// from the one in the options, so that numbers drawn for a fault do not shift what the players do.
PracticeServer::PracticeServer(PracticeOptions options, QObject* parent)
    : QObject(parent), m_options(std::move(options)),
      m_ownClock(m_options.clock ? nullptr : std::make_unique<SteadyClock>()),
      m_clock(m_options.clock ? *m_options.clock : *m_ownClock),
      m_console(m_dvars, m_players, m_files, m_clock), m_simulationRandom(m_options.seed),
      m_logRandom(m_options.seed ^ 0x106106u), m_gameLog(m_dvars, m_clock),
      m_faultRandom(m_options.seed ^ 0x5eedf00du)
{
    // Out-of-range options are pulled to the nearest limit instead of being refused, with the same
    // limits as in setChunkSize and setLoadSeconds.
    m_options.chunkSize = qBound(16, m_options.chunkSize, 16384);
    m_options.loadSeconds = qBound(0.0, m_options.loadSeconds, 600.0);
    m_options.simulateIntervalMs = qBound(100, m_options.simulateIntervalMs, 3600000);
    StockDvars::install(m_dvars, m_options);
    m_players.resetToStock();
    // Comes after the stock dvars are installed, so that the given name replaces the stock one.
    if (!m_options.hostName.isEmpty())
        m_dvars.force("sv_hostname", m_options.hostName);
    for (int i = 0; i < qBound(0, m_options.bots, PlayerRoster::MaxSlots); ++i)
        m_players.add(PlayerRoster::makeBot(i));
    // Has to exist before setSimulation below, which starts or stops it.
    m_simulationTimer = new ClockTimer(m_clock, this);
    m_simulationTimer->setInterval(m_options.simulateIntervalMs);
    connect(m_simulationTimer, &ClockTimer::timeout, this, &PracticeServer::stepSimulation);
    // Going through the setter limits the values and creates the drip timer, just as for a change
    // made later.
    setFaults(m_options.faults);
    setSimulation(m_options.simulate);
    // The folder comes before the first log entry. The players already on the server are then
    // logged as joining, as handleRcon does after a map load.
    m_gameLog.setFolder(m_options.gameLogFolder);
    m_gameLog.initGame();
    for (const PracticePlayer& p : m_players.players())
        m_gameLog.join(p);
}

PracticeServer::~PracticeServer() = default;

// Gives up a socket already open before it tries the new address. On failure no socket is left, so
// isListening is false and m_error holds the reason.
bool PracticeServer::listen(const QHostAddress& address, quint16 port)
{
    close();
    m_socket = new QUdpSocket(this);
    // Without this a second server could bind the same port on Linux and take its traffic.
    if (!m_socket->bind(address, port, QAbstractSocket::DontShareAddress)) {
        m_error = m_socket->errorString();
        delete m_socket;
        m_socket = nullptr;
        return false;
    }
    m_error.clear();
    connect(m_socket, &QUdpSocket::readyRead, this, &PracticeServer::readPending);
    // The port is read back from the socket because a requested port of 0 lets the system choose
    // one.
    log(address, m_socket->localPort(), "listening");
    return true;
}

// Does nothing when no socket is open. Answers already waiting on a timer are not cancelled:
// deliver finds no socket then and logs them as failed.
void PracticeServer::close()
{
    if (!m_socket)
        return;
    m_socket->close();
    delete m_socket;
    m_socket = nullptr;
}

bool PracticeServer::isListening() const
{
    return m_socket != nullptr;
}

quint16 PracticeServer::port() const
{
    return m_socket ? m_socket->localPort() : 0;
}

QHostAddress PracticeServer::address() const
{
    return m_socket ? m_socket->localAddress() : QHostAddress();
}

// The password is kept in the options and in the dvar, and both have to change together.
void PracticeServer::setPassword(const QByteArray& password)
{
    m_options.password = password;
    m_dvars.force("rcon_password", password);
}

// Replaces the whole set of faults, limits the values and starts the count of status answers to
// spoil afresh. That count is not limited, because a negative one means no end.
void PracticeServer::setFaults(const PracticeFaults& faults)
{
    m_options.faults = faults;
    m_options.faults.dropFraction = qBound(0.0, faults.dropFraction, 1.0);
    m_options.faults.requestDropFraction = qBound(0.0, faults.requestDropFraction, 1.0);
    m_options.faults.delayMs = qBound(0, faults.delayMs, 60000);
    m_options.faults.dripMs = qBound(0, faults.dripMs, 60000);
    m_options.faults.lostStatusPiece = qBound(0, faults.lostStatusPiece, 1024);
    m_statusLossesLeft = faults.lostStatusAnswers;
    // Created once and reused, so that repeated calls do not connect drip a second time.
    if (!m_dripTimer) {
        m_dripTimer = new QTimer(this);
        connect(m_dripTimer, &QTimer::timeout, this, &PracticeServer::drip);
    }
    if (m_options.faults.dripMs > 0) {
        // The interval is in the time of m_clock, while a QTimer runs in real time, hence the
        // conversion.
        m_dripTimer->start(static_cast<int>(m_clock.toRealMs(m_options.faults.dripMs)));
    } else {
        m_dripTimer->stop();
    }
}

// Delays answers to rcon commands that begin with `prefix`, in any letter case. A new value
// replaces the one for the same prefix and moves it to the end of the list; a negative value only
// removes it.
void PracticeServer::setAnswerDelay(const QByteArray& prefix, int delayMs)
{
    const QByteArray key = prefix.toLower();
    m_answerDelays.removeIf([&key](const auto& entry) { return entry.first == key; });
    if (delayMs >= 0)
        m_answerDelays.append({key, qMin(delayMs, 60000)});
}

// The next `count` matching rcon datagrams vanish as if they had never arrived. Calls for the same
// prefix add up, since each appends its own entry and handleRcon uses up the earliest match first.
void PracticeServer::swallowNext(const QByteArray& prefix, int count)
{
    if (count > 0)
        m_swallow.append({prefix.toLower(), count});
}

// The first matching entry wins, not the longest: with "s" at 100 ms set before "status" at 500
// ms, "status" waits 100 ms. -1 means no entry, and answer then falls back on the delay fault; 0
// is a real value that overrides that fault.
int PracticeServer::answerDelayFor(const QByteArray& command) const
{
    const QByteArray lowered = command.toLower();
    for (const auto& [prefix, delayMs] : m_answerDelays) {
        if (lowered.startsWith(prefix))
            return delayMs;
    }
    return -1;
}

void PracticeServer::setChunkSize(int bytes)
{
    m_options.chunkSize = qBound(16, bytes, 16384);
}

void PracticeServer::setLoadSeconds(double seconds)
{
    m_options.loadSeconds = qBound(0.0, seconds, 600.0);
}

void PracticeServer::setSimulation(bool on)
{
    m_options.simulate = on;
    m_console.setShowLoading(on);
    if (on)
        m_simulationTimer->start();
    else
        m_simulationTimer->stop();
}

bool PracticeServer::isSimulating() const
{
    return m_simulationTimer->isActive();
}

// Compares with the end time handleRcon sets when a command loads a map, in the time of m_clock.
bool PracticeServer::isLoading() const
{
    return m_clock.nowMs() < m_loadingUntilMs;
}

// Cuts by bytes, and the header comes on top of the chunk size: 3000 bytes at 1294 give pieces of
// 1294, 1294 and 412.
QList<QByteArray> PracticeServer::printDatagrams(const QByteArray& text, int chunkSize)
{
    // A step of 0 would keep the loop below from ever ending.
    chunkSize = qMax(1, chunkSize);
    QList<QByteArray> datagrams;
    for (qsizetype at = 0; at < text.size(); at += chunkSize)
        datagrams.append(PrintHeader + text.mid(at, chunkSize));
    // A command that prints nothing is still answered, with the bare header.
    if (datagrams.isEmpty())
        datagrams.append(PrintHeader);
    return datagrams;
}

void PracticeServer::stepSimulation()
{
    // sv_maxclients can hold any text: one that is not a number reads as 0 and counts as 1 here.
    const int maxClients =
        qBound(1, m_dvars.value("sv_maxclients").toInt(), PlayerRoster::MaxSlots);
    // A copy taken before the step, since logSimulation finds joins and quits by comparing the two
    // states.
    const QList<PracticePlayer> before = m_players.players();
    m_players.step(m_simulationRandom, m_clock.nowMs(), maxClients,
                   [this](quint32 guid) { return m_console.isBanned(guid); });
    logSimulation(before);
}

// Works out the log entries from the difference between two rosters, then invents some chat and
// kills. A player counts as the same if slot and name match and the entry is not a zombie, so a
// slot taken over by another name gives a quit and then a join.
void PracticeServer::logSimulation(const QList<PracticePlayer>& before)
{
    const auto isIn = [](const QList<PracticePlayer>& list, const PracticePlayer& p) {
        return std::any_of(list.cbegin(), list.cend(), [&p](const PracticePlayer& q) {
            return q.slot == p.slot && q.name == p.name && q.state != PracticePlayer::State::Zombie;
        });
    };
    for (const PracticePlayer& p : before) {
        if (p.state != PracticePlayer::State::Zombie && !isIn(m_players.players(), p))
            m_gameLog.quit(p);
    }
    QList<const PracticePlayer*> active;
    for (const PracticePlayer& p : m_players.players()) {
        if (p.state == PracticePlayer::State::Zombie)
            continue;
        if (!isIn(before, p))
            m_gameLog.join(p);
        if (p.state == PracticePlayer::State::Active && !p.stuck)
            active.append(&p);
    }
    // With fewer than two active players there is neither chat nor a kill in this step.
    if (active.size() < 2)
        return;
    static const char* const Chat[] = {"hi all", "gg",        "!help", "who is admin?",
                                       "lag...", "nice shot", "rtv",   "brb"};
    static const char* const Weapons[] = {"kar98k_mp", "mp44_mp", "thompson_mp", "m1garand_mp",
                                          "frag_grenade_german_mp"};
    const auto pick = [this, &active] {
        return active.at(m_logRandom.bounded(static_cast<int>(active.size())));
    };
    // bounded(100) gives 0 to 99, so a line of chat comes in 30 of 100 steps on average, and a
    // kill below in 50 of 100.
    if (m_logRandom.bounded(100) < 30) {
        const PracticePlayer* speaker = pick();
        m_gameLog.say(*speaker, Chat[m_logRandom.bounded(static_cast<int>(std::size(Chat)))],
                      m_logRandom.bounded(100) < 25);
    }
    if (m_logRandom.bounded(100) < 50) {
        const PracticePlayer* victim = pick();
        const PracticePlayer* attacker = pick();
        const bool head = m_logRandom.bounded(100) < 30;
        // The side follows from the slot number alone: slot 3 is axis, slot 4 is allies. It stays
        // the same for as long as the player keeps the slot.
        m_gameLog.kill(*victim, victim->slot % 2 ? "axis" : "allies", *attacker,
                       attacker->slot % 2 ? "axis" : "allies",
                       Weapons[m_logRandom.bounded(static_cast<int>(std::size(Weapons)))],
                       head ? 135 : 60, head ? "MOD_HEAD_SHOT" : "MOD_RIFLE_BULLET",
                       head ? "head" : "torso_upper");
    }
}

void PracticeServer::readPending()
{
    // A call queued at the end of this method can arrive after close().
    if (!m_socket)
        return;
    for (int taken = 0; taken < DatagramsPerTurn && m_socket->hasPendingDatagrams(); ++taken)
        handle(m_socket->receiveDatagram(MaxDatagramBytes));
    // Datagrams already waiting may not raise readyRead again, so the rest is fetched by a call
    // queued in the event loop.
    if (m_socket && m_socket->hasPendingDatagrams())
        QTimer::singleShot(0, this, &PracticeServer::readPending);
}

// Takes one datagram, fresh from the socket or replayed by loadEnded. It is logged before any
// check, so the log also shows what is then ignored. The order of the checks matters: loss on the
// way comes before the load, as a lost datagram cannot be held.
void PracticeServer::handle(const QNetworkDatagram& datagram)
{
    const QHostAddress peer = datagram.senderAddress();
    const quint16 peerPort = static_cast<quint16>(datagram.senderPort());
    const QByteArray bytes = datagram.data();
    log(peer, peerPort,
        "<- \"" + ConsoleLine::escaped(bytes) + "\" (" + QByteArray::number(bytes.size()) +
            " bytes)");
    if (!datagram.isValid() || peerPort == 0)
        return;
    // A held datagram had its draw when it arrived and must not face a second one. No number is
    // drawn while the fault is off.
    if (!m_runningHeld && m_options.faults.requestDropFraction > 0 &&
        m_faultRandom.generateDouble() < m_options.faults.requestDropFraction) {
        log(peer, peerPort, "lost on the way in");
        return;
    }
    if (isLoading() && !m_runningHeld) {
        // When the list of held datagrams is full, further ones are ignored as if holding were
        // off.
        if (m_options.keepDuringLoad && m_held.size() < MaxPendingAnswers) {
            log(peer, peerPort, "held: loading the map, runs after it");
            m_held.append({bytes, peer, peerPort});
            return;
        }
        log(peer, peerPort, "ignored: loading the map");
        return;
    }
    if (m_options.faults.silent) {
        log(peer, peerPort, "ignored: silent fault");
        return;
    }
    if (!bytes.startsWith(OutOfBand)) {
        log(peer, peerPort, "ignored: not a connectionless packet");
        return;
    }
    const QByteArray line = requestLine(bytes);
    const QList<ConsoleLine::Token> tokens = ConsoleLine::tokenize(line);
    // An empty line has no tokens and ends up as an unknown command.
    const QByteArray command = tokens.isEmpty() ? QByteArray() : tokens.first().text.toLower();
    if (command == "getstatus") {
        // The -1 leaves the wait to the delay fault; delays from setAnswerDelay apply to rcon
        // commands only. The response is one datagram and is not cut into chunks.
        answer({statusResponse(tokens)}, peer, peerPort, -1, "getstatus");
    } else if (command == "rcon") {
        if (m_options.faults.statusOnly) {
            log(peer, peerPort, "ignored: status-only fault");
            return;
        }
        handleRcon(line, tokens, peer, peerPort);
    } else {
        log(peer, peerPort, "ignored: unknown connectionless command");
    }
}

// The tokens are the word rcon, the password and then the command. Swallowing, throttle, password
// and length are checked in that order, and each can end the request before the console sees it.
void PracticeServer::handleRcon(const QByteArray& line, const QList<ConsoleLine::Token>& tokens,
                                const QHostAddress& to, quint16 port)
{
    // Stands for loss on the network, so it comes before the throttle and leaves m_lastRconMs
    // alone. The password is not looked at here.
    if (!m_swallow.isEmpty() && tokens.size() > 1) {
        qsizetype from = tokens.at(1).end;
        while (from < line.size() && static_cast<unsigned char>(line.at(from)) <= ' ')
            ++from;
        const QByteArray asked = line.mid(from).toLower();
        for (qsizetype i = 0; i < m_swallow.size(); ++i) {
            if (!asked.startsWith(m_swallow.at(i).first))
                continue;
            if (--m_swallow[i].second <= 0)
                m_swallow.removeAt(i);
            log(to, port, "lost on the way in (swallowed)");
            return;
        }
    }
    const qint64 now = m_clock.nowMs();
    // What waited in the socket during a load is run after it one by one: the
    // throttle measured each when it arrived, spaced by its sender.
    if (m_options.throttle && !m_runningHeld && m_lastRconMs && now - *m_lastRconMs < ThrottleMs) {
        log(to, port, "dropped: less than 500 ms after the last rcon datagram");
        return;
    }
    // Only a datagram that passed the throttle moves the time, whatever its password. With
    // datagrams at 0, 300 and 600 ms, the second is dropped and the third passes, as it is
    // measured from 0.
    m_lastRconMs = now;

    const QByteArray serverPassword = password();
    if (serverPassword.isEmpty()) {
        answer(printDatagrams(m_options.oldEngineTexts
                                  ? "No rconpassword set on the server.\n"
                                  : "The server must set 'rcon_password' for clients to use "
                                    "'rcon'.\n",
                              m_options.chunkSize),
               to, port);
        return;
    }
    if (tokens.size() < 2 || tokens.at(1).text.isEmpty()) {
        answer(printDatagrams(m_options.oldEngineTexts
                                  ? "Bad rconpassword.\n"
                                  : "You must log in with 'rcon login <password>' before using "
                                    "'rcon'.\n",
                              m_options.chunkSize),
               to, port);
        return;
    }
    if (tokens.at(1).text != serverPassword) {
        answer(
            printDatagrams(m_options.oldEngineTexts ? "Bad rconpassword.\n" : "Invalid password.\n",
                           m_options.chunkSize),
            to, port);
        return;
    }
    // The command is cut from the raw line instead of being joined from tokens, which keeps its
    // quotes and inner spaces for the console.
    qsizetype start = tokens.at(1).end;
    while (start < line.size() && static_cast<unsigned char>(line.at(start)) <= ' ')
        ++start;
    const QByteArray command = line.mid(start);
    if (command.size() >= MaxCommandBytes) {
        log(to, port,
            "not run: the command line is " + QByteArray::number(command.size()) + " bytes long");
        // The client gets the bare print header, the same as for a command that printed nothing.
        answer(printDatagrams({}, m_options.chunkSize), to, port);
        return;
    }
    m_ran.append(command);
    // Emitted before the command runs, so a listener still finds the state from before it.
    Q_EMIT aboutToRun(command);
    // drip sends to this address, so a client becomes its target only once a command of its own
    // has passed all checks.
    m_lastPeer = to;
    m_lastPeerPort = port;
    bool loaded = false;
    const QByteArray printed = m_console.run(command, &loaded);
    const int delayMs = answerDelayFor(command);
    if (loaded) {
        // Among the commands that load a map, only a rotation is logged as the end of a level;
        // shutdown, start and joins are logged for all of them.
        if (command.trimmed().toLower().startsWith("map_rotate"))
            m_gameLog.exitLevel();
        m_gameLog.shutdownGame();
        m_gameLog.initGame();
        for (const PracticePlayer& p : m_players.players()) {
            if (p.state != PracticePlayer::State::Zombie)
                m_gameLog.join(p);
        }
        // The game loads inside the command: it hears nobody while it loads and
        // answers the command once the map is up.
        const qint64 loadMs = static_cast<qint64>(m_options.loadSeconds * 1000);
        // From here on isLoading is true, and handle holds or ignores what arrives.
        m_loadingUntilMs = m_clock.nowMs() + loadMs;
        const QByteArray map = m_dvars.value("mapname");
        log(to, port,
            "loading " + map + ", silent for " + QByteArray::number(m_options.loadSeconds) + " s");
        Q_EMIT mapLoaded(map);
        const QList<QByteArray> datagrams = printDatagrams(printed, m_options.chunkSize);
        // Everything needed is captured by value, as this method has long returned when the timer
        // fires. A delay set for the command comes on top: 3 s of loading and 500 ms of delay make
        // 3.5 s. The answer is passed on before loadEnded runs what was held.
        QTimer::singleShot(static_cast<int>(m_clock.toRealMs(loadMs)), this,
                           [this, datagrams, to, port, delayMs, command] {
                               log(to, port, "loaded " + m_dvars.value("mapname"));
                               answer(datagrams, to, port, delayMs, command);
                               loadEnded();
                           });
        return;
    }
    QList<QByteArray> datagrams = printDatagrams(printed, m_options.chunkSize);
    // Just the bare command counts; with arguments the answer is left whole.
    if (command.trimmed().toLower() == "status") {
        loseStatusPiece(datagrams, to, port);
    }
    answer(datagrams, to, port, delayMs, command);
}

// Removes one whole datagram, so the client sees a gap in the table: piece 2 of 3 leaves the first
// and the third. The count goes down only when a piece is really removed, and a negative count
// never does.
void PracticeServer::loseStatusPiece(QList<QByteArray>& datagrams, const QHostAddress& to,
                                     quint16 port)
{
    const int piece = m_options.faults.lostStatusPiece;
    if (piece <= 0 || datagrams.size() < 2 || piece > datagrams.size() || m_statusLossesLeft == 0) {
        return;
    }
    if (m_statusLossesLeft > 0) {
        --m_statusLossesLeft;
    }
    log(to, port,
        "lost [" + QByteArray::number(piece) + '/' + QByteArray::number(datagrams.size()) +
            "] of the status table");
    datagrams.removeAt(piece - 1);
}

// Builds the header, a line of backslash-separated keys and values, and then the player lines. The
// roster is purged first so that the lines reflect the present moment.
QByteArray PracticeServer::statusResponse(const QList<ConsoleLine::Token>& tokens)
{
    m_players.purge(m_clock.nowMs());
    QByteArray info = m_dvars.infoString();
    info += "\\pswrd\\";
    info += m_dvars.value("g_password").isEmpty() ? '0' : '1';
    info += "\\mod\\";
    info += m_dvars.value("fs_game").isEmpty() ? '0' : '1';
    // The client's own word is sent back, at most 64 bytes of it, so that it can match the
    // response to its query.
    if (tokens.size() > 1)
        info += "\\challenge\\" + tokens.at(1).text.left(64);
    return StatusHeader + info + '\n' + m_players.statusLines();
}

// Applies the faults that change a whole answer, then sends it now or later. The list is taken by
// value because it is shortened and overwritten here. A negative `delayMs` means that the delay
// fault decides, 0 sends at once.
void PracticeServer::answer(QList<QByteArray> datagrams, const QHostAddress& to, quint16 port,
                            int delayMs, const QByteArray& command)
{
    if (m_options.faults.firstOnly && datagrams.size() > 1)
        datagrams.resize(1);
    if (m_options.faults.garbage) {
        for (QByteArray& datagram : datagrams) {
            // The header stays intact, so the client still takes the datagram for an answer and
            // has to cope with the text.
            const qsizetype header =
                datagram.startsWith(StatusHeader) ? StatusHeader.size() : PrintHeader.size();
            for (qsizetype i = header; i < datagram.size(); ++i)
                datagram[i] = static_cast<char>(m_faultRandom.bounded(256));
        }
    }
    if (delayMs < 0) {
        // The upper end of bounded is exclusive, hence the + 1: a delay of 200 gives 0 to 200 ms.
        delayMs = m_options.faults.delayMs <= 0 ? 0
                  : m_options.faults.randomDelay
                      ? static_cast<int>(m_faultRandom.bounded(m_options.faults.delayMs + 1))
                      : m_options.faults.delayMs;
    }
    if (delayMs <= 0) {
        deliver(datagrams, to, port, command);
        return;
    }
    qsizetype bytes = 0;
    for (const QByteArray& datagram : datagrams)
        bytes += datagram.size();
    // Limits the number and the bytes of waiting answers, so a flood of requests with a long delay
    // cannot fill the memory. The answer is dropped as a whole.
    if (m_pendingAnswers >= MaxPendingAnswers || m_pendingBytes + bytes > MaxPendingBytes) {
        log(to, port, "dropped: too many delayed answers waiting");
        return;
    }
    ++m_pendingAnswers;
    m_pendingBytes += bytes;
    const int wait = static_cast<int>(m_clock.toRealMs(delayMs));
    // Each answer has its own timer, so with random delays a later one can overtake an earlier
    // one. The two counters must go down here by just what was added above.
    QTimer::singleShot(wait, this, [this, datagrams, to, port, bytes, command] {
        --m_pendingAnswers;
        m_pendingBytes -= bytes;
        deliver(datagrams, to, port, command);
    });
}

void PracticeServer::loadEnded()
{
    // In their order, each answered now; one of them may start another load,
    // which keeps the rest for after it.
    while (!m_held.isEmpty() && !isLoading()) {
        const Held next = m_held.takeFirst();
        // The flag takes the datagram past the arrival loss, the load check and the throttle in
        // handle and handleRcon, and is restored after each one.
        const QScopedValueRollback<bool> running(m_runningHeld, true);
        QNetworkDatagram datagram(next.bytes);
        datagram.setSender(next.from, next.port);
        handle(datagram);
    }
}

// Goes straight to deliver, so the delay, garbage and first-only faults do not touch it, while the
// loss of answers does. Port 0 means that no rcon command has run yet.
void PracticeServer::drip()
{
    if (m_lastPeerPort == 0 || isLoading())
        return;
    deliver({PrintHeader + "drip " + QByteArray::number(++m_dripCount) + '\n'}, m_lastPeer,
            m_lastPeerPort);
}

// Each datagram is drawn for loss on its own, so an answer can arrive with holes. Listeners hear
// of sent and lost datagrams, with true or false, but not of failed sends.
void PracticeServer::deliver(const QList<QByteArray>& datagrams, const QHostAddress& to,
                             quint16 port, const QByteArray& command)
{
    const QByteArray count = QByteArray::number(datagrams.size());
    for (qsizetype i = 0; i < datagrams.size(); ++i) {
        const QByteArray& datagram = datagrams.at(i);
        const QByteArray what = '[' + QByteArray::number(i + 1) + '/' + count + "] \"" +
                                ConsoleLine::escaped(datagram) + "\" (" +
                                QByteArray::number(datagram.size()) + " bytes)";
        if (m_options.faults.dropFraction > 0 &&
            m_faultRandom.generateDouble() < m_options.faults.dropFraction) {
            log(to, port, "lost " + what);
            if (!command.isEmpty())
                Q_EMIT answerDatagram(command, datagram, false);
            continue;
        }
        // The socket may be gone by now if the server was closed while the answer waited.
        if (!m_socket || m_socket->writeDatagram(datagram, to, port) < 0) {
            log(to, port, "send failed " + what);
            continue;
        }
        log(to, port, "-> " + what);
        if (!command.isEmpty())
            Q_EMIT answerDatagram(command, datagram, true);
    }
}

void PracticeServer::log(const QHostAddress& peer, quint16 port, QByteArrayView what)
{
    // Latin-1 maps each byte to one character, so no byte is lost in the conversion.
    Q_EMIT logged(QString::fromLatin1(peerText(peer, port) + ' ' + what.toByteArray()));
}
