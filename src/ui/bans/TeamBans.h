#pragma once

#include "players/PlayerHistory.h"
#include "settings/TeamOptions.h"

#include <QObject>
#include <QPointer>

#include <memory>

class BanBook;
class BanDialogAsker;
class BansWindow;
class DialogService;
class IniFile;
class PasswordProtector;
class TeamPrefsBox;
class Outputs;
class PenaltyAsker;
class PlayersTab;
class QWidget;
class RconLink;
class SharedState;
class TeamDatabase;

// The team's side of the window: the team database and its penalties, the
// ban dialog, the Bans window, and what they tell the message log. Made by
// the main window's load, gone before the pages it serves.
class TeamBans : public QObject
{
    Q_OBJECT

public:
    struct Services
    {
        RconLink& link;
        SharedState& state;
        Outputs& outputs;
        DialogService& dialogs;
        QWidget& window;
    };

    TeamBans(const Services& services, PlayersTab& players);
    ~TeamBans() override;

    // Opens the database the options name (again, when they changed).
    void start(const TeamOptions& options);
    const TeamOptions& options() const { return m_options; }

    TeamDatabase& database() const { return *m_db; }
    BanBook& book() const { return *m_book; }
    // The Bans window, made at its first opening.
    BansWindow* bansWindow() const;
    void openBansWindow();
    // Puts the team's settings into the Preferences window (once), saved
    // with its Save.
    void attachPreferences(QWidget& prefs, IniFile& ini, PasswordProtector& protector);
    TeamPrefsBox* preferencesBox() const;

    // The ban dialog's asker (tests put a scripted one in its place).
    void setAsker(PenaltyAsker* asker);

    // Chat lines the game log gave, for the team's server.
    void recordChat(const QList<ChatLine>& lines);

private:
    // A list read, for the team's server.
    void recordTeam(const QList<SeenPlayer>& players);

    Services m_services;
    PlayersTab& m_players;
    TeamOptions m_options;
    std::unique_ptr<TeamDatabase> m_db;
    std::unique_ptr<BanBook> m_book;
    std::unique_ptr<BanDialogAsker> m_dialogAsker;
    PenaltyAsker* m_asker = nullptr;
    QPointer<BansWindow> m_window;
    QPointer<TeamPrefsBox> m_prefsBox;
    bool m_started = false;
};
