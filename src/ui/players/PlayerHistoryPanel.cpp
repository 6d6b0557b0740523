/*
 * Shows what is recorded of one player at a time: his names, places and times, and an editable
 * note, with a search beside them. A grid selection or a search result ends in showPlayer, which
 * stores his GUID, address and name in the members that the note, the summary and late database
 * answers are checked against. The local history file answers at once; when the team database is
 * PostgreSQL, its sightings, searches and notes come later through callbacks, so each such reading
 * callback has to suit what is shown by then. Lists read from the server go the other way, through
 * record into the local file. start and setTeamNotes supply the two stores, and until start is
 * given a history the panel reports itself off.
 */
#include "ui/players/PlayerHistoryPanel.h"

#include "ui_PlayerHistoryPanel.h"

#include "common/DialogService.h"
#include "link/Outputs.h"
#include "players/ColourCodes.h"
#include "players/PlayerGrid.h"
#include "state/SharedState.h"
#include "teamdb/TeamDatabase.h"
#include "teamdb/TeamHistory.h"
#include "teamdb/TeamNotes.h"
#include "ui/players/PlayerNameDelegate.h"
#include "ui/toolkit/EnterKey.h"
#include "ui/toolkit/FlexGrid.h"

#include <QClipboard>
#include <QDir>
#include <QGuiApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QToolButton>
#include <QTreeWidget>

using namespace Qt::StringLiterals;

namespace {

// Positions of the texts in each list item. The order must match the string list built in fill,
// since the name delegate, the copy buttons and the opening of a search result all pick cells by
// these numbers.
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

// Times are recorded in UTC and turned to local time only here, for display. The text is never
// parsed back; comparisons in showPlayer use the QDateTime values.
QString shown(const QDateTime& when)
{
    return when.toLocalTime().toString(u"yyyy-MM-dd hh:mm"_s);
}

// Turns the team database's lines into the local history's row type, so that fill can show either
// source. The braces fill the row by position, so the order here has to follow the fields of
// HistoryRow.
QList<HistoryRow> historyRows(const QList<TeamHistory::Line>& lines)
{
    QList<HistoryRow> rows;
    rows.reserve(lines.size());
    for (const TeamHistory::Line& l : lines) {
        rows.append({l.guid, l.name, l.ip, l.server, l.firstSeen, l.lastSeen, l.seen});
    }
    return rows;
}

} // namespace

