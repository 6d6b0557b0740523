#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>

// Cuts the bytes of a growing log into whole lines. The last line stays here
// until its line feed comes, however many reads it takes; a line longer than
// MaxLine is cut there (a log that never writes a line feed cannot fill the
// memory).
class LogSplitter
{
public:
    static constexpr qsizetype MaxLine = qsizetype{64} * 1024;

    // The whole lines the bytes complete, without their line feed (nor a
    // carriage return before it).
    QList<QByteArray> feed(QByteArrayView bytes);
    // Bytes of an unfinished line held back.
    const QByteArray& pending() const { return m_pending; }
    // Forgets the unfinished line: the file it came from is gone.
    void reset();
    // Drops everything up to and including the next line feed: a read that
    // starts inside a line (after a skipped gap) gives no half line.
    void skipToNextLine() { m_skipping = true; }
    bool skipping() const { return m_skipping; }

private:
    QByteArray m_pending;
    bool m_skipping = false;
};
