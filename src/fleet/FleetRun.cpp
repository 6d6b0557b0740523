/*
 * Runs one command, or the status query, on several servers and gathers one result for each.
 * begin() fills m_results and m_parts in the same order, so one index names both, and runPart()
 * then picks a link and queues an operation on that link's exchange. Answers, failures, stops and
 * the time limit all come to end(), which keeps the first outcome and asks checkFinished() whether
 * the run is over. Links, pool, label and limit are read while starting, so they must be set
 * before it. An object serves one run: nothing resets its results or its finished state.
 */
#include "fleet/FleetRun.h"

#include "common/Clock.h"
#include "common/ClockTimer.h"
#include "common/Cp1252.h"
#include "common/PasswordRefusal.h"
#include "fleet/FleetLinks.h"
#include "link/Exchange.h"
#include "link/RconLink.h"
#include "settings/SavedServers.h"

#include <QMap>
#include <QTimer>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// The public query is asked again when its answer is lost, as the connect does.
constexpr int kStatusAttempts = 3;

// Each run's operations have keys of their own, so that two runs of the same
// command on the connected server's line are two operations, not one asked twice.
int nextRunNumber()
{
    static int number = 0;
    return ++number;
}

} // namespace

QString FleetTarget::address() const
{
    return host + u':' + QString::number(port);
}

QString FleetTarget::name() const
{
    return label.isEmpty() ? address() : label;
}

QString outcomeWord(FleetOutcome outcome)
{
    switch (outcome) {
    case FleetOutcome::Pending:
        return u"running"_s;
    case FleetOutcome::Answered:
        return u"answered"_s;
    case FleetOutcome::NoAnswer:
        return u"no answer"_s;
    case FleetOutcome::PasswordRefused:
        return u"password refused"_s;
    case FleetOutcome::NoPassword:
        return u"no password"_s;
    case FleetOutcome::NoSocket:
        return u"unreachable"_s;
    }
    return {};
}

QString fleetSummary(const QList<FleetResult>& results)
{
    QMap<FleetOutcome, int> counts;
    for (const FleetResult& r : results) {
        ++counts[r.outcome];
    }
    QString text =
        u"%1 of %2 answered"_s.arg(counts.value(FleetOutcome::Answered)).arg(results.size());
    // Only outcomes that occurred are added, in this fixed order: two answers, one refusal and one
    // server still running give "2 of 4 answered; 1 password refused; 1 running".
    for (const FleetOutcome outcome :
         {FleetOutcome::NoAnswer, FleetOutcome::PasswordRefused, FleetOutcome::NoPassword,
          FleetOutcome::NoSocket, FleetOutcome::Pending}) {
        if (counts.value(outcome) > 0) {
            text += u"; %1 %2"_s.arg(counts.value(outcome)).arg(outcomeWord(outcome));
        }
    }
    return text;
}

// What the run holds for one server. `own` is set only when the run made the link itself; `link`
// points to whichever link is used and turns null if that link is destroyed. `key` picks out this
// part's operation on a line that others may share.
struct FleetRun::Part
{
    FleetTarget target;
    std::unique_ptr<RconLink> own;
    QPointer<RconLink> link;
    QString key;
};

FleetRun::FleetRun(DialogService& dialogs, const Clock& clock, QObject* parent)
    : QObject(parent), m_dialogs(dialogs), m_clock(clock)
{}

FleetRun::~FleetRun()
{
    // The operations still running end here, each at its wait, before their links go.
    for (const auto& part : m_parts) {
        // A target that ended for want of a password may never have been given a link.
        if (!part->link) {
            continue;
        }
        // A link of the run's own carries nothing but this run's work, so its waits can all be
        // dropped. On a shared or pooled line another operation may be running, so only one with
        // this part's key is cancelled; one still queued finds the run gone at its turn and
        // returns.
        if (part->own) {
            part->own->abandonWaits();
        } else if (part->link->exchange().runningKey() == part->key) {
            part->link->exchange().cancelRunning();
        }
    }
}

void FleetRun::useLink(RconLink* link, const QString& host, quint16 port)
{
    m_shared.append(Shared{link, host, port});
}

void FleetRun::useLinks(FleetLinks* pool)
{
    m_pool = pool;
}

void FleetRun::start(const QList<FleetTarget>& targets, const QString& command)
{
    m_command = command;
    begin(targets);
}

void FleetRun::startStatus(const QList<FleetTarget>& targets)
{
    // Set before begin(), because runPart() reads it to skip the password check and to choose the
    // query over the command.
    m_status = true;
    begin(targets);
}

