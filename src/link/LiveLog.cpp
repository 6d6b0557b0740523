/*
 * Each append goes through write(), which works out the dated path anew, so a record that runs
 * past midnight goes on in the next day's file.
 */
#include "link/LiveLog.h"

#include <QDir>

using namespace Qt::StringLiterals;

void LiveLog::start(const QString& folder)
{
    // A CR held back from the old folder's text must not open the new folder's file.
    if (folder != m_folder) {
        m_heldReturn = false;
    }
    m_folder = folder;
}

QString LiveLog::path() const
{
    return QDir(m_folder).filePath(LogFiles::baseName(m_record) + u".log"_s);
}

LogFiles::Result LiveLog::appendPaneText(const QString& text)
{
    if (!isOn() || text.isEmpty()) {
        return {};
    }
    QString out = m_heldReturn ? u"\r"_s + text : text;
    // "a\r" writes "a" and holds the CR; "\nb" then goes out as "\r\nb", without a stray second
    // CR.
    m_heldReturn = out.endsWith(u'\r');
    if (m_heldReturn) {
        out.chop(1);
    }
    out.replace(u"\r\n"_s, u"\n"_s);
    out.replace(u'\n', u"\r\n"_s);
    return out.isEmpty() ? LogFiles::Result{} : write(out);
}

LogFiles::Result LiveLog::appendLine(const QString& line)
{
    if (!isOn()) {
        return {};
    }
    return write(line + u"\r\n"_s);
}

LogFiles::Result LiveLog::endRecord()
{
    if (!isOn()) {
        return {};
    }
    m_heldReturn = false;
    return write(m_record == LogFiles::Record::Rcon ? u"\r\n"_s : QString());
}

LogFiles::Result LiveLog::write(const QString& text)
{
    LogFiles::Result result = LogFiles::append(path(), text);
    if (!result.ok) {
        m_failed = true;
    }
    return result;
}
