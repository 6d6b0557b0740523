/*
 * Follows a remote log file over FTP, FTPS or SFTP on a thread of its own. LogTail is the caller's
 * side: it starts the thread, passes the worker's signals on and joins the thread in stop().
 * TailWorker polls on a single-shot timer: it finds its place in the file, reads the bytes after
 * m_offset, has them cut into lines and parsed, and sends the events in batches. A failure drops
 * the connection and tries again after a growing pause. The worker's state belongs to its thread,
 * except for the atomic `stopping`.
 */
#include "gamelog/LogTail.h"

#include "gamelog/LogLineReader.h"
#include "gamelog/LogSplitter.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLibrary>
#include <QSslCertificate>
#include <QSslKey>
#include <QThread>
#include <QTimer>

#include <curl/curl.h>

#include <atomic>
#include <mutex>

namespace {

// libcurl is loaded when the first tail is made, not with the program: what
// it brings (TLS, SSH, Kerberos, LDAP and the rest) would otherwise be mapped
// at every start, whether a log is read or not.
struct CurlApi
{
    // These stay null until api() has resolved them, so `error` has to be looked at before any of
    // them is called.
    CURLcode (*global_init)(long) = nullptr;
    CURL* (*easy_init)() = nullptr;
    CURLcode (*easy_setopt)(CURL*, CURLoption, ...) = nullptr;
    CURLcode (*easy_perform)(CURL*) = nullptr;
    CURLcode (*easy_getinfo)(CURL*, CURLINFO, ...) = nullptr;
    void (*easy_cleanup)(CURL*) = nullptr;
    const char* (*easy_strerror)(CURLcode) = nullptr;
    curl_slist* (*slist_append)(curl_slist*, const char*) = nullptr;
    void (*slist_free_all)(curl_slist*) = nullptr;
    // Why it could not be loaded; empty once it is.
    QString error;
};

template <class F> bool resolve(QLibrary& lib, const char* name, F& into)
{
    // F is deduced from the member passed in, so the address gets exactly the signature declared
    // in CurlApi.
    into = reinterpret_cast<F>(lib.resolve(name));
    return into != nullptr;
}

const CurlApi& api()
{
    // A function-local static is initialised once, even with several threads calling. A failed
    // load is therefore remembered too and not tried again in this process.
    static const CurlApi loaded = [] {
        CurlApi a;
        // Kept loaded for the rest of the process, as a linked library is.
        auto* lib = new QLibrary(QStringLiteral("curl"), 4);
        if (!lib->load()) {
            a.error = QStringLiteral("libcurl (libcurl4) cannot be loaded: ") + lib->errorString();
            return a;
        }
        // The chain stops at the first symbol that is missing, so errorString() below speaks of
        // that one.
        if (!resolve(*lib, "curl_global_init", a.global_init) ||
            !resolve(*lib, "curl_easy_init", a.easy_init) ||
            !resolve(*lib, "curl_easy_setopt", a.easy_setopt) ||
            !resolve(*lib, "curl_easy_perform", a.easy_perform) ||
            !resolve(*lib, "curl_easy_getinfo", a.easy_getinfo) ||
            !resolve(*lib, "curl_easy_cleanup", a.easy_cleanup) ||
            !resolve(*lib, "curl_easy_strerror", a.easy_strerror) ||
            !resolve(*lib, "curl_slist_append", a.slist_append) ||
            !resolve(*lib, "curl_slist_free_all", a.slist_free_all)) {
            // Pointers already resolved are dropped again: either the whole table can be used or
            // `error` is set.
            a = CurlApi{};
            a.error = QStringLiteral("libcurl (libcurl4) lacks what the game log needs: ") +
                      lib->errorString();
        }
        return a;
    }();
    return loaded;
}

} // namespace

namespace {

QString sizeText(qint64 bytes)
{
    // A unit gives way to the next at ten of the larger one, and division rounds down: 10239 is
    // "10239 bytes", 10240 is "10 KiB", 1048576 is "1024 KiB" and 10485760 is "10 MiB".
    constexpr qint64 KiB = 1024;
    if (bytes < 10 * KiB) {
        return QStringLiteral("%1 bytes").arg(bytes);
    }
    if (bytes < 10 * KiB * KiB) {
        return QStringLiteral("%1 KiB").arg(bytes / KiB);
    }
    return QStringLiteral("%1 MiB").arg(bytes / (KiB * KiB));
}

} // namespace

