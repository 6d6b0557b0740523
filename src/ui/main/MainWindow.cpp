#include "ui/main/MainWindow.h"

#include "ui_MainWindow.h"

#include "common/RaisedFlag.h"
#include "gamelog/LogSourceStore.h"
#include "link/CommandRunner.h"
#include "link/RconLink.h"
#include "link/ServerConnection.h"
#include "players/PlayerHistory.h"
#include "serverconfig/GameModes.h"
#include "serverconfig/MapList.h"
#include "serverconfig/QuickCommands.h"
#include "settings/IniFile.h"
#include "settings/Options.h"
#include "settings/PasswordProtector.h"
#include "settings/TeamOptions.h"
#include "state/SharedState.h"
#include "ui/bans/TeamBans.h"
#include "ui/events/EventsTab.h"
#include "ui/fleet/FleetBar.h"
#include "ui/main/AccessKeys.h"
#include "ui/main/AfterFirstFrame.h"
#include "ui/main/BoxesOverProgress.h"
#include "ui/main/ConnectionRow.h"
#include "ui/main/Console.h"
#include "ui/main/HelpLinks.h"
#include "ui/main/MainOutputs.h"
#include "ui/main/SavedServerList.h"
#include "ui/maps/MapsTab.h"
#include "ui/messages/MessagesTab.h"
#include "ui/misc/MiscTab.h"
#include "ui/modes/ModesTab.h"
#include "ui/other/OtherTab.h"
#include "ui/overview/OverviewTab.h"
#include "ui/players/PlayerHistoryPanel.h"
#include "ui/players/PlayersTab.h"
#include "ui/server/ServerTab.h"
#include "ui/tasks/TaskCenter.h"
#include "ui/toolkit/ClickLabel.h"
#include "ui/toolkit/EnterKey.h"
#include "ui/toolkit/Mnemonics.h"
#include "ui/toolkit/ShortcutHint.h"
#include "ui/toolkit/Tag.h"
#include "ui/weapons/WeaponsTab.h"
#include "ui/windows/AboutBox.h"
#include "ui/windows/PrefsWindow.h"
#include "ui/windows/ProgressWindow.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QDir>
#include <QLabel>
#include <QListWidget>
#include <QScrollArea>

#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

// A page scrolls inside its tab when the tabs are given less room than it
// needs, so that the split above the response pane can go where it is dragged.
QScrollArea* scrolled(QWidget* page)
{
    auto* area = new QScrollArea;
    area->setWidgetResizable(true);
    area->setFrameShape(QFrame::NoFrame);
    area->setWidget(page);
    // Two lines of the page at the least, its scroll bar beside them.
    area->setMinimumHeight(area->fontMetrics().height() * 3);
    return area;
}

QWidget* placeholderPage(const QString& objectName, const QString& text = QString())
{
    auto* page = new QWidget;
    page->setObjectName(objectName);
    auto* layout = new QVBoxLayout(page);
    if (!text.isEmpty()) {
        auto* label = new QLabel(text, page);
        label->setObjectName(u"lblmods"_s);
        label->setAlignment(Qt::AlignCenter);
        layout->addWidget(label);
    }
    layout->addStretch();
    return page;
}

} // namespace

MainWindow::MainWindow(DialogService& dialogs, const Clock& clock, QWidget* parent)
    : MainWindow(dialogs, clock, Setup{}, parent)
{}

