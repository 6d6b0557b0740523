#pragma once

#include <QWidget>

struct Options;
class Session;

// The "Players" page: the player grid filled from the server, the actions on a
// selected player, the automatic refresh with its ping-999 kick, and the export.
class PlayersTab : public QWidget
{
    Q_OBJECT

public:
    explicit PlayersTab(Session& session, QWidget* parent = nullptr);
    ~PlayersTab() override;

    // The start states the preferences give the tab's boxes at load.
    void applyStartPreferences(const Options& options);
    // A new connection forgets the players seen at ping 999.
    void resetPlayer999();
    // Ticks the Auto Update box; its click behaviour starts the refresh.
    void startAutoRefresh();
    // Stops a running automatic refresh; true when one was running.
    bool stopAutoRefresh();

private:
    Session& m_session;
};