// Lives on the tail's thread; every libcurl call is made there.
class TailWorker : public QObject
{
    Q_OBJECT

public:
    // Runs on the creator's thread, so it only stores values. A negative start offset means no
    // place yet, and place() then chooses one.
    TailWorker(LogSource source, LogTail::Options options)
        : m_source(std::move(source)), m_options(options), m_offset(options.startOffset),
          m_pauseMs(options.firstPauseMs)
    {}
    ~TailWorker() override { closeHandle(); }

    void begin()
    {
        // The timer is made here and not in the constructor because a QTimer must be started from
        // the thread it lives in.
        m_timer = new QTimer(this);
        // Single-shot: each poll starts the timer again at its end, so a slow transfer cannot
        // overlap the next one.
        m_timer->setSingleShot(true);
        connect(m_timer, &QTimer::timeout, this, &TailWorker::poll);
        m_checkSize = true;
        m_timer->start(0);
    }
    void end()
    {
        // The timer is null when the thread was stopped before begin() ran.
        if (m_timer) {
            m_timer->stop();
        }
        closeHandle();
    }

    // Set by LogTail::stop() from another thread while a transfer may be blocking this one; a
    // queued call could not get through then, so the libcurl callbacks look at this flag.
    std::atomic<bool> stopping{false};

Q_SIGNALS:
    void eventsRead(const QList<LogEvent>& events);
    // Both are running values: `lines` counts every line since the worker was made, also those
    // that gave no event.
    void linesRead(qint64 lines, qint64 offset);
    void polled(qint64 offset);
    void failed(const QString& words);
    void recovered();
    void retrying(int pauseMs);
    void noted(const QString& words);
    void hostKeyUnknown(const QString& sha256);
    void certificateUntrusted(const QString& pin, const QString& subject);

private:
    // libcurl takes a plain C function, so the worker comes in through `self`. Returning fewer
    // bytes than were handed over makes libcurl abort the transfer, which is how a stop ends a
    // read in progress.
    static size_t onBytes(char* data, size_t size, size_t count, void* self)
    {
        auto* w = static_cast<TailWorker*>(self);
        const size_t n = size * count;
        if (w->stopping) {
            return 0;
        }
        if (w->m_sizing) {
            // A size query's pseudo-headers (FTP's "Content-Length: …").
            return n;
        }
        w->take(QByteArrayView(data, static_cast<qsizetype>(n)));
        return n;
    }
    static int onProgress(void* self, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
    {
        // A value other than 0 aborts the transfer. libcurl calls this also while no data arrives,
        // so a stop need not wait for the next bytes or a timeout.
        return static_cast<TailWorker*>(self)->stopping ? 1 : 0;
    }
    static int onHostKey(void* self, int, const char* key, size_t length)
    {
        auto* w = static_cast<TailWorker*>(self);
        // The raw key is hashed into the form of hostKeyPin: 32 bytes give 44 base64 characters,
        // the last a '=', which is cut off to leave 43.
        const QByteArray digest = QCryptographicHash::hash(
            QByteArrayView(key, static_cast<qsizetype>(length)), QCryptographicHash::Sha256);
        QString seen = QString::fromLatin1(digest.toBase64());
        while (seen.endsWith(u'=')) {
            seen.chop(1);
        }
        // Kept even when the key is refused, since words() shows it and fail() hands it out to be
        // pinned.
        w->m_seenHostKey = seen;
        // With no pin the answer is always a mismatch, so the first connection ends before any
        // login and fail() can report the key.
        return !w->m_source.hostKeyPin.isEmpty() && seen == w->m_source.hostKeyPin
                   ? CURLKHMATCH_OK
                   : CURLKHMATCH_MISMATCH;
    }

    void take(QByteArrayView bytes)
    {
        // Counts every byte received, also those of an unfinished line the splitter still holds.
        // The next read thus starts right behind them and completes that line.
        m_offset += bytes.size();
        m_readNow += bytes.size();
        const QList<QByteArray> lines = m_splitter.feed(bytes);
        if (lines.isEmpty()) {
            return;
        }
        // Lines that come in one chunk share one reading time.
        const QDateTime now = QDateTime::currentDateTimeUtc();
        for (const QByteArray& line : lines) {
            ++m_lines;
            if (auto e = LogLineReader::read(line)) {
                e->readAt = now;
                m_batch.append(std::move(*e));
                // A long backlog goes out in pieces while the transfer is still running;
                // readFrom() flushes what is left over.
                if (m_batch.size() >= m_options.batch) {
                    flush();
                }
            }
        }
    }
    void flush()
    {
        if (!m_batch.isEmpty()) {
            // The receiver gets its own copy of the list, so clearing it here does not touch what
            // was sent.
            Q_EMIT eventsRead(m_batch);
            m_batch.clear();
        }
    }

    void closeHandle()
    {
        // May be called repeatedly: the pointer is cleared, and the next handle() makes a new
        // handle with a new connection.
        if (m_curl) {
            api().easy_cleanup(m_curl);
            m_curl = nullptr;
        }
    }

    CURL* handle()
    {
        // The handle is kept between polls, so the connection and login are reused. Its options
        // last from one transfer to the next, which is why each method that changes one for itself
        // puts it back.
        if (m_curl) {
            return m_curl;
        }
        m_curl = api().easy_init();
        CURL* h = m_curl;
        // libcurl copies string options, so these temporaries may go at the end of the statement.
        api().easy_setopt(h, CURLOPT_URL, m_source.url().toUtf8().constData());
        api().easy_setopt(h, CURLOPT_USERNAME, m_source.user.toUtf8().constData());
        // Without this libcurl may use signals for timeouts, which does not work in a program with
        // several threads.
        api().easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
        api().easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, 10000L);
        // A server that stops sending in the middle of a read is given up on.
        api().easy_setopt(h, CURLOPT_LOW_SPEED_LIMIT, 1L);
        // Together with the limit above: less than 1 byte a second for 20 seconds ends the
        // transfer with an error.
        api().easy_setopt(h, CURLOPT_LOW_SPEED_TIME, 20L);
        api().easy_setopt(h, CURLOPT_WRITEFUNCTION, &TailWorker::onBytes);
        api().easy_setopt(h, CURLOPT_WRITEDATA, this);
        api().easy_setopt(h, CURLOPT_XFERINFOFUNCTION, &TailWorker::onProgress);
        api().easy_setopt(h, CURLOPT_XFERINFODATA, this);
        // libcurl calls the progress function only when progress is switched on, and stopping
        // relies on that call.
        api().easy_setopt(h, CURLOPT_NOPROGRESS, 0L);
        // libcurl writes into this member for as long as the handle exists; the destructor closes
        // the handle before the member goes.
        api().easy_setopt(h, CURLOPT_ERRORBUFFER, m_error);
        api().easy_setopt(h, CURLOPT_PROTOCOLS_STR, "ftp,sftp");
        switch (m_source.protocol) {
        case LogSource::Protocol::Ftp:
            api().easy_setopt(h, CURLOPT_PASSWORD, m_source.password.toUtf8().constData());
            break;
        case LogSource::Protocol::Ftps:
            api().easy_setopt(h, CURLOPT_PASSWORD, m_source.password.toUtf8().constData());
            // Demands TLS for login and data alike. A server without it gives CURLE_USE_SSL_FAILED
            // and is not sent the password in the clear.
            api().easy_setopt(h, CURLOPT_USE_SSL, static_cast<long>(CURLUSESSL_ALL));
            if (!m_source.certificatePin.isEmpty()) {
                // A pinned key is trusted for itself: the host's own certificate
                // is usually one no authority signed.
                api().easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 0L);
                api().easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 0L);
                api().easy_setopt(h, CURLOPT_PINNEDPUBLICKEY,
                                  m_source.certificatePin.toLatin1().constData());
            }
            break;
        case LogSource::Protocol::Sftp:
            if (m_source.keyFile.isEmpty()) {
                api().easy_setopt(h, CURLOPT_PASSWORD, m_source.password.toUtf8().constData());
                // Keyboard-interactive is allowed beside the password method because some SSH
                // servers ask for the password only that way.
                api().easy_setopt(h, CURLOPT_SSH_AUTH_TYPES,
                                  static_cast<long>(CURLSSH_AUTH_PASSWORD | CURLSSH_AUTH_KEYBOARD));
            } else {
                api().easy_setopt(h, CURLOPT_SSH_AUTH_TYPES,
                                  static_cast<long>(CURLSSH_AUTH_PUBLICKEY));
                api().easy_setopt(h, CURLOPT_SSH_PRIVATE_KEYFILE,
                                  QFile::encodeName(m_source.keyFile).constData());
                api().easy_setopt(
                    h, CURLOPT_SSH_PUBLIC_KEYFILE,
                    QFile::encodeName(m_source.keyFile + QStringLiteral(".pub")).constData());
                // The key file's passphrase, if it has one.
                api().easy_setopt(h, CURLOPT_KEYPASSWD, m_source.password.toUtf8().constData());
            }
            api().easy_setopt(h, CURLOPT_SSH_HOSTKEYFUNCTION, &TailWorker::onHostKey);
            api().easy_setopt(h, CURLOPT_SSH_HOSTKEYDATA, this);
            break;
        }
        return h;
    }

    // The file's size (-1 when it cannot be had), on the kept connection.
    CURLcode querySize(qint64& size)
    {
        CURL* h = handle();
        // While this is set onBytes() drops what it gets; otherwise the header text of a size
        // query would be counted and parsed as log lines.
        m_sizing = true;
        api().easy_setopt(h, CURLOPT_NOBODY, 1L);
        // A read may have left its resume offset on the handle; the size wanted is that of the
        // whole file.
        api().easy_setopt(h, CURLOPT_RESUME_FROM_LARGE, static_cast<curl_off_t>(0));
        m_error[0] = 0;
        const CURLcode code = api().easy_perform(h);
        api().easy_setopt(h, CURLOPT_NOBODY, 0L);
        m_sizing = false;
        // Stays -1 when the server tells no size, so CURLE_OK with a size of -1 is a possible
        // result.
        curl_off_t length = -1;
        api().easy_getinfo(h, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
        size = code == CURLE_OK ? static_cast<qint64>(length) : -1;
        return code;
    }

    static size_t onReply(char* data, size_t size, size_t count, void* self)
    {
        const size_t n = size * count;
        // Gathers the server's replies as one text; ftpSize() splits it once the transfer has
        // ended.
        static_cast<TailWorker*>(self)->m_replies.append(
            QByteArray(data, static_cast<qsizetype>(n)));
        return n;
    }

    // FTP's SIZE of the log, sent by itself on the kept connection from the
    // log's folder (the folder's address with no transfer: libcurl changes to
    // the folder once per connection and then sends only the command).
    CURLcode ftpSize(qint64& size)
    {
        CURL* h = handle();
        QString folder = m_source.url();
        const qsizetype slash = folder.lastIndexOf(u'/');
        folder.truncate(slash + 1);
        QString name = m_source.path.section(u'/', -1);
        // A line break in the name would end the SIZE command and start another one on the control
        // connection.
        name.remove(u'\r');
        name.remove(u'\n');
        curl_slist* command =
            api().slist_append(nullptr, (QStringLiteral("SIZE ") + name).toUtf8().constData());
        m_replies.clear();
        api().easy_setopt(h, CURLOPT_URL, folder.toUtf8().constData());
        api().easy_setopt(h, CURLOPT_NOBODY, 1L);
        api().easy_setopt(h, CURLOPT_POSTQUOTE, command);
        api().easy_setopt(h, CURLOPT_HEADERFUNCTION, &TailWorker::onReply);
        api().easy_setopt(h, CURLOPT_HEADERDATA, this);
        m_error[0] = 0;
        m_sizing = true;
        CURLcode code = api().easy_perform(h);
        m_sizing = false;
        // The handle goes back to reading the log. The command list must be taken off it before it
        // is freed below, because libcurl keeps the pointer and does not copy the list.
        api().easy_setopt(h, CURLOPT_POSTQUOTE, nullptr);
        api().easy_setopt(h, CURLOPT_HEADERFUNCTION, nullptr);
        api().easy_setopt(h, CURLOPT_HEADERDATA, nullptr);
        api().easy_setopt(h, CURLOPT_NOBODY, 0L);
        api().easy_setopt(h, CURLOPT_URL, m_source.url().toUtf8().constData());
        api().slist_free_all(command);
        size = -1;
        const QList<QByteArray> replies = m_replies.split('\n');
        for (const QByteArray& reply : replies) {
            // "213 5120" gives a size of 5120. Without such a reply the size stays -1.
            if (reply.startsWith("213 ")) {
                bool ok = false;
                const qint64 n = reply.mid(4).trimmed().toLongLong(&ok);
                if (ok) {
                    size = n;
                }
            } else if (reply.startsWith("550")) {
                // The server has no such file.
                code = CURLE_REMOTE_FILE_NOT_FOUND;
            }
        }
        return code;
    }

    // Reads from `offset` to the end, or up to `size` when the size is known:
    // a transfer of known length ends with its last byte, where libcurl
    // 7.88 otherwise now and then waits a second for the data connection to
    // close (seen with vsftpd on loopback).
    CURLcode readFrom(qint64 offset, qint64 size = -1)
    {
        CURL* h = handle();
        QByteArray range;
        // A range includes both ends: offset 100 and size 250 ask for "100-249", which is 150
        // bytes. The resume offset is set to 0 so that only the range counts.
        if (size > offset) {
            range = QByteArray::number(offset) + '-' + QByteArray::number(size - 1);
            api().easy_setopt(h, CURLOPT_RESUME_FROM_LARGE, static_cast<curl_off_t>(0));
            api().easy_setopt(h, CURLOPT_RANGE, range.constData());
        } else {
            api().easy_setopt(h, CURLOPT_RESUME_FROM_LARGE, static_cast<curl_off_t>(offset));
        }
        m_error[0] = 0;
        m_readNow = 0;
        const CURLcode code = api().easy_perform(h);
        // A range left on the handle would also limit later transfers.
        api().easy_setopt(h, CURLOPT_RANGE, nullptr);
        // Flushed whatever the result: lines that came before a failure are already counted in
        // m_offset and would not be read again.
        flush();
        return code;
    }

    // Where to start after a connection is made: the last GapBytes at most.
    CURLcode place()
    {
        qint64 size = -1;
        const CURLcode code = querySize(size);
        if (code != CURLE_OK) {
            return code;
        }
        // Cleared only after the query succeeded, so a failed one is made again at the next poll.
        m_checkSize = false;
        if (size < 0) {
            // With no size to go by, a known place is kept and an unknown one becomes the start of
            // the file.
            if (m_offset < 0) {
                m_offset = 0;
            }
            return CURLE_OK;
        }
        // The file is shorter than what was already read, so it is a new one. The held half line
        // belongs to the old file and must not be joined to the new text.
        if (m_offset > size) {
            Q_EMIT noted(
                QStringLiteral("The log at %1 began anew (rotated or truncated): reading it "
                               "from its start.")
                    .arg(m_source.url()));
            m_offset = 0;
            m_splitter.reset();
        }
        // With a gapBytes of 65536 and a log of 1000000 bytes, `from` is 934464. A tail with no
        // place yet then reports 912 KiB skipped and reads the last 64 KiB.
        const qint64 from = qMax<qint64>(0, size - m_options.gapBytes);
        const qint64 here = qMax<qint64>(0, m_offset);
        // A start from an offset given (where an earlier run stopped) reads
        // on from there, however far behind it is.
        const bool gap = m_offset < 0 || (m_lastGoodRead.isValid() &&
                                          m_lastGoodRead.hasExpired(m_options.gapAfterMs));
        if (gap && from > here) {
            if (m_offset >= 0 || from > 0) {
                Q_EMIT noted(
                    QStringLiteral("Skipped %1 of the log at %2 written while it was not "
                                   "read; reading its last %3.")
                        .arg(sizeText(from - here), m_source.url(), sizeText(size - from)));
            }
            m_offset = from;
            m_splitter.reset();
            // Must follow reset(), which clears the skipping flag. The new place is most likely
            // inside a line, whose rest is thrown away.
            m_splitter.skipToNextLine();
        } else if (m_offset < 0) {
            m_offset = 0;
        }
        return CURLE_OK;
    }

    // Puts a result code into words for the user. fail() compares these texts to tell a new
    // failure from a repeated one, so anything that varies in them makes the failure be reported
    // again.
    QString words(CURLcode code) const
    {
        const QString where = m_source.url();
        const QString detail = QString::fromUtf8(m_error).trimmed();
        switch (code) {
        case CURLE_LOGIN_DENIED:
            return QStringLiteral("%1 refused the login of %2: check the user and the password.")
                .arg(LogSource::protocolName(m_source.protocol) + QStringLiteral(" server ") +
                         m_source.host,
                     m_source.user);
        case CURLE_REMOTE_FILE_NOT_FOUND:
            return QStringLiteral("No log file at %1: check the path (g_log names the file, "
                                  "under fs_homepath and fs_game).")
                .arg(where);
        case CURLE_REMOTE_ACCESS_DENIED:
            return QStringLiteral("The server does not let %1 read %2.").arg(m_source.user, where);
        case CURLE_PEER_FAILED_VERIFICATION:
            // The same code stands for an SSH host key and a TLS certificate. The pin tells the
            // cases apart: none yet, or one that does not match.
            if (m_source.protocol == LogSource::Protocol::Sftp) {
                return m_source.hostKeyPin.isEmpty()
                           ? QStringLiteral("The host key of %1 is not trusted yet (SHA256:%2).")
                                 .arg(m_source.host, m_seenHostKey)
                           : QStringLiteral("The host key of %1 (SHA256:%2) is not the one trusted "
                                            "(SHA256:%3): not connecting.")
                                 .arg(m_source.host, m_seenHostKey, m_source.hostKeyPin);
            }
            return m_source.certificatePin.isEmpty()
                       ? QStringLiteral("The certificate of %1 is not trusted: %2")
                             .arg(m_source.host, detail)
                       : QStringLiteral("The certificate of %1 is not the one trusted: not "
                                        "connecting.")
                             .arg(m_source.host);
        case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
            return QStringLiteral("The certificate of %1 is not the one trusted: not connecting.")
                .arg(m_source.host);
        case CURLE_USE_SSL_FAILED:
            return QStringLiteral("%1 does not offer TLS: FTPS cannot be used there.")
                .arg(m_source.host);
        case CURLE_COULDNT_RESOLVE_HOST:
            return QStringLiteral("The host %1 is not known.").arg(m_source.host);
        case CURLE_COULDNT_CONNECT:
            return QStringLiteral("Cannot connect to %1 port %2.")
                .arg(m_source.host)
                .arg(m_source.effectivePort());
        default:
            break;
        }
        QString text = QString::fromUtf8(api().easy_strerror(code));
        // libcurl's detail is added only when it says more than the general text.
        if (!detail.isEmpty() && detail != text) {
            text += QStringLiteral(": ") + detail;
        }
        return QStringLiteral("Reading the log at %1 failed: %2.").arg(where, text);
    }

    void fail(CURLcode code)
    {
        const QString said = words(code);
        // A failure that repeats at each retry is reported once. The questions about keys and
        // certificates hang on the same test, so they too are not asked again at every retry.
        if (said != m_lastFailure) {
            m_lastFailure = said;
            Q_EMIT failed(said);
            if (code == CURLE_PEER_FAILED_VERIFICATION) {
                if (m_source.protocol == LogSource::Protocol::Sftp && !m_seenHostKey.isEmpty() &&
                    m_source.hostKeyPin.isEmpty()) {
                    Q_EMIT hostKeyUnknown(m_seenHostKey);
                } else if (m_source.protocol == LogSource::Protocol::Ftps &&
                           m_source.certificatePin.isEmpty()) {
                    probeCertificate();
                }
            }
        }
        // The connection is made again, and the place found again, next time.
        closeHandle();
        m_checkSize = true;
        // The pause doubles up to the longest: with 1000 and 60000 it goes 1000, 2000, 4000 and so
        // on to 32000, then stays at 60000. A poll that succeeds sets it back.
        m_timer->start(m_pauseMs);
        Q_EMIT retrying(m_pauseMs);
        m_pauseMs = qMin(m_pauseMs * 2, m_options.longestPauseMs);
    }

    // The certificate of a server the system does not trust, read without
    // trusting it, for the user to pin. The probe logs in as nobody with no
    // password: the user's own is never sent to a server not trusted.
    void probeCertificate()
    {
        // A handle of its own: the lax certificate settings below must not reach the one that
        // sends the user's login.
        CURL* h = api().easy_init();
        api().easy_setopt(h, CURLOPT_URL, m_source.url().toUtf8().constData());
        api().easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
        api().easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, 10000L);
        api().easy_setopt(h, CURLOPT_USE_SSL, static_cast<long>(CURLUSESSL_ALL));
        api().easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 0L);
        api().easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 0L);
        // Makes libcurl keep the certificates the server showed, to be read after the transfer.
        api().easy_setopt(h, CURLOPT_CERTINFO, 1L);
        api().easy_setopt(h, CURLOPT_NOBODY, 1L);
        api().easy_setopt(h, CURLOPT_USERNAME, "certificate-probe");
        api().easy_setopt(h, CURLOPT_PASSWORD, "");
        api().easy_setopt(h, CURLOPT_PROTOCOLS_STR, "ftp");
        // The login is refused; the certificate came before it.
        (void)api().easy_perform(h);
        {
            curl_certinfo* info = nullptr;
            api().easy_getinfo(h, CURLINFO_CERTINFO, &info);
            if (info && info->num_of_certs > 0) {
                // The first entry is the server's own certificate, with the chain after it. Its
                // fields are "name:value" texts, and the PEM text starts after the 5 characters of
                // "Cert:".
                for (curl_slist* s = info->certinfo[0]; s; s = s->next) {
                    const QByteArray field(s->data);
                    if (field.startsWith("Cert:")) {
                        const QSslCertificate cert(field.mid(5), QSsl::Pem);
                        const QByteArray key = cert.publicKey().toDer();
                        // A certificate that cannot be read, or whose key Qt cannot give, yields
                        // no pin and no signal.
                        if (!key.isEmpty()) {
                            // Built in the form CURLOPT_PINNEDPUBLICKEY takes, so it can be stored
                            // as certificatePin and handed to libcurl unchanged.
                            const QString pin =
                                QStringLiteral("sha256//") +
                                QString::fromLatin1(
                                    QCryptographicHash::hash(key, QCryptographicHash::Sha256)
                                        .toBase64());
                            Q_EMIT certificateUntrusted(pin, cert.subjectDisplayName());
                        }
                    }
                }
            }
        }
        // Must come last, since `info` points into memory the handle owns.
        api().easy_cleanup(h);
    }

    // One round: find the place if the connection is new, ask the size over FTP, read what is new,
    // report, and start the timer for the next round. Every failure leaves through fail(), which
    // starts the timer itself.
    void poll()
    {
        if (stopping) {
            return;
        }
        if (m_checkSize) {
            const CURLcode code = place();
            if (code != CURLE_OK) {
                fail(code);
                return;
            }
        }
        const qint64 linesBefore = m_lines;
        CURLcode code = CURLE_OK;
        bool idle = false;
        qint64 known = -1;
        if (m_source.protocol != LogSource::Protocol::Sftp) {
            // FTP: the size alone tells whether there is anything to read, in
            // one command on the kept connection.
            qint64 size = -1;
            code = ftpSize(size);
            if (code != CURLE_OK) {
                fail(code);
                return;
            }
            // Looked at on each poll, since a log can be rotated while the connection stays up.
            // After this a size of 0 counts as idle and anything more is read from the start.
            if (size >= 0 && size < m_offset) {
                Q_EMIT noted(
                    QStringLiteral("The log at %1 began anew (rotated or truncated): reading it "
                                   "from its start.")
                        .arg(m_source.url()));
                m_offset = 0;
                m_splitter.reset();
            }
            // An unknown size is not idle: the read is then tried without a known end.
            idle = size >= 0 && size == m_offset;
            known = size;
        }
        if (!idle) {
            code = readFrom(m_offset, known);
        }
        // SFTP asks no size before each read, so a file that has become shorter shows itself here,
        // when libcurl cannot resume at the old offset. The new file is read at once, in the same
        // round.
        if (code == CURLE_BAD_DOWNLOAD_RESUME && !stopping) {
            // Shorter than what was read: a new file.
            Q_EMIT noted(
                QStringLiteral("The log at %1 began anew (rotated or truncated): reading it "
                               "from its start.")
                    .arg(m_source.url()));
            m_offset = 0;
            m_splitter.reset();
            code = readFrom(0);
        }
        // The read may have been aborted by the stop, so its code is not reported as a failure and
        // no new poll is started.
        if (stopping) {
            return;
        }
        // Comes before the code is looked at, so lines that arrived ahead of a failure are
        // reported too.
        if (m_lines != linesBefore) {
            Q_EMIT linesRead(m_lines, m_offset);
        }
        if (code != CURLE_OK) {
            fail(code);
            return;
        }
        // Said only after a failure was reported, and once for each return to working order.
        if (!m_lastFailure.isEmpty()) {
            m_lastFailure.clear();
            Q_EMIT recovered();
        }
        m_pauseMs = m_options.firstPauseMs;
        // Restarts the clock by which place() tells a long break from a short one. Polls that
        // found nothing new count as good reads too.
        m_lastGoodRead.start();
        Q_EMIT polled(m_offset);
        // Counted from the end of this round, so the time between two polls is pollMs plus what
        // the transfer took.
        m_timer->start(m_options.pollMs);
    }

    LogSource m_source;
    LogTail::Options m_options;
    QTimer* m_timer = nullptr;
    CURL* m_curl = nullptr;
    char m_error[CURL_ERROR_SIZE] = {};
    LogSplitter m_splitter;
    QList<LogEvent> m_batch;
    // The next byte to read, counted from the start of the file; -1 until a place is chosen.
    qint64 m_offset = -1;
    qint64 m_readNow = 0;
    qint64 m_lines = 0;
    // Set for every new connection: place() has to run before the next read.
    bool m_checkSize = true;
    bool m_sizing = false;
    int m_pauseMs = 1000;
    // The last failure reported, empty while all is well; it also tells poll() whether there is
    // something to recover from.
    QString m_lastFailure;
    QString m_seenHostKey;
    QElapsedTimer m_lastGoodRead;
    QByteArray m_replies;
};

