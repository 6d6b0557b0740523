#include "ui/players/PlayersTab.h"

#include "ui_PlayersTab.h"

#include "common/ClockTimer.h"
#include "common/CommonBoxes.h"
#include "common/EventPump.h"
#include "link/RconLink.h"
#include "players/AutoRefresh.h"
#include "players/PlayerGrid.h"
#include "players/PlayerListExport.h"
#include "players/QueryReply.h"
#include "players/StatusReply.h"
#include "settings/Options.h"
#include "ui/main/Session.h"
#include "ui/players/PlayerActionRunner.h"
#include "ui/players/PlayerNameDelegate.h"
#include "ui/toolkit/FlexGrid.h"
#include "ui/toolkit/TaggedCheckBox.h"

#include <QComboBox>
#include <QDir>
#include <QMouseEvent>
#include <QScopedValueRollback>

#include <exception>

using namespace Qt::StringLiterals;

namespace {

const QString kReplace = u"REP"_s;

} // namespace

PlayersTab::PlayersTab(Session& session, QWidget* parent)
    : QWidget(parent), m_ui(std::make_unique<Ui::PlayersTab>()), m_session(session),
      m_tmrplayer(new ClockTimer(session.clock, this))
{
    m_ui->setupUi(this);

    FlexGrid* grid = m_ui->msfplayers;
    grid->setFormatString(PlayerGrid::LayoutString.toString());
    grid->setItemDelegateForColumn(PlayerGrid::Player, new PlayerNameDelegate(grid));
    m_ui->complayersort->setCurrentIndex(-1);

    m_actions = std::make_unique<PlayerActionRunner>(
        session, PlayerActionRunner::Controls{grid, m_ui->chkplyq, m_ui->chkremcol});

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

    // The labels stand for the boxes' captions, so a click on one works the box.
    for (QLabel* label : {m_ui->lblremcol_0, m_ui->lblremcol_1, m_ui->lblremcol_2}) {
        label->installEventFilter(this);
    }
}

bool PlayersTab::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonRelease) {
        const auto* label = qobject_cast<QLabel*>(watched);
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (label && mouse->button() == Qt::LeftButton &&
            label->rect().contains(mouse->position().toPoint())) {
            if (auto* box = qobject_cast<QAbstractButton*>(label->buddy());
                box && box->isEnabled()) {
                box->click();
            }
        }
    }
    return QWidget::eventFilter(watched, event);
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

bool PlayersTab::ticked(const TaggedCheckBox* box) const
{
    return box->value() == 1;
}

void PlayersTab::applyStartPreferences(const Options& options)
{
    m_ui->chkremcol->setValue(options.removeid ? 1 : 0);
    m_ui->chkplyq->setValue(options.usequery ? 1 : 0);
    m_ui->chkautoupdate->setValue(options.autoqplayer ? 1 : 0);
}

void PlayersTab::resetPlayer999()
{
    m_player999.reset();
}

void PlayersTab::startAutoRefresh()
{
    m_ui->chkautoupdate->setValue(1);
}

bool PlayersTab::stopAutoRefresh()
{
    if (!m_tmrplayer->isActive()) {
        return false;
    }
    m_ui->chkautoupdate->setValue(0);
    m_tmrplayer->stop();
    return true;
}

bool PlayersTab::automaticRefreshMode() const
{
    return m_session.options.autoqplayer || ticked(m_ui->chkautoupdate);
}

void PlayersTab::cmdplypop_Click()
{
    if (m_running) {
        return;
    }
    const QScopedValueRollback<bool> running(m_running, true);
    populate();
}

void PlayersTab::populate()
{
    Session& s = m_session;
    // A populate that starts silent stays silent, also when the Auto Update box
    // is cleared while it waits.
    const bool silent = automaticRefreshMode();
    if (!s.connected()) {
        if (!silent) {
            showBox(s.dialogs, CommonBoxes::notConnected());
        }
        return;
    }
    m_ui->msfplayers->cutToHeader();
    if (!silent) {
        s.ShowProgress(PlayerTexts::askingForPlayers(), kReplace);
    }
    if (s.options.autokick999) {
        m_player999.clearSeen();
    }

    if (ticked(m_ui->chkplyq)) {
        QueryPlayers();
        complayersort_Click();
        if (!silent) {
            s.ShowProgress(QString(), kReplace);
        }
        return;
    }

    readStatusReply(silent);
    s.link.CaptureMode = false;
    complayersort_Click();
    if (!silent) {
        s.ShowProgress(QString(), kReplace);
    }
}

void PlayersTab::readStatusReply(bool silent)
{
    Session& s = m_session;
    RconLink& link = s.link;
    try {
        link.CaptureMode = true;
        link.sendinfo(u"status"_s, true);
        // The later datagrams of a long table come after the first one.
        link.WaitSeconds(1);

        const StatusReply reply = parseStatusReply(link.ReplyBuffer);
        const bool removeColour = ticked(m_ui->chkremcol);
        for (const StatusRow& row : reply.rows) {
            Add999(row.cleanName(), row.ping, row.num);
            m_ui->msfplayers->AddItem(PlayerGrid::statusRowText(row, removeColour));
        }
        if (silent) {
            return;
        }
        switch (reply.outcome) {
        case StatusOutcome::Players:
            break;
        case StatusOutcome::NoPlayers:
            showBox(s.dialogs, PlayerTexts::noPlayers());
            break;
        case StatusOutcome::Failed:
            showBox(s.dialogs, CommonBoxes::slowServerResponse());
            break;
        }
    } catch (const std::exception&) {
        if (!silent) {
            showBox(s.dialogs, CommonBoxes::slowServerResponse());
        }
    }
}

