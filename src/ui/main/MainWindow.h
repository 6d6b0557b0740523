#pragma once

#include "link/RconLink.h"

#include <QElapsedTimer>
#include <QHash>
#include <QMainWindow>

#include <functional>

#include <memory>

namespace Ui {
class MainWindow;
}

class AboutBox;
class AfterFirstFrame;
class BoxesOverProgress;
class Clock;
class CommandRunner;
class ConnectionRow;
class Console;
class DialogService;
class EventsTab;
class LogSourceStore;
class IniFile;
class MainOutputs;
class MapsTab;
class MessagesTab;
class MiscTab;
class MnemonicScopes;
class ModesTab;
class OtherTab;
class Outputs;
class OverviewTab;
class PasswordProtector;
class PlayerHistory;
class TeamBans;
class PlayersTab;
class PrefsWindow;
class QPushButton;
class ProgressWindow;
class SavedServerList;
class ServerConnection;
class ServerTab;
class WeaponsTab;
class SharedState;
class TaskCenter;

// The main window assembles the tabs, the menus and the shared state; each
// tab owns its own handlers and learns of the connection from the shared
// state's signals.
class MainWindow : public QMainWindow
{
    Q_OBJECT

public:
    struct Setup
    {
        // Where the key protecting stored passwords lives (empty: the user's
        // configuration folder).
        QString keyFolder;
        // Where the settings file, the logs and the player list are kept
        // (empty: the working folder of the process at start-up).
        QString workDir;
        // A link of the caller's, for a wire that tests control.
        std::unique_ptr<RconLink> link;
        // The pages are built by the load, after the first frame, so that
        // the first frame is up sooner.
        bool deferTabs = false;
        // Where the window keeps its size, place and the split between the
        // tabs and the response pane from one run to the next (empty: it does
        // not): defaultWindowStateFile() for the program. Not the settings
        // file of the working folder, whose layout is fixed.
        QString windowStateFile;
        // The player history's file, opened by the load (empty: no history is
        // kept): PlayerHistory::defaultFile() for the program.
        QString historyFile;
    };

    MainWindow(DialogService& dialogs, const Clock& clock, Setup setup, QWidget* parent = nullptr);
    MainWindow(DialogService& dialogs, const Clock& clock, QWidget* parent = nullptr);
    ~MainWindow() override;

    // Reads the settings file and, when the preferences ask for it, connects
    // to the preferred server.
    void load();
    // The load, once the shown window has drawn its first frame.
    void loadAfterFirstFrame();
    // Work for once the window has drawn its first frame (AfterFirstFrame):
    // what the first frame does not show waits here, in the order given.
    void afterFirstFrame(std::function<void()> work);

    RconLink& link() const { return *m_link; }
    SharedState& state() const { return *m_state; }
    Outputs& outputs() const;
    ServerConnection& connection() const { return *m_connection; }
    Console& console() const { return *m_console; }
    ConnectionRow& connectionRow() const { return *m_row; }
    SavedServerList& savedServers() const { return *m_saved; }
    ProgressWindow& progress() const { return *m_progress; }
    MiscTab& misc() const { return *m_misc; }
    PlayersTab& players() const { return *m_players; }
    // The team's penalties and database, from the load on (null before, and
    // without a history file).
    TeamBans* team() const { return m_team.get(); }
    ServerTab& server() const { return *m_server; }
    ModesTab& modes() const { return *m_modes; }
    MapsTab& maps() const { return *m_maps; }
    OtherTab& other() const { return *m_other; }
    MessagesTab& messages() const { return *m_messages; }
    EventsTab& events() const { return *m_events; }
    // Brings the tab that holds `page` (each page scrolls inside its tab) on show.
    void showPage(const QWidget* page) const;
    // The page in the tab on show (inside its scroll area).
    QWidget* pageOnShow() const;
    // The preferences window; nullptr until it is first opened.
    PrefsWindow* prefs() const { return m_prefs; }

