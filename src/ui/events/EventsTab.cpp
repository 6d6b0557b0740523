/*
 * Shows what the connected server's game log says and lets the admin answer it. A LogTail lives
 * from startTail to stopTail: it starts when a connection is made, is rebuilt when the source or
 * poll interval changes, and goes when the connection ends. Its batches enter through addEvents,
 * which feeds the player history, the tab's own signals and the EventsModel behind the list. Trust
 * questions save a pin through saveSource, which starts a new tail that uses it. Replies go out
 * through the link's exchange and finish later, so they work on copies of what was typed and
 * chosen. The chat search reads the team's PostgreSQL database if there is one, otherwise the
 * local history.
 */
#include "ui/events/EventsTab.h"

#include "common/DialogService.h"
#include "common/GameCommand.h"
#include "gamelog/LogSourceStore.h"
#include "link/Outputs.h"
#include "link/RconLink.h"
#include "players/PlayerActions.h"
#include "players/PlayerHistory.h"
#include "players/PlayerOperations.h"
#include "state/SharedState.h"
#include "teamdb/TeamChat.h"
#include "teamdb/TeamDatabase.h"
#include "ui/events/EventsModel.h"
#include "ui/events/LogSourceDialog.h"
#include "ui/players/PlayerNameDelegate.h"

#include "ui_EventsTab.h"

#include <QHeaderView>
#include <QPointer>
#include <QScrollBar>
#include <QSpinBox>
#include <QTableView>
#include <QTableWidget>

using namespace Qt::StringLiterals;

namespace {

enum Column
{
    Time,
    Event,
    Slot,
    Player,
    What
};

// The flags leave out Qt::ItemIsEditable, which a new item has by default, so a double click in
// the chat history cannot change a recorded line. The caller hands the item to a table, which then
// owns it.
QTableWidgetItem* cell(const QString& text)
{
    auto* item = new QTableWidgetItem(text);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    return item;
}

} // namespace

