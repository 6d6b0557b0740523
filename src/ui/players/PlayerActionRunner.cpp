/*
 * Carries out kicks, bans, temporary bans, private messages and warnings on the row selected in
 * the player grid. Each action is first checked for a refusal, then copies the row's cells and
 * asks its question, and last queues a coroutine on the link's exchange. The coroutine works on
 * those copies, because the grid may be refilled while the request waits its turn. Its result goes
 * to showResult; penalties that went through are added to the ban book, and a removed player's row
 * is taken out of the grid. Without a book and an asker from setBans, kicks and bans still run but
 * leave no record.
 */
#include "ui/players/PlayerActionRunner.h"

#include "bans/BanBook.h"
#include "bans/BanOperations.h"
#include "bans/PenaltyQuestion.h"
#include "common/BoxText.h"
#include "link/Outputs.h"
#include "link/RconLink.h"
#include "players/PlayerGrid.h"
#include "players/PlayerHistory.h"
#include "players/PlayerOperations.h"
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
    // A missing check box counts as off, and so does any value other than 1.
    return m_query && m_query->value() == 1;
}

bool PlayerActionRunner::removeColour() const
{
    return m_removeColour && m_removeColour->value() == 1;
}

bool PlayerActionRunner::playerSelected() const
{
    // The row must also lie inside the grid, and a missing grid counts as no selection. The
    // callers dereference m_grid right after their refusal check, so they depend on a false here
    // being refused.
    return m_grid && PlayerActions::isPlayerSelected(m_grid->gridRow()) &&
           m_grid->gridRow() < m_grid->gridRows();
}

