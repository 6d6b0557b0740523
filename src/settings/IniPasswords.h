#pragma once

#include "settings/IniFile.h"
#include "settings/IniResult.h"
#include "settings/PasswordProtector.h"

#include <QString>
#include <QStringView>

// The keys of the settings file that hold rcon passwords ([rcon] rcon<k> and
// [options] autoconnectrcon): written only in protected form, read in either
// form.
namespace IniPasswords {

// The password held by a key, or empty when absent or unreadable. The limit
// applies to the password, not to its longer protected text.
QString read(const IniFile& ini, PasswordProtector& protector, QStringView section, QStringView key,
             qsizetype limit);

// Writes the protected form (an empty password as an empty value). Nothing is
// written when the password cannot be protected: the result says why.
IniResult write(IniFile& ini, PasswordProtector& protector, QStringView section, QStringView key,
                QStringView password);

} // namespace IniPasswords