void FleetRun::begin(const QList<FleetTarget>& targets)
{
    m_startMs = m_clock.nowMs();
    const int run = nextRunNumber();
    for (const FleetTarget& target : targets) {
        FleetResult result;
        result.label = target.label;
        result.host = target.host;
        result.port = target.port;
        m_results.append(result);
        auto part = std::make_unique<Part>();
        part->target = target;
        // The part is not in m_parts yet, so its size is this part's index: the third target of
        // run 7 gets "fleet 7 2".
        part->key = u"fleet %1 %2"_s.arg(run).arg(m_parts.size());
        // A shared link that has been destroyed is passed over, and the last match wins if several
        // were given for one address.
        for (const Shared& shared : std::as_const(m_shared)) {
            if (shared.link && shared.port == target.port &&
                shared.host.compare(target.host, Qt::CaseInsensitive) == 0) {
                part->link = shared.link;
            }
        }
        m_parts.push_back(std::move(part));
    }
    if (m_limitMs > 0) {
        m_limitTimer = new ClockTimer(m_clock, this);
        m_limitTimer->setInterval(static_cast<int>(m_limitMs));
        connect(m_limitTimer, &ClockTimer::timeout, this, &FleetRun::timeUp);
        m_limitTimer->start();
    }
    // Starts only once every result exists. A part can end at once, and checkFinished() would
    // otherwise take a half-filled list for a finished run.
    for (int i = 0; i < static_cast<int>(m_parts.size()); ++i) {
        runPart(i);
    }
    // With no targets end() is not called at all, so finished() comes from this call.
    checkFinished();
}

void FleetRun::runPart(int index)
{
    Part& part = *m_parts[static_cast<size_t>(index)];
    // A missing and an empty password count alike. This holds for a target on the caller's link
    // too, although that link has its own password source.
    if (!m_status && (!part.target.password || part.target.password->isEmpty())) {
        end(index, FleetOutcome::NoPassword, u"Not saved with a password: nothing was sent"_s);
        return;
    }
    // A link not the connected one's: opened here, if it is not open already.
    const bool own = !part.link;
    // A caller's link found in begin() comes first, then the pool's, then one made for this run
    // alone.
    if (own && m_pool) {
        part.link = &m_pool->linkFor(part.target.host, part.target.port,
                                     part.target.password.value_or(QString()));
    } else if (own) {
        part.own = std::make_unique<RconLink>(m_dialogs, m_clock);
        part.own->setPasswordSource(
            [target = part.target] { return target.password.value_or(QString()); });
        part.link = part.own.get();
    }
    // Pooled links stay open for later runs and the caller's link is not this run's to close.
    const bool closeAfter = own && !m_pool;
    RconLink* link = part.link;
    // Connected before the request, so that an early end is not missed. The line reports other
    // operations too, hence the key check; a finished one has already given its own result through
    // end().
    connect(
        &link->exchange(), &Exchange::operationEnded, this,
        [this, index, key = part.key](const QString& ended, const QString&, Exchange::Ended how) {
            if (ended != key || how == Exchange::Ended::Finished) {
                return;
            }
            end(index, FleetOutcome::NoAnswer,
                how == Exchange::Ended::NotRun ? u"Not run: the connection ended"_s
                                               : u"Stopped before an answer came"_s);
        });
    // The operation can outlive the run on a shared line, so it holds a guarded pointer to the run
    // and copies of what it needs to send.
    const QPointer<FleetRun> self(this);
    const QString command = m_command;
    const FleetTarget target = part.target;
    const bool status = m_status;
    link->exchange().request(
        part.key, m_label,
        [self, index, link, own, closeAfter, command, target, status]() -> QCoro::Task<void> {
            // Its turn may come after cancel() or timeUp() has ended this server, or after the run
            // is gone; nothing is sent then.
            if (!self || self->m_results.at(index).outcome != FleetOutcome::Pending) {
                co_return;
            }
            if (own && !link->isOpen()) {
                const QString error = co_await link->open(target.host, target.port);
                // The run may be destroyed during a wait, so `self` is tested again after waiting
                // and before it is used.
                if (!self) {
                    co_return;
                }
                if (!error.isEmpty()) {
                    self->end(index, FleetOutcome::NoSocket, error);
                    co_return;
                }
            }
            // (Two co_awaits in one conditional expression lose their results in GCC 12.)
            RconLink::Reply reply;
            if (status) {
                reply = co_await link->askStatus(kStatusAttempts);
            } else {
                reply = co_await link->sendOnce(command, true);
            }
            if (closeAfter) {
                link->close();
            }
            if (!self) {
                co_return;
            }
            switch (reply.outcome) {
            case RconLink::Outcome::Answered:
                if (status) {
                    // Stored before end(), which emits serverEnded(), so a listener finds the
                    // glance in place. The parser takes bytes, so the text is turned back into
                    // Windows-1252.
                    self->m_results[index].glance = parseServerGlance(Cp1252::encode(reply.text));
                    self->end(index, FleetOutcome::Answered, reply.text);
                } else if (PasswordRefusal::refused(reply.text)) {
                    self->end(index, FleetOutcome::PasswordRefused, reply.text.trimmed());
                } else {
                    self->end(index, FleetOutcome::Answered, reply.text);
                }
                break;
            case RconLink::Outcome::NoAnswer:
                self->end(index, FleetOutcome::NoAnswer, u"No answer"_s);
                break;
            case RconLink::Outcome::TooLong:
                self->end(index, FleetOutcome::NoAnswer, u"Too long for the game: not sent"_s);
                break;
            case RconLink::Outcome::NotOpen:
            case RconLink::Outcome::NoRoute:
            case RconLink::Outcome::SendFailed:
                self->end(index, FleetOutcome::NoSocket,
                          reply.outcome == RconLink::Outcome::NoRoute ? u"No route to the server"_s
                                                                      : link->lastSendError().text);
                break;
            }
        });
}

