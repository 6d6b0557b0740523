/*
 * Settles the refresh interval and words the automatic kick, borrowing its command from
 * PlayerActions.
 */
#include "players/AutoRefresh.h"

#include "common/GameCommand.h"
#include "players/PlayerActions.h"

using namespace Qt::StringLiterals;

namespace AutoRefresh {

int intervalSeconds(int autoqplayerint)
{
    // Both bounds are valid: 5 and 40 stay, while 4 and 41 become 30 rather than the nearest
    // bound.
    return autoqplayerint < kMinSeconds || autoqplayerint > kMaxSeconds ? kFallbackSeconds
                                                                        : autoqplayerint;
}

QString kickCommand(const QString& num)
{
    return PlayerActions::command(PlayerActions::Action::Kick, num);
}

QString kickLogLine(const QString& name)
{
    return u"Player Auto Kicked for 999 ping ["_s + GameCommand::commandSafe(name) + u']';
}

} // namespace AutoRefresh
