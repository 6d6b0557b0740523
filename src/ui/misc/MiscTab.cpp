/*
 * Fills the page from what the server tells and sends two kinds of request back. Signals from the
 * shared state and the connection set the rotation box and the list of configuration files: a
 * placeholder at connect, the real content once it is read, blank at disconnect. The two sending
 * handlers check the connection, take a copy of what the page holds and queue a coroutine on the
 * exchange under a key built from that copy.
 */
#include "ui/misc/MiscTab.h"

#include "ui_MiscTab.h"

#include "common/BoxText.h"
#include "link/CommandRunner.h"
#include "link/RconLink.h"
#include "link/ServerConnection.h"
#include "serverconfig/MapList.h"
#include "serverconfig/QuickCommands.h"
#include "state/SharedState.h"
#include "ui/toolkit/ClickLabel.h"
#include "ui/toolkit/ControlGroup.h"

using namespace Qt::StringLiterals;

namespace {

const QString kRotationNotes =
    u"The top box is the map rotation the server had when Tallowmere connected.\n\n"
    u"The bottom box is the edit area for a temporary rotation, useful to set up the next maps "
    u"of a match. Once the edit rotation has been played through, the server goes back to the "
    u"rotation of the top box.\n\n"
    u"Do not prefix text with rcon variable, I will do that.\n\n"
    u"Format is;\n"
    u"GAMETYPE xxx MAP xxxxxx  repeating\n"
    u"Where xxx is the gametype prefix, DM, TDM, SD, RE, HQ, BEL or Modprefix\n"
    u"xxxxxx is the map name, for example; mp_pavlov"_s;

} // namespace

MiscTab::MiscTab(const Services& services, QWidget* parent)
    : QWidget(parent), m_ui(std::make_unique<Ui::MiscTab>()), m_services(services)
{
    // The widgets exist only from here on; the group lookup and the connections below all need
    // them.
    m_ui->setupUi(this);
    m_ui->txtsmrnotes->setPlainText(kRotationNotes);
    connectGroup(groupMembers<QPushButton>(this, u"cmdsmrpaste"_s), &QPushButton::clicked, this,
                 &MiscTab::cmdsmrpaste_Click);
    connect(m_ui->cmdsetservedit, &QPushButton::clicked, this, &MiscTab::cmdsetservedit_Click);
    connect(m_ui->lblsmrnotes, &ClickLabel::clicked, this, &MiscTab::lblsmrnotes_Click);
    connect(m_ui->cmdcfgexec, &QPushButton::clicked, this, &MiscTab::cmdcfgexec_Click);

    // The placeholders come with the connection and stay until rotationRead or cfgFilesRead
    // replaces its part, so a server that tells neither still leaves a defined page.
    connect(&services.state, &SharedState::connectionMade, this, &MiscTab::showNoRotation);
    connect(&services.state, &SharedState::connectionEnded, this, &MiscTab::clearServerInfo);
    connect(&services.connection, &ServerConnection::rotationRead, this, &MiscTab::showRotation);
    connect(&services.connection, &ServerConnection::cfgFilesRead, this, &MiscTab::showCfgFiles);
}

MiscTab::~MiscTab() = default;

QPlainTextEdit* MiscTab::txtcurmaprot(int index) const
{
    return index == 0 ? m_ui->txtcurmaprot_0 : m_ui->txtcurmaprot_1;
}

QPushButton* MiscTab::cmdsmrpaste(int index) const
{
    return index == 0 ? m_ui->cmdsmrpaste_0 : m_ui->cmdsmrpaste_1;
}

QComboBox* MiscTab::lstcfgs() const
{
    return m_ui->lstcfgs;
}

QPushButton* MiscTab::cmdcfgexec() const
{
    return m_ui->cmdcfgexec;
}

void MiscTab::showNoRotation()
{
    QFont bold = m_ui->txtcurmaprot_0->font();
    bold.setBold(true);
    m_ui->txtcurmaprot_0->setFont(bold);
    m_ui->txtcurmaprot_0->setPlainText(u"Server did not give rotation."_s);
    m_ui->cmdsmrpaste_0->setEnabled(false);
    m_ui->cmdsmrpaste_1->setEnabled(false);
    // addItem appends, so the list has to be empty here; clearServerInfo empties it when a
    // connection ends.
    m_ui->lstcfgs->addItem(u"No CFGs on server"_s);
    m_ui->cmdcfgexec->setEnabled(false);
}

