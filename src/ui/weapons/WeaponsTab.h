#pragma once

#include "ui/main/TabServices.h"

#include "weapons/WeaponPresets.h"

#include <QList>
#include <QWidget>

#include <memory>

namespace Ui {
class WeaponsTab;
}

class CommandRunner;
class DialogService;
class Outputs;
class QPushButton;
class RconLink;
class SharedState;
class TaggedCheckBox;

// The "Weapons" page: one box per weapon the server may allow, grouped by
// nation, filled from the server, the changed ones sent back, and the two
// weapon policies applied in one step.
class WeaponsTab : public QWidget
{
    Q_OBJECT

public:
    // The shared services it works with; they outlive it.
    using Services = TabServices;

    explicit WeaponsTab(const Services& services, QWidget* parent = nullptr);
    ~WeaponsTab() override;

    // The box of a row of WeaponTable (processing order).
    TaggedCheckBox* weaponBox(int row) const;
    // Its Populate, which the window's populate key presses.
    QPushButton* cmdpopwep() const;

    void cmdpopwep_Click();
    void cmdwepsetserv_Click();
    void cmdwepselall_Click();
    void cmdwepunselall_Click();
    void cmdriflesonly_Click();
    void cmdnosnipers_Click();

private:
    // Captions, tool-tips and the boxes' Tags, all from the weapon table.
    void applyTable();
    // Each handler checks the connection and asks its question at the click;
    // the operation itself runs on the line and the tab shows what it did.
    void runPreset(WeaponPresets::Preset preset);
    void selectAll(const QString& key, const QString& label, int value);

    std::unique_ptr<Ui::WeaponsTab> m_ui;
    Services m_services;
    // In processing order.
    QList<TaggedCheckBox*> m_boxes;
};
