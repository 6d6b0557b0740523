#pragma once

#include "ui/main/TabServices.h"

#include "serverconfig/ServerSettings.h"
#include "ui/toolkit/SettingControls.h"
#include "ui/toolkit/TaggedCheckBox.h"
#include "ui/toolkit/TaggedTextBox.h"

#include <QList>
#include <QWidget>

#include <memory>

namespace Ui {
class ServerTab;
}

class CommandRunner;
class DialogService;
class Outputs;
class QLineEdit;
class QPushButton;
class QRadioButton;
class RconLink;
class SharedState;

// The "Server" page: the settings changed most often on a running server,
// read from it and written back as the changed fields only, the friendly-fire
// mode and the join password.
class ServerTab : public QWidget
{
    Q_OBJECT

public:
    // The shared services it works with; they outlive it.
    using Services = TabServices;

    explicit ServerTab(const Services& services, QWidget* parent = nullptr);
    ~ServerTab() override;

    // The tagged field of one row of the table (a TaggedTextBox or TaggedCheckBox).
    const SettingControl& settingControl(ServerSettings::ServerField field) const;
    QRadioButton* optff(int value) const;
    QPushButton* cmdff() const;
    // Its Populate, which the window's populate key presses.
    QPushButton* cmdservpop() const;
    QLineEdit* txtservpass() const;

    void cmdservpop_Click();
    void cmdservsetbasics_Click();
    void cmdservsetpass_Click();
    void cmdservrempass_Click();
    // Runs the friendly-fire operation of the selected option.
    void cmdff_Click();
    // Friendly fire with value 0 (off) to 3 (shared): the command, one second,
    // the broadcast and the log line. The Common Tasks items run it too.
    void friendlyFire(int value);

private:
    // Tags, captions, tool-tips and the start of every control, from the tables.
    void bindFromTable();
    // Puts what a populate read into the controls.
    void showPopulated(const ServerSettings::Populated& read);

    std::unique_ptr<Ui::ServerTab> m_ui;
    Services m_services;
    // In the order of ServerSettings::fields(), which is the send order.
    QList<SettingControl> m_fields;
};
