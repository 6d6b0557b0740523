#include "ui/modes/ModesTab.h"

#include "ui_ModesTab.h"

#include "link/CommandRunner.h"
#include "ui/TabContext.h"
#include "ui/toolkit/ControlGroup.h"
#include "ui/toolkit/TaggedTextBox.h"

#include <QPushButton>

using namespace Qt::StringLiterals;
using namespace GameModes;

ModesTab::ModesTab(const TabContext& context, QWidget* parent)
    : QWidget(parent), m_ui(std::make_unique<Ui::ModesTab>()), m_context(context)
{
    m_ui->setupUi(this);

    for (const Frame& fr : frames()) {
        const Mode mode = fr.mode;
        connect(findChild<QPushButton*>(fr.setButton), &QPushButton::clicked, this,
                [this, mode] { setLimits(mode); });
        connect(findChild<QPushButton*>(fr.defaultsButton), &QPushButton::clicked, this,
                [this, mode] { putDefaults(mode); });
    }
    connectGroup(groupMembers<QPushButton>(this, u"cmdcod"_s), &QPushButton::clicked, this,
                 &ModesTab::cmdcod_Click);
}

ModesTab::~ModesTab() = default;

TaggedTextBox* ModesTab::limitField(Mode mode, int index) const
{
    const QList<LimitField>& fields = frame(mode).fields;
    if (index < 0 || index >= fields.size()) {
        return nullptr;
    }
    return findChild<TaggedTextBox*>(fields.at(index).control);
}

QStringList ModesTab::limitTexts(Mode mode) const
{
    QStringList texts;
    for (int i = 0; i < frame(mode).fields.size(); ++i) {
        texts.append(limitField(mode, i)->text());
    }
    return texts;
}

void ModesTab::setLimits(Mode mode)
{
    if (m_busy.running()) {
        return;
    }
    const auto held = m_busy.hold();
    const TabContext& c = m_context;
    if (!c.runner.requireConnection()) {
        return;
    }
    const QStringList texts = limitTexts(mode);
    if (const std::optional<Refusal> refusal = check(mode, texts)) {
        showBox(c.dialogs, refusal->box);
        limitField(mode, refusal->fieldIndex)->setFocus(Qt::OtherFocusReason);
        return;
    }
    if (mode == Mode::SearchAndDestroy &&
        showBox(c.dialogs, setServerQuestion(), DialogService::Buttons::OkCancel) ==
            DialogService::Answer::Cancel) {
        return;
    }
    c.runner.run(setSteps(mode, texts));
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
    if (m_busy.running()) {
        return;
    }
    const auto held = m_busy.hold();
    const QList<CommandStep> steps = switchSteps(index);
    if (steps.isEmpty() || !m_context.runner.requireConnection()) {
        return;
    }
    m_context.runner.run(steps);
}
