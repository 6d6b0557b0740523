#pragma once

#include <QHash>
#include <QObject>
#include <QString>

#include <memory>

class Clock;
class DialogService;
class RconLink;

// One link, and so one line, for each server the program talks to besides the
// connected one, kept from run to run: two runs that reach the same server at
// once (two tasks due at the same minute, a task during an action on several
// servers) queue on its one line, and its sends keep the game's pace, which
// two links of their own would break.
class FleetLinks : public QObject
{
    Q_OBJECT

public:
    FleetLinks(DialogService& dialogs, const Clock& clock, QObject* parent = nullptr);
    ~FleetLinks() override;

    // The link of this server (made on first use, not opened); its password is
    // the one given last.
    RconLink& linkFor(const QString& host, quint16 port, const QString& password);
    int size() const { return static_cast<int>(m_links.size()); }

private:
    struct Entry;
    DialogService& m_dialogs;
    const Clock& m_clock;
    QHash<QString, std::shared_ptr<Entry>> m_links;
};
