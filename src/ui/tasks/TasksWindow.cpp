/*
 * Shows the center's tasks and log, and passes the user's changes to the scheduler. It keeps no
 * task list of its own: table row r is index r in the scheduler's list, so the rows must stay in
 * that order. The center's `changed` signal redraws the table and the runner's `logged` signal the
 * log. Add and Change share one editor and differ in what they connect to its taskChosen signal.
 */
#include "ui/tasks/TasksWindow.h"

#include "ui_TasksWindow.h"

#include "common/DialogService.h"
#include "ui/tasks/TaskCenter.h"
#include "ui/tasks/TaskEditor.h"

#include <QHeaderView>

using namespace Qt::StringLiterals;

namespace {

// The values are the table's column numbers, and refresh() fills its cells in this same order.
// Last must stay the final one, since it bounds the loops over columns.
enum Column
{
    Name,
    Servers,
    Action,
    When,
    Next,
    Last
};

} // namespace

TasksWindow::TasksWindow(TaskCenter& center, QWidget* parent)
    : QDialog(parent), m_ui(std::make_unique<Ui::TasksWindow>()), m_center(center)
{
    m_ui->setupUi(this);
    QHeaderView* header = m_ui->msftasks->horizontalHeader();
    // One width for each column before Last; a column added ahead of it needs an entry here.
    const int widths[] = {130, 170, 140, 140, 160};
    for (int c = 0; c < Last; ++c) {
        header->resizeSection(c, widths[c]);
    }
    connect(m_ui->cmdtaskadd, &QPushButton::clicked, this, &TasksWindow::cmdtaskadd_Click);
    connect(m_ui->cmdtaskedit, &QPushButton::clicked, this, &TasksWindow::cmdtaskedit_Click);
    connect(m_ui->cmdtaskremove, &QPushButton::clicked, this, &TasksWindow::cmdtaskremove_Click);
    connect(m_ui->cmdtasktoggle, &QPushButton::clicked, this, &TasksWindow::cmdtasktoggle_Click);
    connect(m_ui->cmdtaskclose, &QPushButton::clicked, this, &QDialog::close);
    // The signal's row and column are dropped; the handler takes the row from the selection.
    connect(m_ui->msftasks, &QTableWidget::cellDoubleClicked, this,
            [this] { cmdtaskedit_Click(); });
    connect(m_ui->msftasks, &QTableWidget::itemSelectionChanged, this, [this] {
        const int row = selectedRow();
        const auto& tasks = m_center.scheduler().tasks();
        m_ui->cmdtasktoggle->setText(row >= 0 && !tasks.at(row).enabled ? u"Res&ume"_s
                                                                        : u"&Pause"_s);
    });
    connect(&m_center, &TaskCenter::changed, this, &TasksWindow::refresh);
    connect(&m_center.runner(), &TaskRunner::logged, this, &TasksWindow::showLog);
    refresh();
    showLog();
}

TasksWindow::~TasksWindow() = default;

TaskEditor* TasksWindow::editor() const
{
    return m_editor;
}

QString TasksWindow::removeTitle()
{
    return u"Remove task"_s;
}

int TasksWindow::selectedRow() const
{
    const QList<QTableWidgetSelectionRange> ranges = m_ui->msftasks->selectedRanges();
    // With several rows selected, the top row of the first range counts.
    const int row = ranges.isEmpty() ? -1 : ranges.constFirst().topRow();
    // The scheduler's list can already be shorter than the table when refresh() asks, so a row
    // past its end counts as no selection.
    return row < m_center.scheduler().tasks().size() ? row : -1;
}

