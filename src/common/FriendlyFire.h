#pragma once

#include <QString>
#include <QStringView>

#include <optional>

// The game's friendly-fire setting: its dvar and the words for its values, as
// the Server tab's options show them and a message's %FF% says them.
namespace FriendlyFire {

inline constexpr QStringView kDvar = u"scr_friendlyfire";
// The values 0 to 3.
inline constexpr int kValues = 4;

// "Off", "On", "Reflective", "Shared" for 0 to 3; empty for any other.
QString word(int value);
// A value read from the server: a whole number 0 to 3.
std::optional<int> valueOf(QStringView text);

} // namespace FriendlyFire
