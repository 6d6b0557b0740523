#include "ui/players/PlayerHistoryPanel.h"

#include "ui_PlayerHistoryPanel.h"

#include "common/DialogService.h"
#include "link/Outputs.h"
#include "players/PlayerGrid.h"
#include "state/SharedState.h"
#include "ui/toolkit/EnterKey.h"
#include "ui/toolkit/FlexGrid.h"

#include <QClipboard>
#include <QDir>
#include <QGuiApplication>
#include <QHeaderView>
#include <QTreeWidget>

using namespace Qt::StringLiterals;

namespace {

enum Column
{
    NameColumn,
    GuidColumn,
    IpColumn,
    ServerColumn,
    FirstColumn,
    LastColumn,
    SeenColumn,
};

QString shown(const QDateTime& when)
{
    return when.toLocalTime().toString(u"yyyy-MM-dd hh:mm"_s);
}

} // namespace

PlayerHistoryPanel::PlayerHistoryPanel(const Services& services, FlexGrid* grid, QWidget* parent)
    : QWidget(parent), m_ui(std::make_unique<Ui::PlayerHistoryPanel>()), m_services(services),
      m_grid(grid)
{
    m_ui->setupUi(this);
    for (QTreeWidget* list : {m_ui->lsthistaliases, m_ui->lsthistfound}) {
        list->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
        list->header()->setStretchLastSection(false);
    }

    connect(m_grid, &QTableWidget::itemSelectionChanged, this, &PlayerHistoryPanel::showSelected);
    connect(m_ui->cmdhistsearch, &QPushButton::clicked, this,
            &PlayerHistoryPanel::cmdhistsearch_Click);
    connect(m_ui->txthistsearch, &QLineEdit::returnPressed, this,
            &PlayerHistoryPanel::cmdhistsearch_Click);
    connect(m_ui->cmdhistnote, &QPushButton::clicked, this, &PlayerHistoryPanel::cmdhistnote_Click);
    EnterKey::pressesButton(m_ui->txthistnote, m_ui->cmdhistnote);
    connect(m_ui->cmdhistforget, &QPushButton::clicked, this,
            &PlayerHistoryPanel::cmdhistforget_Click);
    connect(m_ui->cmdhistcopyname, &QPushButton::clicked, this,
            &PlayerHistoryPanel::cmdhistcopyname_Click);
    connect(m_ui->cmdhistcopyguid, &QPushButton::clicked, this,
            &PlayerHistoryPanel::cmdhistcopyguid_Click);
    connect(m_ui->cmdhistcopyip, &QPushButton::clicked, this,
            &PlayerHistoryPanel::cmdhistcopyip_Click);
    // Whether the lists are recorded is the preferences' to say.
    connect(&m_services.state, &SharedState::optionsChanged, this, &PlayerHistoryPanel::showState);
    showState();
    showSelected();
}

PlayerHistoryPanel::~PlayerHistoryPanel() = default;

QTreeWidget* PlayerHistoryPanel::lsthistaliases() const
{
    return m_ui->lsthistaliases;
}

QTreeWidget* PlayerHistoryPanel::lsthistfound() const
{
    return m_ui->lsthistfound;
}

void PlayerHistoryPanel::start(PlayerHistory* history)
{
    m_history = history;
    if (!history) {
        showState();
        return;
    }
    // The log line is the one notice: a box would stop the refresh that
    // found the fault, and the next refresh would find it again.
    connect(history, &PlayerHistory::unavailable, this, [this](const QString& text) {
        m_services.outputs.AddMessageLog(text);
        showState();
    });
    if (history->open()) {
        const int days = m_services.state.options().historydays;
        history->prune(QDateTime::currentDateTimeUtc().addDays(-days));
    }
    showState();
}

void PlayerHistoryPanel::showState()
{
    QString text;
    if (!m_history) {
        text = u"History off"_s;
    } else if (!m_history->isOpen()) {
        text = u"History off: "_s + m_history->problem();
    } else if (!m_services.state.options().historyrecord) {
        text = u"Not recording (see Preferences); the history in %1 can still be searched"_s.arg(
            QDir::toNativeSeparators(m_history->filePath()));
    } else {
        text = u"Recording every player list in %1"_s.arg(
            QDir::toNativeSeparators(m_history->filePath()));
    }
    m_ui->lblhiststate->setText(text);
    const bool usable = m_history && m_history->isOpen();
    for (QWidget* w : std::initializer_list<QWidget*>{m_ui->txthistsearch, m_ui->comhistsearch,
                                                      m_ui->cmdhistsearch, m_ui->cmdhistforget,
                                                      m_ui->txthistnote, m_ui->cmdhistnote}) {
        w->setEnabled(usable);
    }
}

void PlayerHistoryPanel::record(const QList<SeenPlayer>& players)
{
    const SharedState& s = m_services.state;
    if (!m_history || !m_history->isOpen() || !s.options().historyrecord || !s.connected()) {
        return;
    }
    m_history->record(s.server() + u':' + s.port(), players, QDateTime::currentDateTimeUtc());
}

void PlayerHistoryPanel::recordStatus(const QList<StatusRow>& rows)
{
    record(PlayerHistory::fromStatus(rows));
}

