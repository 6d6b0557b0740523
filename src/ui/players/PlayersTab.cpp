#include "ui/players/PlayersTab.h"

#include "ui_PlayersTab.h"

#include "bans/BanBook.h"
#include "bans/PenaltyQuestion.h"
#include "common/Clock.h"
#include "common/ClockTimer.h"
#include "common/CommonBoxes.h"
#include "common/TimeText.h"
#include "link/Outputs.h"
#include "link/RconLink.h"
#include "link/ServerConnection.h"
#include "players/AutoRefresh.h"
#include "players/PlayerActions.h"
#include "players/PlayerGrid.h"
#include "players/PlayerListExport.h"
#include "players/PlayerOperations.h"
#include "players/QueryReply.h"
#include "players/StatusReply.h"
#include "settings/Options.h"
#include "state/SharedState.h"
#include "ui/main/ConnectionRowView.h"
#include "ui/players/PlayerActionRunner.h"
#include "ui/players/PlayerHistoryPanel.h"
#include "ui/players/PlayerNameDelegate.h"
#include "ui/toolkit/BuddyClick.h"
#include "ui/toolkit/FlexGrid.h"
#include "ui/toolkit/TaggedCheckBox.h"

#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QScopeGuard>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace {

constexpr QStringView kRefreshKey = u"players-refresh";

} // namespace

PlayersTab::PlayersTab(const Services& services, QWidget* parent)
    : QWidget(parent), m_ui(std::make_unique<Ui::PlayersTab>()), m_services(services),
      m_tmrplayer(new ClockTimer(services.clock, this))
{
    m_ui->setupUi(this);

    FlexGrid* grid = m_ui->msfplayers;
    grid->setFormatString(PlayerGrid::LayoutString.toString());
    grid->setItemDelegateForColumn(PlayerGrid::Player, new PlayerNameDelegate(grid));
    m_ui->complayersort->addItems(PlayerGrid::sortEntries());
    m_ui->complayersort->setCurrentIndex(-1);
    // A click on a column's header sorts as picking that column to sort on does.
    grid->horizontalHeader()->setSectionsClickable(true);
    connect(grid->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int column) {
        if (column >= PlayerGrid::Num && column <= PlayerGrid::LastMessage) {
            m_ui->complayersort->setCurrentIndex(column - 1);
            complayersort_Click();
        }
    });

    m_actions = std::make_unique<PlayerActionRunner>(
        PlayerActionRunner::Services{.link = services.link,
                                     .outputs = services.outputs,
                                     .dialogs = services.dialogs,
                                     .effects = m_effects},
        PlayerActionRunner::Controls{grid, m_ui->chkplyq, m_ui->chkremcol},
        [this](const StatusReply& fresh) { showFreshList(fresh); });

    connect(&services.state, &SharedState::connectionMade, this, &PlayersTab::newServer);
    connect(&services.state, &SharedState::connectionEnded, this, &PlayersTab::stopAutoRefresh);
    connect(&services.connection, &ServerConnection::startupQueriesDone, this,
            &PlayersTab::startAutoRefreshIfWanted);
    // The connect has just read the table: the grid shows it without a populate.
    connect(&services.connection, &ServerConnection::statusRead, this,
            [this](const QString& text) { showFreshList(parseStatusReply(text)); });

    connect(m_ui->cmdplypop, &QPushButton::clicked, this, &PlayersTab::cmdplypop_Click);
    connect(m_ui->complayersort, &QComboBox::activated, this, &PlayersTab::complayersort_Click);
    connect(m_ui->chkautoupdate, &TaggedCheckBox::valueChanged, this,
            &PlayersTab::chkautoupdate_Click);
    connect(m_tmrplayer, &ClockTimer::timeout, this, &PlayersTab::tmrplayer_Timer);
    connect(m_ui->cmdsavenames, &QPushButton::clicked, this, &PlayersTab::cmdsavenames_Click);
    connect(m_ui->cmdplykick, &QPushButton::clicked, this, &PlayersTab::cmdplykick_Click);
    connect(m_ui->cmdplyban, &QPushButton::clicked, this, &PlayersTab::cmdplyban_Click);
    connect(m_ui->cmdtempban, &QPushButton::clicked, this, &PlayersTab::cmdtempban_Click);
    connect(m_ui->cmdplymessage, &QPushButton::clicked, this, &PlayersTab::cmdplymessage_Click);
    connect(m_ui->cmdplywarn, &QPushButton::clicked, this, &PlayersTab::cmdplywarn_Click);
    connect(m_ui->cmdbans, &QPushButton::clicked, this, &PlayersTab::cmdbans_Click);
    // Without a team database there is nothing to warn into or list.
    m_ui->cmdplywarn->setEnabled(false);
    m_ui->cmdbans->setEnabled(false);
    // The questions about players on a team ban wait for the list's operation to end.
    connect(&services.link.exchange(), &Exchange::operationEnded, this, [this](const QString& key) {
        if (!m_toAsk.isEmpty() && (key == kRefreshKey || key == u"players-populate"_s)) {
            QTimer::singleShot(0, this, &PlayersTab::askTeamBans);
        }
    });

    m_history = new PlayerHistoryPanel(
        {.state = services.state, .outputs = services.outputs, .dialogs = services.dialogs}, grid,
        this);
    m_ui->layPlayers->addWidget(m_history);
    connect(this, &PlayersTab::statusRowsRead, m_history, &PlayerHistoryPanel::recordStatus);
    connect(this, &PlayersTab::queryRowsRead, m_history, &PlayerHistoryPanel::recordQuery);

    // The labels stand for the boxes' captions, so a click on one works the box.
    clickThroughToBuddies({m_ui->lblremcol_0, m_ui->lblremcol_1, m_ui->lblremcol_2});
    // A row taken out after a kick or a ban changes the count the line gives.
    connect(grid->model(), &QAbstractItemModel::rowsRemoved, this, &PlayersTab::showListLine);
    showListLine();
}

