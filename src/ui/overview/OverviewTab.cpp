#include "ui/overview/OverviewTab.h"

#include "ui_OverviewTab.h"

#include "common/ClockTimer.h"
#include "link/GlancePoller.h"
#include "state/SharedState.h"
#include "ui/main/SavedServerList.h"
#include "ui/overview/OverviewModel.h"
#include "ui/players/PlayerNameDelegate.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QPointer>
#include <QSortFilterProxyModel>

using namespace Qt::StringLiterals;

// The label's editor, with the tab's filter on it so that Enter commits the
// label rather than send the direct command.
class LabelDelegate : public QStyledItemDelegate
{
public:
    LabelDelegate(QObject* filter, QObject* parent) : QStyledItemDelegate(parent), m_filter(filter)
    {}

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override
    {
        QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
        if (editor) {
            editor->installEventFilter(m_filter);
        }
        m_editor = editor;
        return editor;
    }

    // Closed editors are hidden at once and deleted later.
    bool editing() const { return m_editor && m_editor->isVisible(); }

private:
    QObject* m_filter;
    mutable QPointer<QWidget> m_editor;
};

namespace {

bool isEnter(const QEvent* event)
{
    const auto type = event->type();
    if (type != QEvent::ShortcutOverride && type != QEvent::KeyPress) {
        return false;
    }
    const int key = static_cast<const QKeyEvent*>(event)->key();
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

} // namespace

OverviewTab::OverviewTab(const Services& services, SavedServerList& saved, QWidget* parent)
    : QWidget(parent), m_ui(std::make_unique<Ui::OverviewTab>()), m_services(services),
      m_saved(saved), m_poller(new GlancePoller(services.clock, this)),
      m_model(new OverviewModel(*m_poller, saved, services.state, this)),
      m_sorted(new QSortFilterProxyModel(this)), m_tmrservers(new ClockTimer(services.clock, this))
{
    m_ui->setupUi(this);
    m_sorted->setSourceModel(m_model);
    m_sorted->setSortRole(Qt::UserRole);
    QTableView* table = m_ui->msfservers;
    // Tab leaves the table; the arrow keys move from server to server.
    table->setTabKeyNavigation(false);
    table->setModel(m_sorted);
    table->setItemDelegateForColumn(OverviewModel::HostName, new PlayerNameDelegate(table));
    m_labels = new LabelDelegate(this, table);
    table->setItemDelegateForColumn(OverviewModel::Label, m_labels);
    table->sortByColumn(OverviewModel::Server, Qt::AscendingOrder);
    QHeaderView* header = table->horizontalHeader();
    header->setSectionResizeMode(QHeaderView::Interactive);
    const int widths[] = {24, 120, 150, 220, 110, 80, 150, 50};
    for (int c = 0; c < OverviewModel::State; ++c) {
        header->resizeSection(c, widths[c]);
    }
    table->installEventFilter(this);

    connect(m_poller, &GlancePoller::rowChanged, m_model, &OverviewModel::rowChanged);
    connect(&services.state, &SharedState::connectionMade, m_model,
            &OverviewModel::connectionChanged);
    connect(&services.state, &SharedState::connectionEnded, m_model,
            &OverviewModel::connectionChanged);
    connect(&saved, &SavedServerList::listChanged, this, &OverviewTab::savedListChanged);
    connect(m_ui->cmdrefreshservers, &QPushButton::clicked, this,
            &OverviewTab::cmdrefreshservers_Click);
    connect(table, &QTableView::doubleClicked, this,
            [this](const QModelIndex& index) { msfservers_DblClick(index.row()); });

    m_tmrservers->setInterval(kRefreshMs);
    connect(m_tmrservers, &ClockTimer::timeout, m_poller, &GlancePoller::refresh);

    // The list may have been read before this tab was built.
    if (m_saved.servers().size() > 0) {
        savedListChanged();
    }
}

OverviewTab::~OverviewTab() = default;

QPushButton* OverviewTab::cmdrefreshservers() const
{
    return m_ui->cmdrefreshservers;
}

QTableView* OverviewTab::msfservers() const
{
    return m_ui->msfservers;
}

void OverviewTab::savedListChanged()
{
    QList<GlancePoller::Target> targets;
    const QStringList& entries = m_saved.servers().entries();
    targets.reserve(entries.size());
    for (qsizetype i = 0; i < entries.size(); ++i) {
        const auto pick = m_saved.servers().pick(i);
        bool ok = false;
        const uint port = pick->port.trimmed().toUInt(&ok);
        targets.append({pick->server.trimmed(), ok && port <= 65535 ? quint16(port) : quint16(0)});
    }
    m_model->reset([&] { m_poller->setTargets(targets); });
    // Who was in the list keeps an outstanding query; the others are asked now.
    m_poller->refresh();
    if (!m_tmrservers->isActive()) {
        m_tmrservers->start();
    }
}

void OverviewTab::cmdrefreshservers_Click()
{
    m_poller->refresh();
    // The next automatic refresh comes a full period after this one.
    m_tmrservers->start();
}

void OverviewTab::msfservers_DblClick(int viewRow)
{
    const QModelIndex source = m_sorted->mapToSource(m_sorted->index(viewRow, 0));
    if (!source.isValid()) {
        return;
    }
    if (m_services.state.connected()) {
        m_ui->lblservers->setText(u"Disconnect first to connect to another server."_s);
        return;
    }
    m_saved.connectTo(source.row());
}

bool OverviewTab::eventFilter(QObject* watched, QEvent* event)
{
    if (!isEnter(event)) {
        return QWidget::eventFilter(watched, event);
    }
    // Enter in the table or in a label's editor is theirs, ahead of the
    // window's Enter, which sends the direct command.
    event->accept();
    if (watched != m_ui->msfservers) {
        // The editor: the key press that follows commits the label.
        return event->type() == QEvent::ShortcutOverride;
    }
    // An editor's Return, once the editor has let it go, comes to the table too;
    // it closes the editor (that is queued) and connects to nothing.
    if (m_labels->editing()) {
        return event->type() == QEvent::ShortcutOverride;
    }
    if (event->type() == QEvent::KeyPress && m_ui->msfservers->currentIndex().isValid()) {
        msfservers_DblClick(m_ui->msfservers->currentIndex().row());
    }
    return true;
}
