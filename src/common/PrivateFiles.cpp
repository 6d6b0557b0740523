/*
 * Creates, opens and tightens files and folders so that only their owner has access, through
 * direct POSIX calls because the open flags and mode bits matter. Files are opened with O_NOFOLLOW
 * and get 0600, new folders get 0700. Results come back as a descriptor or a bool, and several of
 * them depend on errno read straight after the failing call.
 */
#include "common/PrivateFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace PrivateFiles {

bool isLink(const QString& path)
{
    struct stat st
    {};
    // lstat describes the link itself, where stat would describe its target; a missing path makes
    // it fail and gives false.
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISLNK(st.st_mode);
}

int openForAppend(const QString& path)
{
    // O_NONBLOCK keeps a FIFO planted at the name from holding the open (with
    // no reader it fails with ENXIO); it is taken off again for the writes.
    const int fd =
        ::open(QFile::encodeName(path).constData(),
               O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY | O_NONBLOCK,
               S_IRUSR | S_IWUSR);
    if (fd < 0) {
        return -1;
    }
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0) {
        ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    }
    return fd;
}

bool restrict(int fd)
{
    struct stat st
    {};
    // Only a regular file owned by the effective user is touched; a folder, FIFO or device gives
    // false with its mode unchanged.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid()) {
        return false;
    }
    // The mask 07777 also covers the setuid, setgid and sticky bits, so 04600 is not taken for
    // 0600 and goes to fchmod.
    return (st.st_mode & 07777) == (S_IRUSR | S_IWUSR) || ::fchmod(fd, S_IRUSR | S_IWUSR) == 0;
}

bool createEmpty(const QString& path)
{
    const int fd =
        ::open(QFile::encodeName(path).constData(),
               O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, S_IRUSR | S_IWUSR);
    if (fd >= 0) {
        ::close(fd);
        return true;
    }
    // O_EXCL makes the open fail with EEXIST for whatever holds the name, a link included.
    return errno == EEXIST;
}

bool restrict(const QString& path)
{
    const int fd = ::open(QFile::encodeName(path).constData(),
                          O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) {
        return errno == ENOENT;
    }
    const bool done = restrict(fd);
    ::close(fd);
    return done;
}

bool makeFolder(const QString& path)
{
    // cleanPath drops a trailing slash, so each path() below goes up one real level.
    const QString absolute = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    if (QFileInfo(absolute).isDir()) {
        return true;
    }
    // The missing folders, outermost first.
    QStringList missing;
    QString at = absolute;
    // With only /home/u there, /home/u/a/b gives the list /home/u/a, /home/u/a/b.
    while (!at.isEmpty() && !QFileInfo::exists(at)) {
        missing.prepend(at);
        const QString up = QFileInfo(at).path();
        if (up == at) {
            break;
        }
        at = up;
    }
    for (const QString& folder : missing) {
        const QByteArray name = QFile::encodeName(folder);
        if (::mkdir(name.constData(), S_IRWXU) == 0) {
            // Whatever the umask: the owner needs all three to make the next one.
            ::chmod(name.constData(), S_IRWXU);
        } else if (errno != EEXIST) {
            // EEXIST is let through, as another process may have made the folder since the check.
            return false;
        }
    }
    return QFileInfo(absolute).isDir();
}

QString linkRefusal(const QString& path)
{
    return u"The file %1 is a symbolic link, so it is not written"_s.arg(
        QDir::toNativeSeparators(path));
}

} // namespace PrivateFiles