PlayersTab::~PlayersTab() = default;

FlexGrid* PlayersTab::msfplayers() const
{
    return m_ui->msfplayers;
}

TaggedCheckBox* PlayersTab::chkremcol() const
{
    return m_ui->chkremcol;
}

TaggedCheckBox* PlayersTab::chkplyq() const
{
    return m_ui->chkplyq;
}

TaggedCheckBox* PlayersTab::chkautoupdate() const
{
    return m_ui->chkautoupdate;
}

QComboBox* PlayersTab::complayersort() const
{
    return m_ui->complayersort;
}

QPushButton* PlayersTab::cmdplypop() const
{
    return m_ui->cmdplypop;
}

QLabel* PlayersTab::lblplayercount() const
{
    return m_ui->lblplayercount;
}

// The box's value is a number, and only 1 counts as ticked.
bool PlayersTab::ticked(const TaggedCheckBox* box) const
{
    return box->value() == 1;
}

void PlayersTab::applyStartPreferences(const Options& options)
{
    m_ui->chkremcol->setValue(options.removeid ? 1 : 0);
    m_ui->chkplyq->setValue(options.usequery ? 1 : 0);
    // Ticking this box runs chkautoupdate_Click, which clears it again while no server is
    // connected. The preference itself stays set, so startAutoRefreshIfWanted can tick the box
    // once the connection's first queries are done.
    m_ui->chkautoupdate->setValue(options.autoqplayer ? 1 : 0);
}

void PlayersTab::newServer()
{
    m_player999.reset();
    // A list read from here on may be another server's.
    m_effects.clear();
    // The rows stay readable after a disconnect, but their slot numbers are
    // another server's: a kick must never send them to this one.
    m_ui->msfplayers->cutToHeader();
    m_listLine.read = PlayerListLine::Read::None;
    m_listLine.server.clear();
    showListLine();
}

void PlayersTab::startAutoRefreshIfWanted()
{
    if (m_services.state.options().autoqplayer) {
        m_ui->chkautoupdate->setValue(1);
    }
}

// Does something only while the timer runs, so a connection that ends without a running refresh
// leaves the preference alone. Otherwise the preference is switched off too, and the refresh does
// not come back by itself with the next connection. Clearing the box runs chkautoupdate_Click,
// which gives the greyed buttons back.
void PlayersTab::stopAutoRefresh()
{
    if (!m_tmrplayer->isActive()) {
        return;
    }
    m_ui->chkautoupdate->setValue(0);
    m_services.state.changeOptions([](Options& o) { o.autoqplayer = false; });
    m_tmrplayer->stop();
    showListLine();
}

