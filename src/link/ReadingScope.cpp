#include "link/ReadingScope.h"

#include "link/Outputs.h"
#include "link/RconLink.h"
#include "link/SharedState.h"

ReadingScope::ReadingScope(RconLink& link, SharedState& state, Outputs& outputs,
                           const QString& progress)
    : m_capture(link.CaptureMode), m_busy(state.ExchangeBusy), m_outputs(outputs)
{
    m_outputs.ShowProgress(progress, ProgressMode::Replace);
}

ReadingScope::~ReadingScope()
{
    m_outputs.ShowProgress(QString(), ProgressMode::Replace);
}