void TasksWindow::refresh()
{
    // Read before the rows are reset. The row number is kept, not the task: with row 1 of four
    // tasks removed, the task that moves up into row 1 is selected.
    const int selected = selectedRow();
    const QList<ScheduledTask>& tasks = m_center.scheduler().tasks();
    QTableWidget* table = m_ui->msftasks;
    table->setRowCount(static_cast<int>(tasks.size()));
    for (int r = 0; r < tasks.size(); ++r) {
        const ScheduledTask& task = tasks.at(r);
        const std::optional<QDateTime> next = m_center.scheduler().nextRun(r);
        const QString cells[] = {
            task.name,
            task.servers.join(u", "_s),
            task.action.describe(),
            task.when.describe(),
            !task.enabled ? u"paused"_s
            : next        ? next->toString(u"ddd yyyy-MM-dd HH:mm"_s)
                          : u"none"_s,
            m_center.lastOutcome(task.name),
        };
        for (int c = 0; c <= Last; ++c) {
            auto* item = new QTableWidgetItem(cells[c]);
            item->setToolTip(cells[c]);
            // The table takes ownership of the item and deletes the one it replaces.
            table->setItem(r, c, item);
        }
    }
    if (selected >= 0 && selected < tasks.size()) {
        table->selectRow(selected);
    }
    // One task in the list is enough to enable the buttons, selected or not; their handlers return
    // when selectedRow() gives -1.
    const bool any = selectedRow() >= 0 || !tasks.isEmpty();
    m_ui->cmdtaskedit->setEnabled(any);
    m_ui->cmdtaskremove->setEnabled(any);
    m_ui->cmdtasktoggle->setEnabled(any);
}

void TasksWindow::showLog()
{
    m_ui->lsttasklog->clear();
    const QList<TaskRunner::Entry>& log = m_center.runner().log();
    // The newest first.
    for (qsizetype i = log.size() - 1; i >= 0; --i) {
        const TaskRunner::Entry& entry = log.at(i);
        // The three texts go in by one arg() call, so a "%3" inside a task's name or outcome stays
        // as it is. Chained calls would replace it.
        m_ui->lsttasklog->addItem(u"%1  %2: %3"_s.arg(entry.at.toString(u"yyyy-MM-dd HH:mm:ss"_s),
                                                      entry.task, entry.text));
    }
}

// Keeps to one editor at a time: an open one is closed without sending its task. The new one lists
// the saved servers as they are now, and the caller connects taskChosen and shows it.
TaskEditor* TasksWindow::openEditor()
{
    if (m_editor) {
        m_editor->close();
    }
    const TaskCenter::Services& s = m_center.services();
    m_editor = new TaskEditor(s.dialogs, s.clock, m_center.savedTargets(), this);
    return m_editor;
}

void TasksWindow::cmdtaskadd_Click()
{
    TaskEditor* editor = openEditor();
    connect(editor, &TaskEditor::taskChosen, this,
            [this](const ScheduledTask& task) { m_center.scheduler().addTask(task); });
    editor->show();
}

void TasksWindow::cmdtaskedit_Click()
{
    const int row = selectedRow();
    if (row < 0) {
        return;
    }
    TaskEditor* editor = openEditor();
    // A copy, because the list may change before OK is pressed; a reference into it could then
    // dangle.
    const ScheduledTask original = m_center.scheduler().tasks().at(row);
    editor->setTask(original);
    connect(editor, &TaskEditor::taskChosen, this, [this, row, original](ScheduledTask task) {
        // The task may have moved meanwhile (one removed): it is found by its name.
        const QList<ScheduledTask>& tasks = m_center.scheduler().tasks();
        // If row 3 is being edited and row 1 is removed, the task is now at 2. Row 3 then holds
        // another name or lies past the end, and the search finds 2.
        int at = row;
        if (at >= tasks.size() || tasks.at(at).name != original.name) {
            at = -1;
            for (int i = 0; i < tasks.size(); ++i) {
                if (tasks.at(i).name == original.name) {
                    at = i;
                }
            }
        }
        // The editor has no control for pausing and task() leaves `enabled` at its default, so the
        // state from when the editor opened is carried over.
        task.enabled = original.enabled;
        // When no task has the old name any more, the edit is dropped rather than added as a new
        // task.
        if (at >= 0) {
            m_center.scheduler().replaceTask(at, task);
        }
    });
    editor->show();
}

void TasksWindow::cmdtaskremove_Click()
{
    const int row = selectedRow();
    if (row < 0) {
        return;
    }
    const QString name = m_center.scheduler().tasks().at(row).name;
    if (m_center.services().dialogs.msgBox(
            u"Remove the task \"%1\"?"_s.arg(name), DialogService::Buttons::YesNo,
            DialogService::Icon::Question, removeTitle()) != DialogService::Answer::Yes) {
        return;
    }
    m_center.scheduler().removeTask(row);
}

void TasksWindow::cmdtasktoggle_Click()
{
    const int row = selectedRow();
    if (row < 0) {
        return;
    }
    m_center.scheduler().setEnabled(row, !m_center.scheduler().tasks().at(row).enabled);
    refresh();
}
