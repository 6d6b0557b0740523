/*
 * Edits the team's settings in the preferences and starts the copy of local history to the team's
 * server. Settings go from TeamOptions into the widgets with fill() and come back with options(),
 * which lays the edits over the last filled or saved copy. Saving checks them, writes them to the
 * ini file and then hands them to TeamBans, which decides whether the database must be opened
 * again. The state label follows the database's own reports and also shows the outcome of a copy.
 */
#include "ui/bans/TeamPrefsBox.h"

#include "ui_TeamPrefsBox.h"

#include "common/DialogService.h"
#include "settings/IniFile.h"
#include "settings/PasswordProtector.h"
#include "teamdb/TeamCopy.h"
#include "teamdb/TeamDatabase.h"
#include "ui/bans/TeamBans.h"

using namespace Qt::StringLiterals;

TeamPrefsBox::TeamPrefsBox(const Services& services, QWidget* parent)
    : QGroupBox(parent), m_ui(std::make_unique<Ui::TeamPrefsBox>()), m_services(services)
{
    m_ui->setupUi(this);
    connect(m_ui->optteampg, &QRadioButton::toggled, this, &TeamPrefsBox::showEngine);
    connect(m_ui->cmdteamcopy, &QPushButton::clicked, this, &TeamPrefsBox::cmdteamcopy_Click);
    TeamDatabase& db = services.team.database();
    connect(
        &db, &TeamDatabase::stateChanged, this,
        [this](TeamDatabase::State, const QString& text) { m_ui->lblteamstate->setText(text); });
    // The signal reports later changes, so the present state is asked for once.
    m_ui->lblteamstate->setText(db.stateText());
    fill(services.team.options());
}

// Here Ui::TeamPrefsBox is complete, which the unique_ptr needs to delete it.
TeamPrefsBox::~TeamPrefsBox() = default;

void TeamPrefsBox::fill(const TeamOptions& o)
{
    // Kept as the base for options(), so settings without a widget, such as sqliteFile, survive a
    // save.
    m_filled = o;
    m_ui->txtteamadmin->setText(o.admin);
    // Shown while the admin field is empty; it is a hint and is not returned by options() as the
    // name.
    m_ui->txtteamadmin->setPlaceholderText(qEnvironmentVariable("USER"));
    m_ui->chkteamask->setChecked(o.askBeforeKick);
    const TeamDbSettings& db = o.database;
    const bool pg = db.engine == TeamDbSettings::Engine::Postgres;
    m_ui->optteampg->setChecked(pg);
    m_ui->optteamsqlite->setChecked(!pg);
    m_ui->txtteamhost->setText(db.host);
    m_ui->txtteamport->setValue(db.port);
    m_ui->txtteamdb->setText(db.database);
    m_ui->txtteamuser->setText(db.user);
    m_ui->txtteampass->setText(db.password);
    m_ui->cmbteamssl->setCurrentText(db.sslMode);
    // The radio button signals just when its state changes. Filling PostgreSQL over PostgreSQL
    // gives no signal, so the fields are set here directly.
    showEngine();
}

void TeamPrefsBox::showEngine()
{
    const bool pg = m_ui->optteampg->isChecked();
    for (QWidget* w : std::initializer_list<QWidget*>{
             m_ui->txtteamhost, m_ui->txtteamport, m_ui->txtteamdb, m_ui->txtteamuser,
             m_ui->txtteampass, m_ui->cmbteamssl, m_ui->cmdteamcopy}) {
        // The fields are greyed but keep their text, so switching to the local file and back loses
        // nothing typed.
        w->setEnabled(pg);
    }
}

// Reads the form without saving it; the settings in use stay those of TeamBans until save()
// succeeds.
TeamOptions TeamPrefsBox::options() const
{
    TeamOptions o = m_filled;
    o.admin = m_ui->txtteamadmin->text().trimmed();
    o.askBeforeKick = m_ui->chkteamask->isChecked();
    TeamDbSettings& db = o.database;
    db.engine = m_ui->optteampg->isChecked() ? TeamDbSettings::Engine::Postgres
                                             : TeamDbSettings::Engine::Sqlite;
    db.host = m_ui->txtteamhost->text().trimmed();
    db.port = m_ui->txtteamport->value();
    db.database = m_ui->txtteamdb->text().trimmed();
    db.user = m_ui->txtteamuser->text().trimmed();
    // Not trimmed like the other texts, since spaces can belong to a password.
    db.password = m_ui->txtteampass->text();
    db.sslMode = m_ui->cmbteamssl->currentText();
    return o;
}

bool TeamPrefsBox::save()
{
    const TeamOptions o = options();
    // An empty password is let through; host, database and user are required, and just for
    // PostgreSQL. options() has trimmed them, so blanks count as empty.
    if (o.database.engine == TeamDbSettings::Engine::Postgres &&
        (o.database.host.isEmpty() || o.database.database.isEmpty() || o.database.user.isEmpty())) {
        m_services.dialogs.msgBox(u"The team's PostgreSQL server needs its host, database and "
                                  u"user"_s,
                                  DialogService::Buttons::Ok, DialogService::Icon::Exclamation,
                                  u"Team database"_s);
        return false;
    }
    const IniResult written = TeamOptionsIni::write(m_services.ini, m_services.protector, o);
    // Failing here leaves both m_filled and the running database as they were, so the settings in
    // use do not run ahead of the file.
    if (!written.ok()) {
        m_services.dialogs.msgBox(u"The team settings were not saved: "_s + written.errorText(),
                                  DialogService::Buttons::Ok, DialogService::Icon::Exclamation,
                                  u"Team database"_s);
        return false;
    }
    m_filled = o;
    // Called after each good save; TeamBans reopens the database only if its part of the settings
    // differs.
    m_services.team.start(o);
    return true;
}

void TeamPrefsBox::cmdteamcopy_Click()
{
    TeamDatabase& db = m_services.team.database();
    // Taken from the settings in use, not from the form: a server typed but not yet saved is no
    // target for the copy.
    const QString file = m_services.team.options().database.sqliteFile;
    if (!db.isPostgres() || db.state() != TeamDatabase::State::Ready || file.isEmpty()) {
        m_services.dialogs.msgBox(u"Save the team's PostgreSQL server first; the copy goes there "
                                  u"once it is connected"_s,
                                  DialogService::Buttons::Ok, DialogService::Icon::Information,
                                  u"Copy history"_s);
        return;
    }
    if (m_services.dialogs.msgBox(u"Copy the players seen, notes and penalties kept on this "
                                  u"computer into %1?"_s.arg(db.settings().where()),
                                  DialogService::Buttons::OkCancel, DialogService::Icon::Question,
                                  u"Copy history"_s) != DialogService::Answer::Ok) {
        return;
    }
    // Greyed until the copy reports back, to keep a second click from starting another one
    // meanwhile.
    m_ui->cmdteamcopy->setEnabled(false);
    TeamCopy::copy(db, this, file, [this](const TeamCopy::Counts& c) {
        m_ui->cmdteamcopy->setEnabled(true);
        // An empty error marks success. The text stays until the database's next state change
        // writes over it.
        m_ui->lblteamstate->setText(
            c.error.isEmpty()
                ? u"Copied: the team now holds %1 player lines (%2 list reads), %3 notes and %4 "
                  u"penalties"_s.arg(c.sightings)
                      .arg(c.seen)
                      .arg(c.notes)
                      .arg(c.penalties)
                : u"Not copied: "_s + c.error);
    });
}
