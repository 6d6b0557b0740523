/*
 * Turns a due task into a FleetRun and logs how it ended. run() builds the command, resolves the
 * task's addresses against the saved servers and starts the run; the finished handler then writes
 * one summary entry and emits runEnded(). Several runs can be under way at once, sharing m_links
 * and counted by m_running. Log entries of every sort go through add().
 */
#include "tasks/TaskRunner.h"

#include "common/Clock.h"
#include "link/Outputs.h"
#include "link/RconLink.h"
#include "state/SharedState.h"

using namespace Qt::StringLiterals;

TaskRunner::TaskRunner(const Services& services, SavedSource saved, QObject* parent)
    : QObject(parent), m_services(services), m_saved(std::move(saved)),
      m_links(services.dialogs, services.clock)
{}

void TaskRunner::add(const QString& task, const QString& text)
{
    Entry entry{m_services.clock.wallTime(), task, text};
    m_log.append(entry);
    // One entry is added per call, so dropping one keeps the list at its limit.
    if (m_log.size() > kKeepEntries) {
        m_log.removeFirst();
    }
    m_services.outputs.AddMessageLog(u"Task \""_s + task + u"\": "_s + text);
    Q_EMIT logged(entry);
}

void TaskRunner::logMissed(const ScheduledTask& task, const QDateTime& first, int count)
{
    add(task.name, count == 1 ? u"missed, due at %1 (not run late)"_s.arg(
                                    first.toString(u"yyyy-MM-dd HH:mm"_s))
                              : u"missed %1 times, first due at %2 (not run late)"_s.arg(count).arg(
                                    first.toString(u"yyyy-MM-dd HH:mm"_s)));
}

void TaskRunner::run(const ScheduledTask& task, const QDateTime& due)
{
    QString why;
    const std::optional<QString> command = task.action.command(&why);
    if (!command) {
        // Ends here without a FleetRun: the reason is logged, but runEnded() is not emitted.
        add(task.name, u"not run: "_s + why);
        return;
    }
    const QList<FleetTarget> saved = m_saved ? m_saved() : QList<FleetTarget>();
    QList<FleetTarget> targets;
    for (const QString& address : task.servers) {
        // Split at the last colon, so a host that contains colons itself stays whole.
        const qsizetype colon = address.lastIndexOf(u':');
        FleetTarget target;
        target.host = address.left(colon);
        target.port = static_cast<quint16>(address.mid(colon + 1).toUInt());
        for (const FleetTarget& s : saved) {
            if (s.port == target.port && s.host.compare(target.host, Qt::CaseInsensitive) == 0) {
                // Takes over the whole saved entry, with whatever it holds besides the address. A
                // server that matches none is still tried, with host and port alone.
                target = s;
                break;
            }
        }
        targets.append(target);
    }
    auto* run = new FleetRun(m_services.dialogs, m_services.clock, this);
    run->setLabel(u"Task "_s + task.name);
    run->useLinks(&m_links);
    if (m_services.state.connected()) {
        run->useLink(&m_services.link, m_services.state.server(),
                     static_cast<quint16>(m_services.state.port().toUInt()));
    }
    ++m_running;
    // The texts are copied into the handler because `task` and `due` are references that may be
    // gone when the run finishes.
    const QString name = task.name;
    const QString action = task.action.describe();
    const QString dueText = due.toString(u"HH:mm"_s);
    // Connected before start(), so that a run finishing at once is still counted down and logged.
    connect(run, &FleetRun::finished, this, [this, run, name, action, dueText] {
        --m_running;
        QString text = u"%1 (due %2): %3"_s.arg(action, dueText, fleetSummary(run->results()));
        for (const FleetResult& r : run->results()) {
            // The summary covers every server; those that did not answer are also named, by
            // address where they have no label.
            if (r.outcome != FleetOutcome::Answered) {
                text += u"; %1 %2"_s.arg(r.label.isEmpty() ? r.address() : r.label,
                                         outcomeWord(r.outcome));
            }
        }
        add(name, text);
        Q_EMIT runEnded(name, run->results());
        // Deleted later because this handler runs inside the run's own signal.
        run->deleteLater();
    });
    run->start(targets, *command);
}