// The form must be set up before anything touches m_ui, and the grid must already exist, because
// it is connected here and read by the closing showSelected, which fills the panel for a selection
// made earlier.
PlayerHistoryPanel::PlayerHistoryPanel(const Services& services, FlexGrid* grid, QWidget* parent)
    : QWidget(parent), m_ui(std::make_unique<Ui::PlayerHistoryPanel>()), m_services(services),
      m_grid(grid)
{
    m_ui->setupUi(this);
    for (QTreeWidget* list : {m_ui->lsthistaliases, m_ui->lsthistfound}) {
        list->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
        list->header()->setStretchLastSection(false);
        // Names in their colours, as the player list draws them.
        list->setItemDelegateForColumn(NameColumn, new PlayerNameDelegate(list));
    }
    // Starts folded: the player list takes the room until the admin opens it.
    connect(m_ui->cmdhistfold, &QToolButton::toggled, this,
            [this](bool open) { setFolded(!open); });
    // Called directly rather than left to the button: setChecked emits toggled only when the state
    // changes, so a button that starts unchecked would never hide the frame.
    setFolded(true);
    // A click or Enter on a search result opens that player.
    connect(m_ui->lsthistfound, &QTreeWidget::itemClicked, this,
            [this](QTreeWidgetItem* item) { lsthistfound_Activated(item); });
    // itemActivated also comes from a mouse click on some platforms. Opening the same result twice
    // is harmless to the list, as showPlayer refills the aliases and leaves the search results
    // alone.
    connect(m_ui->lsthistfound, &QTreeWidget::itemActivated, this,
            [this](QTreeWidgetItem* item) { lsthistfound_Activated(item); });
    // Enter on a result opens it: the key is the list's, not the window's.
    m_ui->lsthistfound->installEventFilter(this);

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

// Defined here, where the generated Ui class is complete: the unique_ptr in the header sees only a
// forward declaration and could not delete it.
PlayerHistoryPanel::~PlayerHistoryPanel() = default;

// Qt offers a key to the focused widget as ShortcutOverride before it looks for a matching
// shortcut. Accepting it makes the key arrive at the list as an ordinary key press, from which
// itemActivated follows. Other keys and Enter with a modifier take the normal route.
bool PlayerHistoryPanel::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_ui->lsthistfound && event->type() == QEvent::ShortcutOverride) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
            key->modifiers() == Qt::NoModifier) {
            event->accept();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

QTreeWidget* PlayerHistoryPanel::lsthistaliases() const
{
    return m_ui->lsthistaliases;
}

QTreeWidget* PlayerHistoryPanel::lsthistfound() const
{
    return m_ui->lsthistfound;
}

QLabel* PlayerHistoryPanel::lblhistplayer() const
{
    return m_ui->lblhistplayer;
}

QToolButton* PlayerHistoryPanel::cmdhistfold() const
{
    return m_ui->cmdhistfold;
}

// setChecked may emit toggled, which calls this method again with the same value. The nested call
// finds the button already in that state, so no further signal follows and the recursion ends
// there.
void PlayerHistoryPanel::setFolded(bool folded)
{
    m_ui->cmdhistfold->setChecked(!folded);
    m_ui->cmdhistfold->setArrowType(folded ? Qt::RightArrow : Qt::DownArrow);
    m_ui->frmhistory->setVisible(!folded);
    // Folded, the panel is its title only and the player list above has the room.
    setSizePolicy(QSizePolicy::Preferred, folded ? QSizePolicy::Fixed : QSizePolicy::Preferred);
}

// The button's check mark is the only record of the fold state, so there is no separate flag to
// keep in step.
bool PlayerHistoryPanel::folded() const
{
    return !m_ui->cmdhistfold->isChecked();
}

// The history is held by a QPointer and not owned. Null leaves the panel in its off state, with
// the controls disabled by showState.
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
    // The unavailable signal is connected before open, so a failure reported while opening already
    // reaches the message log. Pruning needs an open history; with historydays at 30, the limit
    // handed over is this moment in UTC less 30 days.
    if (history->open()) {
        const int days = m_services.state.options().historydays;
        history->prune(QDateTime::currentDateTimeUtc().addDays(-days));
    }
    showState();
}

// The cases run from no history, through one that failed to open, to one that is open but not
// recording; the later texts need the file path of an open history. Turning recording off changes
// only the text: search and notes depend on the history being open.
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

// Drops the list silently unless there is an open history, recording is on and a server is
// connected, since the rows are filed under the connected server's name and port. The time is
// taken once, so all players of one list share the same moment.
void PlayerHistoryPanel::record(const QList<SeenPlayer>& players)
{
    const SharedState& s = m_services.state;
    if (!m_history || !m_history->isOpen() || !s.options().historyrecord || !s.connected()) {
        return;
    }
    m_history->record(s.server() + u':' + s.port(), players, QDateTime::currentDateTimeUtc());
}

// Status and query lists are first reduced to the same SeenPlayer form, so that the conditions for
// recording stand in one place, in record.
void PlayerHistoryPanel::recordStatus(const QList<StatusRow>& rows)
{
    record(PlayerHistory::fromStatus(rows));
}

void PlayerHistoryPanel::recordQuery(const QList<QueryRow>& rows)
{
    record(PlayerHistory::fromQuery(rows));
}

// clear deletes the old items, so no pointer to an item of this list may be used afterwards. The
// new items are collected first and added in one call, after which the tree owns them.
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

// Players start at grid row 1; a lower row means nobody is selected and empties the panel. The
// GUID and address cells are normalised here, so that showPlayer and rowOnList compare like with
// like.
void PlayerHistoryPanel::showSelected()
{
    const int row = m_grid->gridRow();
    if (row < 1) {
        showPlayer(QString(), QString(), QString(), false);
        return;
    }
    showPlayer(PlayerHistory::knownGuid(m_grid->gridText(row, PlayerGrid::Guid)),
               PlayerHistory::ipOf(m_grid->gridText(row, PlayerGrid::Address)),
               m_grid->gridText(row, PlayerGrid::Player).trimmed(), true);
}

