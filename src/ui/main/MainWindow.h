#pragma once

#include <QElapsedTimer>
#include <QMainWindow>

#include <memory>

namespace Ui {
class MainWindow;
}

class AboutBox;
class Clock;
class Connection;
class Console;
class DialogService;
class MiscTab;
class PlayersTab;
class PrefsWindow;
class ProgressWindow;
class RconLink;
class SavedServerList;
class Session;

// The main window assembles the tabs, the menus and the shared state; each part
// owns its own handlers.
class MainWindow : public QMainWindow
{
    Q_OBJECT

public:
    // keyFolder: where the key protecting stored passwords lives (empty: the
    // user's configuration folder).
    MainWindow(DialogService& dialogs, const Clock& clock, const QString& keyFolder = QString(),
               QWidget* parent = nullptr);
    // With a link of the caller's, for a wire that tests control.
    MainWindow(DialogService& dialogs, const Clock& clock, const QString& keyFolder,
               std::unique_ptr<RconLink> link, QWidget* parent = nullptr);
    ~MainWindow() override;

    // Reads the settings file of the working directory and, when the
    // preferences ask for it, connects to the preferred server.
    void load();

    Session& session() const { return *m_session; }
    RconLink& link() const { return *m_link; }
    Console& console() const { return *m_console; }
    Connection& connection() const { return *m_connection; }
    SavedServerList& savedServers() const { return *m_saved; }
    ProgressWindow& progress() const { return *m_progress; }
    MiscTab& misc() const { return *m_misc; }
    PlayersTab& players() const { return *m_players; }
    // The preferences window; nullptr until it is first opened.
    PrefsWindow* prefs() const { return m_prefs; }

    // Hands an address to the desktop's default handler; failures are ignored.
    static void OpenUrl(const QString& address);

protected:
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void buildTabs();
    void wireMenus();
    void stylePanes();
    void LoadPreferences();
    // The unload; false when the close is refused.
    bool unload();
    void helpabout_Click();
    void mpref_Click();

    std::unique_ptr<Ui::MainWindow> m_ui;
    std::unique_ptr<RconLink> m_link;
    std::unique_ptr<Session> m_session;
    ProgressWindow* m_progress = nullptr;
    Console* m_console = nullptr;
    Connection* m_connection = nullptr;
    SavedServerList* m_saved = nullptr;
    MiscTab* m_misc = nullptr;
    PlayersTab* m_players = nullptr;
    AboutBox* m_about = nullptr;
    PrefsWindow* m_prefs = nullptr;
    bool m_unloaded = false;
    QElapsedTimer m_clickedRecently;
};
