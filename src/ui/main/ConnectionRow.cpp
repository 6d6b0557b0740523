#include "ui/main/ConnectionRow.h"

#include "common/BoxText.h"
#include "link/Outputs.h"
#include "link/RconLink.h"
#include "link/ServerConnection.h"
#include "link/SharedState.h"
#include "ui/toolkit/PasswordBox.h"
#include "ui/toolkit/Tag.h"

#include <QComboBox>
#include <QEvent>
#include <QLineEdit>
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

void remember(QComboBox* box)
{
    const QString text = box->currentText();
    if (!text.isEmpty() && box->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive) < 0) {
        box->addItem(text);
        box->setEditText(text);
    }
}

} // namespace

ConnectionRow::ConnectionRow(const Parts& parts, const Controls& controls, QObject* parent)
    : QObject(parent), m_parts(parts), m_controls(controls)
{
    setTag(m_controls.cmdconnect, u"NO"_s);
    m_parts.link.setPasswordSource([this] { return passwordText(); });
    connect(&m_parts.state, &SharedState::connectionMade, this, [this] { showConnected(true); });
    connect(&m_parts.state, &SharedState::connectionEnded, this, [this] { showConnected(false); });
    watchFocusLeave(m_controls.comserver, [this] { comserver_LostFocus(); });
    watchFocusLeave(m_controls.comport, [this] { comport_LostFocus(); });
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
    m_controls.comserver->setEnabled(!connected);
    m_controls.comport->setEnabled(!connected);
    m_controls.txtPWD->setReadOnly(connected);
    m_controls.cmdconnect->setText(connected ? u"Disconnect"_s : u"Connect"_s);
    setTag(m_controls.cmdconnect, connected ? u"YES"_s : u"NO"_s);
}

void ConnectionRow::cmdconnect_Click()
{
    if (!m_parts.state.connected()) {
        connectSequence();
    } else {
        disconnectSequence();
    }
}

void ConnectionRow::connectSequence()
{
    SharedState& state = m_parts.state;
    Outputs& outputs = m_parts.outputs;
    outputs.ShowProgress(QString(), ProgressMode::Replace);

    if (!state.StartingUp) {
        Q_EMIT newServerComing();
    }

    const QString server = serverText().trimmed();
    const QString port = portText().trimmed();
    const QString password = passwordText().trimmed();
    setTexts(server, port, password);
    if (const auto refusal = ServerConnection::refusal(server, port, password)) {
        // The saves above may have left their lines in the progress window.
        outputs.ShowProgress(QString(), ProgressMode::Replace);
        showBox(m_parts.dialogs, *refusal);
        return;
    }
    m_parts.connection.connectTo(server, port);
}

void ConnectionRow::disconnectSequence()
{
    m_parts.connection.disconnect();
}