void LogTail::initialiseOnce()
{
    static std::once_flag once;
    std::call_once(once, [] {
        // Global initialisation has to come before the first handle is made, which the LogTail
        // constructor ensures. When the library did not load, the pointer is null and must not be
        // called.
        if (api().error.isEmpty()) {
            api().global_init(CURL_GLOBAL_DEFAULT);
        }
    });
}

LogTail::LogTail(LogSource source, Options options, QObject* parent)
    : QObject(parent), m_source(std::move(source)), m_options(options)
{
    initialiseOnce();
    // The signals cross threads, and a queued connection can only carry types the meta-object
    // system knows.
    qRegisterMetaType<LogEvent>();
    qRegisterMetaType<QList<LogEvent>>();
}

LogTail::~LogTail()
{
    // Joins the thread, so no worker outlives the object its signals are connected to.
    stop();
}

void LogTail::start()
{
    // A second start() while running changes nothing; after stop() it makes a new worker, which
    // begins again from the options.
    if (m_thread) {
        return;
    }
    if (!api().error.isEmpty()) {
        // Queued, so the signal comes after start() has returned, as other failures do. No thread
        // is made, and running() stays false.
        QMetaObject::invokeMethod(
            this, [this] { Q_EMIT failed(api().error); }, Qt::QueuedConnection);
        return;
    }
    m_thread = new QThread;
    m_thread->setObjectName(QStringLiteral("log tail"));
    // Made without a parent, because Qt does not move an object that has one to another thread.
    m_worker = new TailWorker(m_source, m_options);
    m_worker->moveToThread(m_thread);
    connect(m_worker, &TailWorker::eventsRead, this, &LogTail::eventsRead);
    connect(m_worker, &TailWorker::linesRead, this, &LogTail::linesRead);
    connect(m_worker, &TailWorker::polled, this, &LogTail::polled);
    connect(m_worker, &TailWorker::failed, this, &LogTail::failed);
    connect(m_worker, &TailWorker::recovered, this, &LogTail::recovered);
    connect(m_worker, &TailWorker::retrying, this, &LogTail::retrying);
    connect(m_worker, &TailWorker::noted, this, &LogTail::noted);
    connect(m_worker, &TailWorker::hostKeyUnknown, this, &LogTail::hostKeyUnknown);
    connect(m_worker, &TailWorker::certificateUntrusted, this, &LogTail::certificateUntrusted);
    // The worker already belongs to the new thread, so begin() and every poll after it run there.
    connect(m_thread, &QThread::started, m_worker, &TailWorker::begin);
    // Deletes the worker as its thread ends; the worker's destructor then closes a handle that
    // end() did not get to.
    connect(m_thread, &QThread::finished, m_worker, &QObject::deleteLater);
    m_thread->start();
}

void LogTail::stop()
{
    if (!m_thread) {
        return;
    }
    // The order matters: the flag breaks off a running transfer, which frees the event loop to see
    // the calls queued after it. wait() then blocks the caller until the thread has ended, and
    // only after that may the thread object be deleted.
    m_worker->stopping = true;
    QMetaObject::invokeMethod(m_worker, &TailWorker::end, Qt::QueuedConnection);
    m_thread->quit();
    m_thread->wait();
    delete m_thread;
    m_thread = nullptr;
    // Already deleted through the thread's finished signal, so only the pointer is cleared.
    m_worker = nullptr;
}

bool LogTail::running() const
{
    // Tells that a thread exists, not that the log is being reached: it stays true while the
    // worker waits to retry.
    return m_thread != nullptr;
}

#include "LogTail.moc"
