#pragma once

#include "practice-server/DvarTable.h"
#include "practice-server/GameFiles.h"
#include "practice-server/GameLogWriter.h"
#include "practice-server/PlayerRoster.h"
#include "practice-server/PracticeConsole.h"
#include "practice-server/PracticeOptions.h"

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QRandomGenerator>
#include <QString>

#include <memory>
#include <optional>

class ClockTimer;
class QNetworkDatagram;
class QTimer;
class QUdpSocket;
class SteadyClock;

// A stand-in for the game's dedicated server (version 1.3, Linux) on a UDP port: it answers
// rcon commands and the public status query the way the game does, keeps dvars and a crowd
// of simulated players, and can misbehave on demand. Tests run it in-process; the
// tallowmere-practice-server program runs it for people trying the tool.
class PracticeServer : public QObject
{
    Q_OBJECT

public:
    static constexpr quint16 DefaultPort = 28960;
    // The game takes rcon datagrams at most every 500 ms, from whoever they come.
    static constexpr int ThrottleMs = 500;
    // A command line of this length or more is not run; the answer is empty.
    static constexpr int MaxCommandBytes = 1024;
    // Delayed answers waiting to leave; more are dropped rather than queued.
    static constexpr int MaxPendingAnswers = 256;
    static constexpr qsizetype MaxPendingBytes = qsizetype{8} * 1024 * 1024;

    explicit PracticeServer(PracticeOptions options = {}, QObject* parent = nullptr);
    ~PracticeServer() override;

    // Port 0 takes a free port. False (see errorString) when the port cannot be had.
    bool listen(const QHostAddress& address = QHostAddress(QHostAddress::LocalHost),
                quint16 port = DefaultPort);
    void close();
    bool isListening() const;
    quint16 port() const;
    QHostAddress address() const;
    QString errorString() const { return m_error; }

    const PracticeOptions& options() const { return m_options; }
    DvarTable& dvars() { return m_dvars; }
    const DvarTable& dvars() const { return m_dvars; }
    PlayerRoster& players() { return m_players; }
    const PlayerRoster& players() const { return m_players; }
    PracticeConsole& console() { return m_console; }
    // The game log the simulated players and the map changes write.
    GameLogWriter& gameLog() { return m_gameLog; }
    const PracticeConsole& console() const { return m_console; }

    // The rcon password is the dvar rcon_password, so "rcon_password x" over rcon changes it.
    QByteArray password() const { return m_dvars.value("rcon_password"); }
    void setPassword(const QByteArray& password);
    PracticeFaults faults() const { return m_options.faults; }
    void setFaults(const PracticeFaults& faults);
    void setThrottle(bool on) { m_options.throttle = on; }
    // Faults for one command: the answers to rcon commands that begin with
    // `prefix` (compared without case, "status", "clientkick 4") leave `delayMs`
    // after it ran, in place of the delay fault's (-1 takes it back).
    void setAnswerDelay(const QByteArray& prefix, int delayMs);
    // The next `count` rcon commands that begin with `prefix` are lost on the
    // way in: the server never hears them (the throttle does not either).
    void swallowNext(const QByteArray& prefix, int count = 1);
    void setChunkSize(int bytes);
    void setLoadSeconds(double seconds);
    void setSimulation(bool on);
    bool isSimulating() const;
    // Silent because a map is loading.
    bool isLoading() const;
    void setKeepDuringLoad(bool on) { m_options.keepDuringLoad = on; }
    // Every console command the server ran, in order (after the password check and
    // the throttle): what a client's log may claim was done.
    const QList<QByteArray>& ranCommands() const { return m_ran; }
    void clearRanCommands() { m_ran.clear(); }
    // Datagrams kept during the load, still to run.
    qsizetype heldDuringLoad() const { return m_held.size(); }
    // Answers held back by the delay fault.
    int pendingAnswers() const { return m_pendingAnswers; }

    // The datagrams of a printed answer: the text cut every `chunkSize` bytes, each piece
    // behind its own header; one header-only datagram for empty text.
    static QList<QByteArray> printDatagrams(const QByteArray& text, int chunkSize);

public Q_SLOTS:
    // One step of the player simulation, as the timer runs it.
    void stepSimulation();

Q_SIGNALS:
    // One line per datagram received, sent, dropped or ignored, escaped to printable ASCII.
    void logged(const QString& line);
    void mapLoaded(const QByteArray& mapName);
    // An rcon command passed the password check and the throttle and runs now:
    // what the server holds (its players) is as the command finds it.
    void aboutToRun(const QByteArray& command);
    // One datagram of the answer to `command` ("getstatus" for the public
    // query) left, or was lost on the way out (`delivered` false).
    void answerDatagram(const QByteArray& command, const QByteArray& datagram, bool delivered);

private:
    void readPending();
    void handle(const QNetworkDatagram& datagram);
    void handleRcon(const QByteArray& line, const QList<ConsoleLine::Token>& tokens,
                    const QHostAddress& to, quint16 port);
    QByteArray statusResponse(const QList<ConsoleLine::Token>& tokens);
    // `delayMs` >= 0 takes the place of the delay fault.
    void answer(QList<QByteArray> datagrams, const QHostAddress& to, quint16 port, int delayMs = -1,
                const QByteArray& command = {});
    // The lost-status-piece fault on the datagrams of a "status" answer.
    void loseStatusPiece(QList<QByteArray>& datagrams, const QHostAddress& to, quint16 port);
    int answerDelayFor(const QByteArray& command) const;
    void deliver(const QList<QByteArray>& datagrams, const QHostAddress& to, quint16 port,
                 const QByteArray& command = {});
    void log(const QHostAddress& peer, quint16 port, QByteArrayView what);
    void loadEnded();
    // Joins and quits of a simulation step, and now and then a chat line and a kill.
    void logSimulation(const QList<PracticePlayer>& before);
    void drip();

    PracticeOptions m_options;
    std::unique_ptr<SteadyClock> m_ownClock;
    const Clock& m_clock;
    DvarTable m_dvars;
    PlayerRoster m_players;
    GameFiles m_files;
    PracticeConsole m_console;
    QUdpSocket* m_socket = nullptr;
    ClockTimer* m_simulationTimer = nullptr;
    QRandomGenerator m_simulationRandom;
    // The log's chat and kills draw from their own numbers, so the roster's
    // simulation goes as it always went for a seed.
    QRandomGenerator m_logRandom;
    GameLogWriter m_gameLog;
    QRandomGenerator m_faultRandom;
    std::optional<qint64> m_lastRconMs;
    qint64 m_loadingUntilMs = 0;
    int m_pendingAnswers = 0;
    qsizetype m_pendingBytes = 0;
    QString m_error;
    QList<QByteArray> m_ran;
    QList<std::pair<QByteArray, int>> m_answerDelays;
    QList<std::pair<QByteArray, int>> m_swallow;
    struct Held
    {
        QByteArray bytes;
        QHostAddress from;
        quint16 port = 0;
    };
    QList<Held> m_held;
    bool m_runningHeld = false;
    QTimer* m_dripTimer = nullptr;
    QHostAddress m_lastPeer;
    quint16 m_lastPeerPort = 0;
    int m_dripCount = 0;
    // Answers to "status" still to lose a datagram (negative: every one).
    int m_statusLossesLeft = 0;
};
