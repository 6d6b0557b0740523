#pragma once

#include "ui/main/TabServices.h"

#include <QWidget>

#include <memory>

namespace Ui {
class MapsTab;
}

class CommandRunner;
class DialogService;
class Outputs;
class QListWidget;
class QPushButton;
class RconLink;
class SharedState;

// The "Maps" page: the stock maps or the ones the server holds, loading the
// selected one, and the map restart and next map of the Common Tasks menu.
class MapsTab : public QWidget
{
    Q_OBJECT

public:
    // The shared services it works with; they outlive it.
    using Services = TabServices;

    explicit MapsTab(const Services& services, QWidget* parent = nullptr);
    ~MapsTab() override;

    QListWidget* lstmaps() const;
    // Its Populate, which the window's populate key presses.
    QPushButton* cmdpopmaps() const;

    void cmddefmaps_Click();
    void cmdpopmaps_Click();
    void cmdmapload_Click();
    // "Restart current map" and the Common Tasks item "Restart Map".
    void commmap_restart_Click();
    // "Next map in rotation" and the Common Tasks item "Next Map in Cycle".
    void commmap_rotate_Click();

private:
    std::unique_ptr<Ui::MapsTab> m_ui;
    Services m_services;
};