// Either one is enough: a box ticked by hand keeps the refresh silent although the preference is
// off.
bool PlayersTab::automaticRefreshMode() const
{
    return m_services.state.options().autoqplayer || ticked(m_ui->chkautoupdate);
}

void PlayersTab::cmdplypop_Click()
{
    const Services& c = m_services;
    if (!c.state.connected()) {
        if (!automaticRefreshMode()) {
            showBox(c.dialogs, CommonBoxes::notConnected());
        }
        return;
    }
    // Query Mode as it is at the click, also when the box changes while the
    // populate waits its turn.
    const bool queryMode = ticked(m_ui->chkplyq);
    c.link.exchange().request(
        u"players-populate"_s, u"Players Populate"_s,
        [this, queryMode]() -> QCoro::Task<void> { co_await populate(queryMode); });
}

QCoro::Task<void> PlayersTab::populate(bool queryMode)
{
    const Services& c = m_services;
    // A populate that starts silent stays silent, also when the Auto Update box
    // is cleared while it waits.
    const bool silent = automaticRefreshMode();
    if (!c.state.connected()) {
        if (!silent) {
            c.link.exchange().showAfter(CommonBoxes::notConnected());
        }
        co_return;
    }
    m_ui->msfplayers->cutToHeader();
    if (!silent) {
        c.outputs.ShowProgress(PlayerTexts::askingForPlayers(), ProgressMode::Replace);
    }
    // The progress goes also when the operation is cancelled in its wait.
    const auto hideProgress = qScopeGuard([&c, silent] {
        if (!silent) {
            c.outputs.ShowProgress(QString(), ProgressMode::Replace);
        }
    });
    if (c.state.options().autokick999) {
        m_player999.clearSeen();
    }
    // Unlike the populate, only the preference keeps the query's boxes away.
    const bool quietQuery = c.state.options().autoqplayer;

    const PlayerOperations::PlayerList list =
        co_await PlayerOperations::readPlayers(c.link, queryMode);
    if (list.query) {
        showQueryList(list.fromQuery, quietQuery);
    } else {
        showStatusList(list.status, silent);
        if (m_book) {
            co_await keepTeamBans(list.status.parsed.rows);
        }
    }
    complayersort_Click();
}

QString PlayersTab::serverKey() const
{
    return m_services.state.server() + u':' + m_services.state.port();
}

void PlayersTab::startBans(BanBook* book, PenaltyAsker* asker, std::function<bool()> askFirst)
{
    m_book = book;
    m_askFirst = std::move(askFirst);
    m_actions->setBans(book, asker, [this] { return serverKey(); });
    m_ui->cmdplywarn->setEnabled(book && asker);
    m_ui->cmdbans->setEnabled(book != nullptr);
}

namespace {

// The kick of a player on a team ban, and its row.
QCoro::Task<bool> kickOnTeamBan(RconLink& link, Outputs& outputs, ActionEffects& effects,
                                BanBook* book, BanEnforcement::Hit hit, QString server)
{
    const PlayerActions::ChosenPlayer chosen{hit.row.num, hit.row.guid, hit.row.name};
    const PlayerOperations::ActionResult result = co_await PlayerOperations::removePlayer(
        link, outputs, effects, PlayerActions::Action::Kick, chosen, 0);
    if (result.end != PlayerOperations::ActionResult::End::Done) {
        co_return false;
    }
    outputs.AddMessageLog(BanEnforcement::kickLogLine(hit));
    if (book) {
        Penalty p;
        p.kind = Penalty::Kind::Kick;
        p.guid = PlayerHistory::knownGuid(hit.row.guid);
        p.name = hit.row.name;
        p.ip = PlayerHistory::ipOf(hit.row.address);
        p.reason = u"Team ban: "_s + hit.ban.reason;
        p.server = server;
        book->add(p);
    }
    co_return true;
}

} // namespace