// Builds the page and wires its controls. Nothing is read yet: the first tail waits for
// connectionMade.
EventsTab::EventsTab(const Services& services, QWidget* parent)
    : QWidget(parent), m_ui(std::make_unique<Ui::EventsTab>()), m_services(services)
{
    m_ui->setupUi(this);
    m_model = new EventsModel(this);
    m_ui->grdevents->setModel(m_model);
    auto* names = new PlayerNameDelegate(this);
    m_ui->grdevents->setItemDelegateForColumn(EventsModel::Player, names);
    m_ui->grdevents->setItemDelegateForColumn(EventsModel::What, names);
    // Columns 2 and 3 are the name and the text as showChat fills them; a change of its column
    // order must be followed here.
    m_ui->grdchathistory->setItemDelegateForColumn(2, names);
    m_ui->grdchathistory->setItemDelegateForColumn(3, names);
    // Fixed widths: sizing the columns to their contents would measure every
    // row at every line read.
    QHeaderView* header = m_ui->grdevents->horizontalHeader();
    header->setSectionResizeMode(QHeaderView::Interactive);
    // The last column, What, takes the width the four fixed ones leave.
    header->setStretchLastSection(true);
    const QFontMetrics metrics(m_ui->grdevents->font());
    // Each width is that of a sample text in the table's font, with underscores standing for the
    // margin, so the columns grow with the font.
    header->resizeSection(EventsModel::Time, metrics.horizontalAdvance(u"00:00:00__"_s));
    header->resizeSection(EventsModel::Event, metrics.horizontalAdvance(u"Round start__"_s));
    header->resizeSection(EventsModel::Slot, metrics.horizontalAdvance(u"Slot__"_s));
    header->resizeSection(EventsModel::Player, metrics.horizontalAdvance(u"Unknown Soldier____"_s));
    // One fixed height for all rows spares the view measuring them as lines arrive. A font 16
    // pixels high gives rows of 22.
    m_ui->grdevents->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_ui->grdevents->verticalHeader()->setDefaultSectionSize(metrics.height() + 6);
    connect(m_ui->cmdlogsource, &QPushButton::clicked, this, &EventsTab::cmdlogsource_Click);
    connect(m_ui->cmdreplysay, &QPushButton::clicked, this, &EventsTab::cmdreplysay_Click);
    connect(m_ui->cmdreplytell, &QPushButton::clicked, this, &EventsTab::cmdreplytell_Click);
    connect(m_ui->cmdchatsearch, &QPushButton::clicked, this, &EventsTab::cmdchatsearch_Click);
    connect(m_ui->txtreply, &QLineEdit::returnPressed, this, &EventsTab::cmdreplysay_Click);
    // This handler and the player filter's change one field of the same m_filter, so setting one
    // keeps the other. The count is refreshed after setFilter because it is taken from the rows
    // then listed.
    connect(m_ui->chkchatonly, &QCheckBox::toggled, this, [this](bool on) {
        m_filter.chatOnly = on;
        m_model->setFilter(m_filter);
        showCount();
    });
    connect(m_ui->txteventplayer, &QLineEdit::textChanged, this, [this](const QString& text) {
        m_filter.player = text;
        m_model->setFilter(m_filter);
        showCount();
    });
    // The stored interval is put in before the signal is connected, so filling the box is not
    // taken for an edit.
    m_ui->spnlogpoll->setValue(services.sources.pollSeconds());
    connect(m_ui->spnlogpoll, &QSpinBox::editingFinished, this, [this] {
        // editingFinished also comes when the box merely loses focus. Without this test, leaving
        // the box would save the same value and restart the tail.
        if (m_ui->spnlogpoll->value() == m_services.sources.pollSeconds()) {
            return;
        }
        m_services.sources.setPollSeconds(m_ui->spnlogpoll->value());
        // A tail takes its interval when it is built, so a running one has to be replaced. With
        // none running the new value waits for the next startTail.
        if (m_tail) {
            startTail();
        }
    });
    connect(&services.state, &SharedState::connectionMade, this, &EventsTab::startTail);
    // The tail goes before the label changes, so no late words of the tail replace the message.
    connect(&services.state, &SharedState::connectionEnded, this, [this] {
        stopTail();
        showSource(u"No game log is read: not connected."_s);
    });
}

// Ends the tail while the tab is still whole, since the tail's signals lead to methods that use
// the widgets and the model.
EventsTab::~EventsTab()
{
    stopTail();
}

const QList<LogEvent>& EventsTab::events() const
{
    return m_model->events();
}

// Counts the rows listed, not the events kept: with 200 events kept and 30 passing the filter it
// shows 30. It has to be called after each change of the filter or the list.
void EventsTab::showCount()
{
    m_ui->lbleventcount->setText(u"%1 events"_s.arg(m_model->rowCount()));
}

QTableView* EventsTab::grdevents() const
{
    return m_ui->grdevents;
}
QLineEdit* EventsTab::txtreply() const
{
    return m_ui->txtreply;
}
QPushButton* EventsTab::cmdreplysay() const
{
    return m_ui->cmdreplysay;
}
QPushButton* EventsTab::cmdreplytell() const
{
    return m_ui->cmdreplytell;
}
QCheckBox* EventsTab::chkchatonly() const
{
    return m_ui->chkchatonly;
}
QLineEdit* EventsTab::txteventplayer() const
{
    return m_ui->txteventplayer;
}
QLabel* EventsTab::lbllogsource() const
{
    return m_ui->lbllogsource;
}

// The key is made anew from the current server and port at each call, so sources, history entries
// and chat lines are filed under the server the state names at that moment.
QString EventsTab::serverKey() const
{
    return LogSourceStore::key(m_services.state.server(), m_services.state.port());
}

void EventsTab::showSource(const QString& text)
{
    m_ui->lbllogsource->setText(text);
}

// Destroying the tail also drops its signal connections. Without a tail this does nothing, so it
// may be called at any time.
void EventsTab::stopTail()
{
    m_tail.reset();
}

