#include "ui/maps/MapsTab.h"

#include "ui_MapsTab.h"

#include "link/CommandRunner.h"
#include "link/Outputs.h"
#include "link/RconLink.h"
#include "link/ReadingScope.h"
#include "link/SharedState.h"
#include "serverconfig/MapList.h"
#include "serverconfig/QuickCommands.h"

using namespace Qt::StringLiterals;

MapsTab::MapsTab(const Services& services, QWidget* parent)
    : QWidget(parent), m_ui(std::make_unique<Ui::MapsTab>()), m_services(services)
{
    m_ui->setupUi(this);
    // The map list read is that server's: a new connection lists its own.
    connect(&services.state, &SharedState::connectionMade, m_ui->lstmaps, &QListWidget::clear);
    connect(m_ui->cmddefmaps, &QPushButton::clicked, this, &MapsTab::cmddefmaps_Click);
    connect(m_ui->cmdpopmaps, &QPushButton::clicked, this, &MapsTab::cmdpopmaps_Click);
    connect(m_ui->cmdmapload, &QPushButton::clicked, this, &MapsTab::cmdmapload_Click);
    connect(m_ui->cmdrestartmap, &QPushButton::clicked, this, &MapsTab::commmap_restart_Click);
    connect(m_ui->cmdrotatemap, &QPushButton::clicked, this, &MapsTab::commmap_rotate_Click);
}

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
    m_services.link.exchange().request(u"maps-populate"_s, u"Maps Populate"_s, [this] {
        const Services& c = m_services;
        if (!c.runner.requireConnection()) {
            return;
        }
        RconLink& link = c.link;
        const ReadingScope reading(link, c.outputs, MapList::askingProgress());

        for (int attempt = 1; attempt <= MapList::kListAttempts; ++attempt) {
            // Not quiet: the question's echo reaches the pane, the listing does not.
            const RconLink::Reply answer = link.sendinfoPumped(MapList::kListQuestion.toString());
            if (!answer.answered()) {
                return;
            }
            link.WaitSecondsPumped(1);
            m_ui->lstmaps->clear();
            const MapList::Listing listing = MapList::parseListing(answer.text);
            if (listing.listed) {
                m_ui->lstmaps->addItems(listing.names);
                return;
            }
        }
        showBox(c.dialogs, MapList::noListBox());
    });
}

void MapsTab::cmdmapload_Click()
{
    // The map chosen now, whatever the list shows when its turn comes.
    const QListWidgetItem* selected = m_ui->lstmaps->currentItem();
    const QString map = selected && selected->isSelected() ? selected->text() : QString();
    m_services.link.exchange().request(u"maps-load"_s, u"Load Map"_s, [this, map] {
        const Services& c = m_services;
        if (!c.runner.requireConnection()) {
            return;
        }
        if (map.isEmpty()) {
            showBox(c.dialogs, MapList::selectMapBox());
            return;
        }
        // The load holds the line until its answer or the load limit; the
        // window shows the load meanwhile (RconLink::loadingMap), the log
        // says it began and how it ended.
        c.outputs.AddMessageLog(MapList::loadStartLine(map));
        const CommandStep step = MapList::loadMapSteps(map).constFirst();
        const RconLink::Reply reply = c.link.sendOncePumped(step.command, step.quiet);
        if (reply.answered() || reply.outcome == RconLink::Outcome::NoAnswer) {
            c.outputs.AddMessageLog(MapList::loadEndLine(map, reply.answered(), reply.text,
                                                         RconLink::LoadLimitMs / 1000));
        }
    });
}

void MapsTab::commmap_restart_Click()
{
    m_services.link.exchange().request(u"map-restart"_s, u"Map Restart"_s, [this] {
        if (m_services.runner.requireConnection()) {
            m_services.runner.runPumped(QuickCommands::mapRestartSteps());
        }
    });
}

void MapsTab::commmap_rotate_Click()
{
    m_services.link.exchange().request(u"map-rotate"_s, u"Map Rotate"_s, [this] {
        if (m_services.runner.requireConnection()) {
            m_services.runner.runPumped(QuickCommands::mapRotateSteps());
        }
    });
}
