#include "ui/server/ServerTab.h"

#include "ui_ServerTab.h"

#include "link/CommandRunner.h"
#include "link/Outputs.h"
#include "link/RconLink.h"
#include "serverconfig/QuickCommands.h"
#include "state/SharedState.h"
#include "ui/toolkit/BuddyClick.h"
#include "ui/toolkit/EnterKey.h"
#include "ui/toolkit/SettingControls.h"
#include "ui/toolkit/Tag.h"
#include "ui/toolkit/TaggedCheckBox.h"
#include "ui/toolkit/TaggedTextBox.h"

#include <QCryptographicHash>

#include <array>

using namespace ServerSettings;
using namespace Qt::StringLiterals;

ServerTab::ServerTab(const Services& services, QWidget* parent)
    : QWidget(parent), m_ui(std::make_unique<Ui::ServerTab>()), m_services(services)
{
    m_ui->setupUi(this);

    const Ui::ServerTab& ui = *m_ui;
    // The values shown belong to the connection they were read in: after a
    // new one, none may pass for this server's or be sent to it.
    connect(&services.state, &SharedState::connectionMade, this,
            [this] { SettingControls::forgetValues(m_fields); });
    m_fields = {SettingControl(ui.txtservername), SettingControl(ui.txtservermotd),
                SettingControl(ui.chkkillcam),    SettingControl(ui.chkteamicons),
                SettingControl(ui.chkvoting),     SettingControl(ui.txtmaxclients),
                SettingControl(ui.txtmaxping),    SettingControl(ui.txtmaxrate),
                SettingControl(ui.chkfreelook),   SettingControl(ui.chkteambal),
                SettingControl(ui.chkspecenemy),  SettingControl(ui.txtbantime)};
    Q_ASSERT(m_fields.size() == fields().size());
    bindFromTable();

    connect(m_ui->cmdservpop, &QPushButton::clicked, this, &ServerTab::cmdservpop_Click);
    connect(m_ui->cmdservsetbasics, &QPushButton::clicked, this,
            &ServerTab::cmdservsetbasics_Click);
    connect(m_ui->cmdservsetpass, &QPushButton::clicked, this, &ServerTab::cmdservsetpass_Click);
    connect(m_ui->cmdservrempass, &QPushButton::clicked, this, &ServerTab::cmdservrempass_Click);
    // The password typed, Enter sets it; the other fields go with Set Basics.
    EnterKey::pressesButton(m_ui->txtservpass, m_ui->cmdservsetpass);
    connect(m_ui->cmdff, &QPushButton::clicked, this, &ServerTab::cmdff_Click);

    // The labels stand for the boxes' captions, so a click on one works the box.
    clickThroughToBuddies({m_ui->lblkillcam, m_ui->lblteamicons, m_ui->lblvoting, m_ui->lblfreelook,
                           m_ui->lblteambal, m_ui->lblspecenemy});
}

// Defaulted here rather than in the header because the unique_ptr needs the complete Ui::ServerTab
// to delete it.
ServerTab::~ServerTab() = default;

void ServerTab::bindFromTable()
{
    // What each control stands for, its caption and its start comes from the
    // table of the tab's fields; the form only lays them out.
    for (const Field& fl : fields()) {
        const SettingControl& control = settingControl(fl.id);
        SettingControls::bind(this, control.widget(), fl.dvar, fl.label, fl.toolTip);
        // What the form puts in at start is no change: a field the user never
        // touched is never sent.
        control.fill(fl.startContent);
        control.setChanged(false);
    }
    // Not part of m_fields, so neither a populate nor the basics send touches the password box.
    SettingControls::bind(this, m_ui->txtservpass, kPasswordDvar.toString(),
                          kPasswordLabel.toString(), QString());
    for (int v = 0; v < kFriendlyFireOptions; ++v) {
        optff(v)->setText(friendlyFireCaption(v));
    }
    optff(kFriendlyFireAtStart)->setChecked(true);
    // The tag is more than a label: fillFriendlyFire reads it back as the dvar to look for in an
    // answer.
    setTag(m_ui->cmdff, kFriendlyFireDvar.toString());
    m_ui->cmdff->setText(kFriendlyFireButtonCaption.toString());
    for (QPushButton* push :
         {m_ui->cmdservpop, m_ui->cmdservsetbasics, m_ui->cmdservsetpass, m_ui->cmdservrempass}) {
        // Matched by object name, so a button renamed in the form finds no row and keeps the
        // form's own text and tool-tip.
        for (const Button& b : buttons()) {
            if (b.control == push->objectName()) {
                push->setText(b.caption);
                push->setToolTip(b.toolTip);
            }
        }
    }
}

