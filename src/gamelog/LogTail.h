#pragma once

#include "gamelog/LogEvent.h"
#include "gamelog/LogSource.h"

#include <QList>
#include <QObject>
#include <QString>

#include <memory>

class QThread;
class TailWorker;

// Follows one server's game log: a thread of its own keeps one connection to
// the host and reads, every poll, what was written since the last read.
// - An unfinished last line is held until its line feed comes.
// - A file shorter than what was read (rotated or truncated) is a new file,
//   read from its start.
// - At the start and after a lost connection, at most the last GapBytes are
//   read; what is skipped is said.
// - A failure (login, trust, a missing file, the network) is said once, in
//   words, and the tail tries again by itself after a pause that grows.
// Its signals arrive on the thread that made it.
class LogTail : public QObject
{
    Q_OBJECT

public:
    struct Options
    {
        int pollMs = 1000;
        int firstPauseMs = 1000;
        int longestPauseMs = 60000;
        qint64 gapBytes = qint64{64} * 1024;
        // A connection lost for longer than this is a gap: what was written
        // meanwhile is skipped down to the last gapBytes. A shorter loss is
        // read whole, from where the last read ended.
        int gapAfterMs = 60000;
        // Where to start reading: -1 at the end's last GapBytes.
        qint64 startOffset = -1;
        // Events are handed over in batches of at most this many.
        int batch = 500;
    };

    LogTail(LogSource source, Options options, QObject* parent = nullptr);
    ~LogTail() override;

    void start();
    // Ends the transfer under way (at the next block of bytes) and the thread.
    void stop();
    bool running() const;
    const LogSource& source() const { return m_source; }

    // libcurl's own set-up, once per process, before any thread uses it.
    static void initialiseOnce();

Q_SIGNALS:
    void eventsRead(const QList<LogEvent>& events);
    // Whole lines read, counted (for the benchmarks and the status line).
    void linesRead(qint64 lines, qint64 offset);
    // Every read that ended well, with the offset it reached.
    void polled(qint64 offset);
    // A failure, said once until it changes or a read succeeds again.
    void failed(const QString& words);
    // After each failed try: the pause before the next one, which grows.
    void retrying(int pauseMs);
    // The first good read after a failure.
    void recovered();
    // Said once when it happens: a skipped gap, a file begun anew.
    void noted(const QString& words);
    // SFTP with no pinned key: the server's key, for the user to trust.
    void hostKeyUnknown(const QString& sha256);
    // FTPS: a certificate the system does not trust, with the pin that would
    // trust it and the subject it names.
    void certificateUntrusted(const QString& pin, const QString& subject);

private:
    LogSource m_source;
    Options m_options;
    QThread* m_thread = nullptr;
    TailWorker* m_worker = nullptr;
};