QCoro::Task<void> PlayersTab::keepTeamBans(const QList<StatusRow>& rows)
{
    const QString server = serverKey();
    const QList<BanEnforcement::Hit> hits =
        BanEnforcement::hits(m_book->activeBans(), rows, server);
    if (hits.isEmpty()) {
        co_return;
    }
    if (m_askFirst && m_askFirst()) {
        m_toAsk = hits;
        co_return;
    }
    for (const BanEnforcement::Hit& hit : hits) {
        if (co_await kickOnTeamBan(m_services.link, m_services.outputs, m_effects, m_book, hit,
                                   server)) {
            removeRowsOfSlot(hit.row.num);
            showListLine();
        }
    }
}

void PlayersTab::askTeamBans()
{
    const QList<BanEnforcement::Hit> hits = std::exchange(m_toAsk, {});
    for (const BanEnforcement::Hit& hit : hits) {
        if (m_services.dialogs.msgBox(BanEnforcement::askText(hit), DialogService::Buttons::YesNo,
                                      DialogService::Icon::Question,
                                      u"Team ban"_s) != DialogService::Answer::Yes) {
            continue;
        }
        const QString server = serverKey();
        requestTeamBanKick(hit, server);
    }
}

void PlayersTab::requestTeamBanKick(const BanEnforcement::Hit& hit, const QString& server)
{
    m_services.link.exchange().request(
        u"players-teamban-%1-%2-%3"_s.arg(hit.row.num, hit.row.guid, hit.row.name),
        u"Kick player "_s + hit.row.num, [this, hit, server]() -> QCoro::Task<void> {
            if (co_await kickOnTeamBan(m_services.link, m_services.outputs, m_effects, m_book, hit,
                                       server)) {
                removeRowsOfSlot(hit.row.num);
                showListLine();
            }
        });
}

void PlayersTab::joinsSeen(const QList<StatusRow>& joined)
{
    if (!m_book || !m_services.state.connected()) {
        return;
    }
    const QString server = serverKey();
    const QList<BanEnforcement::Hit> hits =
        BanEnforcement::hits(m_book->activeBans(), joined, server);
    if (hits.isEmpty()) {
        return;
    }
    if (m_askFirst && m_askFirst()) {
        m_toAsk += hits;
        askTeamBans();
        return;
    }
    // Kicked between list reads, each after the same look at his slot as
    // any kick: the join line may be older than the slot's holder.
    for (const BanEnforcement::Hit& hit : hits) {
        requestTeamBanKick(hit, server);
    }
}

void PlayersTab::showStatusList(const PlayerOperations::StatusRead& read, bool silent)
{
    const StatusOutcome outcome = fillFromStatus(read.parsed, read.mayBeEarlier);
    noteListRead(!read.answered                         ? PlayerListLine::Read::NoAnswer
                 : outcome == StatusOutcome::Incomplete ? PlayerListLine::Read::Incomplete
                                                        : PlayerListLine::Read::Whole);
    if (silent) {
        return;
    }
    switch (outcome) {
    case StatusOutcome::Players:
        break;
    case StatusOutcome::NoPlayers:
        m_services.link.exchange().showAfter(PlayerTexts::noPlayers());
        break;
    case StatusOutcome::Incomplete:
        m_services.link.exchange().showAfter(PlayerTexts::listIncomplete());
        break;
    }
}

StatusOutcome PlayersTab::fillFromStatus(const QString& reply)
{
    return fillFromStatus(parseStatusReply(reply));
}

StatusOutcome PlayersTab::fillFromStatus(const StatusReply& parsed, bool mayBeEarlier)
{
    // What the kicks and bans answered before did is seen in this list, unless
    // it may be a table from before them, come late.
    if (!mayBeEarlier) {
        for (const QString& line : m_effects.seen(parsed)) {
            m_services.outputs.AddMessageLog(line);
        }
    }
    const bool removeColour = ticked(m_ui->chkremcol);
    for (const StatusRow& row : parsed.rows) {
        // Bots show 999 for good: the rule leaves them alone.
        m_player999.Add999(row, m_services.state.options().autokick999);
        m_ui->msfplayers->addGridRow(PlayerGrid::statusRowText(row, removeColour));
    }
    Q_EMIT statusRowsRead(parsed.rows);
    return parsed.outcome;
}

