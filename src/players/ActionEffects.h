#pragma once

#include "players/PlayerActions.h"
#include "players/StatusReply.h"

#include <QList>
#include <QString>
#include <QStringList>

// What a kick or ban the server answered with its kick line did, as the player
// lists read after it show. The kick line is the server's word; the player
// gone from his slot is the effect itself. Until a list shows it the log says
// the command was answered and not yet seen; the list read next says whether
// it was done (the player gone, his slot freed or held by someone else) or not
// (he is still there).
class ActionEffects
{
public:
    // The line logged now for an action answered with its kick line (Done or
    // KickedOnly); the action waits for the next list. `autoKick` is the
    // ping-999 rule's kick, logged in its own words once seen.
    QString answered(PlayerActions::Action action, const PlayerActions::ChosenPlayer& chosen,
                     const PlayerActions::ServerVerdict& verdict, bool autoKick = false);

    // The lines a list just read settles, in the order the actions were
    // answered: done where the player is gone, not done where he is still in
    // his slot. A slot the list does not hold whole (an incomplete list
    // without it) waits for the next list.
    QStringList seen(const StatusReply& list);

    // The connection ended: nothing read later is about these actions.
    void clear() { m_waiting.clear(); }
    bool isEmpty() const { return m_waiting.isEmpty(); }
    qsizetype waiting() const { return m_waiting.size(); }

private:
    struct Waiting
    {
        QString num;
        // Who the kick line named: the player of the row, or whoever held the
        // slot when the command came. His guid is known only for the former.
        QString guid;
        QString name;
        QString doneLine;
        QString notDoneLine;
    };
    QList<Waiting> m_waiting;
};

namespace PlayerActions {

// "The server answered the kick of >Joe< (slot 4) with his kick line; not yet
// seen: ...": the line of an action answered, before a list shows its effect.
QString answeredLogLine(Action action, const QString& rowName, const QString& num,
                        const ServerVerdict& verdict);
// "Player Kick not done >Joe<: ...": the list read after it still shows him.
QString notDoneLogLine(Action action, const QString& name, const QString& num);

} // namespace PlayerActions