MainWindow::MainWindow(DialogService& dialogs, const Clock& clock, Setup setup, QWidget* parent)
    : QMainWindow(parent), m_ui(std::make_unique<Ui::MainWindow>()),
      m_boxes(std::make_unique<BoxesOverProgress>(dialogs)), m_dialogs(*m_boxes), m_clock(clock),
      m_link(setup.link ? std::move(setup.link) : std::make_unique<RconLink>(*m_boxes, clock)),
      m_state(std::make_unique<SharedState>()),
      m_protector(std::make_unique<PasswordProtector>(
          setup.keyFolder.isEmpty() ? PasswordProtector::defaultKeyFolder() : setup.keyFolder))
{
    const QString workDir = setup.workDir.isEmpty() ? QDir::currentPath() : setup.workDir;
    // IniPath: fixed once, for every later read and write.
    m_ini =
        std::make_unique<IniFile>(QDir(workDir).absoluteFilePath(IniFile::kFileName.toString()));

    m_ui->setupUi(this);
    qApp->installEventFilter(this);
    m_afterFirstFrame = new AfterFirstFrame(this);
    m_mnemonics = new MnemonicScopes(this);
    m_ui->comserver->setEditText(u"127.0.0.1"_s);
    m_ui->comport->setEditText(u"28960"_s);
    m_ui->splitTop->setStretchFactor(0, 3);
    m_ui->splitTop->setStretchFactor(1, 1);
    m_ui->splitMain->setStretchFactor(0, 3);
    m_ui->splitMain->setStretchFactor(1, 2);
    resize(1180, 780);
    m_ui->sidePanel->setMinimumWidth(280);
    m_ui->splitTop->setSizes({840, 340});
    // A long note (a kick with its reason) wraps instead of running off the side.
    m_ui->lstmessages->setWordWrap(true);
    m_ui->lstmessages->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_ui->lstmessages->setResizeMode(QListView::Adjust);
    // The lists beside the tabs give way, as the pages do, when the response
    // pane is dragged taller: two lines each at the least.
    for (QListWidget* list : {m_ui->lstservers, m_ui->lstmessages}) {
        list->setMinimumHeight(list->fontMetrics().height() * 2 + 2 * list->frameWidth() + 8);
    }
    m_windowState = setup.windowStateFile;
    m_historyFile = setup.historyFile;
    m_configFolder =
        setup.keyFolder.isEmpty() ? PasswordProtector::defaultKeyFolder() : setup.keyFolder;
    restoreWindowState();

    QFont title = m_ui->lblmain->font();
    title.setPointSizeF(title.pointSizeF() * 1.6);
    title.setBold(true);
    m_ui->lblmain->setFont(title);

    m_progress = new ProgressWindow(this);
    m_boxes->setProgressWindow(m_progress);
    m_outputs = std::make_unique<MainOutputs>(m_ui->txtoutput, m_ui->lstmessages, m_progress);
    m_runner = std::make_unique<CommandRunner>(*m_link, *m_state, *m_outputs, m_dialogs);
    m_connection = std::make_unique<ServerConnection>(*m_link, *m_state, *m_outputs);

    // A stored password that cannot be opened reads as empty; say so once.
    m_protector->setUnreadableNotice([this] {
        m_dialogs.msgBox(u"A saved rcon password could not be read (it was saved by another user "
                         u"or on another machine, or it is damaged).\r\n"
                         u"It shows empty here, and the stored value is kept as it is: type "
                         u"the password again to replace it."_s,
                         DialogService::Buttons::Ok, DialogService::Icon::Exclamation,
                         u"Saved password unreadable"_s);
    });
    m_protector->setKeyRefusedNotice([this](const QString& text) {
        m_dialogs.msgBox(text, DialogService::Buttons::Ok, DialogService::Icon::Exclamation,
                         PasswordProtector::keyRefusedTitle());
    });

    m_link->setMinimizedProbe([this] {
        const QWidget* active = QApplication::activeWindow();
        return (active ? active : this)->isMinimized();
    });
    connect(m_link.get(), &RconLink::outputText, this,
            [this](const QString& text) { m_outputs->AddOutputText(text); });
    connect(m_link.get(), &RconLink::loadingMap, this,
            [this](bool loading, const QString& command) {
                m_loadNote = loading ? MapList::loadingNote(command) : QString();
                m_outputs->mapLoading(loading, m_loadNote);
                showLine();
            });
    // What runs on the line and what waits its turn, in the status bar and,
    // while it is open, under the progress window's steps.
    connect(&m_link->exchange(), &Exchange::lineChanged, this, &MainWindow::showLine);
    // Nothing asked for vanishes without a word.
    connect(&m_link->exchange(), &Exchange::alreadyAsked, this, [this](const QString& label) {
        m_ui->statusbar->showMessage(label + u" is asked for already: it runs once"_s, 5000);
    });

    m_row =
        new ConnectionRow({*m_link, *m_state, *m_outputs, m_dialogs, *m_connection},
                          {m_ui->comserver, m_ui->comport, m_ui->txtPWD, m_ui->cmdconnect}, this);
    m_outputs->setPasswordSource([this] { return m_row->passwordText(); });
    m_workDir = workDir;
    m_logSources = std::make_unique<LogSourceStore>(
        QDir(m_workDir).filePath(LogSourceStore::kFileName.toString()), *m_protector);
    m_logSources->load();

    m_console = new Console({.link = *m_link,
                             .state = *m_state,
                             .outputs = *m_outputs,
                             .dialogs = m_dialogs,
                             .workDir = m_workDir},
                            *m_outputs, {m_ui->comdirect}, this);
    EnterKey::movesOn(m_ui->txtPWD);
    connect(m_row, &ConnectionRow::newServerComing, m_console, &Console::prepareForNewServer);
    m_saved = new SavedServerList(
        {.state = *m_state, .dialogs = m_dialogs, .ini = *m_ini, .protector = *m_protector}, *m_row,
        {m_ui->lstservers, m_ui->lstrcon}, this);

    stylePanes();
    buildTabs();
    wireMenus();
    if (!setup.deferTabs) {
        completeTabs();
    }

    // The logs the preferences ask for are written as they grow.
    connect(m_state.get(), &SharedState::optionsChanged, this, &MainWindow::applyLiveLogs);
    connect(m_ui->cmdsend, &QPushButton::clicked, m_console, &Console::cmdsend_Click);
    connect(m_ui->cmdstatus, &QPushButton::clicked, m_console, &Console::cmdstatus_Click);
    connect(m_ui->cmsserverinfo, &QPushButton::clicked, m_console, &Console::cmsserverinfo_Click);
    connect(m_ui->cmdconnect, &QPushButton::clicked, m_row, &ConnectionRow::cmdconnect_Click);
    connect(m_ui->cmdexit, &QPushButton::clicked, this, &QWidget::close);
    connect(m_ui->lblrcon, &ClickLabel::clicked, this,
            [this] { openHelp(HelpLinks::rconPassword()); });

    // Enter acts where it is pressed: Send in the Rcon Direct line (the
    // console's), a focused button presses, and any other box keeps it.
    EnterKey::pressesFocusedButtons(this);
}

