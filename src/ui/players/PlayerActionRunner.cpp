#include "ui/players/PlayerActionRunner.h"

#include "common/BoxText.h"
#include "common/RaisedFlag.h"
#include "link/Outputs.h"
#include "link/RconLink.h"
#include "players/PlayerGrid.h"
#include "ui/toolkit/FlexGrid.h"
#include "ui/toolkit/TaggedCheckBox.h"

using namespace Qt::StringLiterals;
using PlayerActions::Action;

PlayerActionRunner::PlayerActionRunner(const Services& services, const Controls& controls,
                                       ShowFreshList showFresh)
    : m_services(services), m_grid(controls.msfplayers), m_query(controls.chkplyq),
      m_removeColour(controls.chkremcol), m_showFresh(std::move(showFresh))
{}

bool PlayerActionRunner::queryMode() const
{
    return m_query && m_query->value() == 1;
}

bool PlayerActionRunner::removeColour() const
{
    return m_removeColour && m_removeColour->value() == 1;
}

bool PlayerActionRunner::playerSelected() const
{
    return m_grid && PlayerActions::isPlayerSelected(m_grid->gridRow()) &&
           m_grid->gridRow() < m_grid->gridRows();
}

namespace {

QString actionLabel(Action action, const QString& num)
{
    switch (action) {
    case Action::Kick:
        return u"Kick player "_s + num;
    case Action::Ban:
        return u"Ban player "_s + num;
    case Action::TempBan:
        return u"Temporary ban of player "_s + num;
    case Action::Message:
        break;
    }
    return u"Message to player "_s + num;
}

} // namespace

void PlayerActionRunner::removePlayer(Action action)
{
    if (const auto refusal = PlayerActions::refusal(action, playerSelected(), queryMode())) {
        showBox(m_services.dialogs, *refusal);
        return;
    }
    FlexGrid& grid = *m_grid;
    grid.setGridCol(PlayerGrid::Player);
    const QString name = grid.gridText(grid.gridRow(), grid.gridCol());
    grid.setGridCol(PlayerGrid::Num);
    const QString num = grid.gridText(grid.gridRow(), grid.gridCol());
    if (const auto refusal = PlayerActions::slotRefusal(action, num)) {
        showBox(m_services.dialogs, *refusal);
        return;
    }
    const int row = grid.gridRow();
    const QStringList cells = grid.rowCells(row);
    const PlayerActions::ChosenPlayer chosen{num, grid.gridText(row, PlayerGrid::Guid), name};
    if (const auto warning = PlayerActions::guidZeroWarning(action, chosen.guid)) {
        if (showBox(m_services.dialogs, *warning, DialogService::Buttons::OkCancel) !=
            DialogService::Answer::Ok) {
            return;
        }
    }
    // The player chosen now: the operation acts on him when its turn comes.
    m_services.link.exchange().request(
        u"player-%1-%2"_s.arg(static_cast<int>(action)).arg(num), actionLabel(action, num),
        [this, action, chosen, row, cells] { actOn(action, chosen, row, cells); });
}

bool PlayerActionRunner::slotStillHolds(Action action, const PlayerActions::ChosenPlayer& chosen,
                                        int row)
{
    RconLink& link = m_services.link;
    StatusReply fresh;
    {
        // The table is read, not shown: the pane shows the action's command.
        const RaisedFlag capture = link.capturing();
        const RconLink::Reply reply = link.sendinfoPumped(u"status"_s, true);
        if (!answered(action, reply.outcome, row)) {
            return false;
        }
        fresh = parseStatusReply(reply.text);
    }
    const PlayerActions::SlotCheck check = PlayerActions::checkSlot(chosen, fresh);
    const std::optional<BoxText> changed = PlayerActions::slotChangedBox(action, chosen, check);
    if (!changed) {
        return true;
    }
    // The box is read over the list as the server has it now.
    if (m_grid && m_showFresh) {
        m_showFresh(fresh);
    }
    showBox(m_services.dialogs, *changed);
    return false;
}

