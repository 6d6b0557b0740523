/*
 * Keeps the server list widget, its parallel password widget and the saved settings in step with
 * one model, m_servers. Loading fills both widgets from the model. A save, a removal or a label
 * changes the model first, then the widgets where they are affected, then the settings file. A
 * pick goes the other way, from the current row through the model into the connection row, and is
 * ignored while connected. Connecting by index reuses that pick and then presses Connect, so
 * positions in the model and in the widgets must stay equal.
 */
#include "ui/main/SavedServerList.h"

#include "common/DialogService.h"
#include "state/SharedState.h"
#include "ui/main/ConnectionRow.h"

#include <QListWidget>

using namespace Qt::StringLiterals;

SavedServerList::SavedServerList(const Services& services, ConnectionRow& row,
                                 const Controls& controls, QObject* parent)
    : QObject(parent), m_services(services), m_row(row), m_controls(controls)
{
    // Every entry is one line of text: a list of ten thousand is laid out
    // without measuring each of them.
    m_controls.lstservers->setUniformItemSizes(true);
    m_controls.lstrcon->setUniformItemSizes(true);
    // itemClicked also comes for a row that is already current, so a second click on it fills the
    // connection row again; the row change below would not report that.
    connect(m_controls.lstservers, &QListWidget::itemClicked, this,
            &SavedServerList::lstservers_Click);
    // Moving through the list with the keys picks as a click does; a refill of
    // the list by the program (it has no focus then) picks nothing.
    connect(m_controls.lstservers, &QListWidget::currentRowChanged, this, [this](int current) {
        // The row is -1 when the list has no current entry, as after a clear.
        if (current >= 0 && m_controls.lstservers->hasFocus()) {
            lstservers_Click();
        }
    });
}

void SavedServerList::load()
{
    m_servers.load(m_services.ini, m_services.protector);
    showList();
}

// The failure box is shown here, so callers may ignore the result. Nothing is rolled back on a
// failure: the model and the widgets keep the change for this run.
bool SavedServerList::write(std::optional<int> entry)
{
    const SavedServers::WriteOutcome outcome =
        entry ? m_servers.writeEntry(m_services.ini, m_services.protector, *entry)
              : m_servers.write(m_services.ini, m_services.protector);
    if (!outcome.ok()) {
        m_services.dialogs.msgBox(outcome.failureText(), DialogService::Buttons::Ok,
                                  DialogService::Icon::Exclamation, SavedServers::writeFailTitle());
        return false;
    }
    return true;
}

void SavedServerList::showList()
{
    // Both widgets are refilled from the same model, so that row i of one belongs to row i of the
    // other.
    m_controls.lstservers->clear();
    m_controls.lstservers->addItems(m_servers.entries());
    m_controls.lstrcon->clear();
    m_controls.lstrcon->addItems(m_servers.passwords());
    Q_EMIT listChanged();
}

// Needs a model that has just grown, since constLast must not be called on an empty list. With
// three entries after the save, the new one is announced as index 2.
void SavedServerList::showAdded()
{
    m_controls.lstservers->addItem(m_servers.entries().constLast());
    m_controls.lstrcon->addItem(m_servers.passwords().constLast());
    Q_EMIT entryAdded(static_cast<int>(m_servers.size()) - 1);
}

void SavedServerList::showRemoved(int index)
{
    // takeItem gives the item to the caller, so it has to be deleted here.
    delete m_controls.lstservers->takeItem(index);
    delete m_controls.lstrcon->takeItem(index);
    Q_EMIT entryRemoved(index);
}

void SavedServerList::setLabel(int index, const QString& label)
{
    m_servers.setLabel(index, label);
    // On disk when the edit ends, not at exit: a crash keeps it.
    write(index);
}

void SavedServerList::connectTo(int index)
{
    // Checked before the row is moved, so that a refused call leaves the selection alone too.
    if (m_services.state.connected() || index < 0 || index >= m_controls.lstservers->count()) {
        return;
    }
    m_controls.lstservers->setCurrentRow(index);
    // Called outright, because moving the current row picks only when the list has the focus, and
    // not at all when the row was current already.
    lstservers_Click();
    m_row.cmdconnect_Click();
}

void SavedServerList::switchTo(int index)
{
    if (index < 0 || index >= m_controls.lstservers->count()) {
        return;
    }
    if (m_services.state.connected()) {
        // connectTo tests the connection again, so the disconnect must have taken effect when this
        // returns; otherwise the call below does nothing.
        m_row.disconnectSequence();
    }
    connectTo(index);
}

void SavedServerList::Saveserver_Click()
{
    const SavedServers::SaveOutcome outcome =
        m_servers.save(m_row.serverText(), m_row.portText(), m_row.passwordText());
    if (outcome == SavedServers::SaveOutcome::Incomplete) {
        m_services.dialogs.msgBox(SavedServers::incompleteText(), DialogService::Buttons::Ok,
                                  DialogService::Icon::Exclamation,
                                  SavedServers::incompleteTitle());
        return;
    }
    if (outcome == SavedServers::SaveOutcome::AlreadyListed) {
        m_services.dialogs.msgBox(
            SavedServers::alreadySavedText(m_row.serverText(), m_row.portText()),
            DialogService::Buttons::Ok, DialogService::Icon::Information,
            SavedServers::alreadySavedTitle());
        return;
    }
    // Shown before it is written: a failed write still leaves the entry usable in the list.
    showAdded();
    write(static_cast<int>(m_servers.size()) - 1);
}

void SavedServerList::removeserver_Click()
{
    const qsizetype removed = m_servers.remove(m_row.serverText(), m_row.portText());
    if (removed >= 0) {
        showRemoved(static_cast<int>(removed));
        // The entries behind the removed one move up a place, so the whole list is written and not
        // a single entry.
        write();
    }
}

void SavedServerList::lstservers_Click()
{
    // While connected the row is locked: a pick would send the next commands to
    // the old server with another server's password.
    if (m_services.state.connected()) {
        return;
    }
    const auto pick = m_servers.pick(m_controls.lstservers->currentRow());
    if (!pick) {
        return;
    }
    m_row.setTexts(pick->server, pick->port, pick->password);
}

std::optional<QString> SavedServerList::savedPassword(const QString& server,
                                                      const QString& port) const
{
    // The first match wins. The port is compared as text, so "028960" does not match "28960". No
    // value means that no entry matched, which is different from an entry with an empty password.
    for (qsizetype i = 0; i < m_servers.size(); ++i) {
        const auto pick = m_servers.pick(i);
        if (pick && pick->server.compare(server, Qt::CaseInsensitive) == 0 && pick->port == port) {
            return pick->password;
        }
    }
    return std::nullopt;
}
