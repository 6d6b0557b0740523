/*
 * Turns a server's answer to a kick or ban into log text in two steps. answered() writes both
 * possible endings at once, queues them in m_waiting under the slot number and returns the interim
 * line. seen() later looks up that slot in a player list, hands out one of the two stored endings
 * and drops the entry. The outcome is thus chosen from rows alone, without the verdict, so an
 * action has to be queued before the list that settles it is passed in.
 */
#include "players/ActionEffects.h"

#include "common/GameCommand.h"
#include "players/AutoRefresh.h"

using namespace Qt::StringLiterals;
using PlayerActions::Action;

namespace PlayerActions {

namespace {

QString actionWord(Action action)
{
    switch (action) {
    case Action::Kick:
        return u"kick"_s;
    case Action::Ban:
        return u"ban"_s;
    case Action::TempBan:
        return u"temporary ban"_s;
    case Action::Message:
        break;
    }
    return u"message"_s;
}

} // namespace

QString answeredLogLine(Action action, const QString& rowName, const QString& num,
                        const ServerVerdict& verdict)
{
    const QString listed = GameCommand::commandSafe(rowName);
    const bool same = verdict.kickedName.isEmpty() || isSamePlayer(verdict.kickedName, rowName);
    QString how;
    // This case comes before the name check, so a kick without a ban is told even when the slot
    // had changed hands; doneLogLine() names the dropped player later.
    if (verdict.verdict == Verdict::KickedOnly) {
        how = u"with a kick alone (the server bans no guid 0)"_s;
    } else if (same) {
        how = u"with his kick line"_s;
    } else {
        how = u"naming >"_s + GameCommand::commandSafe(verdict.kickedName) +
              u"< (the slot held another player)"_s;
    }
    return u"The server answered the "_s + actionWord(action) + u" of >"_s + listed +
           u"< (slot "_s + GameCommand::commandSafe(num) + u") "_s + how +
           u"; not yet seen: the next player list tells whether he is gone"_s;
}

QString notDoneLogLine(Action action, const QString& name, const QString& num)
{
    const QString safeName = GameCommand::commandSafe(name);
    const QString still = u": the player list read after it still shows him in slot "_s +
                          GameCommand::commandSafe(num) +
                          u" (the server did not do it, or he came back since)"_s;
    switch (action) {
    case Action::Kick:
        return u"Player Kick not done >"_s + safeName + u'<' + still;
    case Action::Ban:
        return u"Player ban not done ["_s + safeName + u']' + still;
    case Action::TempBan:
        return u"Player temporary ban not done ["_s + safeName + u']' + still;
    case Action::Message:
        break;
    }
    return QString();
}

} // namespace PlayerActions

QString ActionEffects::answered(Action action, const PlayerActions::ChosenPlayer& chosen,
                                const PlayerActions::ServerVerdict& verdict, bool autoKick)
{
    // A kick line without a name contradicts nothing, so it counts as the chosen player.
    const bool same = verdict.kickedName.isEmpty() ||
                      PlayerActions::isSamePlayer(verdict.kickedName, chosen.name);
    Waiting waiting;
    waiting.num = chosen.num;
    // The chosen guid belongs to the listed player. Kept for somebody else, it would never match
    // that person's row, and seen() would report him gone while he is still there. Left empty, it
    // makes seen() go by the name.
    waiting.guid = same ? chosen.guid : QString();
    waiting.name = same ? chosen.name : verdict.kickedName;
    // The automatic wording names only the listed player, so any other outcome takes
    // doneLogLine(), which can name who was really dropped.
    if (autoKick && same && verdict.verdict == PlayerActions::Verdict::Done) {
        waiting.doneLine = AutoRefresh::kickLogLine(chosen.name);
    } else {
        waiting.doneLine = PlayerActions::doneLogLine(action, chosen.name, verdict);
    }
    waiting.notDoneLine = PlayerActions::notDoneLogLine(action, waiting.name, chosen.num);
    m_waiting.append(waiting);
    return PlayerActions::answeredLogLine(action, chosen.name, chosen.num, verdict);
}

QStringList ActionEffects::seen(const StatusReply& list)
{
    QStringList lines;
    // The index moves on only for an entry that is kept: removeAt() shifts the next one into place
    // i.
    for (qsizetype i = 0; i < m_waiting.size();) {
        const Waiting& w = m_waiting.at(i);
        const StatusRow* row = nullptr;
        for (const StatusRow& r : list.rows) {
            if (r.num == w.num) {
                row = &r;
                break;
            }
        }
        if (!row && list.outcome == StatusOutcome::Incomplete) {
            // His row may be the one the list lost.
            ++i;
            continue;
        }
        // A dropped client shows ZMBI until the game frees his slot; one who
        // connects again shows CNCT: either way the kick dropped him. The
        // same player is the same guid (and name, for guid 0 or where only the
        // name is known).
        const bool stillThere = row && row->ping != u"ZMBI"_s && row->ping != u"CNCT"_s &&
                                (w.guid.isEmpty() || row->guid == w.guid) &&
                                ((!w.guid.isEmpty() && w.guid != u"0"_s) ||
                                 PlayerActions::isSamePlayer(row->name, w.name));
        // With guid 123 stored, a renamed player in the slot is still found; with guid 0, "^1Tom"
        // matches "Tom" by name. The line is copied before removeAt(), which ends the life of `w`.
        lines.append(stillThere ? w.notDoneLine : w.doneLine);
        m_waiting.removeAt(i);
    }
    return lines;
}
