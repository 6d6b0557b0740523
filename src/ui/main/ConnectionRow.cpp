#include "ui/main/ConnectionRow.h"

#include "common/BoxText.h"
#include "common/RaisedFlag.h"
#include "link/Exchange.h"
#include "link/Outputs.h"
#include "link/RconLink.h"
#include "link/ServerConnection.h"
#include "state/SharedState.h"
#include "ui/toolkit/LockableComboBox.h"
#include "ui/toolkit/PasswordBox.h"
#include "ui/toolkit/Tag.h"

#include <QComboBox>
#include <QEvent>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

#include <functional>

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
        // Qt also sends FocusOut when a popup opens or the window loses activation, so the
        // callback must bear being run repeatedly for the same text.
        if (event->type() == QEvent::FocusOut) {
            m_onLeave();
        }
        // The base class returns false, so the box still handles its own focus event.
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> m_onLeave;
};

// The filter goes with `owner`, whose work it calls, though the box stays.
void watchFocusLeave(QComboBox* box, QObject* owner, std::function<void()> onLeave)
{
    auto* filter = new FocusLeaveFilter(owner, std::move(onLeave));
    box->installEventFilter(filter);
    // Only an editable drop-down has a line edit, and that is where typing takes place.
    if (box->lineEdit()) {
        box->lineEdit()->installEventFilter(filter);
    }
}

void remember(QComboBox* box)
{
    const QString text = box->currentText();
    // findText gives -1 when there is no match. Case counts, so "Host" and "host" become two
    // entries, while leaving the box twice with the same text adds it once. Empty text is never
    // stored.
    if (!text.isEmpty() && box->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive) < 0) {
        box->addItem(text);
        box->setEditText(text);
    }
}

} // namespace

ConnectionRow::ConnectionRow(const Services& services, const Controls& controls, QObject* parent)
    : QObject(parent), m_services(services), m_controls(controls)
{
    setTag(m_controls.cmdconnect, u"NO"_s);
    m_services.link.setPasswordSource([this] { return passwordText(); });
    connect(&m_services.state, &SharedState::connectionMade, this, [this] { showConnected(true); });
    connect(&m_services.state, &SharedState::connectionEnded, this,
            [this] { showConnected(false); });
    // The connect ends one way or another (answered, refused, cancelled by a
    // Disconnect, dropped before its turn): the button is back.
    connect(&m_services.link.exchange(), &Exchange::operationEnded, this,
            [this](const QString& key, const QString&, Exchange::Ended) {
                if (key == kConnectKey.toString() && m_connecting) {
                    showIdle();
                }
            });
    watchFocusLeave(m_controls.comserver, this, [this] { comserver_LostFocus(); });
    watchFocusLeave(m_controls.comport, this, [this] { comport_LostFocus(); });
}

ConnectionRow::~ConnectionRow()
{
    // The link outlives this object, and the callback holds its pointer; left in place, it would
    // read through a dangling one.
    m_services.link.setPasswordSource({});
}

void ConnectionRow::comserver_LostFocus()
{
    remember(m_controls.comserver);
}

void ConnectionRow::comport_LostFocus()
{
    remember(m_controls.comport);
}

QString ConnectionRow::serverText() const
{
    return m_controls.comserver->currentText();
}

QString ConnectionRow::portText() const
{
    return m_controls.comport->currentText();
}

QString ConnectionRow::passwordText() const
{
    return m_controls.txtPWD->text();
}

void ConnectionRow::setTexts(const QString& server, const QString& port, const QString& password)
{
    m_controls.comserver->setEditText(server);
    m_controls.comport->setEditText(port);
    m_controls.txtPWD->setText(password);
}

void ConnectionRow::showConnected(bool connected)
{
    // Locked, not greyed: the address can still be selected and copied.
    m_controls.comserver->setLocked(connected);
    m_controls.comport->setLocked(connected);
    m_controls.txtPWD->setReadOnly(connected);
    m_controls.cmdconnect->setText(connected ? u"Disc&onnect"_s : u"C&onnect"_s);
    setTag(m_controls.cmdconnect, connected ? u"YES"_s : u"NO"_s);
}

void ConnectionRow::cmdconnect_Click()
{
    // While a connect runs the button is its Cancel: the connect stops at its
    // wait, as a Disconnect would stop it.
    if (!m_services.state.connected() && !m_connecting) {
        connectSequence();
    } else {
        disconnectSequence();
    }
}

void ConnectionRow::showBusy()
{
    m_connecting = true;
    m_idleTip = m_controls.cmdconnect->toolTip();
    m_controls.cmdconnect->setText(u"Cancel"_s);
    m_controls.cmdconnect->setToolTip(u"Connecting... Click to stop connecting"_s);
}

void ConnectionRow::showIdle()
{
    m_connecting = false;
    m_controls.cmdconnect->setToolTip(m_idleTip);
    const bool connected = tagOf(m_controls.cmdconnect) == u"YES"_s;
    m_controls.cmdconnect->setText(connected ? u"Disc&onnect"_s : u"C&onnect"_s);
}

void ConnectionRow::connectSequence()
{
    startConnect(false);
}

void ConnectionRow::connectAtStartUp()
{
    startConnect(true);
}

void ConnectionRow::startConnect(bool atStartUp)
{
    // One click is one connect: another asked while it runs adds none.
    if (m_connecting) {
        return;
    }
    showBusy();
    Outputs& outputs = m_services.outputs;
    outputs.ShowProgress(QString(), ProgressMode::Replace);

    if (!atStartUp && !m_services.state.StartingUp()) {
        Q_EMIT newServerComing();
    }

    const QString server = serverText().trimmed();
    const QString port = portText().trimmed();
    const QString password = passwordText().trimmed();
    setTexts(server, port, password);
    if (const auto refusal = ServerConnection::refusal(server, port, password)) {
        // The saves above may have left their lines in the progress window.
        outputs.ShowProgress(QString(), ProgressMode::Replace);
        showIdle();
        showBox(m_services.dialogs, *refusal);
        return;
    }
    // The connect's questions are one operation on the line, like any other.
    m_services.link.exchange().request(
        kConnectKey.toString(), u"Connect"_s,
        [this, server, port, atStartUp]() -> QCoro::Task<void> {
            // At start-up the connect is quiet: no progress, and its answers
            // read rather than shown in the pane.
            if (atStartUp) {
                const RaisedFlag capture = m_services.link.capturing();
                co_await m_services.connection.connectTo(server, port, true);
            } else {
                co_await m_services.connection.connectTo(server, port);
            }
        });
}

void ConnectionRow::disconnectSequence()
{
    // The row is not changed here; it unlocks when connectionEnded arrives.
    m_services.connection.disconnect();
}
