#pragma once

#include "settings/TeamOptions.h"

#include <QGroupBox>

#include <memory>

namespace Ui {
class TeamPrefsBox;
}

class DialogService;
class IniFile;
class PasswordProtector;
class TeamBans;

// The Preferences' team settings: the admin's name, asking before a team
// ban's kick, and where the team keeps its penalties, players and notes (this
// computer's history file, or a PostgreSQL server with its login and TLS).
// Saved with the Preferences' Save; the team database is opened again when
// it changed. Copies the local history into the team's server on demand.
class TeamPrefsBox : public QGroupBox
{
    Q_OBJECT

public:
    struct Services
    {
        TeamBans& team;
        IniFile& ini;
        PasswordProtector& protector;
        DialogService& dialogs;
    };

    TeamPrefsBox(const Services& services, QWidget* parent = nullptr);
    ~TeamPrefsBox() override;

    void fill(const TeamOptions& options);
    TeamOptions options() const;
    // Writes the settings and applies them; false (after a box) when the file
    // could not be written.
    bool save();
    void cmdteamcopy_Click();

private:
    void showEngine();

    std::unique_ptr<Ui::TeamPrefsBox> m_ui;
    Services m_services;
    TeamOptions m_filled;
};
