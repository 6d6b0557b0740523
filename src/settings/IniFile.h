#pragma once

#include "settings/IniDocument.h"
#include "settings/IniResult.h"

#include <QString>
#include <QStringView>

#include <QList>
#include <QStringList>

#include <optional>

// One key to write: an empty value leaves "key=" in the file.
struct IniChange
{
    QString section;
    QString key;
    QString value;
};

// The program's settings file, read and written with the rules of the Windows
// profile routines (see IniDocument).
//
// Reading never fails: a missing or unreadable file, a missing section or key
// and an empty value all read as absent, so the caller's default applies. The
// parsed file is kept between reads and read again from disk when it changes
// (its size, times or inode), so another program's edits are seen.
//
// Each write reads the file fresh from disk, changes its keys and replaces the
// file in one step (written aside, then renamed over it): an interrupted or
// failed write leaves the old file whole. An operation that changes several
// keys hands them all to one write; a write that changes no byte leaves the
// file alone. A file that exists but cannot be read is never replaced.
class IniFile
{
public:
    static constexpr QStringView kFileName = u"tallowmere.ini";
    // Files larger than this are not the program's: they read as empty and are
    // not rewritten.
    static constexpr qint64 kMaxFileSize = qint64{4} * 1024 * 1024;
    // The limit for values read whole.
    static constexpr qsizetype kNoLimit = -1;

    explicit IniFile(QString path);

    const QString& path() const { return m_path; }

    // The value cut to `limit` characters (kNoLimit: whole); nullopt when absent
    // or empty.
    std::optional<QString> read(QStringView section, QStringView key, qsizetype limit) const;
    // The value, or `fallback` when it is absent.
    QString read(QStringView section, QStringView key, qsizetype limit,
                 const QString& fallback) const;

    // Writes one key; an empty value leaves "key=" in the file. Creates the file
    // when it is missing (not its folder).
    IniResult write(QStringView section, QStringView key, QStringView value);
    // Writes every key of one operation (the server list at close, a Save of the
    // preferences or of the message sets) in one replacement of the file: all of
    // them go in, or, on any failure, none and the file stays as it was. Checks
    // every name and value before anything is written.
    IniResult write(const QList<IniChange>& changes);

    // Removes what writes cut short (a kill, a crash, a power cut) left beside
    // the file: the temporary copies named after it, a dot and six letters or
    // digits ("tallowmere.ini.AbXyZ1"), which a replacement writes before it
    // renames them over the file. Only plain files of the user's own are
    // removed. Called once at start-up, before anything is written. Returns the
    // names removed.
    QStringList removeLeftovers() const;

    // How many times this object has replaced the file (for tests and benchmarks).
    int replacements() const { return m_replacements; }

private:
    // What tells one state of the file from another: a rewrite by anyone
    // changes the change time (and a replacement the inode).
    struct Stamp
    {
        bool exists = false;
        quint64 device = 0;
        quint64 inode = 0;
        qint64 size = 0;
        qint64 modifiedNs = 0;
        qint64 changedNs = 0;
        bool operator==(const Stamp&) const = default;
    };

    Stamp stampNow() const;
    const IniDocument& document() const;

    QString m_path;
    QByteArray m_nativePath;
    mutable bool m_cached = false;
    mutable Stamp m_stamp;
    mutable IniDocument m_document;
    int m_replacements = 0;
};
