#pragma once

#include "link/ServerGlance.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

class Clock;
class ClockTimer;
class DialogService;
class FleetLinks;
class RconLink;
class SavedServers;

// One server of a run on several: as the Saved List holds it.
struct FleetTarget
{
    QString label; // the user's label; empty when it has none
    QString host;
    quint16 port = 0;
    // The saved rcon password; nullopt when the server is not saved with one:
    // nothing is sent to it then.
    std::optional<QString> password;

    // "host:port"
    QString address() const;
    // The label, else the address.
    QString name() const;
};

// How one server's part of a run ended.
enum class FleetOutcome
{
    Pending,         // still running
    Answered,        // it answered (the text says what)
    NoAnswer,        // nothing came back within the waits or the time limit
    PasswordRefused, // the server refused the saved password: it ran nothing
    NoPassword,      // not saved with a password: nothing was sent
    NoSocket,        // the address could not be looked up or reached
};

struct FleetResult
{
    QString label;
    QString host;
    quint16 port = 0;
    FleetOutcome outcome = FleetOutcome::Pending;
    // The answer's text (Answered), else why it failed, in words.
    QString text;
    // Clock milliseconds from the start of the run to its end on this server.
    qint64 elapsedMs = 0;
    // What a status run read from the server's answer to the public query.
    std::optional<ServerGlance> glance;

    QString address() const { return host + u':' + QString::number(port); }
};

// The word a result's outcome is shown and printed with ("answered", "no answer",
// "password refused", "no password", "unreachable").
QString outcomeWord(FleetOutcome outcome);
// "3 of 4 answered; 1 no answer"
QString fleetSummary(const QList<FleetResult>& results);

// Sends one console command to several servers side by side. Each server gets a
// link of its own, with its own line and its own spacing of sends (the game's
// throttle counts per server), so one slow or silent server holds up none of the
// others. The command goes once, as a typed command does; an answer that is the
// password's refusal counts as refused. A server given a link of the caller's
// (the one the window is connected to) is asked on that link's line, behind
// whatever runs there, and the link stays open.
class FleetRun : public QObject
{
    Q_OBJECT

public:
    FleetRun(DialogService& dialogs, const Clock& clock, QObject* parent = nullptr);
    ~FleetRun() override;

    // The server at host:port is asked through this link, already open towards it
    // (its own password source is used). Before start().
    void useLink(RconLink* link, const QString& host, quint16 port);
    // The other servers are asked on the pool's links, kept from run to run
    // (without one, each gets a link of this run's own). Before start().
    void useLinks(FleetLinks* pool);
    // Servers still running this long (clock ms) after the start end as NoAnswer.
    // 0: only the link's own waits bound them. Before start().
    void setTimeLimitMs(qint64 ms) { m_limitMs = ms; }
    // The operations' label on the lines ("Say on 3 servers").
    void setLabel(const QString& label) { m_label = label; }

    // Starts the command on every target; a target without a password ends at
    // once as NoPassword. finished() comes from the event loop, once.
    void start(const QList<FleetTarget>& targets, const QString& command);
    // Asks every target the public status query instead (no password needed):
    // each result's glance holds what it told.
    void startStatus(const QList<FleetTarget>& targets);
    // Ends every server still running as NoAnswer ("stopped").
    void cancel();

    bool isFinished() const { return m_finished; }
    // In the order of the targets.
    const QList<FleetResult>& results() const { return m_results; }

Q_SIGNALS:
    // The result of the server at `index` came.
    void serverEnded(int index);
    void finished();

private:
    struct Part;
    void begin(const QList<FleetTarget>& targets);
    void runPart(int index);
    void end(int index, FleetOutcome outcome, const QString& text);
    void checkFinished();
    void timeUp();

    DialogService& m_dialogs;
    const Clock& m_clock;
    QString m_command;
    bool m_status = false;
    QString m_label = QStringLiteral("Several servers");
    qint64 m_limitMs = 0;
    qint64 m_startMs = 0;
    bool m_finished = false;
    bool m_finishQueued = false;
    QList<FleetResult> m_results;
    std::vector<std::unique_ptr<Part>> m_parts;
    struct Shared
    {
        QPointer<RconLink> link;
        QString host;
        quint16 port = 0;
    };
    QList<Shared> m_shared;
    ClockTimer* m_limitTimer = nullptr;
    QPointer<FleetLinks> m_pool;
};

// The servers of the Saved List, in its order, each with its label and its
// password (nullopt when it was saved without one or it cannot be read here).
QList<FleetTarget> savedTargets(const SavedServers& saved);