// The item belongs to the search list, which showPlayer does not refill, so its texts can be read
// here without the item vanishing under the call.
void PlayerHistoryPanel::lsthistfound_Activated(QTreeWidgetItem* item)
{
    if (!item) {
        return;
    }
    showPlayer(PlayerHistory::knownGuid(item->text(GuidColumn)), item->text(IpColumn),
               item->text(NameColumn), true);
}

// Returns the first match, or 0, which cannot be a player's row. Two known GUIDs decide alone:
// equal ones match even under a new name, different ones never do. Otherwise the names without
// codes must be equal and the addresses must not contradict each other: "Bob" with no known
// address matches a row "Bob" at any address, but with two known, different addresses it does not.
int PlayerHistoryPanel::rowOnList(const QString& guid, const QString& ip, const QString& name) const
{
    const QString plain = PlayerHistory::plainName(name);
    for (int r = 1; r < m_grid->gridRows(); ++r) {
        const QString rowGuid = PlayerHistory::knownGuid(m_grid->gridText(r, PlayerGrid::Guid));
        const QString rowIp = PlayerHistory::ipOf(m_grid->gridText(r, PlayerGrid::Address));
        // By GUID where both have one; else by address and name (a query
        // row has only its name).
        const bool same =
            !guid.isEmpty() && !rowGuid.isEmpty()
                ? rowGuid == guid
                : (ip.isEmpty() || rowIp.isEmpty() || rowIp == ip) &&
                      PlayerHistory::plainName(m_grid->gridText(r, PlayerGrid::Player)) == plain;
        if (same) {
            return r;
        }
    }
    return 0;
}

// The members are set first, because the lookups, the summary and the note below read them, and
// database callbacks compare against them later. With chosen false they are emptied, whatever was
// passed in.
void PlayerHistoryPanel::showPlayer(const QString& guid, const QString& ip, const QString& name,
                                    bool chosen)
{
    m_guid = chosen ? guid : QString();
    m_ip = chosen ? ip : QString();
    m_name = chosen ? name : QString();
    m_shown = chosen;
    QList<HistoryRow> rows;
    if (m_history && chosen) {
        if (!m_guid.isEmpty() || !m_ip.isEmpty()) {
            rows = m_history->aliases(m_guid, m_ip);
        } else {
            // A query-mode row has only its name.
            const QString plain = PlayerHistory::plainName(m_name);
            // The name search may return more than this player, so only rows whose name without
            // codes is exactly his are kept.
            for (const HistoryRow& r : m_history->search(PlayerHistory::SearchBy::Name, m_name)) {
                if (PlayerHistory::plainName(r.name) == plain) {
                    rows.append(r);
                }
            }
        }
    }
    fill(m_ui->lsthistaliases, rows);
    // The local rows are already on screen and stay if the database does not answer. The GUID and
    // address are captured by value: if the admin opens another player before the answer comes,
    // the captured pair differs from the members and the answer is dropped. The summary below is
    // built from the local rows.
    if (teamNotes() && (!m_guid.isEmpty() || !m_ip.isEmpty())) {
        // Every admin's sightings of him, once the team's server answers.
        m_team->read<QList<TeamHistory::Line>>(
            this,
            [guid = m_guid, ip = m_ip](QSqlDatabase& db) {
                return TeamHistory::aliases(db, guid, ip);
            },
            [this, guid = m_guid, ip = m_ip](const std::optional<QList<TeamHistory::Line>>& lines) {
                if (lines && guid == m_guid && ip == m_ip) {
                    fill(m_ui->lsthistaliases, historyRows(*lines));
                }
            });
    }

    QString summary = u"Select a player, or open a search result, to see his history"_s;
    if (chosen) {
        // First and last seen of the player himself: his GUID's lines, or his IP's without one.
        QDateTime first;
        QDateTime last;
        QStringList names;
        QStringList servers;
        // The rows can include other players seen at the same address. For a player with GUID A, a
        // row with GUID B at his address adds its name to the count below, but not its times or
        // server, which would be somebody else's. With neither GUID nor address, the rows were
        // already matched by name and all count as his.
        for (const HistoryRow& r : rows) {
            const bool his =
                !m_guid.isEmpty() ? r.guid == m_guid : (m_ip.isEmpty() || r.ip == m_ip);
            if (!his) {
                continue;
            }
            first = first.isValid() ? qMin(first, r.firstSeen) : r.firstSeen;
            last = last.isValid() ? qMax(last, r.lastSeen) : r.lastSeen;
            if (!servers.contains(r.server)) {
                servers.append(r.server);
            }
        }
        for (const HistoryRow& r : rows) {
            if (!names.contains(r.name)) {
                names.append(r.name);
            }
        }
        // The label draws no colours: the name without its codes.
        const QString plainName = StripColourCodes(m_name);
        // All values go into one arg call, which replaces the markers in a single pass. Chained
        // calls would also replace a "%2" that happened to be part of a player's name.
        summary = first.isValid()
                      ? u"%1: first seen %2, last seen %3 on %4; names by GUID or IP: %5"_s.arg(
                            plainName, shown(first), shown(last), servers.join(u", "_s),
                            QString::number(names.size()))
                      : plainName + u": not in the history"_s;
        // The rows stay after a disconnect: they tell nothing of now then.
        if (!m_services.state.connected()) {
            summary += u"; not connected, so not known to be online"_s;
        } else if (const int onList = rowOnList(m_guid, m_ip, m_name); onList > 0) {
            summary += u"; on the player list now, slot %1"_s.arg(
                m_grid->gridText(onList, PlayerGrid::Num).trimmed());
        } else {
            summary += u"; not on the player list now"_s;
        }
    }
    m_ui->lblhistplayer->setText(summary);
    showState();
    if (teamNotes()) {
        showTeamNote();
        return;
    }
    // The local note is read at once, and with nobody shown the box is emptied.
    m_ui->txthistnote->setText(m_history && chosen ? m_history->note(m_guid, m_ip, m_name)
                                                   : QString());
}

