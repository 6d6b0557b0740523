#include "ui/other/OtherTab.h"

#include "ui_OtherTab.h"

#include "link/CommandRunner.h"
#include "link/Outputs.h"
#include "link/RconLink.h"
#include "link/ReadingScope.h"
#include "link/SharedState.h"
#include "serverconfig/QuickCommands.h"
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
    m_services.link.exchange().request(u"grenades-"_s + QString::number(index),
                                       index == 0 ? u"Grenades Send"_s : u"Grenades Populate"_s,
                                       [this, index] {
                                           if (index == 0) {
                                               sendBoxes();
                                           } else if (index == 1) {
                                               populateBoxes();
                                           }
                                       });
}

void OtherTab::populateBoxes()
{
    const Services& c = m_services;
    if (!c.runner.requireConnection()) {
        return;
    }
    RconLink& link = c.link;
    const ReadingScope reading(link, c.outputs, QuickCommands::grenadeReadingProgress());

    const RconLink::Reply answer = link.sendinfoPumped(QuickCommands::kGrenadeQuestion.toString(), true);
    if (!answer.answered()) {
        return;
    }
    link.WaitSecondsPumped(1);
    // A value the boxes cannot hold ends the populate without a word; a box
    // whose dvar the answer does not list keeps what it shows, and the log says so.
    const SettingControls::Populated filled =
        SettingControls::populate(m_boxes, answer.text, SettingControls::EmptyValue::Zero);
    if (!filled.notSent.isEmpty()) {
        c.outputs.AddMessageLog(
            SettingControls::notSentLine(u"Grenades Populate"_s, filled.notSent));
    }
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
    // m_boxes are in the order of grenadeBoxes().
    SettingControls::sendChanged(m_boxes, c.runner, [](int index, const SettingControl& box) {
        return QuickCommands::grenadeSteps(index, box.value().toInt());
    });
}
