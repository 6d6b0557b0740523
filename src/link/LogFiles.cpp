#include "link/LogFiles.h"

#include "common/Cp1252.h"
#include "common/PrivateFiles.h"
#include "common/TimeText.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QSet>

#include <cerrno>
#include <cstring>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace LogFiles {

QString baseName(Record record, const QDate& date)
{
    const QString prefix =
        record == Record::Rcon ? u"tallowmere_rcon_"_s : u"tallowmere_messages_"_s;
    return prefix + TimeText::ddmmyy(date);
}

QString responseLogText(const QString& paneText)
{
    // The pane keeps its lines apart with LF (and the server's CR LF lines turn
    // into LF there); the file gets CR LF throughout.
    QString text = paneText;
    text.replace(u"\r\n"_s, u"\n"_s);
    text.replace(u'\n', u"\r\n"_s);
    return text + u"\r\n"_s;
}

QString messageLogText(const QStringList& newestFirst)
{
    QString text;
    for (const QString& line : newestFirst) {
        text += line + u"\r\n"_s;
    }
    return text;
}

QString messageCutNote(int keptLines, qint64 droppedLines)
{
    return u"--- The message log keeps its newest %1 lines: %2 earlier lines were dropped, so "
           u"this record starts part-way through the session ---\r\n"_s.arg(keptLines)
               .arg(droppedLines);
}

namespace {

// The folders whose logs have failed in this run: each is told once.
QString noticeOnce(const QString& path, const Result& failure)
{
    static QMutex lock;
    static QSet<QString> told;
    const QString folder = QFileInfo(path).absolutePath();
    const QMutexLocker locked(&lock);
    if (told.contains(folder)) {
        return {};
    }
    told.insert(folder);
    return u"Logs cannot be written in %1 (%2): they are not saved there until this is mended"_s
        .arg(QDir::toNativeSeparators(folder), failure.errorText);
}

Result withNotice(const QString& path, Result failure)
{
    failure.notice = noticeOnce(path, failure);
    return failure;
}

} // namespace

Result append(const QString& path, const QString& text)
{
    // A new log is its owner's alone: it holds what the server printed and
    // what was typed. An existing one keeps the mode it has.
    errno = 0;
    const int fd = PrivateFiles::openForAppend(path);
    if (fd < 0) {
        const int err = errno;
        if (err == ELOOP && PrivateFiles::isLink(path)) {
            return withNotice(path, Result{false, err, PrivateFiles::linkRefusal(path), {}});
        }
        return withNotice(path, Result{false, err, QString::fromLocal8Bit(std::strerror(err)), {}});
    }
    QFile file;
    const auto failed = [&file, &path]() {
        const int err = errno != 0 ? errno : static_cast<int>(file.error());
        return withNotice(path, Result{false, err, file.errorString(), {}});
    };
    if (!file.open(fd, QIODevice::WriteOnly | QIODevice::Append, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return failed();
    }
    const QByteArray bytes = Cp1252::encode(text);
    errno = 0;
    if (file.write(bytes) != bytes.size() || !file.flush()) {
        Result r = failed();
        file.close();
        return r;
    }
    file.close();
    if (file.error() != QFileDevice::NoError) {
        return failed();
    }
    return Result{};
}

} // namespace LogFiles
