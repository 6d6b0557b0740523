#pragma once

#include "bans/BanEnforcement.h"
#include "players/Player999.h"
#include "players/PlayerListLine.h"
#include "players/PlayerOperations.h"
#include "players/QueryReply.h"
#include "players/StatusReply.h"

#include <QCoroTask>
#include <QHash>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <memory>

namespace Ui {
class PlayersTab;
}

class BanBook;
class Clock;
class PenaltyAsker;
class ClockTimer;
class ConnectionRowView;
class DialogService;
class FlexGrid;
struct Options;
class Outputs;
class PlayerActionRunner;
class PlayerHistoryPanel;
class QComboBox;
class QLabel;
class QPushButton;
class RconLink;
class ServerConnection;
class SharedState;
class TaggedCheckBox;

// The "Players" page: the player grid filled from the server, the actions on a
// selected player, the automatic refresh with its ping-999 kick, and the export.
class PlayersTab : public QWidget
{
    Q_OBJECT

public:
    // The shared services it works with; they outlive it.
    struct Services
    {
        RconLink& link;
        SharedState& state;
        Outputs& outputs;
        DialogService& dialogs;
        const Clock& clock;
        ServerConnection& connection;
        const ConnectionRowView& row;
        QString workDir;
    };

    explicit PlayersTab(const Services& services, QWidget* parent = nullptr);
    ~PlayersTab() override;

    // The start states the preferences give the tab's boxes at load.
    void applyStartPreferences(const Options& options);

    FlexGrid* msfplayers() const;
    TaggedCheckBox* chkremcol() const;
    TaggedCheckBox* chkplyq() const;
    TaggedCheckBox* chkautoupdate() const;
    QComboBox* complayersort() const;
    // Its Populate, which the window's populate and refresh keys press.
    QPushButton* cmdplypop() const;
    // "12 players · read 21:14:03", under the grid.
    QLabel* lblplayercount() const;
    ClockTimer& tmrplayer() const { return *m_tmrplayer; }
    const Player999& player999() const { return m_player999; }

    // The preference autoqplayer or a ticked Auto Update box: populates show
    // no progress and none of their boxes.
    bool automaticRefreshMode() const;
    // A tick of the automatic refresh, its list and its kicks, runs on the line.
    bool refreshRunning() const;

    // Populate from the server; a click while a populate or a tick is still
    // waiting for the server is not run again.
    void cmdplypop_Click();
    void complayersort_Click();
    // Adds the rows of a "status" table read (and checked against the public
    // query), feeding the ping-999 tracker: what a populate does once its
    // wait is over. A table that `mayBeEarlier` (come late from before) tells
    // nothing of what the kicks and bans answered since did.
    StatusOutcome fillFromStatus(const StatusReply& parsed, bool mayBeEarlier = false);
    // The same for an answer as the server sent it, read by its layout alone.
    StatusOutcome fillFromStatus(const QString& reply);
    // The grid shows the players of a "status" read before an action found the
    // slot taken by someone else: the list as it is now, sorted as chosen. The
    // ping-999 tracker counts refreshes, so this read is not counted.
    void showFreshList(const StatusReply& fresh);
    void chkautoupdate_Click();
    void tmrplayer_Timer();
    void cmdsavenames_Click();
    void cmdplykick_Click();
    void cmdplyban_Click();
    void cmdtempban_Click();
    void cmdplymessage_Click();

    // The team's penalties from now on: the actions keep their rows, the ban
    // dialog asks their reasons, Warn works, and a player on a team ban in a
    // list read is kicked (asked about first when `askFirst` says so).
    // Players the game log saw join (slot, GUID, name): one on a team ban is
    // kicked, or asked about first, without waiting for the next list read.
    void joinsSeen(const QList<StatusRow>& joined);
    void startBans(BanBook* book, PenaltyAsker* asker, std::function<bool()> askFirst);
    void cmdplywarn_Click();
    // The team's bans, a window of their own (set by the main window).
    void setBansOpener(std::function<void()> open) { m_openBans = std::move(open); }
    void cmdbans_Click();

    // The history of the players seen, under the action buttons.
    PlayerHistoryPanel* historyPanel() const { return m_history; }
    // The kicks and bans waiting for a list to show them done: a list read
    // elsewhere (a reply's slot check on the Journal tab) settles them too.
    ActionEffects& effects() { return m_effects; }

Q_SIGNALS:
    // The players of each list read, as parsed (a cut-off table's rows too).
    void statusRowsRead(const QList<StatusRow>& rows);
    void queryRowsRead(const QList<QueryRow>& rows);

private:
    // A new connection forgets the players of the server before and those seen
    // at ping 999.
    void newServer();
    // The connection's questions are answered: the refresh starts when the
    // preferences ask for it (the Auto Update box's click behaviour starts it).
    void startAutoRefreshIfWanted();
    // The connection ended: a running refresh stops, and the preference is off
    // for the rest of the run (the settings file keeps its value).
    void stopAutoRefresh();
    // The operation of a populate: reads the list (from the public query in
    // Query Mode) and shows it.
    QCoro::Task<void> populate(bool queryMode);
    // One tick of the automatic refresh: the list, then the ping-999 kicks.
    QCoro::Task<void> refresh();
    // Shows a "status" read in the grid, with its box when not silent.
    void showStatusList(const PlayerOperations::StatusRead& read, bool silent);
    // Shows the public query's list (Query Mode), with its boxes when not quiet.
    void showQueryList(const PlayerOperations::QueryRead& read, bool quiet);
    // Cuts out every row of slot `num`, the grid's own way: the last player row
    // goes by cutting back to the header.
    void removeRowsOfSlot(const QString& num);
    // Greys the Populate while the automatic refresh runs, or gives it back.
    void enablePopulate(bool enabled);
    // The players of a list read who are on a team ban: kicked in the same
    // operation, or kept to be asked about once it ends.
    QCoro::Task<void> keepTeamBans(const QList<StatusRow>& rows);
    // Asks about each player kept by keepTeamBans, and kicks those the admin
    // says to.
    void askTeamBans();
    // The kick of a player on a team ban, as an operation of the line.
    void requestTeamBanKick(const BanEnforcement::Hit& hit, const QString& server);
    QString serverKey() const;
    // A list was read (or asked for without an answer) just now.
    void noteListRead(PlayerListLine::Read read);
    void showListLine();
    bool ticked(const TaggedCheckBox* box) const;

    std::unique_ptr<Ui::PlayersTab> m_ui;
    Services m_services;
    ClockTimer* m_tmrplayer = nullptr;
    Player999 m_player999;
    // Kicks and bans answered, waiting for a list to show them done.
    ActionEffects m_effects;
    std::unique_ptr<PlayerActionRunner> m_actions;
    PlayerHistoryPanel* m_history = nullptr;
    PlayerListLine::State m_listLine;
    // The Populate's own tool-tip, back once the refresh stops greying it.
    QString m_populateTip;
    QPointer<BanBook> m_book;
    std::function<bool()> m_askFirst;
    std::function<void()> m_openBans;
    QList<BanEnforcement::Hit> m_toAsk;
};
