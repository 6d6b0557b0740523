#pragma once

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

// One penalty given from Tallowmere: a row that is never changed once written.
// A lifted ban stays as it was; the unban is a row of its own that names it.
struct Penalty
{
    enum class Kind
    {
        Kick,
        Ban,
        TempBan,
        Warning,
        Unban,
    };

    // Unique across every admin's copy: the same row sent twice (a write
    // retried after the team database came back) is kept once.
    QString uuid;
    Kind kind = Kind::Kick;
    QString guid; // empty when unknown (the game printed 0)
    QString name; // as sent, colour codes kept
    QString ip;   // without the port; empty when unknown
    QString reason;
    // A temporary ban's length (the server's sv_kickBanTime as read); 0 for a
    // ban for good and for the kinds that last no time.
    qint64 durationSeconds = 0;
    QString server; // address:port; empty for a ban added by hand for every server
    QString admin;
    QDateTime at; // UTC
    // With Unban: the uuid of the penalty it lifts.
    QString lifts;
    // Whether the game server itself holds the ban (banClient or tempBanClient
    // took it): lifting it then also sends unbanUser.
    bool serverHolds = false;
    // What a ban added by hand matches; a ban made on a player matches his
    // GUID, or his IP when the game printed no GUID.
    enum class Match
    {
        Guid,
        Ip,
        Name,
    };
    Match match = Match::Guid;

    bool isBan() const { return kind == Kind::Ban || kind == Kind::TempBan; }
    // The end of a temporary ban; invalid for a ban for good.
    QDateTime end() const;
    // Whether a ban is in force at `now`, lifted or not (see BanList).
    bool runsAt(const QDateTime& now) const;

    bool operator==(const Penalty&) const = default;
};

namespace PenaltyKind {
// "kick", "ban", "tempban", "warning", "unban": as the rows keep them.
QString key(Penalty::Kind kind);
std::optional<Penalty::Kind> fromKey(const QString& key);
// "Kick", "Ban", "Temp ban", "Warning", "Unban": as the Bans view shows them.
QString shown(Penalty::Kind kind);
} // namespace PenaltyKind

namespace PenaltyMatch {
QString key(Penalty::Match match);
Penalty::Match fromKey(const QString& key);
} // namespace PenaltyMatch

// A fresh uuid for a new row.
QString newPenaltyId();
