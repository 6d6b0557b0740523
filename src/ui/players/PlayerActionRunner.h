#pragma once

#include "link/RconLink.h"
#include "players/PlayerActions.h"
#include "players/PlayerOperations.h"

#include <QPointer>
#include <QStringList>

#include <functional>

class BanBook;
class DialogService;
class PenaltyAsker;
class FlexGrid;
class Outputs;
class TaggedCheckBox;

// Runs the four actions of the Players tab on the highlighted row of the grid:
// kick, ban and temporary ban take the player off the server and out of the
// grid, the private message sends him a text. An action the server did not
// answer, or refused, is not logged as done and leaves the row where it is.
//
// The operation waits for the server while window events run, and the user may
// click another row or refill the list meanwhile; the row taken out afterwards
// is the one the action was taken on, found again by its cells, never whatever
// row is current by then.
//
// The game gives a freed slot to the next player who connects, so before its
// command each action reads "status" once, in the same operation (nothing of
// another's runs between the read and the command): when the slot no longer
// holds the player chosen, nothing is sent, one box says who holds it now and
// the grid shows the list just read.
class PlayerActionRunner
{
public:
    struct Controls
    {
        FlexGrid* msfplayers = nullptr;
        TaggedCheckBox* chkplyq = nullptr;
        TaggedCheckBox* chkremcol = nullptr;
    };

    // Shows the players of a fresh "status" read in the grid.
    using ShowFreshList = std::function<void(const StatusReply&)>;

    // The shared services it works with; they outlive it.
    struct Services
    {
        RconLink& link;
        Outputs& outputs;
        DialogService& dialogs;
        // What the kicks and bans answered wait to be seen in a list.
        ActionEffects& effects;
    };

    PlayerActionRunner(const Services& services, const Controls& controls, ShowFreshList showFresh);

    // From then on every kick, ban and temporary ban is a penalty row of the
    // team's; a ban or temporary ban asks its reason first (the ban dialog),
    // and Warn works. `server` gives the connected server's address:port.
    void setBans(BanBook* book, PenaltyAsker* asker, std::function<QString()> server);

    // Kick, Ban or TempBan.
    void removePlayer(PlayerActions::Action action);
    void privateMessage();
    // A private message with the reason asked, and a warning row.
    void warnPlayer();

private:
    bool queryMode() const;
    bool removeColour() const;
    bool playerSelected() const;
    // Shows what an action read: the fresh list when the slot changed hands.
    void showResult(const PlayerOperations::ActionResult& result);
    // Takes out the row that held `cells` at `row` when the command was sent.
    void removeActedRow(int row, const QStringList& cells);

    // Writes the row of what the server did to `chosen`.
    void keepPenalty(PlayerActions::Action action, const PlayerActions::ChosenPlayer& chosen,
                     const QString& ip, const QString& reason, qint64 seconds,
                     const PlayerOperations::ActionResult& result);

    Services m_services;
    QPointer<BanBook> m_book;
    PenaltyAsker* m_asker = nullptr;
    std::function<QString()> m_server;
    QPointer<FlexGrid> m_grid;
    QPointer<TaggedCheckBox> m_query;
    QPointer<TaggedCheckBox> m_removeColour;
    ShowFreshList m_showFresh;
};