void PlayersTab::QueryPlayers()
{
    Session& s = m_session;
    RconLink& link = s.link;
    // Unlike the populate, only the preference keeps these boxes away.
    const bool quiet = s.options.autoqplayer;

    link.CaptureMode = true;
    const bool answered = link.askStatus(false);
    if (!answered) {
        if (!quiet) {
            showBox(s.dialogs, PlayerTexts::queryNoResponse());
        }
        link.CaptureMode = false;
        return;
    }

    // A broken answer ends the list where it breaks; the rows before it stay.
    const QueryReply reply = parseQueryReply(link.ReplyBuffer);
    if (reply.outcome == QueryOutcome::NoPlayers && !quiet) {
        showBox(s.dialogs, PlayerTexts::noPlayers());
    }
    const bool removeColour = ticked(m_ui->chkremcol);
    for (const QueryRow& row : reply.rows) {
        m_ui->msfplayers->AddItem(PlayerGrid::queryRowText(row, removeColour), 1);
    }
    link.CaptureMode = false;
}

void PlayersTab::complayersort_Click()
{
    FlexGrid* grid = m_ui->msfplayers;
    if (grid->Rows() < 3) {
        return;
    }
    const int column = PlayerGrid::sortColumn(m_ui->complayersort->currentIndex());
    grid->sortOn(column, PlayerGrid::sortsDescending(column));
}

void PlayersTab::enableListButtons(bool enabled)
{
    for (QPushButton* button : {m_ui->cmdplypop, m_ui->cmdsavenames, m_ui->cmdplykick,
                                m_ui->cmdplymessage, m_ui->cmdplyban, m_ui->cmdtempban}) {
        button->setEnabled(enabled);
    }
}

void PlayersTab::chkautoupdate_Click()
{
    Session& s = m_session;
    if (!ticked(m_ui->chkautoupdate)) {
        enableListButtons(true);
        m_tmrplayer->stop();
        return;
    }
    if (!s.connected()) {
        // Runs this handler again, with the box cleared.
        m_ui->chkautoupdate->setValue(0);
        return;
    }
    enableListButtons(false);
    s.options.autoqplayerint =
        static_cast<qint16>(AutoRefresh::intervalSeconds(s.options.autoqplayerint));
    m_tmrplayer->setInterval(s.options.autoqplayerint * 1000);
    m_tmrplayer->start();
    cmdplypop_Click();
}

void PlayersTab::tmrplayer_Timer()
{
    Session& s = m_session;
    // Ticks never overlap: one that comes due while the last one (or a populate)
    // still waits for the server is skipped, as the server is busy answering.
    if (s.ExchangeBusy || m_running) {
        return;
    }
    const QScopedValueRollback<bool> running(m_running, true);
    populate();

    if (!s.options.autokick999) {
        // Nothing was counted in this refresh, so nobody was seen at 999: what
        // was counted before the rule was switched off goes at the clean-up.
        m_player999.clearSeen();
    }
    for (const Player999::Entry& entry : m_player999.takeKicks(s.options.autokick999int)) {
        s.link.sendinfo(AutoRefresh::kickCommand(entry.num), false);
        s.AddMessageLog(AutoRefresh::kickLogLine(entry.name));
        removeRowsOfSlot(entry.num);
    }
    m_player999.cleanUp();
}

void PlayersTab::removeRowsOfSlot(const QString& num)
{
    FlexGrid* grid = m_ui->msfplayers;
    for (int r = grid->Rows() - 1; r >= 1; --r) {
        if (grid->TextMatrix(r, PlayerGrid::Num) != num) {
            continue;
        }
        if (grid->Rows() == 2) {
            grid->cutToHeader();
        } else {
            grid->RemoveItem(r);
        }
    }
}

void PlayersTab::Add999(const QString& name, const QString& ping, const QString& num)
{
    try {
        m_player999.Add999(name, ping, num, m_session.options.autokick999);
    } catch (const std::exception& e) {
        showBox(m_session.dialogs,
                PlayerTexts::add999Error(0, QString::fromLocal8Bit(e.what()), m_player999.section(),
                                         m_player999.lowerBound(), m_player999.upperBound()));
    }
}

QString PlayersTab::connectionBoxText(const QString& name) const
{
    const QWidget* root = window();
    const auto* box = root ? root->findChild<QComboBox*>(name) : nullptr;
    return box ? box->currentText() : QString();
}

void PlayersTab::cmdsavenames_Click()
{
    Session& s = m_session;
    if (s.dialogs.msgBox(PlayerListExport::askText(), DialogService::Buttons::OkCancel,
                         DialogService::Icon::Question,
                         PlayerListExport::askTitle()) != DialogService::Answer::Ok) {
        return;
    }
    FlexGrid* grid = m_ui->msfplayers;
    QList<QStringList> rows;
    for (int r = 1; r < grid->Rows(); ++r) {
        rows.append(grid->rowCells(r));
    }
    const PlayerListExport exporter(QDir::currentPath());
    const PlayerListExport::Result result =
        exporter.append(connectionBoxText(u"comserver"_s), connectionBoxText(u"comport"_s), rows,
                        ticked(m_ui->chkplyq));
    // The save walks the rows with the grid's cursor and leaves it on the last.
    if (grid->Rows() > 1) {
        grid->setRow(grid->Rows() - 1);
        grid->setCol(PlayerGrid::Address);
    }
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
