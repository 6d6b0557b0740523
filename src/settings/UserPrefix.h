#pragma once

#include "settings/IniFile.h"
#include "settings/IniResult.h"

#include <QString>
#include <QStringView>

// The prefix the administrator puts before one-off server messages: [Remoteuser] user.
namespace UserPrefix {

inline constexpr qsizetype kReadLimit = 49;

// "RemoteUser" when absent.
QString read(const IniFile& ini);
// Stored so that it reads back as typed, blanks around it included.
IniResult write(IniFile& ini, QStringView prefix);

} // namespace UserPrefix
