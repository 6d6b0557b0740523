// What the main window keeps of itself between runs: its geometry and
// splitters (window.ini), and the session's server, console history, message
// interval and sort (SessionMemory), never a password.
#include "ui/main/MainWindow.h"

#include "ui_MainWindow.h"

#include "ui/main/ConnectionRow.h"
#include "ui/main/SavedServerList.h"
#include "ui/main/SessionMemory.h"
#include "ui/messages/MessagesTab.h"
#include "ui/players/PlayersTab.h"

#include <QComboBox>
#include <QLineEdit>
#include <QSettings>
#include <QStandardPaths>

using namespace Qt::StringLiterals;

QString MainWindow::defaultWindowStateFile()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           u"/Tallowmere/window.ini"_s;
}

void MainWindow::restoreWindowState()
{
    if (m_windowState.isEmpty()) {
        return;
    }
    const QSettings stored(m_windowState, QSettings::IniFormat);
    restoreGeometry(stored.value(u"geometry"_s).toByteArray());
    m_ui->splitTop->restoreState(stored.value(u"splitTop"_s).toByteArray());
    m_ui->splitMain->restoreState(stored.value(u"splitMain"_s).toByteArray());
}

void MainWindow::saveWindowState() const
{
    // Never through a link someone planted, and readable by the user alone.
    if (m_windowState.isEmpty() || !SessionMemory::prepareFile(m_windowState).isEmpty()) {
        return;
    }
    QSettings stored(m_windowState, QSettings::IniFormat);
    stored.setValue(u"geometry"_s, saveGeometry());
    stored.setValue(u"splitTop"_s, m_ui->splitTop->saveState());
    stored.setValue(u"splitMain"_s, m_ui->splitMain->saveState());
}

void MainWindow::restoreSession()
{
    const SessionMemory memory = SessionMemory::read(m_windowState);
    if (!memory.server.isEmpty() || !memory.port.isEmpty()) {
        // The password only when the Saved List holds it for this server: it is
        // never written beside the window state.
        m_row->setTexts(memory.server, memory.port,
                        m_saved->savedPassword(memory.server, memory.port).value_or(QString()));
    }
    QComboBox* direct = m_ui->comdirect;
    for (const QString& command : memory.history) {
        if (direct->findText(command, Qt::MatchExactly | Qt::MatchCaseSensitive) < 0) {
            direct->addItem(command);
        }
    }
    direct->setCurrentIndex(-1);
    direct->setEditText(QString());
    if (!memory.interval.isEmpty()) {
        m_messages->txtinterval()->setText(memory.interval);
    }
    QComboBox* sort = m_players->complayersort();
    if (memory.sort >= 0 && memory.sort < sort->count()) {
        sort->setCurrentIndex(memory.sort);
    }
}

void MainWindow::saveSession() const
{
    // A window whose load never ran shows nothing of the last run to keep.
    if (!m_loaded) {
        return;
    }
    SessionMemory memory;
    memory.server = m_row->serverText();
    memory.port = m_row->portText();
    const QComboBox* direct = m_ui->comdirect;
    for (int i = 0; i < direct->count(); ++i) {
        memory.history.append(direct->itemText(i));
    }
    memory.interval = m_messages->txtinterval()->text();
    memory.sort = m_players->complayersort()->currentIndex();
    memory.write(m_windowState, m_row->passwordText());
}
