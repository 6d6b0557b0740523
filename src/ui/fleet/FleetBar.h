#pragma once

#include "fleet/FleetAction.h"
#include "ui/fleet/FleetResultsWindow.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

namespace Ui {
class FleetBar;
}

class Clock;
class FleetLinks;
class DialogService;
class Outputs;
class QTableView;
class RconLink;
class SavedServerList;
class SharedState;

// The actions on several servers at once, under the Servers tab's table: the
// servers selected there (or all) get the same say, command, config, map restart
// or map load, each on a connection and a line of its own, and a results window
// shows what each answered. The servers are named in a confirmation first;
// nothing goes to a server the Saved List holds no password for.
class FleetBar : public QWidget
{
    Q_OBJECT

public:
    // The shared services it works with; they outlive it.
    struct Services
    {
        RconLink& link;
        SharedState& state;
        DialogService& dialogs;
        const Clock& clock;
        Outputs& outputs;
    };

    // `table` shows the saved servers (through a sorting proxy), one row an entry.
    FleetBar(const Services& services, SavedServerList& saved, QTableView* table,
             QWidget* parent = nullptr);
    ~FleetBar() override;

    void cmdfleetsay_Click();
    void cmdfleetrcon_Click();
    void cmdfleetexec_Click();
    void cmdfleetrestart_Click();
    void cmdfleetmap_Click();
    void cmdfleetall_Click();
    void cmdtasks_Click();
    // The links of the servers besides the connected one, kept from run to run
    // (without them each run opens its own).
    void setLinks(FleetLinks* links) { m_links = links; }
    // What the Tasks button opens.
    void setTasksOpener(std::function<void()> open) { m_openTasks = std::move(open); }

    // The positions in the Saved List of the selected rows, in the list's order.
    QList<int> selectedEntries() const;
    // The results window of the last run; nullptr once closed.
    FleetResultsWindow* results() const { return m_results; }

    static QString noSelectionTitle(); // "No server selected"

private:
    void act(FleetAction::Kind kind);

    std::unique_ptr<Ui::FleetBar> m_ui;
    Services m_services;
    SavedServerList& m_saved;
    QTableView* m_table;
    QPointer<FleetResultsWindow> m_results;
    std::function<void()> m_openTasks;
    FleetLinks* m_links = nullptr;
};