const SettingControl& ServerTab::settingControl(ServerField field) const
{
    return m_fields.at(static_cast<qsizetype>(field));
}

// Gives null outside 0 to 3. Callers in this class use the result unchecked, so they have to pass
// a value in that range.
QRadioButton* ServerTab::optff(int value) const
{
    const std::array<QRadioButton*, kFriendlyFireOptions> options = {m_ui->optff_0, m_ui->optff_1,
                                                                     m_ui->optff_2, m_ui->optff_3};
    return value >= 0 && value < kFriendlyFireOptions ? options.at(value) : nullptr;
}

QPushButton* ServerTab::cmdff() const
{
    return m_ui->cmdff;
}

QPushButton* ServerTab::cmdservpop() const
{
    return m_ui->cmdservpop;
}

QLineEdit* ServerTab::txtservpass() const
{
    return m_ui->txtservpass;
}

void ServerTab::cmdservpop_Click()
{
    if (!m_services.runner.requireConnection()) {
        return;
    }
    m_services.link.exchange().request(
        u"server-populate"_s, u"Server Populate"_s, [this]() -> QCoro::Task<void> {
            const Services& c = m_services;
            const Populated read = co_await populate(c.link, c.runner, c.outputs);
            showPopulated(read);
        });
}

void ServerTab::showPopulated(const Populated& read)
{
    for (const auto& [id, value] : read.values) {
        settingControl(id).fill(value);
    }
    if (read.friendlyFire) {
        optff(*read.friendlyFire)->setChecked(true);
    }
}

void ServerTab::cmdservsetbasics_Click()
{
    const Services& c = m_services;
    if (!c.runner.requireConnection()) {
        return;
    }
    if (showBox(c.dialogs, sendQuestion(), DialogService::Buttons::OkCancel) ==
        DialogService::Answer::Cancel) {
        return;
    }
    // The values as they are now; what is typed while the Send waits its turn
    // is the next Send's.
    QList<Changed> changed;
    for (const Field& fl : fields()) {
        const SettingControl& control = settingControl(fl.id);
        if (control.changed()) {
            changed.append({fl.id, control.value()});
        }
    }
    // Other values are another Send: it waits its turn rather than vanish
    // into the one asked for already.
    QString key = u"server-send"_s;
    for (const Changed& one : changed) {
        key += u'\n' + QString::number(static_cast<int>(one.field)) + u'=' + one.value;
    }
    c.link.exchange().request(key, u"Server Send"_s, [this, changed]() -> QCoro::Task<void> {
        const ChangedSend::Result done = co_await send(m_services.link, m_services.runner, changed);
        SettingControls::lowerSent(m_fields, done.sent);
    });
}

void ServerTab::cmdservsetpass_Click()
{
    if (!m_services.runner.requireConnection()) {
        return;
    }
    const QString password = m_ui->txtservpass->text();
    m_services.link.exchange().request(
        // Another password is another request; the key holds a digest of it,
        // never the password itself.
        u"server-password:"_s +
            QString::fromLatin1(
                QCryptographicHash::hash(password.toUtf8(), QCryptographicHash::Sha256).toHex()),
        u"Server Set Password"_s, [this, password]() -> QCoro::Task<void> {
            co_await setPassword(m_services.link, m_services.runner, password);
        });
}

void ServerTab::cmdservrempass_Click()
{
    if (!m_services.runner.requireConnection()) {
        return;
    }
    m_services.link.exchange().request(
        u"server-remove-password"_s, u"Server Remove Password"_s, [this]() -> QCoro::Task<void> {
            co_await removePassword(m_services.link, m_services.runner);
        });
}

// The first checked option decides the value; with none checked nothing is sent.
void ServerTab::cmdff_Click()
{
    // Read before anything is sent: the selection may change while it waits.
    for (int value = 0; value < kFriendlyFireOptions; ++value) {
        if (optff(value)->isChecked()) {
            friendlyFire(value);
            return;
        }
    }
}

void ServerTab::friendlyFire(int value)
{
    const QList<CommandStep> steps = QuickCommands::friendlyFireSteps(value);
    if (steps.isEmpty() || !m_services.runner.requireConnection()) {
        return;
    }
    m_services.link.exchange().request(u"friendly-fire-"_s + QString::number(value),
                                       u"Friendly Fire"_s, [this, value]() -> QCoro::Task<void> {
                                           co_await QuickCommands::friendlyFire(
                                               m_services.link, m_services.runner, value);
                                       });
}