MainWindow::~MainWindow()
{
    m_link->abandonWaits();
    // What holds the services goes while they are whole: the secondary
    // windows, the pages (the Servers page before the saved list it reads) and
    // the parts of the window built on them. Then the services, the last made
    // first. What is left (the panes and the progress window the outputs write
    // to among it) goes with the window itself.
    delete m_prefs;
    delete m_about;
    m_team.reset();
    QTabWidget* tabs = m_ui->tabMain;
    while (tabs->count() > 0) {
        QWidget* page = tabs->widget(tabs->count() - 1);
        tabs->removeTab(tabs->count() - 1);
        delete page;
    }
    delete m_saved;
    delete m_console;
    // The outputs mask the password the row holds.
    m_outputs->setPasswordSource({});
    delete m_row;
    m_history.reset();
    m_logSources.reset();
    m_connection.reset();
    m_runner.reset();
    m_outputs.reset();
    m_ini.reset();
    m_protector.reset();
    m_state.reset();
    m_link.reset();
    m_boxes.reset();
}

Outputs& MainWindow::outputs() const
{
    return *m_outputs;
}

void MainWindow::stylePanes()
{
    QPalette palette = m_ui->txtoutput->palette();
    palette.setColor(QPalette::Base, PaneStyle::ground());
    palette.setColor(QPalette::Text, PaneStyle::text());
    m_ui->txtoutput->setPalette(palette);
}

void MainWindow::stylePaneFont()
{
    // The pane is empty until the load, so a deferred window sets its font
    // after its first frame, without loading that font before.
    const QFont font = PaneStyle::font();
    m_ui->txtoutput->setFont(font);
    m_ui->txtoutput->document()->setDefaultFont(font);
}