// Replaces whatever tail runs with one for the current server, reading the stored source afresh.
// Callers therefore save or remove a source first and call this afterwards. It ends without a tail
// when not connected or when no usable source is stored.
void EventsTab::startTail()
{
    stopTail();
    // A new tail may ask about trust again, even if the question was answered No for the former
    // one.
    m_asked = false;
    if (!m_services.state.connected()) {
        return;
    }
    const std::optional<LogSource> source = m_services.sources.find(serverKey());
    if (!source || !source->isSet()) {
        showSource(u"No game log is read for this server: Log Source… says where it is."_s);
        return;
    }
    LogTail::Options options = m_tailOptions;
    // An interval given through setTailOptions wins over the stored one. Otherwise seconds become
    // milliseconds: 5 gives 5000.
    if (!m_fixedPoll) {
        options.pollMs = m_services.sources.pollSeconds() * 1000;
    }
    m_tail = std::make_unique<LogTail>(*source, options);
    // A copy for the recovered handler, which runs long after the local source is gone.
    const QString where = source->url();
    connect(m_tail.get(), &LogTail::eventsRead, this, &EventsTab::addEvents);
    // A failure replaces the label's text and is logged, but the tail is kept: recovered puts the
    // label back once reading works again.
    connect(m_tail.get(), &LogTail::failed, this, [this](const QString& words) {
        showSource(words);
        m_services.outputs.AddMessageLog(u"Game log: "_s + words);
    });
    connect(m_tail.get(), &LogTail::recovered, this, [this, where] {
        showSource(u"Reading "_s + where);
        m_services.outputs.AddMessageLog(u"Game log: reading "_s + where + u" again."_s);
    });
    // Notes go to the message log alone; the label keeps saying what is being read.
    connect(m_tail.get(), &LogTail::noted, this, [this](const QString& words) {
        m_services.outputs.AddMessageLog(u"Game log: "_s + words);
    });
    connect(m_tail.get(), &LogTail::hostKeyUnknown, this, &EventsTab::askHostKey);
    connect(m_tail.get(), &LogTail::certificateUntrusted, this, &EventsTab::askCertificate);
    showSource(u"Reading "_s + where);
    // Started last, so that everything it reports finds its handler connected.
    m_tail->start();
}

// Asks whether to pin the SFTP host key the tail was shown. On Yes the key is stored with the
// source and the tail restarts with it; on No the source stays as it was, and the question rests
// until the next startTail.
void EventsTab::askHostKey(const QString& sha256)
{
    // Unattended, nobody could answer, so no question is opened and nothing becomes trusted.
    if (m_asked || m_services.state.Unattended()) {
        return;
    }
    // Set before the box opens, as further signals may arrive while it waits for an answer. The
    // flag is shared with askCertificate, so one tail leads to one trust question at most.
    m_asked = true;
    const std::optional<LogSource> source = m_services.sources.find(serverKey());
    if (!source) {
        return;
    }
    const auto answer = m_services.dialogs.msgBox(
        u"The SFTP server "_s + source->host + u" shows the host key\nSHA256:"_s + sha256 +
            u"\n\nTrust it for this server from now on? Compare it with the key your host "
            u"gives first: another key would mean another machine."_s,
        DialogService::Buttons::YesNo, DialogService::Icon::Question, u"Trust Host Key"_s);
    if (answer != DialogService::Answer::Yes) {
        return;
    }
    // Just the pin changes in the copy; host, login and path are saved back as they were found.
    LogSource trusted = *source;
    trusted.hostKeyPin = sha256;
    saveSource(trusted);
}

// The FTPS counterpart of askHostKey, with the same flag and the same way out. What is stored is
// the key's pin; the subject serves the question alone.
void EventsTab::askCertificate(const QString& pin, const QString& subject)
{
    if (m_asked || m_services.state.Unattended()) {
        return;
    }
    m_asked = true;
    const std::optional<LogSource> source = m_services.sources.find(serverKey());
    if (!source) {
        return;
    }
    const auto answer = m_services.dialogs.msgBox(
        u"The FTPS server "_s + source->host +
            u" shows a certificate the system does not trust ("_s + subject +
            u"), with the key\n"_s + pin + u"\n\nTrust this key for this server from now on?"_s,
        DialogService::Buttons::YesNo, DialogService::Icon::Question, u"Trust Certificate"_s);
    if (answer != DialogService::Answer::Yes) {
        return;
    }
    LogSource trusted = *source;
    trusted.certificatePin = pin;
    saveSource(trusted);
}

