/*
 * Keeps links in a table keyed by address, so callers that name the same server share one link,
 * which takes its password from its table entry.
 */
#include "fleet/FleetLinks.h"

#include "link/RconLink.h"

struct FleetLinks::Entry
{
    std::unique_ptr<RconLink> link;
    QString password;
};

FleetLinks::FleetLinks(DialogService& dialogs, const Clock& clock, QObject* parent)
    : QObject(parent), m_dialogs(dialogs), m_clock(clock)
{}

FleetLinks::~FleetLinks()
{
    // The operations still on the lines end at their waits before the links go.
    for (const auto& entry : std::as_const(m_links)) {
        entry->link->abandonWaits();
    }
}

RconLink& FleetLinks::linkFor(const QString& host, quint16 port, const QString& password)
{
    const QString key = host.toLower() + u':' + QString::number(port);
    std::shared_ptr<Entry>& entry = m_links[key];
    if (!entry) {
        entry = std::make_shared<Entry>();
        entry->link = std::make_unique<RconLink>(m_dialogs, m_clock);
        // The entry has its own heap block, so this pointer stays good when the hash moves its
        // contents.
        Entry* e = entry.get();
        entry->link->setPasswordSource([e] { return e->password; });
    }
    entry->password = password;
    return *entry->link;
}
