#pragma once

#include <QWidget>

#include <memory>

namespace Ui {
class OverviewTab;
}

class Clock;
class ClockTimer;
class GlancePoller;
class LabelDelegate;
class OverviewModel;
class QPushButton;
class QSortFilterProxyModel;
class QTableView;
class SavedServerList;
class SharedState;

// The Servers tab: every saved server at a glance, as its public status query
// tells, asked every 30 seconds, on Refresh and with F5. Double-click or Enter
// on a row picks that server in the Saved List and presses Connect.
class OverviewTab : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kRefreshMs = 30000;

    // The shared services it works with; they outlive it.
    struct Services
    {
        SharedState& state;
        const Clock& clock;
    };

    OverviewTab(const Services& services, SavedServerList& saved, QWidget* parent = nullptr);
    ~OverviewTab() override;

    void cmdrefreshservers_Click();
    // Connects to the server of the table's row `viewRow` (in the order shown).
    void msfservers_DblClick(int viewRow);

    const GlancePoller& poller() const { return *m_poller; }
    QTableView* msfservers() const;
    // Pressed by the window's F5 while this page is on show.
    QPushButton* cmdrefreshservers() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The saved list was read or changed: ask whoever is new.
    void savedListChanged();

    std::unique_ptr<Ui::OverviewTab> m_ui;
    Services m_services;
    SavedServerList& m_saved;
    GlancePoller* m_poller = nullptr;
    OverviewModel* m_model = nullptr;
    QSortFilterProxyModel* m_sorted = nullptr;
    ClockTimer* m_tmrservers = nullptr;
    LabelDelegate* m_labels = nullptr;
};