// Stores the source under the current server's key and starts the tail over. Both the trust
// questions and the dialog's saved signal end here.
void EventsTab::saveSource(const LogSource& source)
{
    // A failed save is logged and the tail still restarts, with whatever source the store then
    // finds.
    if (!m_services.sources.save(serverKey(), source)) {
        m_services.outputs.AddMessageLog(u"Game log: "_s + m_services.sources.error());
    }
    startTail();
}

void EventsTab::cmdlogsource_Click()
{
    if (!m_services.state.connected()) {
        m_services.dialogs.msgBox(u"Connect to the server first: its game log source is kept "
                                  u"with the server's address."_s,
                                  DialogService::Buttons::Ok, DialogService::Icon::Information,
                                  u"Log Source"_s);
        return;
    }
    // The dialog is made at the first click and reused, so its signals are connected once. The tab
    // is its parent and deletes it.
    if (!m_dialog) {
        m_dialog = new LogSourceDialog({.link = m_services.link, .state = m_services.state}, this);
        m_dialog->setWindowFlag(Qt::Window);
        connect(m_dialog, &LogSourceDialog::saved, this, &EventsTab::saveSource);
        // The source is removed first, so that startTail finds none, leaves the log unread and
        // says so in the label.
        connect(m_dialog, &LogSourceDialog::discarded, this, [this] {
            m_services.sources.remove(serverKey());
            startTail();
        });
    }
    // Without a stored source the form opens with defaults and the game server's address as host,
    // a first guess that can be overwritten.
    LogSource shown = m_services.sources.find(serverKey()).value_or(LogSource());
    if (shown.host.isEmpty()) {
        shown.host = m_services.state.server();
    }
    // Filled again at each click, because the dialog may still hold the fields of another server
    // or edits that were cancelled.
    m_dialog->setSource(shown);
    m_dialog->setWindowTitle(u"Game Log Source of "_s + serverKey());
    m_dialog->show();
    m_dialog->raise();
}

// Takes one batch: sorts out joins and chat in a single pass, records them, signals them, and then
// adds the whole batch to the list. The two signals are left out when they would carry nothing.
void EventsTab::addEvents(const QList<LogEvent>& events)
{
    const QString server = serverKey();
    QList<StatusRow> joined;
    QList<ChatLine> chat;
    for (const LogEvent& e : events) {
        // A join without a slot cannot be a row of a player list, so it is not signalled. It is
        // still listed, and record still takes it if its GUID is known.
        if (e.kind == LogEvent::Kind::Join && e.player.slot >= 0) {
            StatusRow row;
            row.num = QString::number(e.player.slot);
            row.guid = e.player.guid;
            row.name = e.player.name;
            joined.append(row);
        } else if (e.isChat()) {
            // The values are given by position: time read, server, GUID, name, text.
            chat.append(
                {e.readAt, server, PlayerHistory::knownGuid(e.player.guid), e.player.name, e.text});
        }
    }
    record(events, chat);
    if (!joined.isEmpty()) {
        Q_EMIT playersJoined(joined);
    }
    if (!chat.isEmpty()) {
        Q_EMIT chatRead(chat);
    }
    QScrollBar* bar = m_ui->grdevents->verticalScrollBar();
    // Has to be read before the append, which raises the maximum. At 40 of 40 the view follows the
    // new lines; at 25 of 40 the admin is reading older ones and is left there. An empty list, 0
    // of 0, follows.
    const bool atBottom = bar->value() == bar->maximum();
    m_model->append(events);
    if (atBottom) {
        m_ui->grdevents->scrollToBottom();
    }
    showCount();
}

