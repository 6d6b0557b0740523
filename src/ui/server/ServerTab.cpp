#include "ui/server/ServerTab.h"

#include "ui_ServerTab.h"

#include "common/CommonBoxes.h"
#include "link/CommandRunner.h"
#include "link/Outputs.h"
#include "link/RconLink.h"
#include "link/ReadingScope.h"
#include "link/ReplyText.h"
#include "link/SharedState.h"
#include "serverconfig/QuickCommands.h"
#include "ui/toolkit/BuddyClick.h"
#include "ui/toolkit/SettingControls.h"
#include "ui/toolkit/Tag.h"
#include "ui/toolkit/TaggedCheckBox.h"
#include "ui/toolkit/TaggedTextBox.h"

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
    connect(m_ui->cmdff, &QPushButton::clicked, this, &ServerTab::cmdff_Click);

    // The labels stand for the boxes' captions, so a click on one works the box.
    clickThroughToBuddies({m_ui->lblkillcam, m_ui->lblteamicons, m_ui->lblvoting, m_ui->lblfreelook,
                           m_ui->lblteambal, m_ui->lblspecenemy});
}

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
    SettingControls::bind(this, m_ui->txtservpass, kPasswordDvar.toString(),
                          kPasswordLabel.toString(), QString());
    for (int v = 0; v < kFriendlyFireOptions; ++v) {
        optff(v)->setText(friendlyFireCaption(v));
    }
    optff(kFriendlyFireAtStart)->setChecked(true);
    setTag(m_ui->cmdff, kFriendlyFireDvar.toString());
    m_ui->cmdff->setText(kFriendlyFireButtonCaption.toString());
    for (QPushButton* push :
         {m_ui->cmdservpop, m_ui->cmdservsetbasics, m_ui->cmdservsetpass, m_ui->cmdservrempass}) {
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
    m_services.link.exchange().request(u"server-populate"_s, u"Server Populate"_s, [this] {
        const Services& c = m_services;
        if (!c.runner.requireConnection()) {
            return;
        }
        RconLink& link = c.link;
        const ReadingScope reading(link, c.outputs, readingProgress());

        // The fields the answers did not list, said in one line however the
        // populate ends.
        QStringList notSent;
        const auto sayNotSent = [&c, &notSent] {
            if (!notSent.isEmpty()) {
                c.outputs.AddMessageLog(
                    SettingControls::notSentLine(u"Server Populate"_s, notSent));
            }
        };
        for (const PopulateGroup& group : populateGroups()) {
            // Without an answer there is nothing to read: the group's fields keep
            // what they show rather than being emptied.
            const RconLink::Reply answer = link.sendinfoPumped(group.command, true);
            if (!answer.answered()) {
                sayNotSent();
                return;
            }
            // The later datagrams of a long listing come after the first one.
            link.WaitSecondsPumped(1);
            if (!fillGroup(group, answer.text, notSent)) {
                sayNotSent();
                showBox(c.dialogs, CommonBoxes::slowServerResponse());
                return;
            }
        }
        sayNotSent();
    });
}

bool ServerTab::fillGroup(const PopulateGroup& group, const QString& reply, QStringList& notSent)
{
    QList<SettingControl> run;
    const auto fillRun = [&run, &reply, &notSent] {
        const SettingControls::Populated filled =
            SettingControls::populate(run, reply, SettingControls::EmptyValue::Keep);
        notSent.append(filled.notSent);
        run.clear();
        return filled.complete;
    };
    for (const std::optional<ServerField>& fill : group.fills) {
        if (fill) {
            run.append(settingControl(*fill));
            continue;
        }
        // The option group sits between the boxes in the fill order.
        if (!fillRun() || !fillFriendlyFire(reply, notSent)) {
            return false;
        }
    }
    return fillRun();
}

bool ServerTab::fillFriendlyFire(const QString& reply, QStringList& notSent)
{
    const QString dvar = tagOf(m_ui->cmdff);
    const std::optional<QString> value = ReplyText::listedValue(reply, dvar);
    if (!value) {
        return false;
    }
    if (value->isEmpty()) {
        if (!ReplyText::listsDvar(reply, dvar)) {
            notSent.append(dvar);
        }
        return true;
    }
    const std::optional<int> option = friendlyFireValue(*value);
    if (!option) {
        return false;
    }
    optff(*option)->setChecked(true);
    return true;
}

void ServerTab::cmdservsetbasics_Click()
{
    m_services.link.exchange().request(u"server-send"_s, u"Server Send"_s, [this] {
        const Services& c = m_services;
        if (!c.runner.requireConnection()) {
            return;
        }
        if (showBox(c.dialogs, sendQuestion(), DialogService::Buttons::OkCancel) ==
            DialogService::Answer::Cancel) {
            return;
        }
        SettingControls::sendChanged(
            m_fields, c.runner, [this](int index, const SettingControl& control) {
                return sendStepsFor(static_cast<ServerField>(index), control);
            });
    });
}

QList<CommandStep> ServerTab::sendStepsFor(ServerField field, const SettingControl& control)
{
    const SendPlan plan = sendSteps(field, control.value());
    if (plan.refused()) {
        showBox(m_services.dialogs, *plan.refusal);
    }
    return plan.steps;
}

void ServerTab::cmdservsetpass_Click()
{
    m_services.link.exchange().request(u"server-password"_s, u"Server Set Password"_s, [this] {
        const Services& c = m_services;
        if (!c.runner.requireConnection()) {
            return;
        }
        const SendPlan plan = setPasswordSteps(m_ui->txtservpass->text());
        if (plan.refused()) {
            showBox(c.dialogs, *plan.refusal);
            return;
        }
        c.runner.runPumped(plan.steps);
    });
}

void ServerTab::cmdservrempass_Click()
{
    m_services.link.exchange().request(u"server-remove-password"_s, u"Server Remove Password"_s,
                                       [this] {
                                           const Services& c = m_services;
                                           if (!c.runner.requireConnection()) {
                                               return;
                                           }
                                           c.runner.runPumped(removePasswordSteps());
                                       });
}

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
    m_services.link.exchange().request(
        u"friendly-fire-"_s + QString::number(value), u"Friendly Fire"_s, [this, value] {
            const QList<CommandStep> steps = QuickCommands::friendlyFireSteps(value);
            if (steps.isEmpty() || !m_services.runner.requireConnection()) {
                return;
            }
            m_services.runner.runPumped(steps);
        });
}
