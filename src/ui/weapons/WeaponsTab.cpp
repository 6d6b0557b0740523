/*
 * Shows one check box per weapon and turns the page's buttons into operations on those boxes. The
 * constructor lays out the form, and applyTable then fixes the box order that the row numbers rely
 * on and takes the captions from the weapon table. A click that needs the server first checks the
 * connection, then asks its question if it has one, and only then hands a coroutine to the link's
 * exchange. Inside it, BoxesOnScreen lets the weapon operations read and write the boxes by row,
 * and the boxes' own changed flags carry what is still to be sent from one operation to the next.
 */
#include "ui/weapons/WeaponsTab.h"

#include "ui_WeaponsTab.h"

#include "common/CommonBoxes.h"
#include "link/CommandRunner.h"
#include "link/Outputs.h"
#include "link/RconLink.h"
#include "state/SharedState.h"
#include "ui/toolkit/ControlGroup.h"
#include "ui/toolkit/SettingControls.h"
#include "ui/toolkit/Tag.h"
#include "ui/toolkit/TaggedCheckBox.h"
#include "weapons/WeaponBoxes.h"
#include "weapons/WeaponOperations.h"
#include "weapons/WeaponSend.h"
#include "weapons/WeaponTable.h"

#include <QGroupBox>
#include <QLabel>
#include <QPushButton>

using namespace Qt::StringLiterals;

namespace {

// The boxes on screen as the tab's operations see them; a box's own changed
// flag is the one they read and lower.
class BoxesOnScreen final : public WeaponBoxes
{
public:
    // Keeps a reference to the tab's list, not a copy, so it must not outlive the tab. Rows go
    // through at(), which requires an index inside the list.
    explicit BoxesOnScreen(const QList<TaggedCheckBox*>& boxes) : m_boxes(boxes) {}

    int value(int row) const override { return m_boxes.at(row)->value(); }
    void setValue(int row, int value) override { m_boxes.at(row)->setValue(value); }
    bool changed(int row) const override { return m_boxes.at(row)->dataChanged(); }
    void setChanged(int row, bool changed) override { m_boxes.at(row)->setDataChanged(changed); }

private:
    const QList<TaggedCheckBox*>& m_boxes;
};

// The boxes as the toolkit's controls, for forgetting their values.
QList<SettingControl> settingControls(const QList<TaggedCheckBox*>& boxes)
{
    QList<SettingControl> controls;
    for (TaggedCheckBox* box : boxes) {
        controls.append(SettingControl(box));
    }
    return controls;
}

} // namespace

WeaponsTab::WeaponsTab(const Services& services, QWidget* parent)
    : QWidget(parent), m_ui(std::make_unique<Ui::WeaponsTab>()), m_services(services)
{
    // Creates the widgets, so it has to come before applyTable and the connections, which use them
    // through m_ui.
    m_ui->setupUi(this);
    // The values shown belong to the connection they were read in: after a
    // new one, none may pass for this server's or be sent to it.
    connect(&services.state, &SharedState::connectionMade, this,
            [this] { SettingControls::forgetValues(settingControls(m_boxes)); });
    applyTable();

    connect(m_ui->cmdpopwep, &QPushButton::clicked, this, &WeaponsTab::cmdpopwep_Click);
    connect(m_ui->cmdwepsetserv, &QPushButton::clicked, this, &WeaponsTab::cmdwepsetserv_Click);
    connect(m_ui->cmdwepselall, &QPushButton::clicked, this, &WeaponsTab::cmdwepselall_Click);
    connect(m_ui->cmdwepunselall, &QPushButton::clicked, this, &WeaponsTab::cmdwepunselall_Click);
    connect(m_ui->cmdriflesonly, &QPushButton::clicked, this, &WeaponsTab::cmdriflesonly_Click);
    connect(m_ui->cmdnosnipers, &QPushButton::clicked, this, &WeaponsTab::cmdnosnipers_Click);
}

WeaponsTab::~WeaponsTab() = default;

void WeaponsTab::applyTable()
{
    const Ui::WeaponsTab& ui = *m_ui;
    // In processing order, the order of WeaponTable::rows().
    m_boxes = {ui.chkm1a1carbine,  ui.chkm1garand,  ui.chkthompson,      ui.chkbar,
               ui.chkspringfield,  ui.chkgreasegun, ui.chkppsh,          ui.chknagant,
               ui.chknagantsniper, ui.chkenfield,   ui.chkenfieldsniper, ui.chksten,
               ui.chkbren,         ui.chkmp40,      ui.chkmp44,          ui.chkkar98k,
               ui.chkkar98ksniper, ui.chkg43,       ui.chkpps42,         ui.chkshotgun,
               ui.chksvt40};
    // Compares only the number of boxes. The order is not checked: two boxes swapped above would
    // silently show and send each other's weapon, so a new row has to be added at the same place
    // here and in the table.
    Q_ASSERT(m_boxes.size() == WeaponTable::kCount);

    ui.frmweapons->setTitle(WeaponTable::Texts::kWeaponsFrameCaption.toString());
    const QList<QGroupBox*> frames =
        groupMembers<QGroupBox>(this, WeaponTable::Texts::kFrameGroup.toString());
    for (int frame = 0; frame < WeaponTable::kFrameCount; ++frame) {
        frames.at(frame)->setTitle(WeaponTable::frameCaption(frame));
    }
    const QList<QLabel*> labels =
        groupMembers<QLabel>(this, WeaponTable::Texts::kLabelGroup.toString());
    for (int row = 0; row < WeaponTable::kCount; ++row) {
        const WeaponTable::Weapon& weapon = WeaponTable::rows().at(row);
        TaggedCheckBox* box = m_boxes.at(row);
        // The table gives the label's index within its group, so the labels need not be in
        // processing order as the boxes are.
        QLabel* label = labels.at(weapon.label);
        setTag(box, weapon.dvar);
        // The caption stands on a separate label, so the box needs the name itself for assistive
        // tools.
        box->setAccessibleName(weapon.caption);
        label->setText(weapon.caption);
        label->setToolTip(weapon.dvar);
    }
    for (QPushButton* push : {ui.cmdpopwep, ui.cmdwepsetserv, ui.cmdnosnipers, ui.cmdriflesonly,
                              ui.cmdwepselall, ui.cmdwepunselall}) {
        // Looked up by object name: a button renamed in the form has to be renamed in the table
        // too.
        const WeaponTable::Button button = WeaponTable::button(push->objectName()).value();
        push->setText(button.caption);
        push->setToolTip(button.toolTip);
    }
}

