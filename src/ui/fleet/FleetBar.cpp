/*
 * Sends one action to the saved servers selected in a table. The buttons lead to act, which goes
 * from the selection to a checked command, splits the servers by whether a password is saved, asks
 * for confirmation and hands the work to a FleetRun with a results window. Nothing is sent before
 * the confirmation, and each earlier step can end the action. The table and the saved list belong
 * to others and must outlive the bar's use of them.
 */
#include "ui/fleet/FleetBar.h"

#include "ui_FleetBar.h"

#include "common/DialogService.h"
#include "fleet/FleetRun.h"
#include "link/Outputs.h"
#include "link/RconLink.h"
#include "state/SharedState.h"
#include "ui/fleet/FleetResultsWindow.h"
#include "ui/main/SavedServerList.h"

#include <QAbstractProxyModel>
#include <QItemSelectionModel>
#include <QTableView>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// Gives the question for the kinds that take an argument. The others get an empty text, which act
// does not show because it asks takesArgument first.
QString prompt(FleetAction::Kind kind)
{
    switch (kind) {
    case FleetAction::Kind::Say:
        return u"The text to say on every selected server:"_s;
    case FleetAction::Kind::Command:
        return u"The console command to run on every selected server:"_s;
    case FleetAction::Kind::Exec:
        return u"The configuration file to run on every selected server (server.cfg):"_s;
    case FleetAction::Kind::LoadMap:
        return u"The map to load on every selected server (mp_toujane):"_s;
    case FleetAction::Kind::RestartMap:
    case FleetAction::Kind::NextMap:
        break;
    }
    return {};
}

// One indented line per server for the message box. Both values go into a single arg call, so a
// label that itself contains %2 is shown as it is.
QString listed(const QList<FleetTarget>& targets)
{
    QStringList lines;
    for (const FleetTarget& t : targets) {
        lines.append(t.label.isEmpty() ? u"   "_s + t.address()
                                       : u"   %1 (%2)"_s.arg(t.label, t.address()));
    }
    return lines.join(u"\r\n"_s);
}

} // namespace

FleetBar::FleetBar(const Services& services, SavedServerList& saved, QTableView* table,
                   QWidget* parent)
    : QWidget(parent), m_ui(std::make_unique<Ui::FleetBar>()), m_services(services), m_saved(saved),
      m_table(table)
{
    m_ui->setupUi(this);
    // Ctrl+click and Shift+click pick several servers; a click on one still picks it alone.
    m_table->setSelectionMode(QAbstractItemView::ExtendedSelection);
    connect(m_ui->cmdfleetsay, &QPushButton::clicked, this, &FleetBar::cmdfleetsay_Click);
    connect(m_ui->cmdfleetrcon, &QPushButton::clicked, this, &FleetBar::cmdfleetrcon_Click);
    connect(m_ui->cmdfleetexec, &QPushButton::clicked, this, &FleetBar::cmdfleetexec_Click);
    connect(m_ui->cmdfleetrestart, &QPushButton::clicked, this, &FleetBar::cmdfleetrestart_Click);
    connect(m_ui->cmdfleetmap, &QPushButton::clicked, this, &FleetBar::cmdfleetmap_Click);
    connect(m_ui->cmdfleetall, &QPushButton::clicked, this, &FleetBar::cmdfleetall_Click);
    connect(m_ui->cmdtasks, &QPushButton::clicked, this, &FleetBar::cmdtasks_Click);
}

FleetBar::~FleetBar() = default;

QString FleetBar::noSelectionTitle()
{
    return u"No server selected"_s;
}

void FleetBar::cmdfleetsay_Click()
{
    act(FleetAction::Kind::Say);
}

void FleetBar::cmdfleetrcon_Click()
{
    act(FleetAction::Kind::Command);
}

void FleetBar::cmdfleetexec_Click()
{
    act(FleetAction::Kind::Exec);
}

void FleetBar::cmdfleetrestart_Click()
{
    act(FleetAction::Kind::RestartMap);
}

void FleetBar::cmdfleetmap_Click()
{
    act(FleetAction::Kind::LoadMap);
}

// Selects the rows the table's model has, so rows hidden by a filtering proxy stay out. The focus
// moves to the table so the selection can be adjusted by keyboard.
void FleetBar::cmdfleetall_Click()
{
    m_table->selectAll();
    m_table->setFocus();
}

// Does nothing until a handler has been set.
void FleetBar::cmdtasks_Click()
{
    if (m_openTasks) {
        m_openTasks();
    }
}

