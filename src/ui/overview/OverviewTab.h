#pragma once

#include "link/GlancePoller.h"

#include <QWidget>

#include <memory>

namespace Ui {
class OverviewTab;
}

class Clock;
class ClockTimer;
class DialogService;
class LabelDelegate;
class OverviewModel;
class OverviewSortModel;
class QPushButton;
class QTableView;
class SavedServerList;
class SharedState;

// The Servers tab: every saved server at a glance, as its public status query
// tells, asked every 30 seconds, on Refresh and with F5. Double-click or Enter
// on a row picks that server in the Saved List and presses Connect; while
// connected to another server it asks, then disconnects and connects. F2
// edits the label of the row with the focus.
class OverviewTab : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kRefreshMs = 30000;
    // How often the ages of the last answers shown move on.
    static constexpr int kAgesMs = 10000;
    // The question before a switch to another server.
    static QString switchTitle();

    // The shared services it works with; they outlive it.
    struct Services
    {
        SharedState& state;
        const Clock& clock;
        DialogService& dialogs;
    };

    OverviewTab(const Services& services, SavedServerList& saved, QWidget* parent = nullptr);
    ~OverviewTab() override;

    void cmdrefreshservers_Click();
    // Connects to the server of the table's row `viewRow` (in the order shown).
    void msfservers_DblClick(int viewRow);
    // Edits the label of the table's row `viewRow`.
    void msfservers_EditLabel(int viewRow);

    const GlancePoller& poller() const { return *m_poller; }
    QTableView* msfservers() const;
    // Pressed by the window's F5 while this page is on show.
    QPushButton* cmdrefreshservers() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The saved list was read, or one entry of it added or removed: ask
    // whoever is new.
    void savedListChanged();
    void savedEntryAdded(int entry);
    void savedEntryRemoved(int entry);
    GlancePoller::Target targetOf(int entry) const;
    // The text under the table when it has nothing else to say.
    void showHint();
    bool handleKey(QObject* watched, QEvent* event);

    std::unique_ptr<Ui::OverviewTab> m_ui;
    Services m_services;
    SavedServerList& m_saved;
    GlancePoller* m_poller = nullptr;
    OverviewModel* m_model = nullptr;
    OverviewSortModel* m_sorted = nullptr;
    ClockTimer* m_tmrservers = nullptr;
    ClockTimer* m_tmrages = nullptr;
    LabelDelegate* m_labels = nullptr;
};