QList<MainWindow::Page> MainWindow::pages()
{
    // The tabs in their order: each one's caption and how its page is built,
    // with the services it works with.
    return {
        {u"&Server"_s,
         [this] {
             return m_server = new ServerTab({.link = *m_link,
                                              .state = *m_state,
                                              .outputs = *m_outputs,
                                              .dialogs = m_dialogs,
                                              .runner = *m_runner});
         }},
        {u"COD2 &Modes"_s,
         [this] {
             return m_modes = new ModesTab({.link = *m_link,
                                            .state = *m_state,
                                            .outputs = *m_outputs,
                                            .dialogs = m_dialogs,
                                            .runner = *m_runner});
         }},
        {u"Ma&ps"_s,
         [this] {
             return m_maps = new MapsTab({.link = *m_link,
                                          .state = *m_state,
                                          .outputs = *m_outputs,
                                          .dialogs = m_dialogs,
                                          .runner = *m_runner});
         }},
        {u"&Weapons"_s,
         [this] {
             return m_weapons = new WeaponsTab({.link = *m_link,
                                                .state = *m_state,
                                                .outputs = *m_outputs,
                                                .dialogs = m_dialogs,
                                                .runner = *m_runner});
         }},
        {u"Pla&yers"_s,
         [this] {
             return m_players = new PlayersTab({.link = *m_link,
                                                .state = *m_state,
                                                .outputs = *m_outputs,
                                                .dialogs = m_dialogs,
                                                .clock = m_clock,
                                                .connection = *m_connection,
                                                .row = *m_row,
                                                .workDir = m_workDir});
         }},
        {u"Mo&ds"_s, [] { return placeholderPage(u"tabMods"_s, u"No MODS supported yet."_s); }},
        {u"Mess&ages"_s,
         [this] {
             return m_messages = new MessagesTab({.link = *m_link,
                                                  .state = *m_state,
                                                  .outputs = *m_outputs,
                                                  .dialogs = m_dialogs,
                                                  .clock = m_clock,
                                                  .ini = *m_ini});
         }},
        {u"M&isc"_s,
         [this] {
             return m_misc = new MiscTab({.link = *m_link,
                                          .state = *m_state,
                                          .dialogs = m_dialogs,
                                          .runner = *m_runner,
                                          .connection = *m_connection});
         }},
        {u"COD&2 other"_s,
         [this] {
             return m_other = new OtherTab({.link = *m_link,
                                            .state = *m_state,
                                            .outputs = *m_outputs,
                                            .dialogs = m_dialogs,
                                            .runner = *m_runner});
         }},
        {u"&Journal"_s,
         [this] {
             return m_events = new EventsTab({.link = *m_link,
                                              .state = *m_state,
                                              .outputs = *m_outputs,
                                              .dialogs = m_dialogs,
                                              .sources = *m_logSources,
                                              .effects = m_players->effects()});
         }},
        {u"Ser&vers"_s,
         [this] {
             m_overview = new OverviewTab(
                 {.state = *m_state, .clock = m_clock, .dialogs = m_dialogs}, *m_saved);
             // The actions on the servers selected in its table, and the scheduled tasks.
             auto* fleet = new FleetBar({.link = *m_link,
                                         .state = *m_state,
                                         .dialogs = m_dialogs,
                                         .clock = m_clock,
                                         .outputs = *m_outputs},
                                        *m_saved, m_overview->msfservers(), m_overview);
             m_overview->layout()->addWidget(fleet);
             m_tasks = new TaskCenter({.link = *m_link,
                                       .state = *m_state,
                                       .dialogs = m_dialogs,
                                       .clock = m_clock,
                                       .outputs = *m_outputs,
                                       .ini = *m_ini},
                                      *m_saved, this, m_overview);
             fleet->setTasksOpener([this] { m_tasks->showWindow(); });
             fleet->setLinks(&m_tasks->runner().links());
             return m_overview;
         }},
    };
}

void MainWindow::buildTabs()
{
    // The pages in their order, with their captions, as stand-ins: the pages
    // themselves are built now or, for a program that wants its first frame up
    // sooner, right after it (completeTabs).
    QTabWidget* tabs = m_ui->tabMain;
    for (const Page& page : pages()) {
        tabs->addTab(new QWidget, page.caption);
    }
}