// Turns the selected rows into positions in the saved list, ascending and without repeats.
// selectedRows reports rows selected across all columns, so the table has to select whole rows.
QList<int> FleetBar::selectedEntries() const
{
    QList<int> entries;
    const auto* proxy = qobject_cast<const QAbstractProxyModel*>(m_table->model());
    for (const QModelIndex& row : m_table->selectionModel()->selectedRows()) {
        // A sorted or filtered view numbers its rows differently from the list. If view rows 0 and
        // 2 show entries 7 and 3, the result is 3, 7. One proxy layer is undone.
        entries.append(proxy ? proxy->mapToSource(row).row() : row.row());
    }
    std::sort(entries.begin(), entries.end());
    entries.erase(std::unique(entries.begin(), entries.end()), entries.end());
    return entries;
}

// Runs one action from selection to start. The checks that need no typing come first, so the admin
// is not asked for a text that could not be sent.
void FleetBar::act(FleetAction::Kind kind)
{
    DialogService& dialogs = m_services.dialogs;
    const QString title = FleetAction::caption(kind);
    const QList<int> entries = selectedEntries();
    if (entries.isEmpty()) {
        dialogs.msgBox(u"Select one or more servers in the table first: Ctrl+click or "
                       u"Shift+click selects several, Mark all every one."_s,
                       DialogService::Buttons::Ok, DialogService::Icon::Exclamation,
                       noSelectionTitle());
        return;
    }
    FleetAction action{kind, {}};
    if (FleetAction::takesArgument(kind)) {
        action.argument = dialogs.inputBox(prompt(kind), title, QString()).trimmed();
        // A blank answer ends the action without a message.
        if (action.argument.isEmpty()) {
            return;
        }
    }
    QString why;
    // The command is built before the question, so a refused argument is explained at once and the
    // question can show the exact text to be sent.
    const std::optional<QString> command = action.command(&why);
    if (!command) {
        dialogs.msgBox(why, DialogService::Buttons::Ok, DialogService::Icon::Exclamation, title);
        return;
    }

    const QList<FleetTarget> saved = savedTargets(m_saved.servers());
    QList<FleetTarget> targets;
    QList<FleetTarget> sendTo;
    QList<FleetTarget> withoutPassword;
    for (const int entry : entries) {
        // An entry outside the list just read is skipped, as at() must not be given such an index.
        if (entry < 0 || entry >= saved.size()) {
            continue;
        }
        const FleetTarget& target = saved.at(entry);
        // targets keeps the servers without a password too: the results window and the run are
        // given the full selection, while sendTo serves the question and the count.
        targets.append(target);
        (target.password ? sendTo : withoutPassword).append(target);
    }
    if (sendTo.isEmpty()) {
        dialogs.msgBox(u"None of the selected servers is saved with a password: nothing is "
                       u"sent.\r\nSave each with its rcon password first."_s,
                       DialogService::Buttons::Ok, DialogService::Icon::Exclamation, title);
        return;
    }
    // The three values go in with one arg call, so a typed command containing %2 is not filled in
    // by the next value. One server reads "this server", three read "these 3 servers".
    QString question = u"Send \"%1\" to %2?\r\n%3"_s.arg(
        *command, sendTo.size() == 1 ? u"this server"_s : u"these %1 servers"_s.arg(sendTo.size()),
        listed(sendTo));
    if (!withoutPassword.isEmpty()) {
        question +=
            u"\r\n\r\nNot sent (not saved with a password):\r\n"_s + listed(withoutPassword);
    }
    if (dialogs.msgBox(question, DialogService::Buttons::YesNo, DialogService::Icon::Question,
                       title) != DialogService::Answer::Yes) {
        return;
    }

    // Counts the servers that are sent to: five selected, two of them without a password, gives
    // "on 3 servers".
    const QString label = u"%1 on %2 servers"_s.arg(title).arg(sendTo.size());
    auto* run = new FleetRun(dialogs, m_services.clock);
    run->setLabel(label);
    run->useLinks(m_links);
    // The connected server is asked on its own line, behind what runs there: a
    // second connection to it would break the game's pace of one datagram a half second.
    if (m_services.state.connected()) {
        run->useLink(&m_services.link, m_services.state.server(),
                     static_cast<quint16>(m_services.state.port().toUInt()));
    }
    // The results of the former run are closed, and the new window takes their place.
    if (m_results) {
        m_results->close();
    }
    m_results = new FleetResultsWindow(run, action.describe(), targets, window());
    Outputs& outputs = m_services.outputs;
    outputs.AddMessageLog(label + u": "_s + *command);
    // Connected before the start, so an early finish is still logged. The captured outputs refers
    // to the object behind m_services, not to a local of this method, so it holds after act
    // returns.
    connect(run, &FleetRun::finished, this, [label, results = m_results.data(), &outputs] {
        outputs.AddMessageLog(label + u": "_s + results->summary());
    });
    m_results->show();
    run->start(targets, *command);
}
