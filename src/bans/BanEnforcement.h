#pragma once

#include "bans/Penalty.h"
#include "players/StatusReply.h"

#include <QList>
#include <QString>

// The team's bans kept on a server while Tallowmere is connected: who of a
// player list is under a ban in force, as the ban says (his GUID, his IP or
// his exact name).
namespace BanEnforcement {

struct Hit
{
    StatusRow row;
    Penalty ban;
};

// Whether the ban names the player of `row` (GUID 0 and bots match no GUID
// or IP ban; a name ban compares the names without colour codes or case).
// A ban made for one server holds there; one added for every server (no
// server) holds on all of them.
bool matches(const Penalty& ban, const StatusRow& row, const QString& server);
// The players of `rows` on a ban of `bans` in force now, each once, with the
// newest ban that names him.
QList<Hit> hits(const QList<Penalty>& bans, const QList<StatusRow>& rows, const QString& server);

// The message-log line of an enforcement kick.
QString kickLogLine(const Hit& hit);
// The question asked first when the option says so.
QString askText(const Hit& hit);

} // namespace BanEnforcement
