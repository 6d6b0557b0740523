#include "players/Player999.h"

#include "common/Spaces.h"

#include <limits>

using namespace Qt::StringLiterals;

void Player999::reset()
{
    m_entries = {Entry{}};
}

void Player999::Add999(const QString& name, const QString& ping, const QString& num,
                       bool autokick999)
{
    if (!autokick999) {
        return;
    }
    const QString nm = Spaces::trimmed(name).toString();
    const bool highPing = ping == u"999"_s;

    // The blank entry stands for nobody: a player whose name is empty once the
    // colour codes are gone gets an entry of his own, with his slot number.
    qsizetype found = -1;
    for (qsizetype i = 0; i < m_entries.size(); ++i) {
        if (!m_entries.at(i).isBlank() && m_entries.at(i).name == nm) {
            found = i;
            break;
        }
    }

    if (found < 0) {
        if (highPing) {
            m_entries.append(Entry{1, nm, num, true});
        }
        return;
    }
    Entry& e = m_entries[found];
    if (highPing) {
        // clearSeen() starts every refresh, so this is his first row in it.
        if (!e.seen) {
            e.num = num;
        }
        // A count that high means thousands of refreshes without a kick; it
        // stays at the top instead of wrapping round to negative.
        if (e.count < std::numeric_limits<qint16>::max()) {
            ++e.count;
        }
        e.seen = true;
        return;
    }
    if (m_entries.size() == 1) {
        reset();
    } else {
        m_entries.removeAt(found);
    }
}

void Player999::Add999(const StatusRow& row, bool autokick999)
{
    if (row.isBot()) {
        return;
    }
    Add999(row.cleanName(), row.ping, row.num, autokick999);
}

void Player999::clearSeen()
{
    for (Entry& e : m_entries) {
        e.seen = false;
    }
}

QList<Player999::Entry> Player999::takeKicks(int limit)
{
    QList<Entry> selected;
    for (Entry& e : m_entries) {
        if (e.seen && e.count >= limit) {
            selected.append(e);
            e.seen = false;
        }
    }
    return selected;
}

void Player999::cleanUp()
{
    m_entries.removeIf([](const Entry& e) { return !e.seen; });
    if (m_entries.isEmpty()) {
        reset();
    }
}
