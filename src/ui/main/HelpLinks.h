#pragma once

#include <QString>

// The three addresses of the Help menu and the "rcon password" label: pages of
// the manual that comes with Tallowmere.
namespace HelpLinks {

QString helpSite();
QString forum();
QString rconPassword();

} // namespace HelpLinks