TaggedCheckBox* WeaponsTab::weaponBox(int row) const
{
    // Gives nullptr for a row outside the list, where at() would assert.
    return m_boxes.value(row);
}

QPushButton* WeaponsTab::cmdpopwep() const
{
    return m_ui->cmdpopwep;
}

void WeaponsTab::cmdpopwep_Click()
{
    const Services& c = m_services;
    if (!c.runner.requireConnection()) {
        return;
    }
    c.link.exchange().request(
        u"weapons-populate"_s, u"Weapons Populate"_s, [this]() -> QCoro::Task<void> {
            RconLink& link = m_services.link;
            // Local to the coroutine, so it stays alive across the co_await and goes when the
            // operation ends.
            BoxesOnScreen boxes(m_boxes);
            const WeaponOperations::Populated filled =
                co_await WeaponOperations::populate(link, m_services.outputs, boxes);
            // Tells two failures apart: when nothing was read, this adds no message; when a reply
            // was read but did not serve the boxes to the end, the slow server message is shown
            // after the operation.
            if (filled.read && !filled.complete) {
                link.exchange().showAfter(CommonBoxes::slowServerResponseOrMod());
            }
        });
}

void WeaponsTab::cmdwepsetserv_Click()
{
    const Services& c = m_services;
    if (!c.runner.requireConnection()) {
        return;
    }
    // Asked before anything is requested, so any answer but OK leaves the boxes, their flags and
    // the server untouched.
    if (showBox(c.dialogs, WeaponSend::question(), DialogService::Buttons::OkCancel) !=
        DialogService::Answer::Ok) {
        return;
    }
    c.link.exchange().request(u"weapons-send"_s, u"Weapons Send"_s, [this]() -> QCoro::Task<void> {
        BoxesOnScreen boxes(m_boxes);
        // A box left unsent keeps its flag raised: that is
        // all the tab shows of it.
        co_await WeaponOperations::sendChanged(m_services.runner, boxes);
    });
}

void WeaponsTab::cmdwepselall_Click()
{
    selectAll(u"weapons-select-all"_s, u"Weapons Select All"_s, 1);
}

void WeaponsTab::cmdwepunselall_Click()
{
    selectAll(u"weapons-unselect-all"_s, u"Weapons Unselect All"_s, 0);
}

void WeaponsTab::selectAll(const QString& key, const QString& label, int value)
{
    // Asks for no connection and no confirmation, unlike the other operations here: it is given
    // the boxes and a value but neither link nor runner, so it works on the screen alone.
    m_services.link.exchange().request(key, label, [this, value]() -> QCoro::Task<void> {
        BoxesOnScreen boxes(m_boxes);
        // The boxes show it already; their raised flags are what the next Send sends.
        co_await WeaponOperations::selectAll(boxes, value);
    });
}

void WeaponsTab::cmdriflesonly_Click()
{
    runPreset(WeaponPresets::Preset::RiflesOnly);
}

void WeaponsTab::cmdnosnipers_Click()
{
    runPreset(WeaponPresets::Preset::NoSnipers);
}

void WeaponsTab::runPreset(WeaponPresets::Preset preset)
{
    const Services& c = m_services;
    // Checked before any box changes: the screen must not show a policy that
    // the server never got.
    if (!c.runner.requireConnection()) {
        return;
    }
    if (showBox(c.dialogs, WeaponPresets::question(preset), DialogService::Buttons::OkCancel) !=
        DialogService::Answer::Ok) {
        return;
    }
    // The preset's number is part of the key, so the two policies are requested under different
    // keys. The label treats whatever is not RiflesOnly as No Snipers, so a further preset would
    // need its own label here.
    c.link.exchange().request(
        u"weapons-preset-"_s + QString::number(static_cast<int>(preset)),
        preset == WeaponPresets::Preset::RiflesOnly ? u"Rifles Only"_s : u"No Snipers"_s,
        [this, preset]() -> QCoro::Task<void> {
            BoxesOnScreen boxes(m_boxes);
            const WeaponOperations::PresetApplied applied =
                co_await WeaponOperations::applyPreset(m_services.runner, boxes, preset);
            // The summary goes to the message log only when the preset reports itself done;
            // otherwise this handler adds no line.
            if (applied.done) {
                m_services.outputs.AddMessageLog(applied.summary);
            }
        });
}