void MainWindow::completeTabs()
{
    if (m_players) {
        return;
    }
    stylePaneFont();
    QTabWidget* tabs = m_ui->tabMain;
    const auto put = [tabs](int index, QWidget* page) {
        const QString caption = tabs->tabText(index);
        QWidget* stand = tabs->widget(index);
        tabs->removeTab(index);
        tabs->insertTab(index, scrolled(page), caption);
        delete stand;
    };
    const int current = tabs->currentIndex();
    const QList<Page> all = pages();
    for (int i = 0; i < all.size(); ++i) {
        put(i, all.at(i).build());
    }
    tabs->setCurrentIndex(current);
    m_populates = {{m_server, m_server->cmdservpop()},
                   {m_modes, m_modes->cmdmodespop()},
                   {m_maps, m_maps->cmdpopmaps()},
                   {m_weapons, m_weapons->cmdpopwep()},
                   {m_players, m_players->cmdplypop()},
                   {m_other, m_other->populateButton()},
                   {m_overview, m_overview->cmdrefreshservers()}};

    wireTabMenus();
    wireKeys();
    AccessKeys::give(this, *m_mnemonics);
    // The prefix and the one-off message work on the Messages tab's cycler.
    m_messages->attachMainControls({m_ui->txtprefix, m_ui->cmdmessage});
}

void MainWindow::wireMenus()
{
    connect(m_ui->Saveserver, &QAction::triggered, m_saved, &SavedServerList::Saveserver_Click);
    connect(m_ui->removeserver, &QAction::triggered, m_saved, &SavedServerList::removeserver_Click);
    connect(m_ui->savercon, &QAction::triggered, m_console, &Console::savercon_Click);
    connect(m_ui->clearrcon, &QAction::triggered, m_console, &Console::clearrcon_Click);
    connect(m_ui->savemessages, &QAction::triggered, m_console, &Console::savemessages_Click);
    connect(m_ui->clearmessage, &QAction::triggered, m_console, &Console::clearmessage_Click);
    connect(m_ui->Exit, &QAction::triggered, this, &QWidget::close);
    connect(m_ui->mhelpsite, &QAction::triggered, this,
            [this] { openHelp(HelpLinks::helpSite()); });
    connect(m_ui->mhelpforum, &QAction::triggered, this, [this] { openHelp(HelpLinks::forum()); });
    connect(m_ui->helpabout, &QAction::triggered, this, &MainWindow::helpabout_Click);
    connect(m_ui->mpref, &QAction::triggered, this, &MainWindow::mpref_Click);
}

void MainWindow::wireTabMenus()
{
    for (const QuickCommands::MenuItem& item : QuickCommands::menuItems()) {
        auto* action = findChild<QAction*>(item.name);
        if (!action) {
            continue;
        }
        switch (item.task) {
        case QuickCommands::Task::MapRestart:
            connect(action, &QAction::triggered, m_maps, &MapsTab::commmap_restart_Click);
            break;
        case QuickCommands::Task::MapRotate:
            connect(action, &QAction::triggered, m_maps, &MapsTab::commmap_rotate_Click);
            break;
        case QuickCommands::Task::FriendlyFire:
            connect(action, &QAction::triggered, m_server,
                    [this, value = item.friendlyFire] { m_server->friendlyFire(value); });
            break;
        case QuickCommands::Task::Separator:
            break;
        }
    }
    for (const GameModes::MenuItem& item : GameModes::menuItems()) {
        if (auto* action = findChild<QAction*>(item.name)) {
            connect(action, &QAction::triggered, m_modes,
                    [this, button = item.button] { m_modes->cmdcod_Click(button); });
        }
    }
}

void MainWindow::wireKeys()
{
    connect(m_ui->mconnect, &QAction::triggered, m_ui->cmdconnect, &QPushButton::click);
    connect(m_ui->mstatus, &QAction::triggered, m_ui->cmdstatus, &QPushButton::click);
    connect(m_ui->mpopulate, &QAction::triggered, this, &MainWindow::populatePageOnShow);
    // Through the button, so a refresh is refused as a click is (Auto Update on).
    connect(m_ui->mrefreshplayers, &QAction::triggered, m_players->cmdplypop(),
            &QPushButton::click);
    ShortcutHint::attach(m_ui->cmdconnect, {m_ui->mconnect->shortcut()});
    ShortcutHint::attach(m_ui->cmdstatus, {m_ui->mstatus->shortcut()});
    for (QPushButton* button : std::as_const(m_populates)) {
        ShortcutHint::attach(button, {m_ui->mpopulate->shortcut()});
    }
    ShortcutHint::attach(m_players->cmdplypop(), {m_ui->mrefreshplayers->shortcut()});
}

