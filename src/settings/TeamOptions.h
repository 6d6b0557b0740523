#pragma once

#include "settings/IniResult.h"
#include "teamdb/TeamDbSettings.h"

#include <QString>

class IniFile;
class PasswordProtector;

// The team's settings, in the [team] section of tallowmere.ini: the admin's
// name on the penalty rows, whether a player on a team ban is kicked at once
// or asked about first, and the team database (its password protected as the
// rcon passwords are).
struct TeamOptions
{
    QString admin; // empty: the system user
    bool askBeforeKick = false;
    TeamDbSettings database;

    bool operator==(const TeamOptions&) const = default;
};

namespace TeamOptionsIni {

inline constexpr QStringView kSection = u"team";

// The file keeps no path for SQLite: the history's file is used.
TeamOptions read(const IniFile& ini, PasswordProtector& protector, const QString& historyFile);
IniResult write(IniFile& ini, PasswordProtector& protector, const TeamOptions& options);

} // namespace TeamOptionsIni
