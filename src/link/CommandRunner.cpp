#include "link/CommandRunner.h"

#include "common/CommonBoxes.h"
#include "link/Outputs.h"
#include "link/RconLink.h"
#include "link/SharedState.h"

CommandRunner::CommandRunner(RconLink& link, const SharedState& state, Outputs& outputs,
                             DialogService& dialogs)
    : m_link(link), m_state(state), m_outputs(outputs), m_dialogs(dialogs)
{}

bool CommandRunner::requireConnection()
{
    if (m_state.connected()) {
        return true;
    }
    showBox(m_dialogs, CommonBoxes::notConnected());
    return false;
}

bool CommandRunner::run(const QList<CommandStep>& steps)
{
    for (const CommandStep& step : steps) {
        m_link.SkipWait = step.fireAndForget;
        const RconLink::Outcome outcome = m_link.sendinfo(step.command, step.quiet);
        const bool done = step.fireAndForget ? outcome == RconLink::Outcome::FireAndForget
                                             : outcome == RconLink::Outcome::Answered;
        if (!done) {
            return false;
        }
        if (step.waitBeforeLog > 0) {
            m_link.WaitSeconds(step.waitBeforeLog);
        }
        if (!step.logLine.isEmpty()) {
            m_outputs.AddMessageLog(step.logLine);
        }
        if (step.waitAfterLog > 0) {
            m_link.WaitSeconds(step.waitAfterLog);
        }
    }
    return true;
}