void MainWindow::showPage(const QWidget* page) const
{
    QTabWidget* tabs = m_ui->tabMain;
    for (int i = 0; i < tabs->count(); ++i) {
        const auto* area = qobject_cast<const QScrollArea*>(tabs->widget(i));
        if (tabs->widget(i) == page || (area && area->widget() == page)) {
            tabs->setCurrentIndex(i);
            return;
        }
    }
}

QWidget* MainWindow::pageOnShow() const
{
    QWidget* shown = m_ui->tabMain->currentWidget();
    const auto* area = qobject_cast<QScrollArea*>(shown);
    return area ? area->widget() : shown;
}

void MainWindow::populatePageOnShow()
{
    QPushButton* button = m_populates.value(pageOnShow());
    if (button && button->isEnabled()) {
        button->click();
    }
}

bool MainWindow::OpenUrl(const QString& address)
{
    return !address.isEmpty() && QDesktopServices::openUrl(QUrl(address));
}

void MainWindow::openHelp(const QString& address)
{
    if (OpenUrl(address)) {
        return;
    }
    const QString text =
        address.isEmpty()
            ? u"The manual was not found beside the program (share/doc/tallowmere/manual.html)."_s
            : u"No web browser could be started for this page.\n"
              u"Copy the address into a browser:\n\n"_s +
                  address;
    m_dialogs.msgBox(text, DialogService::Buttons::Ok, DialogService::Icon::Information,
                     u"Open in a browser"_s);
}

void MainWindow::helpabout_Click()
{
    if (!m_about) {
        m_about = new AboutBox(m_dialogs, {m_workDir, m_configFolder, m_historyFile}, this);
    }
    m_about->show();
    m_about->raise();
}

void MainWindow::mpref_Click()
{
    if (!m_prefs) {
        m_prefs = new PrefsWindow(
            {.state = *m_state, .dialogs = m_dialogs, .ini = *m_ini, .protector = *m_protector},
            this);
    }
    if (m_team) {
        m_team->attachPreferences(*m_prefs, *m_ini, *m_protector);
    }
    m_prefs->show();
    m_prefs->raise();
    m_prefs->activateWindow();
}

void MainWindow::LoadPreferences()
{
    m_state->setOptions(OptionsIni::read(*m_ini, *m_protector));
    m_players->applyStartPreferences(m_state->options());
}

void MainWindow::loadAfterFirstFrame()
{
    afterFirstFrame([this] { load(); });
}

void MainWindow::afterFirstFrame(std::function<void()> work)
{
    m_afterFirstFrame->add(std::move(work));
}

void MainWindow::showLine()
{
    const Exchange& line = m_link->exchange();
    const QString waiting = line.waitingText();
    // A load says what it loads: the server answers nothing else until it is over.
    QString text = !m_loadNote.isEmpty()      ? m_loadNote
                   : line.running().isEmpty() ? QString()
                                              : u"Running: "_s + line.running();
    if (!waiting.isEmpty()) {
        text += (text.isEmpty() ? QString() : u"   "_s) + waiting;
    }
    m_ui->statusbar->showMessage(text);
    m_progress->showWaiting(waiting);
}

void MainWindow::load()
{
    readSettings();
    autoConnect();
    // The scheduled tasks: what was missed while closed is told now.
    if (m_tasks) {
        m_tasks->start();
    }
}

void MainWindow::readSettings()
{
    completeTabs();
    SharedState& s = *m_state;
    const RaisedFlag startingUp = s.raiseStartingUp();
    m_loaded = true;
    // What an interrupted write of an earlier run left beside the file.
    m_ini->removeLeftovers();
    m_saved->load();
    // The message sets (the first one shown) and the prefix.
    m_messages->load();
    LoadPreferences();
    applyLiveLogs();
    // After the first frame, before any list is read; a file that cannot be
    // used leaves the program as it is, without history.
    if (!m_historyFile.isEmpty() && !m_history) {
        m_history = std::make_unique<PlayerHistory>(m_historyFile);
        m_players->historyPanel()->start(m_history.get());
        m_events->setHistory(m_history.get());
    }
    // A join line of the game log brings a team ban's kick before the next list read.
    if (m_events && m_players) {
        connect(m_events, &EventsTab::playersJoined, m_players, &PlayersTab::joinsSeen,
                Qt::UniqueConnection);
    }
    // The team's penalties live beside the history, or in the team's server.
    if (!m_historyFile.isEmpty() && !m_team) {
        m_team = std::make_unique<TeamBans>(TeamBans::Services{.link = *m_link,
                                                               .state = *m_state,
                                                               .outputs = *m_outputs,
                                                               .dialogs = m_dialogs,
                                                               .window = *this},
                                            *m_players);
        m_team->start(TeamOptionsIni::read(*m_ini, *m_protector, m_historyFile));
        // The game log's chat, for every admin on the team's server.
        if (m_events) {
            m_events->setTeamChat(&m_team->database());
            connect(m_events, &EventsTab::chatRead, m_team.get(), &TeamBans::recordChat);
        }
    }
    restoreSession();
}

