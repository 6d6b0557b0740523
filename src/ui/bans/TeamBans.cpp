/*
 * Owns the team database and the ban book and joins them to the players tab, the Bans window and
 * the preferences. The constructor wires everything but opens nothing; start() opens the database
 * and later takes over changed settings. Player lists read by the tab and chat lines handed in are
 * turned into payloads and written to the database when it is PostgreSQL. The players tab borrows
 * the book, the asker and some callbacks, so the destructor takes them back before the members go.
 */
#include "ui/bans/TeamBans.h"

#include "bans/BanBook.h"
#include "common/BoxText.h"
#include "link/Outputs.h"
#include "link/RconLink.h"
#include "players/PlayerHistory.h"
#include "settings/Options.h"
#include "state/SharedState.h"
#include "teamdb/Migrations.h"
#include "teamdb/TeamChat.h"
#include "teamdb/TeamDatabase.h"
#include "teamdb/TeamSightings.h"
#include "ui/bans/BanDialog.h"
#include "ui/bans/BansWindow.h"
#include "ui/bans/TeamPrefsBox.h"
#include "ui/windows/PrefsWindow.h"

#include "ui/players/PlayerHistoryPanel.h"
#include "ui/players/PlayersTab.h"
#include <QGridLayout>
#include <QPushButton>

using namespace Qt::StringLiterals;

TeamBans::TeamBans(const Services& services, PlayersTab& players)
    : m_services(services), m_players(players), m_db(std::make_unique<TeamDatabase>()),
      m_dialogAsker(std::make_unique<BanDialogAsker>(&services.window))
{
    // The writers are registered before start() can open the database, so each kind of write has
    // its handler from the first one on.
    BanBook::registerWriter(*m_db);
    TeamSightings::registerWriter(*m_db);
    TeamChat::registerWriter(*m_db);
    m_book = std::make_unique<BanBook>(*m_db);
    m_asker = m_dialogAsker.get();
    connect(m_db.get(), &TeamDatabase::stateChanged, this,
            [this](TeamDatabase::State state, const QString& text) {
                // One line for each turn the database takes; none while it works.
                if (state != TeamDatabase::State::Connecting) {
                    m_services.outputs.AddMessageLog(text);
                }
            });
    connect(m_db.get(), &TeamDatabase::schemaTooNew, this, [this](int found, int) {
        m_services.link.exchange().showAfter(BoxText{
            Migrations::tooNewTitle(), Migrations::tooNewText(found, m_db->settings().where()),
            DialogService::Icon::Exclamation});
    });
    connect(m_db.get(), &TeamDatabase::writeRefused, this,
            [this](const QString& kind, const QString& error) {
                m_services.outputs.AddMessageLog(
                    u"The team database refused a %1: %2"_s.arg(kind, error));
            });
    // On the team's server, every list read goes there too, for every admin.
    connect(&m_players, &PlayersTab::statusRowsRead, this,
            [this](const QList<StatusRow>& rows) { recordTeam(PlayerHistory::fromStatus(rows)); });
    connect(&m_players, &PlayersTab::queryRowsRead, this,
            [this](const QList<QueryRow>& rows) { recordTeam(PlayerHistory::fromQuery(rows)); });
    m_players.setBansOpener([this] { openBansWindow(); });
    // The history panel may be absent, so it is checked here and again in the destructor.
    if (m_players.historyPanel()) {
        m_players.historyPanel()->setTeamNotes(m_db.get(), [this] { return m_book->admin(); });
    }
    // The callback reads m_options when it is called, so a changed preference counts without
    // wiring the tab again.
    m_players.startBans(m_book.get(), m_asker, [this] { return m_options.askBeforeKick; });
}

// The window and the preferences box use the book, the database and this object, but have other
// widgets as parents, so they are deleted here first. If a parent was quicker, the QPointer is
// null and the delete does nothing. Then the tab and its panel give up their pointers while the
// book and the database still exist.
TeamBans::~TeamBans()
{
    delete m_window;
    delete m_prefsBox;
    m_players.startBans(nullptr, nullptr, {});
    if (m_players.historyPanel()) {
        m_players.historyPanel()->setTeamNotes(nullptr, {});
    }
    m_players.setBansOpener({});
}