// admin is called at each save rather than now, so a name changed later is the one stored. The
// note is read again when the database reports a change to "note" or to "all".
void PlayerHistoryPanel::setTeamNotes(TeamDatabase* team, std::function<QString()> admin)
{
    m_team = team;
    m_admin = std::move(admin);
    if (team) {
        // Another admin's note on the player shown comes as he saves it.
        connect(team, &TeamDatabase::changed, this, [this](const QString& table) {
            if (teamNotes() && (table == u"note"_s || table == u"all"_s)) {
                showTeamNote();
            }
        });
    }
}

// Chooses between the team's store and the local file. It is asked at each use, not remembered,
// because the QPointer becomes null when the database object is destroyed.
bool PlayerHistoryPanel::teamNotes() const
{
    return m_team && m_team->isPostgres();
}

// Without a key there is no note to ask for, so the box is emptied and the version returns to 0.
// Otherwise the answer is used only if its key is still that of the player shown: when B is chosen
// before A's note arrives, A's note is discarded.
void PlayerHistoryPanel::showTeamNote()
{
    const QString key = PlayerHistory::noteKey(m_guid, m_ip, m_name);
    if (key.isEmpty()) {
        m_ui->txthistnote->clear();
        m_noteVersion = 0;
        return;
    }
    TeamNotes::read(*m_team, this, key, [this, key](std::optional<TeamNotes::Note> note) {
        if (!note || PlayerHistory::noteKey(m_guid, m_ip, m_name) != key) {
            return;
        }
        // What the admin is typing stays, over the version he opened: his
        // save then shows him the other admin's text.
        if (m_ui->txthistnote->isModified()) {
            return;
        }
        // Version and text are taken together: the version goes out with the next save and tells
        // the database which text the admin was editing.
        m_noteVersion = note->version;
        m_ui->txthistnote->setText(note->text);
        m_ui->txthistnote->setModified(false);
    });
}