// Writes a batch's joins and chat to the history. Without an open history it does nothing, while
// the list and the signals of addEvents go on as usual.
void EventsTab::record(const QList<LogEvent>& events, const QList<ChatLine>& chat)
{
    if (!m_history || !m_history->isOpen()) {
        return;
    }
    QList<SeenPlayer> joined;
    QDateTime when;
    for (const LogEvent& e : events) {
        // Ends as the reading time of the batch's last event, join or not, and that one time is
        // recorded for all its joins.
        when = e.readAt;
        // Players are filed by GUID, so a join for which knownGuid gives nothing is left out.
        if (e.kind == LogEvent::Kind::Join && !PlayerHistory::knownGuid(e.player.guid).isEmpty()) {
            joined.append({PlayerHistory::knownGuid(e.player.guid), e.player.name, QString()});
        }
    }
    if (!joined.isEmpty()) {
        m_history->record(serverKey(), joined, when);
    }
    if (!chat.isEmpty()) {
        m_history->recordChat(chat);
    }
}

// With no row chosen the index is invalid and its row is -1, which eventAt answers with nullptr.
// The event belongs to the model: copy what is needed before more events are added.
const LogEvent* EventsTab::chosenChat() const
{
    const LogEvent* e = m_model->eventAt(m_ui->grdevents->currentIndex().row());
    return e && e->isChat() ? e : nullptr;
}

// Says the typed text to the whole server. Runs on the button and on Return in the reply box.
void EventsTab::cmdreplysay_Click()
{
    // The text is tested for emptiness after commandSafe, so what would really be sent decides.
    const QString typed = GameCommand::commandSafe(m_ui->txtreply->text().trimmed());
    if (typed.isEmpty()) {
        return;
    }
    if (!m_services.state.connected()) {
        m_services.dialogs.msgBox(u"Not connected."_s, DialogService::Buttons::Ok,
                                  DialogService::Icon::Exclamation, u"Reply"_s);
        return;
    }
    const QString command = u"say "_s + GameCommand::chatText(typed);
    // The answer comes later, when the box may be gone; the QPointer is then null and the clearing
    // is skipped.
    QPointer<QLineEdit> box(m_ui->txtreply);
    m_services.link.exchange().request(
        u"events-say-"_s + command, u"Say"_s, [this, command, typed, box]() -> QCoro::Task<void> {
            const RconLink::Reply reply = co_await m_services.link.sendinfo(command, false);
            if (reply.answered()) {
                m_services.outputs.AddMessageLog(u"Said to all: "_s + typed);
                // Cleared only while it still holds the text that was sent. If the admin has begun
                // the next line, or no answer came, the box is left alone.
                if (box && box->text().trimmed() == typed) {
                    box->clear();
                }
            }
        });
}

void EventsTab::cmdreplytell_Click()
{
    const LogEvent* chat = chosenChat();
    if (!chat) {
        m_services.dialogs.msgBox(u"Choose a chat line first: the private message goes to the "
                                  u"player who wrote it."_s,
                                  DialogService::Buttons::Ok, DialogService::Icon::Information,
                                  u"Reply"_s);
        return;
    }
    // A chat line without a slot gives no one to address, so nothing is sent.
    if (chat->player.slot < 0) {
        return;
    }
    const QString typed = m_ui->txtreply->text().trimmed();
    if (typed.isEmpty()) {
        return;
    }
    // Slot, GUID and name are copied here because the event may leave the list before the request
    // runs.
    const QString num = QString::number(chat->player.slot);
    const PlayerActions::PrivateMessage message =
        PlayerActions::privateMessage(chat->player.name, num, typed, false);
    // The slot is checked against a fresh list before the message goes, as
    // every action on a player is: the speaker may have left and his slot
    // gone to someone else since he spoke.
    const PlayerActions::ChosenPlayer chosen{
        num, chat->player.guid.isEmpty() ? u"0"_s : chat->player.guid, chat->player.name};
    QPointer<QLineEdit> box(m_ui->txtreply);
    m_services.link.exchange().request(
        u"events-tell-%1-%2-%3"_s.arg(num, chosen.guid, message.command), u"Private message"_s,
        [this, message, chosen, box, typed]() -> QCoro::Task<void> {
            const PlayerOperations::ActionResult result = co_await PlayerOperations::sendMessage(
                m_services.link, m_services.outputs, m_services.effects, message, chosen, 0);
            // Any end other than Done leaves the text in the box, ready to be sent again.
            if (result.end == PlayerOperations::ActionResult::End::Done && box &&
                box->text().trimmed() == typed) {
                box->clear();
            }
        });
}

