/*
 * Sends an operation's commands one at a time, waiting for each reply before the next goes out,
 * and stops at the first failure. The connection check stands apart, so a caller makes it before
 * running steps. Progress and log lines go to the outputs, while a failure goes back as false.
 */
#include "link/CommandRunner.h"

#include "common/CommonBoxes.h"
#include "link/Outputs.h"
#include "link/RconLink.h"
#include "protocol/CommandKind.h"
#include "state/SharedState.h"

#include <QCoroTask>
#include <QScopeGuard>

using namespace Qt::StringLiterals;

CommandRunner::CommandRunner(RconLink& link, const SharedState& state, Outputs& outputs,
                             DialogService& dialogs)
    : m_link(link), m_state(state), m_outputs(outputs), m_dialogs(dialogs)
{}

bool CommandRunner::requireConnection()
{
    if (m_state.connected()) {
        return true;
    }
    // A box queued here opens after the running operation finishes, and is dropped if that
    // operation is cancelled.
    if (m_link.exchange().runningNow()) {
        m_link.exchange().showAfter(CommonBoxes::notConnected());
    } else {
        showBox(m_dialogs, CommonBoxes::notConnected());
    }
    return false;
}

QCoro::Task<bool> CommandRunner::run(QList<CommandStep> steps)
{
    const qsizetype count = steps.size();
    // Clears the progress text on every way out, including an early false or an exception thrown
    // through a wait.
    const auto cleared = qScopeGuard([this, count] {
        if (count > 1) {
            m_outputs.showStep(QString());
        }
    });
    for (qsizetype i = 0; i < count; ++i) {
        // The list is held by value in the coroutine, so this reference stays good across the
        // waits below.
        const CommandStep& step = steps.at(i);
        if (count > 1) {
            m_outputs.showStep(u"command %1 of %2: %3"_s.arg(i + 1).arg(count).arg(step.command));
        }
        // Two statements rather than one conditional: GCC 12 destroys the
        // result of a co_await inside ?: twice.
        RconLink::Reply reply;
        if (step.fireAndForget) {
            reply = co_await m_link.sendOnce(step.command, step.quiet);
        } else {
            reply = co_await m_link.sendinfo(step.command, step.quiet);
        }
        const bool unanswered = reply.outcome == RconLink::Outcome::NoAnswer;
        // A set sent once needs no answer to count (the latched game type); a
        // command that acts does: without one nobody knows it was done.
        const bool setSentOnce = step.fireAndForget && unanswered &&
                                 CommandKind::of(step.command) == CommandKind::Kind::Question;
        // Earlier steps stay done: if the second of three fails, the first is already logged and
        // the third is never sent. An unanswered question sent once passes on and still gets its
        // log line.
        if (!reply.answered() && !setSentOnce) {
            if (step.fireAndForget && unanswered) {
                m_outputs.AddMessageLog(noAnswerLine(step.command));
            }
            co_return false;
        }
        if (step.waitBeforeLog > 0) {
            co_await m_link.WaitSeconds(step.waitBeforeLog);
        }
        if (!step.logLine.isEmpty()) {
            m_outputs.AddMessageLog(step.logLine);
        }
        if (step.waitAfterLog > 0) {
            co_await m_link.WaitSeconds(step.waitAfterLog);
        }
    }
    // An empty list also ends here, as true.
    co_return true;
}

QString CommandRunner::noAnswerLine(const QString& command)
{
    return u"The server did not answer \"%1\": it may or may not have done it"_s.arg(command);
}
