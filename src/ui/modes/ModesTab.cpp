/*
 * Lets the limits of the game modes be edited, sent and read back, and switches the mode. The
 * GameModes tables say what each control stands for; m_frames holds the matching widgets, and the
 * two are joined by position, so their orders must agree. The sending handlers check the
 * connection and queue a coroutine on the exchange; Populate's coroutine also writes the values it
 * read into the boxes. A new connection puts the boxes back to their defaults.
 */
#include "ui/modes/ModesTab.h"

#include "ui_ModesTab.h"

#include "link/CommandRunner.h"
#include "link/Outputs.h"
#include "link/RconLink.h"
#include "state/SharedState.h"
#include "ui/toolkit/ControlGroup.h"
#include "ui/toolkit/SettingControls.h"
#include "ui/toolkit/TaggedCheckBox.h"
#include "ui/toolkit/TaggedTextBox.h"

#include <QGroupBox>
#include <QPushButton>

using namespace Qt::StringLiterals;
using namespace GameModes;

ModesTab::ModesTab(const Services& services, QWidget* parent)
    : QWidget(parent), m_ui(std::make_unique<Ui::ModesTab>()), m_services(services)
{
    m_ui->setupUi(this);

    const Ui::ModesTab& ui = *m_ui;
    // In the order of frames() and of each frame's fields.
    m_frames = {{
        {ui.cmdsetsd,
         ui.cmdsddefaults,
         {ui.txtgrace, ui.txtroundlen, ui.txtroundlim, ui.txtscorelim, ui.txttimelim}},
        {ui.cmdsetctf, ui.cmdctfdefault, {ui.txtctfscorelim, ui.txtctftimelim}},
        {ui.cmdsetdm, ui.cmddmdefault, {ui.txtdmscorelim, ui.txtdmtimelim}},
        {ui.cmdsettdm, ui.cmdtdmdefault, {ui.txttdmscorelim, ui.txttdmtimelim}},
        {ui.cmdsethq, ui.cmdhqdefault, {ui.txthqscorelim, ui.txthqtimelim}},
    }};
    for (int i = 0; i < kModeCount; ++i) {
        const Mode mode = frames().at(i).mode;
        // Here m_frames is indexed by the place in frames(), while limitField and limitTexts index
        // it by the number of the mode. A frame's buttons reach their own boxes only if frames()
        // lists the modes in the order of their numbers.
        const FrameControls& controls = m_frames.at(i);
        // bindFromTable takes a box for each table field by position, so the two counts have to
        // match.
        Q_ASSERT(controls.fields.size() == frame(mode).fields.size());
        connect(controls.set, &QPushButton::clicked, this, [this, mode] { setLimits(mode); });
        connect(controls.defaults, &QPushButton::clicked, this,
                [this, mode] { putDefaults(mode); });
    }
    bindFromTable();
    // The limits typed for the last connection are not this server's: a new
    // connection starts from the defaults, as the program does.
    connect(&services.state, &SharedState::connectionMade, this, [this] {
        for (const Frame& fr : frames()) {
            putDefaults(fr.mode);
        }
    });
    connectGroup(groupMembers<QPushButton>(this, u"cmdcod"_s), &QPushButton::clicked, this,
                 &ModesTab::cmdcod_Click);
    connect(m_ui->cmdmodespop, &QPushButton::clicked, this, &ModesTab::cmdmodespop_Click);
}

ModesTab::~ModesTab() = default;

void ModesTab::bindFromTable()
{
    // What each control stands for, its caption and its default come from the
    // table of the modes; the form only lays them out.
    for (int i = 0; i < kModeCount; ++i) {
        const Frame& fr = frames().at(i);
        const FrameControls& controls = m_frames.at(i);
        for (int j = 0; j < fr.fields.size(); ++j) {
            const LimitField& lf = fr.fields.at(j);
            TaggedTextBox* box = controls.fields.at(j);
            SettingControls::bind(this, box, lf.dvar, lf.label, lf.toolTip);
            box->setText(lf.defaultText);
        }
        // The frame is found through its first box, so it needs at least one; a parent that is not
        // a group box is passed over.
        if (auto* frameBox = qobject_cast<QGroupBox*>(controls.fields.at(0)->parentWidget())) {
            frameBox->setTitle(fr.caption);
        }
        controls.set->setText(kSetCaption.toString());
        controls.defaults->setText(kDefaultsCaption.toString());
    }
    m_ui->cmdmodespop->setText(kPopulateCaption.toString());
    m_ui->cmdmodespop->setToolTip(kPopulateToolTip.toString());
    const QList<QPushButton*> switchButtons = groupMembers<QPushButton>(this, u"cmdcod"_s);
    for (QPushButton* push : switchButtons) {
        for (const Switch& s : switches()) {
            // Buttons are matched by object name; one that the table does not name keeps the
            // form's text.
            if (s.control == push->objectName()) {
                push->setText(s.caption);
                push->setToolTip(s.toolTip);
            }
        }
        if (auto* frameBox = qobject_cast<QGroupBox*>(push->parentWidget())) {
            frameBox->setTitle(kSwitchFrameCaption.toString());
        }
    }
}