void PlayerActionRunner::actOn(Action action, const PlayerActions::ChosenPlayer& chosen, int row,
                               const QStringList& cells)
{
    if (!slotStillHolds(action, chosen, row)) {
        return;
    }
    const QString& name = chosen.name;
    const QString& num = chosen.num;
    const RconLink::Reply reply =
        m_services.link.sendinfoPumped(PlayerActions::command(action, num), false);
    if (!answered(action, reply.outcome, row)) {
        return;
    }
    const PlayerActions::ServerVerdict verdict =
        PlayerActions::judgeAnswer(action, num, reply.text);
    if (verdict.verdict == PlayerActions::Verdict::Refused) {
        // The player is still there: his row stays, and the pane shows why.
        m_services.outputs.AddMessageLog(
            PlayerActions::refusedLogLine(action, name, verdict.serverText));
        return;
    }
    // The log says what the server did: whom its kick line names, and no ban
    // where it only kicked.
    m_services.outputs.AddMessageLog(verdict.verdict == PlayerActions::Verdict::Unknown
                                         ? PlayerActions::logLine(action, name)
                                         : PlayerActions::doneLogLine(action, name, verdict));
    if (m_grid) {
        removeActedRow(row, cells);
    }
}

void PlayerActionRunner::privateMessage()
{
    if (const auto refusal =
            PlayerActions::refusal(Action::Message, playerSelected(), queryMode())) {
        showBox(m_services.dialogs, *refusal);
        return;
    }
    const PlayerActions::MessageInput input = PlayerActions::messageInput();
    const QString typed = m_services.dialogs.inputBox(input.prompt, input.title, input.proposed);
    if (typed.isEmpty()) {
        return;
    }
    // The box waited for the user while timers and datagrams went on.
    if (!playerSelected()) {
        showBox(m_services.dialogs, *PlayerActions::refusal(Action::Message, false, false));
        return;
    }
    FlexGrid& grid = *m_grid;
    grid.setGridCol(PlayerGrid::Player);
    const QString shown = grid.gridText(grid.gridRow(), grid.gridCol());
    grid.setGridCol(PlayerGrid::Num);
    const QString num = grid.gridText(grid.gridRow(), grid.gridCol());
    if (const auto refusal = PlayerActions::slotRefusal(Action::Message, num)) {
        showBox(m_services.dialogs, *refusal);
        return;
    }
    const PlayerActions::PrivateMessage message =
        PlayerActions::privateMessage(shown, num, typed, removeColour());
    const int row = grid.gridRow();
    const PlayerActions::ChosenPlayer chosen{num, grid.gridText(row, PlayerGrid::Guid), shown};
    m_services.link.exchange().request(
        u"player-message-%1-%2"_s.arg(num, message.command), actionLabel(Action::Message, num),
        [this, message, chosen, num, row] {
            if (!slotStillHolds(Action::Message, chosen, row)) {
                return;
            }
            const RconLink::Reply reply = m_services.link.sendinfoPumped(message.command, false);
            if (!answered(Action::Message, reply.outcome, row)) {
                return;
            }
            const PlayerActions::ServerVerdict verdict =
                PlayerActions::judgeAnswer(Action::Message, num, reply.text);
            m_services.outputs.AddMessageLog(verdict.verdict == PlayerActions::Verdict::Refused
                                                 ? PlayerActions::refusedLogLine(Action::Message,
                                                                                 message.name,
                                                                                 verdict.serverText)
                                                 : message.logLine);
        });
}

bool PlayerActionRunner::answered(Action action, RconLink::Outcome outcome, int row)
{
    switch (outcome) {
    case RconLink::Outcome::Answered:
        return true;
    case RconLink::Outcome::SendFailed: {
        // The one failure sendinfo does not report itself: the socket refused
        // the datagram.
        const RconLink::SendError error = m_services.link.lastSendError();
        showBox(m_services.dialogs,
                PlayerActions::errorBox(action, error.number, error.text, u"Top"_s, row));
        return false;
    }
    default:
        // Not connected, no route, no answer, a command too long: sendinfo has
        // said so in its box, and nothing was done on the server.
        return false;
    }
}

void PlayerActionRunner::removeActedRow(int row, const QStringList& cells)
{
    FlexGrid& grid = *m_grid;
    int target = -1;
    if (row >= 1 && row < grid.gridRows() && grid.rowCells(row) == cells) {
        target = row;
    } else {
        for (int r = 1; r < grid.gridRows(); ++r) {
            if (grid.rowCells(r) == cells) {
                target = r;
                break;
            }
        }
    }
    if (target < 0) {
        // The list was filled again while the command waited: the player is
        // shown as the server now lists him.
        return;
    }
    if (grid.gridRows() == 2) {
        grid.cutToHeader();
    } else {
        grid.removeGridRow(target);
    }
}