// Searches the kept chat by text, player and age. The team's database goes before the local
// history and answers later through a callback; the local search fills the grid at once.
void EventsTab::cmdchatsearch_Click()
{
    QTableWidget* grid = m_ui->grdchathistory;
    grid->setRowCount(0);
    // Either an open history or a PostgreSQL team database will do. With neither, the grid stays
    // empty.
    if ((!m_history || !m_history->isOpen()) && !(m_team && m_team->isPostgres())) {
        return;
    }
    QDateTime since;
    const QDateTime now = QDateTime::currentDateTimeUtc();
    // Entries 1 to 3 mean the last hour, day and seven days, so the combo box must keep that
    // order. Any other entry leaves since invalid, which the team search receives as 0.
    switch (m_ui->comchatsince->currentIndex()) {
    case 1:
        since = now.addSecs(-3600);
        break;
    case 2:
        since = now.addDays(-1);
        break;
    case 3:
        since = now.addDays(-7);
        break;
    default:
        break;
    }
    const QString said = m_ui->txtchattext->text();
    const QString player = m_ui->txtchatplayer->text();
    if (m_team && m_team->isPostgres()) {
        // Every admin's lines, read on the database's thread.
        const qint64 sinceMs = since.isValid() ? since.toMSecsSinceEpoch() : 0;
        // Worked out here so that the query takes plain values along: widgets may not be touched
        // from the database's thread.
        const QString plainPlayer = PlayerHistory::plainName(player.trimmed());
        m_team->read<QList<TeamChat::Line>>(
            this,
            [said, plainPlayer, sinceMs](QSqlDatabase& db) {
                return TeamChat::search(db, said, plainPlayer, sinceMs, PlayerHistory::kLimit);
            },
            [this](const std::optional<QList<TeamChat::Line>>& lines) {
                // No value means the read failed, which is logged; an empty list is a search that
                // found nothing.
                if (!lines) {
                    m_services.outputs.AddMessageLog(
                        u"Chat search: the team's database cannot be read now"_s);
                    return;
                }
                QList<ChatLine> found;
                for (const TeamChat::Line& l : *lines) {
                    // Same order of values as in addEvents. The time is read as UTC, and showChat
                    // turns it into local time.
                    found.append({QDateTime::fromMSecsSinceEpoch(l.atMs, Qt::UTC), l.server, l.guid,
                                  l.name, l.said});
                }
                showChat(found);
            });
        return;
    }
    showChat(m_history->searchChat(said, player, since));
}

// Assigning to the QPointer needs the complete TeamDatabase type, which the header only declares.
// Once the database object is deleted the pointer is null, and searches use the local history
// again.
void EventsTab::setTeamChat(TeamDatabase* team)
{
    m_team = team;
}

void EventsTab::showChat(const QList<ChatLine>& found)
{
    QTableWidget* grid = m_ui->grdchathistory;
    // Emptied here too: two team searches may both be under way, and the second answer would
    // otherwise be added below the first.
    grid->setRowCount(0);
    for (const ChatLine& line : found) {
        const int row = grid->rowCount();
        grid->insertRow(row);
        grid->setItem(row, 0, cell(line.when.toLocalTime().toString(u"yyyy-MM-dd HH:mm:ss"_s)));
        grid->setItem(row, 1, cell(line.server));
        grid->setItem(row, 2, cell(line.name));
        grid->setItem(row, 3, cell(line.text));
    }
}
