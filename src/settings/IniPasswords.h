#pragma once

#include "settings/IniFile.h"
#include "settings/IniResult.h"
#include "settings/PasswordProtector.h"

#include <QString>
#include <QStringView>

#include <optional>

// The keys of the settings file that hold rcon passwords ([rcon] rcon<k> and
// [options] autoconnectrcon): written only in protected form, read in either
// form. A stored value is never lost for want of a key: one that cannot be
// opened here (another user's, another machine's, the key missing) is written
// back exactly as it was read unless a new password is given for it.
namespace IniPasswords {

// A password key's value as the settings file holds it.
struct Stored
{
    QString text;                  // the value as read, whole; empty when absent
    std::optional<QString> opened; // the whole password; nullopt when it could not be opened
};

// The value of a key and what it opens to; an unreadable value tells the
// protector's notice.
Stored readStored(const IniFile& ini, PasswordProtector& protector, QStringView section,
                  QStringView key);

// The password held by a key, or empty when absent or unreadable. The limit
// applies to the password, not to its longer protected text.
QString read(const IniFile& ini, PasswordProtector& protector, QStringView section, QStringView key,
             qsizetype limit);

// What to store for a value read from the file and written back unchanged: a
// protected text as it is (whether it can be opened here or not), a plain one
// in protected form.
PasswordProtector::Protected keep(PasswordProtector& protector, const QString& storedText);

// What to store for `password` under a key that holds `current` now: `current`
// as it is when it is protected and opens to `password`, or when it cannot be
// opened and `password` is empty (nothing new was typed over it); else the
// protected form of `password`. Tells no notice.
PasswordProtector::Protected storedForm(PasswordProtector& protector, QStringView current,
                                        QStringView password);

// Writes the stored form of `password` (see storedForm; an empty password as
// an empty value). Nothing is written when the password cannot be protected:
// the result says why.
IniResult write(IniFile& ini, PasswordProtector& protector, QStringView section, QStringView key,
                QStringView password);

} // namespace IniPasswords