void MiscTab::showRotation(const QString& rotation)
{
    QFont normal = m_ui->txtcurmaprot_0->font();
    normal.setBold(false);
    m_ui->txtcurmaprot_0->setFont(normal);
    m_ui->txtcurmaprot_0->setPlainText(rotation);
    m_ui->cmdsmrpaste_0->setEnabled(true);
    m_ui->cmdsmrpaste_1->setEnabled(true);
}

void MiscTab::showCfgFiles(const QStringList& names)
{
    // Removes the placeholder entry too. With no names the list stays empty and the button stays
    // as it was, disabled by showNoRotation.
    m_ui->lstcfgs->clear();
    m_ui->lstcfgs->addItems(names);
    if (m_ui->lstcfgs->count() > 0) {
        m_ui->cmdcfgexec->setEnabled(true);
        m_ui->lstcfgs->setCurrentIndex(0);
    }
}

void MiscTab::clearServerInfo()
{
    // The edit box is left alone, so a rotation being written outlives the connection.
    m_ui->txtcurmaprot_0->clear();
    m_ui->lstcfgs->clear();
    m_ui->cmdcfgexec->setEnabled(false);
}

void MiscTab::cmdsmrpaste_Click(int index)
{
    if (index == 0) {
        m_ui->txtcurmaprot_1->setPlainText(m_ui->txtcurmaprot_0->toPlainText());
    } else {
        m_ui->txtcurmaprot_1->clear();
    }
}

void MiscTab::cmdsetservedit_Click()
{
    const Services& c = m_services;
    // Parsed before the connection is asked for, because an empty box ends the click silently,
    // connected or not. A refusal is shown only after the connection check.
    const SendPlan plan = MapList::rotationSteps(m_ui->txtcurmaprot_1->toPlainText());
    // An empty edit box has nothing to send.
    if (plan.steps.isEmpty() && !plan.refused()) {
        return;
    }
    if (!c.runner.requireConnection()) {
        return;
    }
    if (plan.refused()) {
        showBox(c.dialogs, *plan.refusal);
        return;
    }
    // The rotation as it reads now, whatever the box holds when its turn comes.
    QStringList commands;
    // The joined commands become part of the request's key: commands A and B give
    // "misc-rotation:A", a line break and "B", so an edited rotation makes a different key.
    for (const CommandStep& step : plan.steps) {
        commands.append(step.command);
    }
    c.link.exchange().request(u"misc-rotation:"_s + commands.join(u'\n'), u"Set Rotation"_s,
                              [this, steps = plan.steps]() -> QCoro::Task<void> {
                                  // `steps` is a copy held by the closure, since the plan is gone
                                  // once the handler has returned.
                                  co_await MapList::setRotation(m_services.runner, steps);
                              });
}

void MiscTab::lblsmrnotes_Click()
{
    // The notes and the list with its button and label take turns in the same page. The flag is
    // taken once, before the first change, because isVisible would answer differently afterwards.
    const bool showNotes = !m_ui->txtsmrnotes->isVisible();
    m_ui->txtsmrnotes->setVisible(showNotes);
    m_ui->lblsmrnotes->setText(showNotes ? u"Click to remove"_s : u"Click for Notes"_s);
    m_ui->lstcfgs->setVisible(!showNotes);
    m_ui->cmdcfgexec->setVisible(!showNotes);
    m_ui->lblcfgs->setVisible(!showNotes);
}

void MiscTab::cmdcfgexec_Click()
{
    const Services& c = m_services;
    if (!c.runner.requireConnection()) {
        return;
    }
    // The file chosen now, whatever the list shows when its turn comes.
    const QString file = m_ui->lstcfgs->currentText();
    if (showBox(c.dialogs, QuickCommands::execQuestion(), DialogService::Buttons::OkCancel) ==
        DialogService::Answer::Cancel) {
        return;
    }
    // Another file is another request: it waits its turn.
    c.link.exchange().request(u"misc-exec:"_s + file, u"Exec CFG "_s + file,
                              [this, file]() -> QCoro::Task<void> {
                                  co_await QuickCommands::execCfg(m_services.runner, file);
                              });
}
