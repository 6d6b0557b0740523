/*
 * Connects the buttons of the maps page to the map commands of the server. The stock list is
 * filled locally and needs no connection. The other actions first ask the runner for a connection,
 * then queue a named coroutine on the link's exchange, so the click returns before the server has
 * answered. A populate puts its result into the same list from which a load takes its map.
 */
#include "ui/maps/MapsTab.h"

#include "ui_MapsTab.h"

#include "link/CommandRunner.h"
#include "link/Outputs.h"
#include "link/RconLink.h"
#include "serverconfig/MapList.h"
#include "serverconfig/QuickCommands.h"
#include "state/SharedState.h"

using namespace Qt::StringLiterals;

MapsTab::MapsTab(const Services& services, QWidget* parent)
    : QWidget(parent), m_ui(std::make_unique<Ui::MapsTab>()), m_services(services)
{
    // Creates the widgets that every connection below refers to, so it has to come first.
    m_ui->setupUi(this);
    // The map list read is that server's: a new connection lists its own.
    connect(&services.state, &SharedState::connectionMade, m_ui->lstmaps, &QListWidget::clear);
    connect(m_ui->cmddefmaps, &QPushButton::clicked, this, &MapsTab::cmddefmaps_Click);
    connect(m_ui->cmdpopmaps, &QPushButton::clicked, this, &MapsTab::cmdpopmaps_Click);
    connect(m_ui->cmdmapload, &QPushButton::clicked, this, &MapsTab::cmdmapload_Click);
    connect(m_ui->cmdrestartmap, &QPushButton::clicked, this, &MapsTab::commmap_restart_Click);
    connect(m_ui->cmdrotatemap, &QPushButton::clicked, this, &MapsTab::commmap_rotate_Click);
}

// Defined here, where Ui::MapsTab is complete: the header only declares it, and unique_ptr needs
// the full type to delete it.
MapsTab::~MapsTab() = default;

QListWidget* MapsTab::lstmaps() const
{
    return m_ui->lstmaps;
}

QPushButton* MapsTab::cmdpopmaps() const
{
    return m_ui->cmdpopmaps;
}

void MapsTab::cmddefmaps_Click()
{
    m_ui->lstmaps->clear();
    m_ui->lstmaps->addItems(MapList::stockMaps());
}

void MapsTab::cmdpopmaps_Click()
{
    // Stops before anything is queued when there is no connection.
    if (!m_services.runner.requireConnection()) {
        return;
    }
    m_services.link.exchange().request(
        u"maps-populate"_s, u"Maps Populate"_s, [this]() -> QCoro::Task<void> {
            const MapList::PopulateResult result =
                co_await MapList::populate(m_services.link, m_services.outputs);
            // Without a result to show, the list keeps its former entries; it is cleared only when
            // there are new ones to put in.
            if (result.shown) {
                m_ui->lstmaps->clear();
                m_ui->lstmaps->addItems(*result.shown);
            }
        });
}

void MapsTab::cmdmapload_Click()
{
    if (!m_services.runner.requireConnection()) {
        return;
    }
    // The map chosen now, whatever the list shows when its turn comes.
    const QListWidgetItem* selected = m_ui->lstmaps->currentItem();
    // A current item may be unselected, for instance when the list has only taken the focus. Such
    // a row counts as no choice and leads to the box below.
    const QString map = selected && selected->isSelected() ? selected->text() : QString();
    if (map.isEmpty()) {
        showBox(m_services.dialogs, MapList::selectMapBox());
        return;
    }
    // Another map is another request: it waits its turn.
    m_services.link.exchange().request(
        u"maps-load:"_s + map, u"Load Map "_s + map, [this, map]() -> QCoro::Task<void> {
            // The name was captured by value, so a list cleared or refilled in the meantime does
            // not change which map is loaded.
            co_await MapList::loadMap(m_services.link, m_services.outputs, map);
        });
}

void MapsTab::commmap_restart_Click()
{
    if (!m_services.runner.requireConnection()) {
        return;
    }
    // Its key differs from that of the rotation, so the exchange can tell the two requests apart.
    m_services.link.exchange().request(
        u"map-restart"_s, u"Map Restart"_s,
        [this]() -> QCoro::Task<void> { co_await QuickCommands::mapRestart(m_services.runner); });
}

void MapsTab::commmap_rotate_Click()
{
    if (!m_services.runner.requireConnection()) {
        return;
    }
    m_services.link.exchange().request(
        u"map-rotate"_s, u"Map Rotate"_s,
        [this]() -> QCoro::Task<void> { co_await QuickCommands::mapRotate(m_services.runner); });
}