void MainWindow::applyLiveLogs()
{
    // Until the settings file is read, the preferences have asked for nothing.
    if (!m_loaded) {
        return;
    }
    const Options& o = m_state->options();
    m_outputs->setLiveLogs(o.savercon ? m_workDir : QString(),
                           o.savemessages ? m_workDir : QString());
}

void MainWindow::autoConnect()
{
    SharedState& s = *m_state;
    const Options& o = s.options();
    if (o.autoconnect) {
        m_row->setTexts(o.autoconnectserv, o.autoconnectport, o.autoconnectrcon);
        const bool connecting = !o.autoconnectserv.isEmpty() && !o.autoconnectport.isEmpty() &&
                                !o.autoconnectrcon.isEmpty();
        if (connecting) {
            m_row->connectAtStartUp();
        }
        if (o.automessage) {
            const auto startMessages = [this] {
                const RaisedFlag startingUp = m_state->raiseStartingUp();
                const RaisedFlag unattended = m_state->raiseUnattended();
                m_messages->startAtLaunch();
            };
            if (!connecting || !m_link->exchange().holds(ConnectionRow::kConnectKey.toString())) {
                startMessages();
            } else {
                // The cycle starts once the connect has ended, however it ended.
                auto ended = std::make_shared<QMetaObject::Connection>();
                *ended = connect(&m_link->exchange(), &Exchange::operationEnded, this,
                                 [ended, startMessages](const QString& key) {
                                     if (key == ConnectionRow::kConnectKey) {
                                         QObject::disconnect(*ended);
                                         startMessages();
                                     }
                                 });
            }
        }
    }
}

bool MainWindow::unload()
{
    if (m_unloaded) {
        return true;
    }
    // Unsaved message sets: the user may go back and save them.
    if (m_loaded && !m_messages->unload()) {
        return false;
    }
    SharedState& s = *m_state;
    m_link->close();
    m_outputs->ShowProgress(u"Saving server list to INI"_s, ProgressMode::Replace);
    // A window that never read the settings file (and its preferences) has
    // nothing to write back. A failed write of the list has shown its box; the
    // logs are other files and are saved all the same.
    if (m_loaded) {
        m_saved->write();
        const RaisedFlag unattended = s.raiseUnattended();
        if (s.options().savercon) {
            m_console->savercon_Click();
        }
        if (s.options().savemessages) {
            m_console->savemessages_Click();
        }
    }
    m_progress->close();
    m_unloaded = true;
    return true;
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonPress) {
        m_clickedRecently.start();
    }
    return QMainWindow::eventFilter(watched, event);
}

void MainWindow::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::ActivationChange && !isActiveWindow()) {
        // The window that takes over: one of ours (a box, the preferences), or
        // none of this program's.
        m_deactivatedToOwnWindow = QApplication::activeWindow() != nullptr;
    } else if (event->type() == QEvent::ActivationChange && isActiveWindow() &&
               !m_deactivatedToOwnWindow) {
        // Back from another program: the server address, unless a click brought
        // the window forward (the focus stays where it landed). Back from a box
        // or another window of this program, the focus stays with the control
        // the admin was using.
        QTimer::singleShot(0, this, [this] {
            if (!m_clickedRecently.isValid() || m_clickedRecently.elapsed() > 300) {
                m_ui->comserver->setFocus(Qt::ActiveWindowFocusReason);
            }
        });
    }
    QMainWindow::changeEvent(event);
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    if (!unload()) {
        event->ignore();
        return;
    }
    m_link->abandonWaits();
    saveWindowState();
    saveSession();
    if (m_about) {
        m_about->close();
    }
    event->accept();
}
