/*
 * Joins the chunks of successive reads into lines. m_pending carries an unfinished line from one
 * feed() to the next, and m_skipping throws bytes away up to a line feed.
 */
#include "gamelog/LogSplitter.h"

QList<QByteArray> LogSplitter::feed(QByteArrayView bytes)
{
    QList<QByteArray> lines;
    while (!bytes.isEmpty()) {
        const qsizetype feedAt = bytes.indexOf('\n');
        if (m_skipping) {
            if (feedAt < 0) {
                return lines;
            }
            m_skipping = false;
            bytes = bytes.sliced(feedAt + 1);
            continue;
        }
        if (feedAt < 0) {
            m_pending += bytes;
            if (m_pending.size() >= MaxLine) {
                lines.append(m_pending.first(MaxLine));
                m_pending.remove(0, MaxLine);
            }
            return lines;
        }
        QByteArray line = m_pending;
        // "a\r\n\nb" gives "a" and an empty line and holds "b" back. The '\r' is looked for after
        // joining, since it may have come with an earlier chunk.
        line.append(bytes.first(feedAt));
        m_pending.clear();
        if (line.endsWith('\r')) {
            line.chop(1);
        }
        while (line.size() > MaxLine) {
            lines.append(line.first(MaxLine));
            line.remove(0, MaxLine);
        }
        lines.append(line);
        bytes = bytes.sliced(feedAt + 1);
    }
    return lines;
}

void LogSplitter::reset()
{
    m_pending.clear();
    m_skipping = false;
}
