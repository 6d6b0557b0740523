#include "ui/overview/OverviewTab.h"

#include "ui_OverviewTab.h"

#include "common/ClockTimer.h"
#include "common/DialogService.h"
#include "link/GlancePoller.h"
#include "state/SharedState.h"
#include "ui/main/SavedServerList.h"
#include "ui/overview/OverviewModel.h"
#include "ui/players/PlayerNameDelegate.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QPointer>

using namespace Qt::StringLiterals;

// The label's editor, with the tab's filter on it so that Enter commits the
// label and nothing else.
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

// The key of a key press, or of the window's check whether a shortcut takes it.
int keyOf(const QEvent* event)
{
    const auto type = event->type();
    if (type != QEvent::ShortcutOverride && type != QEvent::KeyPress) {
        return 0;
    }
    const auto* key = static_cast<const QKeyEvent*>(event);
    return key->modifiers() & ~Qt::KeypadModifier ? 0 : key->key();
}

bool isEnter(const QEvent* event)
{
    const int key = keyOf(event);
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

QString hintText()
{
    return u"Double-click a server or press Enter to connect to it; F2 gives it a label."_s;
}

} // namespace

OverviewTab::OverviewTab(const Services& services, SavedServerList& saved, QWidget* parent)
    : QWidget(parent), m_ui(std::make_unique<Ui::OverviewTab>()), m_services(services),
      m_saved(saved), m_poller(new GlancePoller(services.clock, this)),
      m_model(new OverviewModel(*m_poller, saved, services.state, services.clock, this)),
      m_sorted(new OverviewSortModel(this)), m_tmrservers(new ClockTimer(services.clock, this)),
      m_tmrages(new ClockTimer(services.clock, this))
{
    m_ui->setupUi(this);
    m_sorted->setSourceModel(m_model);
    QTableView* table = m_ui->msfservers;
    // Tab leaves the table; the arrow keys move from server to server.
    table->setTabKeyNavigation(false);
    table->setModel(m_sorted);
    table->setItemDelegateForColumn(OverviewModel::HostName, new PlayerNameDelegate(table));
    m_labels = new LabelDelegate(this, table);
    table->setItemDelegateForColumn(OverviewModel::Label, m_labels);
    table->sortByColumn(OverviewModel::Server, Qt::AscendingOrder);
    // Every column shows beside the Saved List of a 1280-pixel window: the
    // host name takes what the others leave.
    QHeaderView* header = table->horizontalHeader();
    header->setSectionResizeMode(QHeaderView::Interactive);
    header->setStretchLastSection(false);
    const int widths[OverviewModel::ColumnCount] = {18, 140, 80, 110, 150, 80, 70, 120, 40};
    for (int c = 0; c < OverviewModel::ColumnCount; ++c) {
        header->resizeSection(c, widths[c]);
    }
    header->setSectionResizeMode(OverviewModel::HostName, QHeaderView::Stretch);
    table->installEventFilter(this);

    connect(m_poller, &GlancePoller::rowChanged, m_model, &OverviewModel::rowChanged);
    connect(&services.state, &SharedState::connectionMade, m_model,
            &OverviewModel::connectionChanged);
    connect(&services.state, &SharedState::connectionEnded, m_model,
            &OverviewModel::connectionChanged);
    connect(&services.state, &SharedState::connectionEnded, this, &OverviewTab::showHint);
    connect(&saved, &SavedServerList::listChanged, this, &OverviewTab::savedListChanged);
    connect(&saved, &SavedServerList::entryAdded, this, &OverviewTab::savedEntryAdded);
    connect(&saved, &SavedServerList::entryRemoved, this, &OverviewTab::savedEntryRemoved);
    connect(m_ui->cmdrefreshservers, &QPushButton::clicked, this,
            &OverviewTab::cmdrefreshservers_Click);
    connect(table, &QTableView::doubleClicked, this,
            [this](const QModelIndex& index) { msfservers_DblClick(index.row()); });

    m_tmrservers->setInterval(kRefreshMs);
    connect(m_tmrservers, &ClockTimer::timeout, m_poller, &GlancePoller::refresh);
    m_tmrages->setInterval(kAgesMs);
    connect(m_tmrages, &ClockTimer::timeout, m_model, &OverviewModel::agesChanged);
    showHint();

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

GlancePoller::Target OverviewTab::targetOf(int entry) const
{
    const QStringList& entries = m_saved.servers().entries();
    if (entry < 0 || entry >= entries.size()) {
        return {};
    }
    // The entry as a pick splits it: the address before its first colon.
    const QStringView text = entries.at(entry);
    const qsizetype colon = text.indexOf(u':');
    const QStringView host = colon < 0 ? text : text.first(colon);
    bool ok = false;
    const uint port = colon < 0 ? 0 : text.sliced(colon + 1).trimmed().toUInt(&ok);
    return {host.trimmed().toString(), ok && port <= 65535 ? quint16(port) : quint16(0)};
}

void OverviewTab::savedListChanged()
{
    QList<GlancePoller::Target> targets;
    const auto entries = static_cast<int>(m_saved.servers().size());
    targets.reserve(entries);
    for (int i = 0; i < entries; ++i) {
        targets.append(targetOf(i));
    }
    m_model->reset([&] { m_poller->setTargets(targets); });
    // Who was in the list keeps an outstanding query; the others are asked now.
    m_poller->refresh();
    if (!m_tmrservers->isActive()) {
        m_tmrservers->start();
        m_tmrages->start();
    }
}

void OverviewTab::savedEntryAdded(int entry)
{
    // Saved at the end: the table keeps its place and selection.
    if (entry != m_poller->size()) {
        savedListChanged();
        return;
    }
    m_model->insertRow(entry, [&] { m_poller->appendTarget(targetOf(entry)); });
    // Only the new one is asked: the others were, and are on their period.
    m_poller->refreshRow(entry);
}

void OverviewTab::savedEntryRemoved(int entry)
{
    if (entry < 0 || entry >= m_poller->size()) {
        savedListChanged();
        return;
    }
    m_model->removeRow(entry, [&] { m_poller->removeTarget(entry); });
}

void OverviewTab::showHint()
{
    m_ui->lblservers->setText(hintText());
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
    const int row = source.row();
    if (!m_services.state.connected()) {
        m_saved.connectTo(row);
        return;
    }
    if (!m_model->isConnected(row)) {
        // Connected elsewhere: one question, then the switch.
        const QString from =
            m_services.state.server().trimmed() + u':' + m_services.state.port().trimmed();
        const QString to = m_model->text(row, OverviewModel::Server);
        if (m_services.dialogs.msgBox(u"Disconnect from %1 and connect to %2?"_s.arg(from, to),
                                      DialogService::Buttons::OkCancel,
                                      DialogService::Icon::Question,
                                      switchTitle()) == DialogService::Answer::Ok) {
            m_saved.switchTo(row);
        }
    }
}

QString OverviewTab::switchTitle()
{
    return u"Switch server"_s;
}

void OverviewTab::msfservers_EditLabel(int viewRow)
{
    const QModelIndex label = m_sorted->index(viewRow, OverviewModel::Label);
    if (!label.isValid()) {
        return;
    }
    QTableView* table = m_ui->msfservers;
    table->setCurrentIndex(label);
    table->edit(label);
}

bool OverviewTab::eventFilter(QObject* watched, QEvent* event)
{
    if (handleKey(watched, event)) {
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

bool OverviewTab::handleKey(QObject* watched, QEvent* event)
{
    QTableView* table = m_ui->msfservers;
    const int key = keyOf(event);
    if (key == Qt::Key_F2 && watched == table && !m_labels->editing()) {
        // The label of the row with the focus, whichever cell of it is current.
        event->accept();
        if (event->type() == QEvent::KeyPress) {
            const QModelIndex current = table->currentIndex();
            msfservers_EditLabel(current.isValid() ? current.row() : 0);
        }
        return true;
    }
    if (!isEnter(event)) {
        return false;
    }
    // Enter in the table or in a label's editor is theirs, ahead of any
    // shortcut of the window.
    event->accept();
    if (watched != table) {
        // The editor: the key press that follows commits the label.
        return event->type() == QEvent::ShortcutOverride;
    }
    // An editor's Return, once the editor has let it go, comes to the table too;
    // it closes the editor (that is queued) and connects to nothing.
    if (m_labels->editing()) {
        return event->type() == QEvent::ShortcutOverride;
    }
    if (event->type() == QEvent::KeyPress && table->currentIndex().isValid()) {
        msfservers_DblClick(table->currentIndex().row());
    }
    return true;
}