namespace {

QString actionLabel(Action action, const QString& num)
{
    // The text names the request on the exchange. There is no default case, and Message leaves the
    // switch, so the function ends in a return for any value.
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

void PlayerActionRunner::setBans(BanBook* book, PenaltyAsker* asker,
                                 std::function<QString()> server)
{
    // Either pointer may be null: removePlayer then skips the penalty dialog and the record, and
    // warnPlayer does nothing. Queued requests read m_book and m_server when they run, so they see
    // what the latest call set.
    m_book = book;
    m_asker = asker;
    m_server = std::move(server);
}

void PlayerActionRunner::removePlayer(Action action)
{
    if (const auto refusal = PlayerActions::refusal(action, playerSelected(), queryMode())) {
        showBox(m_services.dialogs, *refusal);
        return;
    }
    FlexGrid& grid = *m_grid;
    // These reads move the grid's current column, which is left on Num, as privateMessage leaves
    // it too.
    grid.setGridCol(PlayerGrid::Player);
    const QString name = grid.gridText(grid.gridRow(), grid.gridCol());
    grid.setGridCol(PlayerGrid::Num);
    const QString num = grid.gridText(grid.gridRow(), grid.gridCol());
    if (const auto refusal = PlayerActions::slotRefusal(action, num)) {
        showBox(m_services.dialogs, *refusal);
        return;
    }
    const int row = grid.gridRow();
    // The full row is copied so that removeActedRow can recognise it later by its text, wherever
    // it has moved to.
    const QStringList cells = grid.rowCells(row);
    const PlayerActions::ChosenPlayer chosen{num, grid.gridText(row, PlayerGrid::Guid), name};
    const QString ip = PlayerHistory::ipOf(grid.gridText(row, PlayerGrid::Address));
    const bool team = m_book && m_asker;
    // A kick never opens the penalty dialog. With a book and an asker it is still recorded, with
    // an empty reason.
    const bool asks = team && (action == Action::Ban || action == Action::TempBan);
    QString reason;
    // What the server is told can differ from what was chosen. A ban on a player without a known
    // guid is sent as Kick, while the request key, its label and the record still say Ban.
    Action sent = action;
    if (asks) {
        // The dialog says what the server will do, a guid 0 player's kick too.
        const QString server = m_server ? m_server() : QString();
        // All values here come from the copies made above, so a grid refresh while the dialog is
        // open does not change whom it is about.
        PenaltyQuestion question{action == Action::Ban ? Penalty::Kind::Ban
                                                       : Penalty::Kind::TempBan,
                                 name,
                                 PlayerHistory::knownGuid(chosen.guid),
                                 ip,
                                 server,
                                 m_book->kickBanTime(server),
                                 m_book->usualReasons()};
        const std::optional<PenaltyAnswer> answer = m_asker->ask(question);
        if (!answer) {
            return;
        }
        reason = answer->reason;
        // The game refuses to ban a guid 0 player: he is kicked, and the team
        // keeps the ban by his IP.
        if (action == Action::Ban && PlayerHistory::knownGuid(chosen.guid).isEmpty()) {
            sent = Action::Kick;
        }
    } else if (const auto warning = PlayerActions::guidZeroWarning(action, chosen.guid)) {
        // Reached only when the penalty dialog was not shown, so nobody is asked twice. Any answer
        // but Ok drops the action before anything is queued.
        if (showBox(m_services.dialogs, *warning, DialogService::Buttons::OkCancel) !=
            DialogService::Answer::Ok) {
            return;
        }
    }
    // The player chosen now: the operation acts on him when its turn comes.
    // The same action on the same player is one request; on whoever else
    // holds the slot by then, another.
    m_services.link.exchange().request(
        u"player-%1-%2-%3-%4"_s.arg(static_cast<int>(action)).arg(num, chosen.guid, chosen.name),
        actionLabel(action, num),
        [this, action, sent, chosen, row, cells, ip, reason, team]() -> QCoro::Task<void> {
            // A negative value means the length is not known: keepPenalty then records 300
            // seconds, whereas a 0 from the server stays 0. The captures are read again after each
            // co_await and live in the lambda object, so that object must last until the coroutine
            // ends.
            qint64 seconds = -1;
            if (team && action == Action::TempBan) {
                // The row keeps the length the server gives the ban.
                seconds = co_await BanOperations::readKickBanTime(m_services.link);
                // Tested again after the wait, since setBans may have been called meanwhile;
                // `team` still holds the state at the time of the click.
                if (m_book && m_server) {
                    m_book->noteKickBanTime(m_server(), seconds);
                }
            }
            const PlayerOperations::ActionResult result = co_await PlayerOperations::removePlayer(
                m_services.link, m_services.outputs, m_services.effects, sent, chosen, row);
            // The steps from here depend on result.end: SlotChanged refills the grid, Done allows
            // the record and removes the row, and any other end does none of these.
            showResult(result);
            if (team) {
                keepPenalty(action, chosen, ip, reason, seconds, result);
            }
            if (result.end == PlayerOperations::ActionResult::End::Done && m_grid) {
                removeActedRow(row, cells);
            }
        });
}

void PlayerActionRunner::keepPenalty(Action action, const PlayerActions::ChosenPlayer& chosen,
                                     const QString& ip, const QString& reason, qint64 seconds,
                                     const PlayerOperations::ActionResult& result)
{
    // Only a command that went through is recorded, and the book is checked anew because this runs
    // after the wait.
    if (!m_book || result.end != PlayerOperations::ActionResult::End::Done) {
        return;
    }
    const PlayerActions::ServerVerdict& verdict = result.verdict;
    // An empty kickedName gives nothing to compare, so the chosen player is taken as the one acted
    // on.
    if (!verdict.kickedName.isEmpty() &&
        !PlayerActions::isSamePlayer(verdict.kickedName, chosen.name)) {
        // The slot held another player: the one chosen was not touched.
        return;
    }
    Penalty p;
    p.guid = PlayerHistory::knownGuid(chosen.guid);
    // The name as the game printed it, colour codes kept.
    p.name = verdict.kickedName.isEmpty() ? chosen.name : verdict.kickedName;
    p.ip = ip;
    p.reason = reason;
    p.server = m_server ? m_server() : QString();
    // The strongest identity available decides how the penalty is matched: a known guid first,
    // then the IP, then the name. A guid 0 player with an IP is therefore kept as Match::Ip.
    p.match = !p.guid.isEmpty() ? Penalty::Match::Guid
              : !ip.isEmpty()   ? Penalty::Match::Ip
                                : Penalty::Match::Name;
    switch (action) {
    case Action::Kick:
    case Action::Message:
        p.kind = Penalty::Kind::Kick;
        break;
    case Action::Ban:
        p.kind = Penalty::Kind::Ban;
        // Without a known guid a kick was sent in place of the ban, so the server holds no ban and
        // serverHolds is false.
        p.serverHolds = !p.guid.isEmpty();
        break;
    case Action::TempBan:
        p.kind = Penalty::Kind::TempBan;
        // The game's default when the server did not tell.
        p.durationSeconds = seconds >= 0 ? seconds : 300;
        // Stricter than for a ban: besides a known guid, the server's own verdict must be Done.
        p.serverHolds = !p.guid.isEmpty() && verdict.verdict == PlayerActions::Verdict::Done;
        break;
    }
    m_services.outputs.AddMessageLog(PenaltyTexts::keptLogLine(m_book->add(p)));
}

void PlayerActionRunner::showResult(const PlayerOperations::ActionResult& result)
{
    // The list as the server has it now, under the box that says the slot
    // changed hands.
    if (result.end == PlayerOperations::ActionResult::End::SlotChanged && m_grid && m_showFresh) {
        m_showFresh(result.fresh);
    }
}

void PlayerActionRunner::privateMessage()
{
    if (const auto refusal =
            PlayerActions::refusal(Action::Message, playerSelected(), queryMode())) {
        showBox(m_services.dialogs, *refusal);
        return;
    }
    // The player clicked, taken now: a refresh while the box is open may give
    // his row to someone else, and the slot is checked again before sending.
    FlexGrid& grid = *m_grid;
    const int row = grid.gridRow();
    const QString shown = grid.gridText(row, PlayerGrid::Player);
    const QString num = grid.gridText(row, PlayerGrid::Num);
    const QString guid = grid.gridText(row, PlayerGrid::Guid);
    // Read the way the grid is read for it: the Player cell, then the Num cell.
    grid.setGridCol(PlayerGrid::Num);
    if (const auto refusal = PlayerActions::slotRefusal(Action::Message, num)) {
        showBox(m_services.dialogs, *refusal);
        return;
    }
    const PlayerActions::MessageInput input = PlayerActions::messageInput();
    const QString typed = m_services.dialogs.inputBox(input.prompt, input.title, input.proposed);
    // Empty text sends nothing, however the box was left.
    if (typed.isEmpty()) {
        return;
    }
    // The message is built before queuing, so ticking the colour box later does not alter it, and
    // its command can be part of the request key.
    const PlayerActions::PrivateMessage message =
        PlayerActions::privateMessage(shown, num, typed, removeColour());
    const PlayerActions::ChosenPlayer chosen{num, guid, shown};
    // With the command in the key, two different texts to one player are two requests, while the
    // same text again is the same request. All four values go in through one arg call, so a "%1"
    // inside a name or message stays plain text.
    m_services.link.exchange().request(
        u"player-message-%1-%2-%3-%4"_s.arg(num, chosen.guid, chosen.name, message.command),
        actionLabel(Action::Message, num), [this, message, chosen, row]() -> QCoro::Task<void> {
            showResult(co_await PlayerOperations::sendMessage(
                m_services.link, m_services.outputs, m_services.effects, message, chosen, row));
        });
}

void PlayerActionRunner::warnPlayer()
{
    if (!m_book || !m_asker) {
        return;
    }
    // A warning travels as a private message, so the refusals of Message apply to it.
    if (const auto refusal =
            PlayerActions::refusal(Action::Message, playerSelected(), queryMode())) {
        showBox(m_services.dialogs, *refusal);
        return;
    }
    FlexGrid& grid = *m_grid;
    const int row = grid.gridRow();
    const QString shown = grid.gridText(row, PlayerGrid::Player);
    const QString num = grid.gridText(row, PlayerGrid::Num);
    const QString guid = grid.gridText(row, PlayerGrid::Guid);
    const QString ip = PlayerHistory::ipOf(grid.gridText(row, PlayerGrid::Address));
    if (const auto refusal = PlayerActions::slotRefusal(Action::Message, num)) {
        showBox(m_services.dialogs, *refusal);
        return;
    }
    // Read once, so the question and the later record name the same server even if the connection
    // changes in between.
    const QString server = m_server ? m_server() : QString();
    // The -1 fills the place where removePlayer passes the temporary ban's length; a warning has
    // none.
    const std::optional<PenaltyAnswer> answer =
        m_asker->ask({Penalty::Kind::Warning, shown, PlayerHistory::knownGuid(guid), ip, server, -1,
                      m_book->usualReasons()});
    if (!answer) {
        return;
    }
    // The player gets the reason worded by warningMessage, while the book keeps the reason as it
    // was answered.
    const PlayerActions::PrivateMessage message = PlayerActions::privateMessage(
        shown, num, PenaltyTexts::warningMessage(answer->reason), removeColour());
    const PlayerActions::ChosenPlayer chosen{num, guid, shown};
    const QString reason = answer->reason;
    m_services.link.exchange().request(
        u"player-warn-%1-%2-%3-%4"_s.arg(num, chosen.guid, chosen.name, message.command),
        u"Warning to player "_s + num,
        [this, message, chosen, row, ip, reason, server]() -> QCoro::Task<void> {
            const PlayerOperations::ActionResult result = co_await PlayerOperations::sendMessage(
                m_services.link, m_services.outputs, m_services.effects, message, chosen, row);
            showResult(result);
            // A warning that was not delivered leaves no record. If the book is gone by now, the
            // message has been sent all the same.
            if (result.end != PlayerOperations::ActionResult::End::Done || !m_book) {
                co_return;
            }
            Penalty p;
            p.kind = Penalty::Kind::Warning;
            p.guid = PlayerHistory::knownGuid(chosen.guid);
            p.name = chosen.name;
            p.ip = ip;
            p.reason = reason;
            p.server = server;
            p.match = !p.guid.isEmpty() ? Penalty::Match::Guid
                      : !ip.isEmpty()   ? Penalty::Match::Ip
                                        : Penalty::Match::Name;
            m_services.outputs.AddMessageLog(PenaltyTexts::keptLogLine(m_book->add(p)));
        });
}

void PlayerActionRunner::removeActedRow(int row, const QStringList& cells)
{
    FlexGrid& grid = *m_grid;
    int target = -1;
    // Row 0 is the header, so a player's row is at least 1. The old position is tried first; if a
    // row above was removed meanwhile, a player from row 3 is found at row 2 by the search. All
    // cells must be equal, so a row with even one changed cell is left alone.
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
    // Two rows mean the header and one last player: that row goes by cutToHeader, and
    // removeGridRow is used only while other players remain.
    if (grid.gridRows() == 2) {
        grid.cutToHeader();
    } else {
        grid.removeGridRow(target);
    }
}
