/*
 * Decides whether a penalty is a ban still running, and converts kinds and match modes to and from
 * the texts stored in rows.
 */
#include "bans/Penalty.h"

#include <QUuid>

using namespace Qt::StringLiterals;

QDateTime Penalty::end() const
{
    // An invalid date means there is no end to compute, either because the kind has none or
    // because the length is not positive; runsAt() tells these cases apart.
    if (kind != Kind::TempBan || durationSeconds <= 0) {
        return {};
    }
    return at.addSecs(durationSeconds);
}

bool Penalty::runsAt(const QDateTime& now) const
{
    if (!isBan()) {
        return false;
    }
    const QDateTime ends = end();
    // Without an end, a permanent ban runs and a temporary one does not. The end itself is
    // excluded: 300 seconds from 12:00:00 still run at 12:04:59 but not at 12:05:00.
    return !ends.isValid() ? kind == Kind::Ban : now < ends;
}

namespace PenaltyKind {

// Stored rows hold these texts and the queries in PenaltyStore spell some of them out, so changing
// one breaks both.
QString key(Penalty::Kind kind)
{
    switch (kind) {
    case Penalty::Kind::Kick:
        return u"kick"_s;
    case Penalty::Kind::Ban:
        return u"ban"_s;
    case Penalty::Kind::TempBan:
        return u"tempban"_s;
    case Penalty::Kind::Warning:
        return u"warning"_s;
    case Penalty::Kind::Unban:
        break;
    }
    return u"unban"_s;
}

std::optional<Penalty::Kind> fromKey(const QString& key)
{
    // Comparing against key() keeps each spelling in one place. A new kind must join this list, or
    // its rows read back as kicks.
    for (const Penalty::Kind kind :
         {Penalty::Kind::Kick, Penalty::Kind::Ban, Penalty::Kind::TempBan, Penalty::Kind::Warning,
          Penalty::Kind::Unban}) {
        if (PenaltyKind::key(kind) == key) {
            return kind;
        }
    }
    return std::nullopt;
}

QString shown(Penalty::Kind kind)
{
    switch (kind) {
    case Penalty::Kind::Kick:
        return u"Kick"_s;
    case Penalty::Kind::Ban:
        return u"Ban"_s;
    case Penalty::Kind::TempBan:
        return u"Temp ban"_s;
    case Penalty::Kind::Warning:
        return u"Warning"_s;
    case Penalty::Kind::Unban:
        break;
    }
    return u"Unban"_s;
}

} // namespace PenaltyKind

namespace PenaltyMatch {

QString key(Penalty::Match match)
{
    switch (match) {
    case Penalty::Match::Guid:
        return u"guid"_s;
    case Penalty::Match::Ip:
        return u"ip"_s;
    case Penalty::Match::Name:
        break;
    }
    return u"name"_s;
}

Penalty::Match fromKey(const QString& key)
{
    if (key == u"ip"_s) {
        return Penalty::Match::Ip;
    }
    if (key == u"name"_s) {
        return Penalty::Match::Name;
    }
    // Any other text, an empty one included, reads as a GUID ban.
    return Penalty::Match::Guid;
}

} // namespace PenaltyMatch

QString newPenaltyId()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}
