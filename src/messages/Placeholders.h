#pragma once

#include "common/FriendlyFire.h"

#include <QString>
#include <QStringView>

#include <optional>

// The live values a cycled message may carry: each placeholder is filled in at
// its first occurrence only, found in any letter case; a second one stays as
// typed.
namespace Placeholders {

inline constexpr QStringView kAddress = u"%IP%";
inline constexpr QStringView kServerName = u"%SN%";
inline constexpr QStringView kFriendlyFire = u"%FF%";

// The server variables read for %SN% and %FF%.
inline constexpr QStringView kServerNameDvar = u"sv_hostname";
inline constexpr QStringView kFriendlyFireDvar = FriendlyFire::kDvar;

// Whether `message` holds `placeholder` in any case.
bool contains(QStringView message, QStringView placeholder);

// `message` with the first occurrence of `placeholder` (any case) replaced by
// `value`; unchanged when there is none.
QString fillFirst(const QString& message, QStringView placeholder, QStringView value);

// What %IP% becomes: the server and the port of the connection.
QString addressText(QStringView server, QStringView port);

// The word for a friendly-fire value read from the server (FriendlyFire::word
// of a whole number 0 to 3); empty for any other value and for none.
QString friendlyFireWord(const std::optional<QString>& value);

} // namespace Placeholders