void FleetRun::end(int index, FleetOutcome outcome, const QString& text)
{
    FleetResult& result = m_results[index];
    // The first outcome stands. A late answer, or the cancellation that follows a time limit,
    // changes nothing and emits nothing.
    if (result.outcome != FleetOutcome::Pending) {
        return;
    }
    result.outcome = outcome;
    result.text = text;
    result.elapsedMs = m_clock.nowMs() - m_startMs;
    Q_EMIT serverEnded(index);
    checkFinished();
}

void FleetRun::checkFinished()
{
    // Several calls can find nothing pending; m_finishQueued lets only the first one queue the
    // signal.
    if (m_finished || m_finishQueued ||
        std::any_of(m_results.cbegin(), m_results.cend(),
                    [](const FleetResult& r) { return r.outcome == FleetOutcome::Pending; })) {
        return;
    }
    m_finishQueued = true;
    if (m_limitTimer) {
        m_limitTimer->stop();
    }
    // Put off to the event loop so that a caller can still connect after start() returns, even
    // when every part ended at once. The timer is bound to this object, so a deleted run emits
    // nothing.
    QTimer::singleShot(0, this, [this] {
        m_finished = true;
        Q_EMIT finished();
    });
}

void FleetRun::cancel()
{
    for (int i = 0; i < static_cast<int>(m_parts.size()); ++i) {
        const Part& part = *m_parts[static_cast<size_t>(i)];
        if (m_results.at(i).outcome != FleetOutcome::Pending) {
            continue;
        }
        // A part still queued behind another operation is not the running one, so that other
        // operation is left alone; this part's result ends now and its operation returns at its
        // turn.
        if (part.link && part.link->exchange().runningKey() == part.key) {
            part.link->exchange().cancelRunning();
        }
        end(i, FleetOutcome::NoAnswer, u"Stopped before an answer came"_s);
    }
}

void FleetRun::timeUp()
{
    if (m_limitTimer) {
        m_limitTimer->stop();
    }
    for (int i = 0; i < static_cast<int>(m_parts.size()); ++i) {
        const Part& part = *m_parts[static_cast<size_t>(i)];
        if (m_results.at(i).outcome != FleetOutcome::Pending) {
            continue;
        }
        // Ended before the cancellation: cancelling may report back through operationEnded, and
        // its "Stopped" text would otherwise take the place of the time limit's.
        end(i, FleetOutcome::NoAnswer, u"No answer within the time limit"_s);
        if (part.link && part.link->exchange().runningKey() == part.key) {
            part.link->exchange().cancelRunning();
        }
    }
}

QList<FleetTarget> savedTargets(const SavedServers& saved)
{
    QList<FleetTarget> targets;
    for (qsizetype i = 0; i < saved.size(); ++i) {
        const std::optional<SavedServers::Pick> pick = saved.pick(i);
        // Skipped entries leave no gap, so a target's index can differ from its index in the saved
        // list.
        if (!pick) {
            continue;
        }
        FleetTarget target;
        target.label = saved.label(i);
        target.host = pick->server.trimmed();
        target.port = static_cast<quint16>(pick->port.trimmed().toUInt());
        // An empty password is left as nullopt, which a command run ends as NoPassword.
        if (!pick->password.isEmpty()) {
            target.password = pick->password;
        }
        targets.append(target);
    }
    return targets;
}
