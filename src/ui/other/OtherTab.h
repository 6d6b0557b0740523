#pragma once

#include "ui/main/TabServices.h"

#include "ui/toolkit/SettingControls.h"
#include "ui/toolkit/TaggedCheckBox.h"
#include "ui/toolkit/TaggedTextBox.h"

#include <QList>
#include <QWidget>

#include <memory>

class QPushButton;

namespace Ui {
class OtherTab;
}

class CommandRunner;
class DialogService;
class Outputs;
class RconLink;
class SharedState;

// The "COD2 other" page: the smoke and frag grenade switches, read from the
// server and sent back as the changed boxes only.
class OtherTab : public QWidget
{
    Q_OBJECT

public:
    // The shared services it works with; they outlive it.
    using Services = TabServices;

    explicit OtherTab(const Services& services, QWidget* parent = nullptr);
    ~OtherTab() override;

    TaggedCheckBox* chkCodOther(int index) const;
    // Its Populate (button 1), which the window's populate key presses.
    QPushButton* populateButton() const;

    // Button 0 sends the changed boxes, button 1 populates them.
    void cmdCodOther_Click(int index);

private:
    void sendBoxes();
    void populateBoxes();

    std::unique_ptr<Ui::OtherTab> m_ui;
    Services m_services;
    QList<SettingControl> m_boxes;
};