void PlayersTab::showFreshList(const StatusReply& fresh)
{
    FlexGrid* grid = m_ui->msfplayers;
    grid->cutToHeader();
    const bool removeColour = ticked(m_ui->chkremcol);
    for (const StatusRow& row : fresh.rows) {
        grid->addGridRow(PlayerGrid::statusRowText(row, removeColour));
    }
    Q_EMIT statusRowsRead(fresh.rows);
    complayersort_Click();
    noteListRead(fresh.outcome == StatusOutcome::Incomplete ? PlayerListLine::Read::Incomplete
                                                            : PlayerListLine::Read::Whole);
}

void PlayersTab::showQueryList(const PlayerOperations::QueryRead& read, bool quiet)
{
    Exchange& line = m_services.link.exchange();
    if (!read.answered) {
        noteListRead(PlayerListLine::Read::NoAnswer);
        if (!quiet) {
            line.showAfter(PlayerTexts::queryNoResponse());
        }
        return;
    }
    const QueryReply& reply = read.parsed;
    if (reply.outcome == QueryOutcome::NoPlayers && !quiet) {
        line.showAfter(PlayerTexts::noPlayers());
    }
    const bool removeColour = ticked(m_ui->chkremcol);
    for (const QueryRow& row : reply.rows) {
        m_ui->msfplayers->addGridRow(PlayerGrid::queryRowText(row, removeColour), 1);
    }
    noteListRead(reply.outcome == QueryOutcome::Incomplete ? PlayerListLine::Read::Incomplete
                                                           : PlayerListLine::Read::Whole);
    Q_EMIT queryRowsRead(reply.rows);
}

void PlayersTab::noteListRead(PlayerListLine::Read read)
{
    m_listLine.read = read;
    m_listLine.server = m_services.state.server() + u':' + m_services.state.port();
    m_listLine.at = TimeText::timeOfDay(m_services.clock.wallTime().time());
    showListLine();
}

void PlayersTab::showListLine()
{
    m_listLine.players = m_ui->msfplayers->gridRows() - 1;
    m_listLine.refreshSeconds = m_tmrplayer->isActive() ? m_tmrplayer->interval() / 1000 : 0;
    m_ui->lblplayercount->setText(PlayerListLine::text(m_listLine));
}

void PlayersTab::complayersort_Click()
{
    FlexGrid* grid = m_ui->msfplayers;
    const int column = PlayerGrid::sortColumn(m_ui->complayersort->currentIndex());
    const bool descending = PlayerGrid::sortsDescending(column);
    // The header shows the column sorted on and which way, once one is chosen.
    QHeaderView* header = grid->horizontalHeader();
    header->setSortIndicatorShown(column != PlayerGrid::Fixed);
    if (column != PlayerGrid::Fixed) {
        header->setSortIndicator(column, descending ? Qt::DescendingOrder : Qt::AscendingOrder);
    }
    if (grid->gridRows() < 3) {
        return;
    }
    grid->sortOn(column, descending);
}

void PlayersTab::enablePopulate(bool enabled)
{
    // Only the Populate: the refresh populates. Kick, ban, message and Save
    // Names work meanwhile, each on the line in its turn (the actions check
    // the slot again before they send).
    QPushButton* populate = m_ui->cmdplypop;
    if (populate->isEnabled()) {
        m_populateTip = populate->toolTip();
    }
    populate->setEnabled(enabled);
    // Greyed, it says why, and what gives it back; the interval is the one the
    // refresh runs at (the preferences may change since).
    populate->setToolTip(enabled
                             ? m_populateTip
                             : PlayerListLine::populateGreyedTip(m_tmrplayer->interval() / 1000));
}

