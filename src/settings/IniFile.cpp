#include "settings/IniFile.h"

#include "common/PrivateFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

IniResult fileFailure(const QFileDevice& file)
{
    return IniResult::failure(static_cast<int>(file.error()), file.errorString());
}

} // namespace

// m_nativePath is encoded from m_path, not from `path`, which has already been moved from. This
// relies on m_path being declared first in the class.
IniFile::IniFile(QString path) : m_path(std::move(path)), m_nativePath(QFile::encodeName(m_path)) {}

IniFile::Stamp IniFile::stampNow() const
{
    // One stat per read: a load reads thousands of keys.
    struct stat st
    {};
    // Any stat failure gives the default stamp with `exists` false. Two such stamps compare equal,
    // so a missing file is served from the cached empty document until it appears.
    if (::stat(m_nativePath.constData(), &st) != 0) {
        return {};
    }
    // Joins seconds and nanoseconds into one number: 2 s and 5 ns become 2000000005. Two rewrites
    // within the same second can thus still differ.
    const auto ns = [](const timespec& t) {
        return static_cast<qint64>(t.tv_sec) * 1000000000 + static_cast<qint64>(t.tv_nsec);
    };
    return {true,
            static_cast<quint64>(st.st_dev),
            static_cast<quint64>(st.st_ino),
            static_cast<qint64>(st.st_size),
            ns(st.st_mtim),
            ns(st.st_ctim)};
}

const IniDocument& IniFile::document() const
{
    const Stamp now = stampNow();
    if (m_cached && now == m_stamp) {
        return m_document;
    }
    m_document = IniDocument();
    // The stamp was taken before the file is read. If the file changes during the read, the next
    // stat differs from this stamp and the file is parsed again.
    m_stamp = now;
    m_cached = true;
    // A missing, oversized or unopenable file leaves the empty document cached under its stamp, so
    // it is not tried again until the stamp changes.
    if (now.exists && now.size <= kMaxFileSize) {
        QFile file(m_path);
        if (file.open(QIODevice::ReadOnly)) {
            m_document = IniDocument::fromBytes(file.read(kMaxFileSize + 1));
        }
    }
    return m_document;
}

std::optional<QString> IniFile::read(QStringView section, QStringView key, qsizetype limit) const
{
    if (!IniDocument::isValidSectionName(section) || !IniDocument::isValidKeyName(key)) {
        return std::nullopt;
    }
    std::optional<QString> value = document().value(section, key);
    if (!value || value->isEmpty()) {
        return std::nullopt;
    }
    // With a limit of 4, "abcdef" reads as "abcd". A limit of 0 cuts everything away, and the
    // result then counts as absent like any other empty value.
    if (limit >= 0 && value->size() > limit) {
        value->truncate(limit);
        if (value->isEmpty()) {
            return std::nullopt;
        }
    }
    return value;
}

QString IniFile::read(QStringView section, QStringView key, qsizetype limit,
                      const QString& fallback) const
{
    return read(section, key, limit).value_or(fallback);
}

QStringList IniFile::removeLeftovers() const
{
    const QFileInfo info(m_path);
    const QDir folder = info.absoluteDir();
    const QString prefix = info.fileName() + u'.';
    QStringList removed;
    const QStringList candidates =
        folder.entryList({prefix + u"??????"_s}, QDir::Files | QDir::Hidden | QDir::System);
    for (const QString& name : candidates) {
        // The name filter treats the prefix as a wildcard pattern, so the prefix is compared again
        // here as plain text. For "tallowmere.ini." (15 characters) a candidate must have exactly
        // 21.
        if (!name.startsWith(prefix) || name.size() != prefix.size() + 6) {
            continue;
        }
        const QStringView tag = QStringView(name).sliced(prefix.size());
        const bool random = std::all_of(tag.begin(), tag.end(), [](QChar c) {
            return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9');
        });
        const QByteArray path = QFile::encodeName(folder.filePath(name));
        struct stat st
        {};
        // lstat() looks at the entry itself, so a symbolic link is seen as a link and skipped,
        // whatever it points to.
        if (!random || ::lstat(path.constData(), &st) != 0 || !S_ISREG(st.st_mode) ||
            st.st_uid != ::geteuid()) {
            continue;
        }
        // A file that cannot be removed is just left out of the returned list; the loop goes on
        // with the rest.
        if (::unlink(path.constData()) == 0) {
            removed.append(name);
        }
    }
    return removed;
}

