/*
 * Construction raises the capture before the progress text appears; the destructor body blanks
 * that text before m_capture is destroyed.
 */
#include "link/ReadingScope.h"

#include "link/Outputs.h"
#include "link/RconLink.h"

ReadingScope::ReadingScope(RconLink& link, Outputs& outputs, const QString& progress)
    : m_capture(link.capturing()), m_outputs(outputs)
{
    m_outputs.ShowProgress(progress, ProgressMode::Replace);
}

ReadingScope::~ReadingScope()
{
    m_outputs.ShowProgress(QString(), ProgressMode::Replace);
}