void PlayerHistoryPanel::recordQuery(const QList<QueryRow>& rows)
{
    record(PlayerHistory::fromQuery(rows));
}

void PlayerHistoryPanel::fill(QTreeWidget* list, const QList<HistoryRow>& rows)
{
    list->clear();
    QList<QTreeWidgetItem*> items;
    items.reserve(rows.size());
    for (const HistoryRow& r : rows) {
        auto* item =
            new QTreeWidgetItem(QStringList{r.name, r.guid, r.ip, r.server, shown(r.firstSeen),
                                            shown(r.lastSeen), QString::number(r.seen)});
        item->setTextAlignment(SeenColumn, Qt::AlignRight | Qt::AlignVCenter);
        items.append(item);
    }
    list->addTopLevelItems(items);
}

void PlayerHistoryPanel::showSelected()
{
    const int row = m_grid->gridRow();
    m_guid.clear();
    m_ip.clear();
    m_name.clear();
    if (row >= 1) {
        m_guid = PlayerHistory::knownGuid(m_grid->gridText(row, PlayerGrid::Guid));
        m_ip = PlayerHistory::ipOf(m_grid->gridText(row, PlayerGrid::Address));
        m_name = m_grid->gridText(row, PlayerGrid::Player).trimmed();
    }
    QList<HistoryRow> rows;
    if (m_history && row >= 1) {
        if (!m_guid.isEmpty() || !m_ip.isEmpty()) {
            rows = m_history->aliases(m_guid, m_ip);
        } else {
            // A query-mode row has only its name.
            const QString plain = PlayerHistory::plainName(m_name);
            for (const HistoryRow& r : m_history->search(PlayerHistory::SearchBy::Name, m_name)) {
                if (PlayerHistory::plainName(r.name) == plain) {
                    rows.append(r);
                }
            }
        }
    }
    fill(m_ui->lsthistaliases, rows);

    QString summary = u"Select a player to see his history"_s;
    if (row >= 1) {
        // First and last seen of the player himself: his GUID's lines, or his IP's without one.
        QDateTime first;
        QDateTime last;
        QStringList names;
        for (const HistoryRow& r : rows) {
            const bool his =
                !m_guid.isEmpty() ? r.guid == m_guid : (m_ip.isEmpty() || r.ip == m_ip);
            if (!his) {
                continue;
            }
            first = first.isValid() ? qMin(first, r.firstSeen) : r.firstSeen;
            last = last.isValid() ? qMax(last, r.lastSeen) : r.lastSeen;
        }
        for (const HistoryRow& r : rows) {
            if (!names.contains(r.name)) {
                names.append(r.name);
            }
        }
        summary = first.isValid()
                      ? u"%1: first seen %2, last seen %3; names by GUID or IP: %4"_s.arg(
                            m_name, shown(first), shown(last), QString::number(names.size()))
                      : m_name + u": not in the history"_s;
    }
    m_ui->lblhistplayer->setText(summary);
    showState();
    m_ui->txthistnote->setText(m_history ? m_history->note(m_guid, m_ip, m_name) : QString());
}

void PlayerHistoryPanel::cmdhistsearch_Click()
{
    if (!m_history) {
        return;
    }
    const auto by = static_cast<PlayerHistory::SearchBy>(m_ui->comhistsearch->currentIndex());
    fill(m_ui->lsthistfound, m_history->search(by, m_ui->txthistsearch->text()));
}

void PlayerHistoryPanel::cmdhistnote_Click()
{
    if (!m_history || m_grid->gridRow() < 1) {
        return;
    }
    // Said either way: a note the file did not take is not silently lost.
    const bool saved = m_history->setNote(m_guid, m_ip, m_name, m_ui->txthistnote->text(),
                                          QDateTime::currentDateTimeUtc());
    m_services.outputs.AddMessageLog(saved ? u"Player note saved for "_s + m_name
                                           : u"Player note not saved for "_s + m_name +
                                                 u": the player history is not written"_s);
}

void PlayerHistoryPanel::cmdhistforget_Click()
{
    if (!m_history) {
        return;
    }
    if (m_services.dialogs.msgBox(u"Remove every player, name, address and note from the player "
                                  u"history?\r\nThis cannot be undone."_s,
                                  DialogService::Buttons::OkCancel, DialogService::Icon::Question,
                                  u"Forget all"_s) != DialogService::Answer::Ok) {
        return;
    }
    if (m_history->forgetAll()) {
        m_services.outputs.AddMessageLog(u"Player history forgotten"_s);
    }
    m_ui->lsthistfound->clear();
    showSelected();
}

void PlayerHistoryPanel::copyFound(int column)
{
    const QTreeWidgetItem* item = m_ui->lsthistfound->currentItem();
    if (!item) {
        item = m_ui->lsthistaliases->currentItem();
    }
    if (item && !item->text(column).isEmpty()) {
        QGuiApplication::clipboard()->setText(item->text(column));
    }
}

void PlayerHistoryPanel::cmdhistcopyname_Click()
{
    copyFound(NameColumn);
}

void PlayerHistoryPanel::cmdhistcopyguid_Click()
{
    copyFound(GuidColumn);
}

void PlayerHistoryPanel::cmdhistcopyip_Click()
{
    copyFound(IpColumn);
}