TaggedTextBox* ModesTab::limitField(Mode mode, int index) const
{
    // A mode out of range throws from std::array::at, while an index outside the frame gives null.
    // Callers use the result at once, so the index has to be one of the frame's fields.
    return m_frames.at(static_cast<std::size_t>(mode)).fields.value(index);
}

QStringList ModesTab::limitTexts(Mode mode) const
{
    QStringList texts;
    for (const TaggedTextBox* box : m_frames.at(static_cast<std::size_t>(mode)).fields) {
        texts.append(box->text());
    }
    return texts;
}

void ModesTab::setLimits(Mode mode)
{
    const Services& c = m_services;
    if (!c.runner.requireConnection()) {
        return;
    }
    // The limits as typed now, whatever the boxes hold when its turn comes.
    const QStringList typed = limitTexts(mode);
    if (const std::optional<Refusal> refusal = check(mode, typed)) {
        showBox(c.dialogs, refusal->box);
        // fieldIndex counts in the order of `typed`: in the frame that starts with txtgrace, 2 is
        // txtroundlim.
        limitField(mode, refusal->fieldIndex)->setFocus(Qt::OtherFocusReason);
        return;
    }
    // Only this mode asks first; Cancel leaves the limits unsent and the boxes as typed.
    if (mode == Mode::SearchAndDestroy &&
        showBox(c.dialogs, setServerQuestion(), DialogService::Buttons::OkCancel) ==
            DialogService::Answer::Cancel) {
        return;
    }
    // Other limits for the same mode are another request: they wait their turn.
    c.link.exchange().request(
        u"modes-limits-"_s + QString::number(static_cast<int>(mode)) + u':' + typed.join(u'|'),
        u"Set Limits"_s, [this, mode, typed]() -> QCoro::Task<void> {
            // The namespace has to be written out: inside the class the plain name finds the
            // member setLimits and not the function that sends. The key above joins mode and
            // texts, so mode number 1 with 10 and 30 gives "modes-limits-1:10|30".
            co_await GameModes::setLimits(m_services.link, m_services.runner, mode, typed);
        });
}

void ModesTab::putDefaults(Mode mode)
{
    const QStringList texts = defaults(mode);
    for (int i = 0; i < texts.size(); ++i) {
        limitField(mode, i)->setText(texts.at(i));
    }
}

void ModesTab::cmdcod_Click(int index)
{
    // A number without steps ends silently, before the connection is even asked for.
    if (switchSteps(index).isEmpty() || !m_services.runner.requireConnection()) {
        return;
    }
    m_services.link.exchange().request(u"modes-switch-"_s + QString::number(index),
                                       u"Game Mode Switch"_s, [this, index]() -> QCoro::Task<void> {
                                           co_await switchMode(m_services.link, m_services.runner,
                                                               index);
                                       });
}

QPushButton* ModesTab::cmdmodespop() const
{
    return m_ui->cmdmodespop;
}

void ModesTab::cmdmodespop_Click()
{
    if (!m_services.runner.requireConnection()) {
        return;
    }
    m_services.link.exchange().request(
        u"modes-populate"_s, u"Modes Populate"_s, [this]() -> QCoro::Task<void> {
            const Services& c = m_services;
            // The boxes are written only after this wait, so what was typed meanwhile is replaced;
            // a box with no value in the answer keeps its text.
            const Populated read = co_await populate(c.link, c.runner, c.outputs);
            for (const LimitValue& v : read.values) {
                TaggedTextBox* box = limitField(v.mode, v.index);
                box->setText(v.value);
                // Lowered after setText, so that the value just read counts as unchanged.
                box->setDataChanged(false);
            }
        });
}