void TeamBans::start(const TeamOptions& options)
{
    // Compared before m_options is overwritten. A new admin name alone reaches the book and leaves
    // the open database as it is; a changed host opens it again.
    const bool again = m_started && options.database == m_options.database;
    m_options = options;
    m_book->setAdmin(options.admin);
    if (again) {
        return;
    }
    m_started = true;
    m_db->start(options.database);
}

void TeamBans::recordTeam(const QList<SeenPlayer>& players)
{
    const SharedState& s = m_services.state;
    // Sightings go to the database just for PostgreSQL, with recording switched on. A connection
    // is needed because the payload names the server the list came from.
    if (!m_db->isPostgres() || players.isEmpty() || !s.options().historyrecord || !s.connected()) {
        return;
    }
    QList<TeamSightings::Seen> seen;
    seen.reserve(players.size());
    for (const SeenPlayer& p : players) {
        // Both forms of the name are kept: as the player wears it, and the plain one.
        seen.append({p.guid, p.name, PlayerHistory::plainName(p.name), p.ip});
    }
    m_db->write(TeamSightings::kWriteKind.toString(), newPenaltyId(),
                TeamSightings::payload(s.server() + u':' + s.port(),
                                       QDateTime::currentDateTimeUtc(), seen));
}

void TeamBans::recordChat(const QList<ChatLine>& lines)
{
    // Unlike recordTeam() this needs no connection, since a chat line brings its own server and
    // time.
    if (!m_db->isPostgres() || lines.isEmpty() || !m_services.state.options().historyrecord) {
        return;
    }
    QList<TeamChat::Line> team;
    team.reserve(lines.size());
    for (const ChatLine& l : lines) {
        team.append({l.when.toMSecsSinceEpoch(), l.server, l.guid, l.name,
                     PlayerHistory::plainName(l.name), l.text});
    }
    m_db->write(TeamChat::kWriteKind.toString(), newPenaltyId(), TeamChat::payload(team));
}

void TeamBans::setAsker(PenaltyAsker* asker)
{
    // Null puts the dialog back. A given asker is not owned here and must outlive its use by the
    // players tab.
    m_asker = asker ? asker : m_dialogAsker.get();
    // The tab holds the pointer it was given earlier, so it has to be handed the new one.
    m_players.startBans(m_book.get(), m_asker, [this] { return m_options.askBeforeKick; });
}

void TeamBans::attachPreferences(QWidget& prefs, IniFile& ini, PasswordProtector& protector)
{
    // At a later call the box already exists; it is filled again from the settings in use, which
    // drops edits that were not saved.
    if (m_prefsBox) {
        m_prefsBox->fill(m_options);
        return;
    }
    // The box is placed by grid cells, so without a grid layout nothing is made and
    // preferencesBox() stays null.
    auto* grid = qobject_cast<QGridLayout*>(prefs.layout());
    if (!grid) {
        return;
    }
    m_prefsBox = new TeamPrefsBox(
        {.team = *this, .ini = ini, .protector = protector, .dialogs = m_services.dialogs}, &prefs);
    // Beside the other groups, above the buttons.
    grid->addWidget(m_prefsBox, 0, grid->columnCount(), 2, 1);
    // With another kind of widget the box is still shown, but nobody calls its save() from here.
    // The box is the connection's context, so the connection ends with it.
    if (auto* window = qobject_cast<PrefsWindow*>(&prefs)) {
        connect(window, &PrefsWindow::saved, m_prefsBox, [box = m_prefsBox] { box->save(); });
    }
}

TeamPrefsBox* TeamBans::preferencesBox() const
{
    return m_prefsBox;
}

BansWindow* TeamBans::bansWindow() const
{
    return m_window;
}

void TeamBans::openBansWindow()
{
    // The QPointer turns null if the main window, its parent, has deleted it, and a new one is
    // then made.
    if (!m_window) {
        m_window = new BansWindow({.book = *m_book,
                                   .link = m_services.link,
                                   .state = m_services.state,
                                   .outputs = m_services.outputs,
                                   .dialogs = m_services.dialogs},
                                  &m_services.window);
    }
    // Showing a hidden window makes it read its list again; raising and activating bring forward
    // one that was already open.
    m_window->show();
    m_window->raise();
    m_window->activateWindow();
}
