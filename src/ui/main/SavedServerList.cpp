#include "ui/main/SavedServerList.h"

#include "common/DialogService.h"
#include "settings/IniFile.h"
#include "ui/main/Session.h"
#include "ui/toolkit/PasswordBox.h"

#include <QComboBox>
#include <QEvent>
#include <QLineEdit>
#include <QListWidget>

using namespace Qt::StringLiterals;

namespace {

// Runs `onLeave` when the focus leaves the box (its line edit included).
class FocusLeaveFilter final : public QObject
{
public:
    FocusLeaveFilter(QObject* parent, std::function<void()> onLeave)
        : QObject(parent), m_onLeave(std::move(onLeave))
    {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::FocusOut) {
            m_onLeave();
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> m_onLeave;
};

void watchFocusLeave(QComboBox* box, std::function<void()> onLeave)
{
    auto* filter = new FocusLeaveFilter(box, std::move(onLeave));
    box->installEventFilter(filter);
    if (box->lineEdit()) {
        box->lineEdit()->installEventFilter(filter);
    }
}

} // namespace

SavedServerList::SavedServerList(Session& session, const Controls& controls, QObject* parent)
    : QObject(parent), m_session(session), m_controls(controls)
{
    connect(m_controls.lstservers, &QListWidget::itemClicked, this,
            &SavedServerList::lstservers_Click);
    watchFocusLeave(m_controls.comserver, [this] { comserver_LostFocus(); });
    watchFocusLeave(m_controls.comport, [this] { comport_LostFocus(); });
}

void SavedServerList::load()
{
    m_servers.load(*m_session.ini(), m_session.protector());
    showList();
}

bool SavedServerList::write()
{
    const SavedServers::WriteOutcome outcome =
        m_servers.write(*m_session.ini(), m_session.protector());
    if (!outcome.ok()) {
        m_session.dialogs.msgBox(outcome.failureText(), DialogService::Buttons::Ok,
                                 DialogService::Icon::Exclamation, SavedServers::writeFailTitle());
        return false;
    }
    return true;
}

void SavedServerList::showList()
{
    m_controls.lstservers->clear();
    m_controls.lstservers->addItems(m_servers.entries());
    m_controls.lstrcon->clear();
    m_controls.lstrcon->addItems(m_servers.passwords());
}

void SavedServerList::Saveserver_Click()
{
    const SavedServers::SaveOutcome outcome =
        m_servers.save(m_controls.comserver->currentText(), m_controls.comport->currentText(),
                       m_controls.txtPWD->text());
    if (outcome == SavedServers::SaveOutcome::Incomplete) {
        m_session.dialogs.msgBox(SavedServers::incompleteText(), DialogService::Buttons::Ok,
                                 DialogService::Icon::Exclamation, SavedServers::incompleteTitle());
        return;
    }
    if (outcome == SavedServers::SaveOutcome::Added) {
        showList();
    }
}

void SavedServerList::removeserver_Click()
{
    if (m_servers.remove(m_controls.comserver->currentText(), m_controls.comport->currentText()) >=
        0) {
        showList();
    }
}

void SavedServerList::lstservers_Click()
{
    // While connected the row is locked: a pick would send the next commands to
    // the old server with another server's password.
    if (m_session.connected()) {
        return;
    }
    const auto pick = m_servers.pick(m_controls.lstservers->currentRow());
    if (!pick) {
        return;
    }
    m_controls.comserver->setEditText(pick->server);
    m_controls.comport->setEditText(pick->port);
    m_controls.txtPWD->setText(pick->password);
}

void SavedServerList::remember(QComboBox* box)
{
    const QString text = box->currentText();
    if (!text.isEmpty() && box->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive) < 0) {
        box->addItem(text);
        box->setEditText(text);
    }
}

void SavedServerList::comserver_LostFocus()
{
    remember(m_controls.comserver);
}

void SavedServerList::comport_LostFocus()
{
    remember(m_controls.comport);
}
