/*
 * A form that turns a ScheduledTask into controls and back. The constructor fills the lists and
 * defaults, setTask lays an existing task over them, and task() reads the controls again. OK
 * checks that result, emits taskChosen and closes, which also deletes the dialog, so whoever opens
 * it connects to the signal beforehand and keeps no plain pointer. showFields follows the two
 * combo boxes and enables just the fields the chosen action and timing use.
 */
#include "ui/tasks/TaskEditor.h"

#include "ui_TaskEditor.h"

#include "common/Clock.h"
#include "common/DialogService.h"

#include <QCheckBox>

using namespace Qt::StringLiterals;

namespace {

// The order shown in the action box. Each item carries its kind as data, so this order can change
// without touching the code that reads it.
constexpr FleetAction::Kind kKinds[] = {FleetAction::Kind::Command,    FleetAction::Kind::Say,
                                        FleetAction::Kind::RestartMap, FleetAction::Kind::NextMap,
                                        FleetAction::Kind::LoadMap,    FleetAction::Kind::Exec};
// Matched by position with the captions the constructor adds to comtaskwhen: index 2 is "On chosen
// days at" and Weekdays. Change both together, along with the count in setTask's loop.
constexpr TaskWhen::Kind kWhens[] = {TaskWhen::Kind::Once, TaskWhen::Kind::Daily,
                                     TaskWhen::Kind::Weekdays, TaskWhen::Kind::Every};

} // namespace

TaskEditor::TaskEditor(DialogService& dialogs, const Clock& clock, const QList<FleetTarget>& saved,
                       QWidget* parent)
    : QDialog(parent), m_ui(std::make_unique<Ui::TaskEditor>()), m_dialogs(dialogs), m_clock(clock)
{
    m_ui->setupUi(this);
    setAttribute(Qt::WA_DeleteOnClose);
    for (const FleetAction::Kind kind : kKinds) {
        m_ui->comtaskaction->addItem(FleetAction::caption(kind), static_cast<int>(kind));
    }
    m_ui->comtaskwhen->addItems(
        {u"Once at"_s, u"Daily at"_s, u"On chosen days at"_s, u"Every N minutes"_s});
    m_ui->comtaskwhen->setCurrentIndex(1);
    for (const FleetTarget& t : saved) {
        QString text = t.label.isEmpty() ? t.address() : u"%1 (%2)"_s.arg(t.label, t.address());
        if (!t.password) {
            text += u" - no saved password: nothing is sent to it"_s;
        }
        addServer(t.address(), text, false);
    }
    const QDateTime now = clock.wallTime();
    // The next full hour: 14:25 is cut to 14:00 and becomes 15:00. Adding seconds to the date and
    // time together carries the day over, so 23:40 gives 00:00 tomorrow.
    m_ui->dattaskonce->setDateTime(
        QDateTime(now.date(), QTime(now.time().hour(), 0)).addSecs(3600));
    m_ui->timtaskat->setTime(QTime(3, 30));
    connect(m_ui->comtaskaction, &QComboBox::currentIndexChanged, this, &TaskEditor::showFields);
    connect(m_ui->comtaskwhen, &QComboBox::currentIndexChanged, this, &TaskEditor::showFields);
    connect(m_ui->cmdtaskok, &QPushButton::clicked, this, &TaskEditor::cmdtaskok_Click);
    connect(m_ui->cmdtaskcancel, &QPushButton::clicked, this, &QDialog::close);
    // The boxes were filled before their signals were connected, so the first enabling has to be
    // done by hand.
    showFields();
}

TaskEditor::~TaskEditor() = default;

QString TaskEditor::title()
{
    return u"Task"_s;
}

void TaskEditor::addServer(const QString& address, const QString& text, bool checked)
{
    auto* item = new QListWidgetItem(text, m_ui->lsttaskservers);
    // The address travels as item data; the visible text may hold a label or a note and is never
    // read back.
    item->setData(Qt::UserRole, address);
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
}

void TaskEditor::showFields()
{
    const auto kind = static_cast<FleetAction::Kind>(m_ui->comtaskaction->currentData().toInt());
    m_ui->txttasktext->setEnabled(FleetAction::takesArgument(kind));
    // An empty selection has index -1; qMax turns it into 0, so the table is not read out of
    // range.
    const TaskWhen::Kind when = kWhens[qMax(0, m_ui->comtaskwhen->currentIndex())];
    m_ui->dattaskonce->setEnabled(when == TaskWhen::Kind::Once);
    m_ui->timtaskat->setEnabled(when == TaskWhen::Kind::Daily || when == TaskWhen::Kind::Weekdays);
    for (int d = 1; d <= 7; ++d) {
        // The boxes are found by name, so the form has to hold chktaskday1 to chktaskday7.
        findChild<QCheckBox*>(u"chktaskday%1"_s.arg(d))
            ->setEnabled(when == TaskWhen::Kind::Weekdays);
    }
    m_ui->spntaskevery->setEnabled(when == TaskWhen::Kind::Every);
}