    // Hands an address to the desktop's default handler; false when none took it.
    static bool OpenUrl(const QString& address);
    // In the user's configuration folder, beside the password key.
    static QString defaultWindowStateFile();

protected:
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    // The status bar's line: the running operation and those waiting their turn.
    void showLine();
    // A tab: its caption and what builds its page.
    struct Page
    {
        QString caption;
        std::function<QWidget*()> build;
    };
    QList<Page> pages();
    void buildTabs();
    // Builds the pages that buildTabs left for later; once.
    void completeTabs();
    void wireMenus();
    // The menu entries that work a tab's operations.
    void wireTabMenus();
    void stylePanes();
    void stylePaneFont();
    void LoadPreferences();
    // The unload: the server list written back, the records saved. False when
    // the user chose to keep the window open (unsaved message sets).
    bool unload();
    // The settings file and the session read, with StartingUp raised.
    void readSettings();
    // The response pane and the message log appended to their dated files as
    // they grow, when the preferences ask for the logs.
    void applyLiveLogs();
    // The connect and the message cycle the preferences start at launch.
    void autoConnect();
    // The keys of the Server menu, shown in the tool-tips of the buttons they press.
    void wireKeys();
    // F5: the Populate of the page on show, if it has one and it can be pressed now.
    void populatePageOnShow();
    void restoreWindowState();
    void saveWindowState() const;
    // The server last used, the Rcon Direct history, the message interval and
    // the player sort of the last run, kept with the window state.
    void restoreSession();
    void saveSession() const;
    // A help link; with no browser to take it, a box gives the address to copy.
    void openHelp(const QString& address);
    void helpabout_Click();
    void mpref_Click();

    // The services below are held by the pages, the secondary windows and the
    // parts of the window built on them; the destructor lets those go first and
    // then the services, so none is ever held after it is gone.
    std::unique_ptr<Ui::MainWindow> m_ui;
    // Every box of the window goes through this, clear of the progress window.
    std::unique_ptr<BoxesOverProgress> m_boxes;
    DialogService& m_dialogs;
    const Clock& m_clock;
    std::unique_ptr<RconLink> m_link;
    std::unique_ptr<SharedState> m_state;
    std::unique_ptr<PasswordProtector> m_protector;
    std::unique_ptr<IniFile> m_ini;
    std::unique_ptr<MainOutputs> m_outputs;
    std::unique_ptr<CommandRunner> m_runner;
    std::unique_ptr<ServerConnection> m_connection;
    // Where the logs, the player list and the settings file are written.
    QString m_workDir;
    QString m_historyFile;
    std::unique_ptr<PlayerHistory> m_history;
    // Where each server's game log is read from (beside the settings file).
    std::unique_ptr<LogSourceStore> m_logSources;
    std::unique_ptr<TeamBans> m_team;
    ProgressWindow* m_progress = nullptr;
    ConnectionRow* m_row = nullptr;
    Console* m_console = nullptr;
    SavedServerList* m_saved = nullptr;
    MiscTab* m_misc = nullptr;
    PlayersTab* m_players = nullptr;
    ServerTab* m_server = nullptr;
    ModesTab* m_modes = nullptr;
    MapsTab* m_maps = nullptr;
    OtherTab* m_other = nullptr;
    WeaponsTab* m_weapons = nullptr;
    OverviewTab* m_overview = nullptr;
    // Lives with the Servers page.
    TaskCenter* m_tasks = nullptr;
    MessagesTab* m_messages = nullptr;
    EventsTab* m_events = nullptr;
    AboutBox* m_about = nullptr;
    PrefsWindow* m_prefs = nullptr;
    AfterFirstFrame* m_afterFirstFrame = nullptr;
    // The letters of the pages' buttons, which work in their page (AccessKeys).
    MnemonicScopes* m_mnemonics = nullptr;
    bool m_loaded = false;
    QString m_windowState;
    // The user's configuration folder: the password key (and, for the program,
    // the window state).
    QString m_configFolder;
    bool m_unloaded = false;
    QElapsedTimer m_clickedRecently;
    // The window lost the focus to one of the program's own (a box, the
    // preferences): coming back keeps the focus where it was.
    bool m_deactivatedToOwnWindow = false;
    // "Loading map mp_toujane…" while a load holds the line; empty otherwise.
    QString m_loadNote;
    // The Populate button of each page that has one.
    QHash<const QWidget*, QPushButton*> m_populates;
};
