#pragma once

#include <QStringView>

namespace PasswordRefusal {

// Whether an rcon answer is the server's refusal of the password: the game's,
// ioquake3's or the older engine's words, or the game's demand for the other way
// of logging in. The server runs nothing then, whatever the command was.
bool refused(QStringView reply);

} // namespace PasswordRefusal
