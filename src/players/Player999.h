#pragma once

#include "players/StatusReply.h"

#include <QList>
#include <QString>
#include <QtGlobal>

// The players seen at ping 999 (still loading, or their connection stalled) in
// consecutive refreshes. Fed once per "status" row by the populate; the timer
// tick kicks the entries that reached the limit and then drops every entry not
// seen in its refresh.
//
// Indexes count from 1, as the entries are shown in error reports; the list
// always holds at least one entry, the blank one when nobody is tracked.
class Player999
{
public:
    struct Entry
    {
        qint16 count = 0;
        QString name; // colour codes removed and trimmed: the match key
        QString num;  // the slot number of the latest refresh that showed him at 999
        bool seen = false;

        bool isBlank() const { return count == 0 && name.isEmpty() && num.isEmpty(); }
        bool operator==(const Entry&) const = default;
    };

    Player999() { reset(); }

    // One blank entry: the state after a connect.
    void reset();

    int lowerBound() const { return 1; }
    int upperBound() const { return static_cast<int>(m_entries.size()); }
    // 1 <= index <= upperBound().
    const Entry& entry(int index) const { return m_entries.at(index - 1); }
    const QList<Entry>& entries() const { return m_entries; }

    // Counts one "status" row. Does nothing unless `autokick999` is set. Only the
    // exact text "999" counts as the high ping; another ping drops the player's
    // entry. Players are matched by name (exact, case counts), so two players of
    // one name share an entry. The entry takes the slot of the first row of its
    // name in each refresh: a player who reconnected on another slot is kicked
    // where he is now, not where somebody else may have taken his old slot.
    void Add999(const QString& name, const QString& ping, const QString& num, bool autokick999);
    // The same for a row of the "status" table, by its name without colour
    // codes. A bot's row is passed over: the game shows its bots at ping 999 as
    // long as they are in, and they are never kicked for it; a player of the
    // same name keeps his entry as it was.
    void Add999(const StatusRow& row, bool autokick999);

    // Before a refresh: nobody has been seen yet.
    void clearSeen();

    // The entries to kick in this tick: seen, with at least `limit` refreshes in
    // a row, in list order. Their seen flags are cleared, so that cleanUp() drops
    // them once they are kicked.
    QList<Entry> takeKicks(int limit);

    // Drops every entry that was not seen in this refresh; keeps one blank entry
    // when none is left.
    void cleanUp();

private:
    QList<Entry> m_entries;
};