void PlayersTab::chkautoupdate_Click()
{
    SharedState& s = m_services.state;
    if (!ticked(m_ui->chkautoupdate)) {
        enablePopulate(true);
        m_tmrplayer->stop();
        showListLine();
        return;
    }
    if (!s.connected()) {
        // Runs this handler again, with the box cleared.
        m_ui->chkautoupdate->setValue(0);
        return;
    }
    const auto seconds =
        static_cast<qint16>(AutoRefresh::intervalSeconds(s.options().autoqplayerint));
    s.changeOptions([seconds](Options& o) { o.autoqplayerint = seconds; });
    m_tmrplayer->setInterval(seconds * 1000);
    enablePopulate(false);
    m_tmrplayer->start();
    showListLine();
    cmdplypop_Click();
}

void PlayersTab::tmrplayer_Timer()
{
    // A tick that comes due while anything else (the last refresh too) holds
    // the line is skipped, as the server is busy answering.
    m_services.link.exchange().tryRun({kRefreshKey.toString(), u"Player Refresh"_s,
                                       [this]() -> QCoro::Task<void> { co_await refresh(); }});
}

bool PlayersTab::refreshRunning() const
{
    return m_services.link.exchange().runningKey() == kRefreshKey;
}

QCoro::Task<void> PlayersTab::refresh()
{
    const Services& c = m_services;
    SharedState& s = c.state;
    co_await populate(ticked(m_ui->chkplyq));

    if (!s.options().autokick999) {
        // Nothing was counted in this refresh, so nobody was seen at 999: what
        // was counted before the rule was switched off goes at the clean-up.
        m_player999.clearSeen();
    }
    const QList<PlayerOperations::Kicked> kicked = co_await PlayerOperations::kickAt999(
        c.link, c.outputs, m_effects, m_player999.takeKicks(s.options().autokick999int));
    for (const PlayerOperations::Kicked& gone : kicked) {
        removeRowsOfSlot(gone.num);
        showListLine();
    }
    m_player999.cleanUp();
}

void PlayersTab::removeRowsOfSlot(const QString& num)
{
    FlexGrid* grid = m_ui->msfplayers;
    for (int r = grid->gridRows() - 1; r >= 1; --r) {
        if (grid->gridText(r, PlayerGrid::Num) != num) {
            continue;
        }
        if (grid->gridRows() == 2) {
            grid->cutToHeader();
        } else {
            grid->removeGridRow(r);
        }
    }
}

void PlayersTab::cmdsavenames_Click()
{
    const Services& s = m_services;
    if (s.dialogs.msgBox(PlayerListExport::askText(), DialogService::Buttons::OkCancel,
                         DialogService::Icon::Question,
                         PlayerListExport::askTitle()) != DialogService::Answer::Ok) {
        return;
    }
    FlexGrid* grid = m_ui->msfplayers;
    QList<QStringList> rows;
    for (int r = 1; r < grid->gridRows(); ++r) {
        rows.append(grid->rowCells(r));
    }
    const PlayerListExport exporter(s.workDir);
    const PlayerListExport::Result result =
        exporter.append(s.row.serverText(), s.row.portText(), rows, ticked(m_ui->chkplyq));
    // Saving reads the rows and chooses none of them: the selection stays as it
    // was, so the next Kick acts on the player the user chose, or on nobody.
    if (!result.ok) {
        s.dialogs.msgBox(PlayerListExport::failedText(result), DialogService::Buttons::Ok,
                         DialogService::Icon::Exclamation, PlayerListExport::failedTitle());
        return;
    }
    s.dialogs.msgBox(PlayerListExport::savedText(), DialogService::Buttons::Ok,
                     DialogService::Icon::Information, PlayerListExport::savedTitle());
}

void PlayersTab::cmdplykick_Click()
{
    // The three removals differ only in the action passed. The runner was given the grid and finds
    // the selected row itself, so nothing about the player is handed over here.
    m_actions->removePlayer(PlayerActions::Action::Kick);
}

void PlayersTab::cmdplyban_Click()
{
    m_actions->removePlayer(PlayerActions::Action::Ban);
}

void PlayersTab::cmdtempban_Click()
{
    m_actions->removePlayer(PlayerActions::Action::TempBan);
}

void PlayersTab::cmdplymessage_Click()
{
    m_actions->privateMessage();
}

void PlayersTab::cmdplywarn_Click()
{
    m_actions->warnPlayer();
}

void PlayersTab::cmdbans_Click()
{
    if (m_openBans) {
        m_openBans();
    }
}
