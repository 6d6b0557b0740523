#pragma once

#include "fleet/FleetLinks.h"
#include "fleet/FleetRun.h"
#include "tasks/Task.h"

#include <QDateTime>
#include <QList>
#include <QObject>

#include <functional>

class Clock;
class DialogService;
class Outputs;
class RconLink;
class SharedState;

// Runs a due task as a user's action would: its servers each on a line, the
// connected one on the window's line (queued behind whatever runs there, never
// inside it), the others on a link of their own. Every run and every missed one
// is logged with its outcome, in the message log and in log().
class TaskRunner : public QObject
{
    Q_OBJECT

public:
    struct Services
    {
        RconLink& link;
        SharedState& state;
        DialogService& dialogs;
        const Clock& clock;
        Outputs& outputs;
    };
    // The Saved List's servers with their passwords, read at each run.
    using SavedSource = std::function<QList<FleetTarget>()>;

    struct Entry
    {
        QDateTime at;
        QString task;
        QString text;
    };
    // Entries kept, the newest.
    static constexpr int kKeepEntries = 1000;

    TaskRunner(const Services& services, SavedSource saved, QObject* parent = nullptr);

    void run(const ScheduledTask& task, const QDateTime& due);
    void logMissed(const ScheduledTask& task, const QDateTime& first, int count);

    const QList<Entry>& log() const { return m_log; }
    // Runs started and not ended yet.
    int running() const { return m_running; }
    // The links of the servers besides the connected one, shared with the
    // actions on several servers of the window.
    FleetLinks& links() { return m_links; }

Q_SIGNALS:
    void logged(const TaskRunner::Entry& entry);
    // A run ended: what each server answered.
    void runEnded(const QString& task, const QList<FleetResult>& results);

private:
    void add(const QString& task, const QString& text);

    Services m_services;
    SavedSource m_saved;
    FleetLinks m_links;
    QList<Entry> m_log;
    int m_running = 0;
};