// The combo box index is cast straight to SearchBy, so its entries must stand in the order of that
// enum. For the team search the inputs are copied before the read, as the box may change
// meanwhile; names are searched without colour codes, anything else as a prefix. A failed read
// leaves the earlier results in the list.
void PlayerHistoryPanel::cmdhistsearch_Click()
{
    if (teamNotes()) {
        // The team's players, seen by every admin.
        const auto by = static_cast<PlayerHistory::SearchBy>(m_ui->comhistsearch->currentIndex());
        const QString text = m_ui->txthistsearch->text().trimmed();
        m_team->read<QList<TeamHistory::Line>>(
            this,
            [by, text](QSqlDatabase& db) {
                return by == PlayerHistory::SearchBy::Name
                           ? TeamHistory::searchName(db, PlayerHistory::plainName(text))
                           : TeamHistory::searchPrefix(db, by == PlayerHistory::SearchBy::Ip, text);
            },
            [this](const std::optional<QList<TeamHistory::Line>>& lines) {
                if (lines) {
                    fill(m_ui->lsthistfound, historyRows(*lines));
                }
            });
        return;
    }
    if (!m_history) {
        return;
    }
    const auto by = static_cast<PlayerHistory::SearchBy>(m_ui->comhistsearch->currentIndex());
    fill(m_ui->lsthistfound, m_history->search(by, m_ui->txthistsearch->text()));
}

// Needs a player on show, since the note is filed under his GUID, address and name. For the team's
// store the key, text and name are copied, so that the answer is reported for the player the save
// was made for, even if another is selected by then.
void PlayerHistoryPanel::cmdhistnote_Click()
{
    if (!m_history || !m_shown) {
        return;
    }
    if (teamNotes()) {
        const QString key = PlayerHistory::noteKey(m_guid, m_ip, m_name);
        const QString typed = m_ui->txthistnote->text();
        const QString name = m_name;
        TeamNotes::save(
            *m_team, this, key, typed, m_noteVersion, m_admin ? m_admin() : QString(),
            [this, key, typed, name](const TeamNotes::SaveResult& r) {
                if (r.saved) {
                    m_noteVersion = r.current.version;
                    m_ui->txthistnote->setModified(false);
                    m_services.outputs.AddMessageLog(u"Player note saved for "_s + name);
                    return;
                }
                if (!r.reachable) {
                    m_services.outputs.AddMessageLog(u"Player note not saved for "_s + name +
                                                     u": the team database cannot be reached"_s);
                    return;
                }
                // Another admin saved first: his text and this one, to be saved again.
                m_noteVersion = r.current.version;
                if (PlayerHistory::noteKey(m_guid, m_ip, m_name) == key) {
                    m_ui->txthistnote->setText(r.current.text + u" / "_s + typed);
                    // Not saved yet: a later read leaves it as it is.
                    m_ui->txthistnote->setModified(true);
                }
                m_services.dialogs.msgBox(
                    u"%1 saved this note since you opened it:\r%2\rBoth texts are in the "
                    u"box now: change them as you want and save again."_s.arg(r.current.admin,
                                                                              r.current.text),
                    DialogService::Buttons::Ok, DialogService::Icon::Exclamation,
                    u"Note changed"_s);
            });
        return;
    }
    // Said either way: a note the file did not take is not silently lost.
    const bool saved = m_history->setNote(m_guid, m_ip, m_name, m_ui->txthistnote->text(),
                                          QDateTime::currentDateTimeUtc());
    m_services.outputs.AddMessageLog(saved ? u"Player note saved for "_s + m_name
                                           : u"Player note not saved for "_s + m_name +
                                                 u": the player history is not written"_s);
}

// Only the history object is asked to forget; the team database is not called. Afterwards the
// results are cleared and the grid's selection is shown again, so the panel reflects what the
// history holds now, whether or not the removal succeeded.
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

// The current search result comes first, and the alias list is used only when there is none. An
// empty cell leaves the clipboard as it was, for instance when a player was recorded without a
// GUID.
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

// Copies the cell's text, including any colour codes, since the delegate alters only how the name
// is drawn.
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