IniResult IniFile::write(QStringView section, QStringView key, QStringView value)
{
    return write(QList<IniChange>{{section.toString(), key.toString(), value.toString()}});
}

IniResult IniFile::write(const QList<IniChange>& changes)
{
    for (const IniChange& c : changes) {
        if (!IniDocument::isValidSectionName(c.section) || !IniDocument::isValidKeyName(c.key)) {
            return IniResult::failure(
                IniResult::BadName,
                QStringLiteral("Invalid section or key name: [%1] %2").arg(c.section, c.key));
        }
        if (!IniDocument::isValidValue(c.value)) {
            return IniResult::failure(
                IniResult::BadValue,
                QStringLiteral("The value of %1 holds a line break").arg(c.key));
        }
    }

    // Always start from what is on disk now, not from the cache: another
    // program may have changed the file, and its lines must survive. The cache
    // goes first, so that a big file is not held twice.
    m_document = IniDocument();
    m_cached = false;
    // A link at the file's name (planted in a shared folder, or made by hand)
    // is not followed: its target would be rewritten. QSaveFile would write
    // through it, so it is refused here; the rename at the end replaces
    // whatever is at the name then and follows nothing.
    if (PrivateFiles::isLink(m_path)) {
        return IniResult::failure(IniResult::Link, PrivateFiles::linkRefusal(m_path));
    }
    IniDocument doc;
    QByteArray before;
    bool existed = false;
    QFile current(m_path);
    if (current.exists()) {
        existed = true;
        if (current.size() > kMaxFileSize) {
            return IniResult::failure(IniResult::TooLarge,
                                      QStringLiteral("The settings file %1 is too large")
                                          .arg(QDir::toNativeSeparators(m_path)));
        }
        if (!current.open(QIODevice::ReadOnly)) {
            return fileFailure(current);
        }
        const QByteArray bytes = current.read(kMaxFileSize + 1);
        if (current.error() != QFileDevice::NoError) {
            return fileFailure(current);
        }
        if (bytes.size() > kMaxFileSize) {
            return IniResult::failure(IniResult::TooLarge,
                                      QStringLiteral("The settings file %1 is too large")
                                          .arg(QDir::toNativeSeparators(m_path)));
        }
        current.close();
        before = bytes;
        doc = IniDocument::fromBytes(before);
    }
    for (const IniChange& c : changes) {
        doc.setValue(c.section, c.key, c.value);
    }
    const QByteArray bytes = doc.toBytes();
    if (existed && bytes == before) {
        // Every key holds its value already: the file is left as it is.
        m_document = IniDocument::fromBytes(before);
        m_stamp = stampNow();
        m_cached = true;
        return IniResult::success();
    }

    QSaveFile out(m_path);
    if (!out.open(QIODevice::WriteOnly)) {
        return fileFailure(out);
    }
    // QSaveFile looks for a link once, as it opens: one planted since the
    // check above is refused here as well.
    if (PrivateFiles::isLink(m_path)) {
        out.cancelWriting();
        return IniResult::failure(IniResult::Link, PrivateFiles::linkRefusal(m_path));
    }
    // Server addresses and passwords: the file is its owner's alone, whatever
    // mode the file it replaces had.
    if (::fchmod(out.handle(), S_IRUSR | S_IWUSR) != 0) {
        const int reason = errno;
        out.cancelWriting();
        return IniResult::failure(static_cast<int>(QFileDevice::PermissionsError),
                                  QString::fromLocal8Bit(std::strerror(reason)));
    }
    // The explicit flush matters: QSaveFile::commit() in Qt 6.4 does not see a
    // failure of its own final flush (disk full, file size limit) and would
    // rename the cut-short file over the old one.
    errno = 0;
    if (out.write(bytes) != bytes.size() || !out.flush()) {
        // Qt leaves the reason of a failed flush out of errorString().
        const int reason = errno;
        IniResult failed = reason == 0
                               ? fileFailure(out)
                               : IniResult::failure(static_cast<int>(QFileDevice::WriteError),
                                                    QString::fromLocal8Bit(std::strerror(reason)));
        out.cancelWriting();
        return failed;
    }
    if (!out.commit()) {
        return fileFailure(out);
    }
    ++m_replacements;
    // Parsed again from the bytes, so that the cache holds what the file holds
    // (characters outside the code page are '?' there).
    m_document = IniDocument::fromBytes(bytes);
    m_stamp = stampNow();
    m_cached = true;
    return IniResult::success();
}
