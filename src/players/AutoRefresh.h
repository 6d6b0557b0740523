#pragma once

#include <QString>

// The player timer's interval and the texts of the ping-999 kick.
namespace AutoRefresh {

// The refresh intervals the preferences offer, in seconds.
inline constexpr int kMinSeconds = 5;
inline constexpr int kMaxSeconds = 40;
// What a value outside them (a hand-edited settings file) becomes.
inline constexpr int kFallbackSeconds = 30;

// The refresh interval in seconds for the preference `autoqplayerint`: a value
// outside kMinSeconds..kMaxSeconds becomes kFallbackSeconds. The caller stores
// the result back into the preference.
int intervalSeconds(int autoqplayerint);

// "clientkick " and the slot number stored in the tracker's entry.
QString kickCommand(const QString& num);
// The message-log line of an automatic kick.
QString kickLogLine(const QString& name);

} // namespace AutoRefresh
