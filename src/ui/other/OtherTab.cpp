#include "ui/other/OtherTab.h"

#include "ui_OtherTab.h"

#include "link/CommandRunner.h"
#include "link/Outputs.h"
#include "link/RconLink.h"
#include "serverconfig/QuickCommands.h"
#include "state/SharedState.h"
#include "ui/toolkit/BuddyClick.h"
#include "ui/toolkit/ControlGroup.h"
#include "ui/toolkit/SettingControls.h"
#include "ui/toolkit/TaggedCheckBox.h"

using namespace Qt::StringLiterals;

OtherTab::OtherTab(const Services& services, QWidget* parent)
    : QWidget(parent), m_ui(std::make_unique<Ui::OtherTab>()), m_services(services)
{
    m_ui->setupUi(this);
    // In the order of grenadeBoxes().
    m_boxes = {SettingControl(m_ui->chkCodOther_0), SettingControl(m_ui->chkCodOther_1)};
    // The values shown belong to the connection they were read in: after a
    // new one, none may pass for this server's or be sent to it.
    connect(&services.state, &SharedState::connectionMade, this,
            [this] { SettingControls::forgetValues(m_boxes); });
    Q_ASSERT(m_boxes.size() == QuickCommands::grenadeBoxes().size());
    // What each box stands for and the captions come from the tab's table;
    // the form only lays them out.
    for (qsizetype i = 0; i < m_boxes.size(); ++i) {
        const QuickCommands::GrenadeBox& g = QuickCommands::grenadeBoxes().at(i);
        SettingControls::bind(this, m_boxes.at(i).widget(), g.dvar, g.label, QString());
        m_boxes.at(i).setChanged(false);
    }
    m_ui->frmwep_5->setTitle(QuickCommands::kOtherFrameCaption.toString());
    m_ui->cmdCodOther_0->setText(QuickCommands::kOtherSendCaption.toString());
    m_ui->cmdCodOther_1->setText(QuickCommands::kOtherPopulateCaption.toString());
    connectGroup(groupMembers<QPushButton>(this, u"cmdCodOther"_s), &QPushButton::clicked, this,
                 &OtherTab::cmdCodOther_Click);
    // The labels name the boxes, which have no caption of their own.
    clickThroughToBuddies({m_ui->lblCodOther_0, m_ui->lblCodOther_1});
}

OtherTab::~OtherTab() = default;

TaggedCheckBox* OtherTab::chkCodOther(int index) const
{
    return index == 0 ? m_ui->chkCodOther_0 : index == 1 ? m_ui->chkCodOther_1 : nullptr;
}

QPushButton* OtherTab::populateButton() const
{
    return m_ui->cmdCodOther_1;
}

void OtherTab::cmdCodOther_Click(int index)
{
    if (index == 0) {
        sendBoxes();
    } else if (index == 1) {
        populateBoxes();
    }
}

void OtherTab::populateBoxes()
{
    if (!m_services.runner.requireConnection()) {
        return;
    }
    m_services.link.exchange().request(
        u"grenades-1"_s, u"Grenades Populate"_s, [this]() -> QCoro::Task<void> {
            const Services& c = m_services;
            const QuickCommands::GrenadesRead read =
                co_await QuickCommands::populateGrenades(c.link, c.runner, c.outputs);
            for (const auto& [box, value] : read.values) {
                m_boxes.at(box).fill(value);
            }
        });
}

void OtherTab::sendBoxes()
{
    const Services& c = m_services;
    if (!c.runner.requireConnection()) {
        return;
    }
    if (showBox(c.dialogs, QuickCommands::grenadeSendQuestion(),
                DialogService::Buttons::OkCancel) == DialogService::Answer::Cancel) {
        return;
    }
    // m_boxes are in the order of grenadeBoxes(); the digits as they are now.
    QList<QuickCommands::GrenadeChange> changed;
    for (int i = 0; i < m_boxes.size(); ++i) {
        if (m_boxes.at(i).changed()) {
            changed.append({i, m_boxes.at(i).value().toInt()});
        }
    }
    // Other digits are another Send: it waits its turn.
    QString key = u"grenades-0"_s;
    for (const QuickCommands::GrenadeChange& one : changed) {
        key += u'\n' + QString::number(one.box) + u'=' + QString::number(one.check);
    }
    c.link.exchange().request(key, u"Grenades Send"_s, [this, changed]() -> QCoro::Task<void> {
        const ChangedSend::Result done =
            co_await QuickCommands::sendGrenades(m_services.link, m_services.runner, changed);
        SettingControls::lowerSent(m_boxes, done.sent);
    });
}