// Meant for a newly built editor: it ticks the task's servers but unticks none that were ticked
// before.
void TaskEditor::setTask(const ScheduledTask& task)
{
    m_ui->txttaskname->setText(task.name);
    for (const QString& address : task.servers) {
        bool found = false;
        for (int r = 0; r < m_ui->lsttaskservers->count(); ++r) {
            QListWidgetItem* item = m_ui->lsttaskservers->item(r);
            // Case is ignored, so a task saved with "HOST:1" ticks the row "host:1"; task() then
            // returns the row's spelling.
            if (item->data(Qt::UserRole).toString().compare(address, Qt::CaseInsensitive) == 0) {
                item->setCheckState(Qt::Checked);
                found = true;
            }
        }
        // An address no longer on the saved list gets a ticked row of its own; otherwise pressing
        // OK would silently drop it from the task.
        if (!found) {
            addServer(address, address + u" - not on the Saved List"_s, true);
        }
    }
    m_ui->comtaskaction->setCurrentIndex(
        m_ui->comtaskaction->findData(static_cast<int>(task.action.kind)));
    m_ui->txttasktext->setText(task.action.argument);
    for (int i = 0; i < 4; ++i) {
        if (kWhens[i] == task.when.kind) {
            m_ui->comtaskwhen->setCurrentIndex(i);
        }
    }
    // A task without a one-time date keeps the constructor's next full hour.
    if (task.when.once.isValid()) {
        m_ui->dattaskonce->setDateTime(task.when.once);
    }
    m_ui->timtaskat->setTime(task.when.at);
    for (int d = 1; d <= 7; ++d) {
        findChild<QCheckBox*>(u"chktaskday%1"_s.arg(d))->setChecked(task.when.days.contains(d));
    }
    m_ui->spntaskevery->setValue(task.when.minutes);
    // The combo boxes signal only when their index changes. A daily task leaves the timing at
    // index 1, so the fields are brought up to date here in any case.
    showFields();
}

ScheduledTask TaskEditor::task() const
{
    ScheduledTask task;
    // Trims the ends and makes inner runs of white space one space: "  Night   map " becomes
    // "Night map", and a name of spaces alone becomes empty, which OK refuses.
    task.name = m_ui->txttaskname->text().simplified();
    for (int r = 0; r < m_ui->lsttaskservers->count(); ++r) {
        const QListWidgetItem* item = m_ui->lsttaskservers->item(r);
        if (item->checkState() == Qt::Checked) {
            task.servers.append(item->data(Qt::UserRole).toString());
        }
    }
    task.action.kind = static_cast<FleetAction::Kind>(m_ui->comtaskaction->currentData().toInt());
    // A disabled text box may still hold text typed for another action; it is left out of the
    // task.
    if (FleetAction::takesArgument(task.action.kind)) {
        task.action.argument = m_ui->txttasktext->text().trimmed();
    }
    task.when.kind = kWhens[qMax(0, m_ui->comtaskwhen->currentIndex())];
    const QDateTime once = m_ui->dattaskonce->dateTime();
    // Seconds are cut, so 12:30:45 is stored as 12:30:00.
    task.when.once = QDateTime(once.date(), QTime(once.time().hour(), once.time().minute()));
    const QTime at = m_ui->timtaskat->time();
    task.when.at = QTime(at.hour(), at.minute());
    for (int d = 1; d <= 7; ++d) {
        if (findChild<QCheckBox*>(u"chktaskday%1"_s.arg(d))->isChecked()) {
            task.when.days.append(d);
        }
    }
    task.when.minutes = m_ui->spntaskevery->value();
    return task;
}

void TaskEditor::cmdtaskok_Click()
{
    const ScheduledTask chosen = task();
    QString why;
    if (chosen.name.isEmpty()) {
        why = u"Give the task a name."_s;
    } else if (chosen.servers.isEmpty()) {
        // At 14:25:30 a choice of 14:25 has been cut to 14:25:00 and is refused; a time equal to
        // now is refused too.
        why = u"Tick at least one server."_s;
    } else if (chosen.when.kind == TaskWhen::Kind::Once && chosen.when.once <= m_clock.wallTime()) {
        why = u"That time has passed: choose one to come."_s;
    } else if (chosen.when.kind == TaskWhen::Kind::Weekdays && chosen.when.days.isEmpty()) {
        // Checked last because command() writes its own reason into `why`. The full stop added on
        // failure also keeps `why` from being empty, so the test below stops the task.
        why = u"Tick at least one day."_s;
    } else if (!chosen.action.command(&why)) {
        why += u'.';
    }
    if (!why.isEmpty()) {
        m_dialogs.msgBox(why, DialogService::Buttons::Ok, DialogService::Icon::Exclamation,
                         title());
        return;
    }
    // Sent before close(), while the dialog is still whole; a refused task returns above and
    // leaves the editor open with its entries.
    Q_EMIT taskChosen(chosen);
    close();
}
