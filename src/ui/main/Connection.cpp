/*
 * Takes the program from unconnected to connected and back, with the button's tag as the record of
 * which it is. Connecting checks the three boxes, opens the socket and sends "status"; only if
 * there is a route and no refusal are the boxes locked and the tag set to "YES". The questions
 * about game mode, rotation and cfg files follow one at a time with CaptureMode on, and each
 * answer is used before the next question goes out. Other parts join in through hooks, which may
 * be left empty.
 */
#include "ui/main/Connection.h"

#include "common/DialogService.h"
#include "common/EventPump.h"
#include "link/RconLink.h"
#include "link/ReplyText.h"
#include "ui/main/Console.h"
#include "ui/main/Session.h"
#include "ui/misc/MiscTab.h"
#include "ui/toolkit/PasswordBox.h"
#include "ui/toolkit/Tag.h"

#include <QComboBox>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>

using namespace Qt::StringLiterals;

namespace {

// How the servers say that the password will not do: the game and the older
// engine, for a wrong password and for a server without an rcon password.
const QStringList kRefusals = {
    u"Invalid password."_s,
    u"Bad rconpassword."_s,
    u"The server must set 'rcon_password' for clients to use 'rcon'."_s,
    u"No rconpassword set on the server."_s,
};

} // namespace

Connection::Connection(Session& session, const Controls& controls, QObject* parent)
    : QObject(parent), m_session(session), m_controls(controls)
{}

void Connection::cmdconnect_Click()
{
    // The tag decides, not the caption, and a value other than "NO" disconnects, so the button
    // must carry "NO" before the first click.
    if (tagOf(m_controls.cmdconnect) == u"NO"_s) {
        connectSequence();
    } else {
        disconnectSequence();
    }
}

void Connection::lockBoxes(bool locked)
{
    m_controls.comserver->setEnabled(!locked);
    m_controls.comport->setEnabled(!locked);
    m_controls.txtPWD->setReadOnly(locked);
}

void Connection::abandon()
{
    // Called only before the boxes are locked and the tag is set, so closing the socket and
    // emptying the progress text is enough to get back to the unconnected state.
    m_session.link.close();
    m_session.ShowProgress(QString(), u"REP"_s);
}

bool Connection::passwordRefused() const
{
    // Judges whatever the buffer holds after the wait. An empty buffer is no refusal, so a silent
    // server passes. This first test needs just the 16 characters "bad rconpassword" at the very
    // start, without the full stop that the list below requires.
    const QString& reply = m_session.link.ReplyBuffer;
    if (reply.left(16).toUpper() == u"BAD RCONPASSWORD"_s) {
        return true;
    }
    // Trimming lets a refusal match behind leading line breaks or spaces, and startsWith lets more
    // text follow it.
    const QString answer = reply.trimmed();
    for (const QString& refusal : kRefusals) {
        if (answer.startsWith(refusal, Qt::CaseInsensitive)) {
            return true;
        }
    }
    return false;
}

void Connection::connectSequence()
{
    Session& s = m_session;
    RconLink& link = s.link;
    s.ShowProgress(QString(), u"REP"_s);

    if (!s.StartingUp) {
        // The flag goes back to its earlier value rather than to false, so a caller that had
        // already raised it keeps it raised. Each save comes before its clear, which would
        // otherwise leave nothing to write.
        const bool wasUnattended = s.Unattended;
        if (s.options.clearrconnew) {
            if (s.options.savercon) {
                s.Unattended = true;
                m_controls.console->savercon_Click();
                s.Unattended = wasUnattended;
            }
            m_controls.console->clearPane();
        }
        if (s.options.clearmessnew) {
            if (s.options.savemessages) {
                s.Unattended = true;
                m_controls.console->savemessages_Click();
                s.Unattended = wasUnattended;
            }
            m_controls.console->clearMessageLog();
        }
    }

    const QString server = m_controls.comserver->currentText().trimmed();
    const QString port = m_controls.comport->currentText().trimmed();
    const QString password = m_controls.txtPWD->text().trimmed();
    // The trimmed texts go back into the boxes, so that they show what is really used: " 28960 "
    // becomes "28960". The password is only tested for being empty here; open() gets just the
    // server and port.
    m_controls.comserver->setEditText(server);
    m_controls.comport->setEditText(port);
    m_controls.txtPWD->setText(password);
    if (server.isEmpty() || port.isEmpty() || password.isEmpty()) {
        // The saves above may have left their lines in the progress window.
        s.ShowProgress(QString(), u"REP"_s);
        s.dialogs.msgBox(u"Please provide all fields, Server, Port and password"_s,
                         DialogService::Buttons::Ok, DialogService::Icon::Exclamation,
                         u"Error..."_s);
        return;
    }
    bool portOk = false;
    // Text that is not a number leaves portOk false. The upper bound also keeps the cast to
    // quint16 below exact: 65536 would wrap to 0 and 65537 to 1.
    const uint portNumber = port.toUInt(&portOk);
    if (!portOk || portNumber < 1 || portNumber > 65535) {
        s.ShowProgress(QString(), u"REP"_s);
        s.dialogs.msgBox(u"The port must be a whole number from 1 to 65535"_s,
                         DialogService::Buttons::Ok, DialogService::Icon::Exclamation,
                         u"Error..."_s);
        return;
    }
    // An empty text from open() means success; anything else is the reason, shown to the user as
    // it stands.
    const QString openError = link.open(server, static_cast<quint16>(portNumber));
    if (!openError.isEmpty()) {
        s.dialogs.msgBox(openError + u"\r\nNo connection established"_s, DialogService::Buttons::Ok,
                         DialogService::Icon::Exclamation, u"No connection"_s);
        s.ShowProgress(QString(), u"REP"_s);
        return;
    }

    // "status" goes first because its answer shows whether the password is accepted. A missing
    // route is tested before the refusal, as there is then no answer to judge.
    link.sendinfo(u"status"_s, true);
    link.WaitSeconds(1);
    if (link.NoRoute) {
        abandon();
        return;
    }
    if (passwordRefused()) {
        s.dialogs.msgBox(u"Invalid Rcon password, no connection established"_s,
                         DialogService::Buttons::Ok, DialogService::Icon::Exclamation,
                         u"No connection"_s);
        abandon();
        return;
    }

    // Connected, also when "status" got no answer.
    lockBoxes(true);
    m_controls.cmdconnect->setText(u"Disconnect"_s);
    // From this point the connection counts as made: the early return further down leaves the tag,
    // the locked boxes and the open socket as they are.
    setTag(m_controls.cmdconnect, u"YES"_s);
    if (m_hooks.resetPlayer999) {
        m_hooks.resetPlayer999();
    }
    s.AddMessageLog(u"Connected to server "_s + server + u':' + port);
    m_controls.misc->showNoRotation();
    if (!s.StartingUp) {
        s.ShowProgress(u"Asking server for status"_s, u"REP"_s);
    }

    // The query's answer goes behind the answer to "status": the buffer stays.
    link.CaptureMode = true;
    // Without a status answer the rotation and cfg questions and the automatic refresh are
    // skipped. CaptureMode has to be switched off on this way out as well as at the end.
    if (!link.askStatus(true)) {
        if (!s.StartingUp) {
            s.ShowProgress(QString(), u"REP"_s);
        }
        link.CaptureMode = false;
        return;
    }
    s.AddOutputText(u"Server running game mode ["_s + link.infoValue(u"g_gametype"_s) +
                    u"] on map ["_s + link.infoValue(u"mapname"_s) + u"]\r\n"_s);

    if (!s.StartingUp) {
        s.ShowProgress(u"Asking server for Map rotation"_s, u"ADD"_s);
    }
    link.sendinfo(u"dvarlist sv_maprotation"_s, true);
    link.WaitSeconds(1);
    // With no reply the "no rotation" display set earlier stays. A reply that lacks the variable
    // gives an empty rotation text instead.
    if (link.ReplyArrived) {
        m_controls.misc->showRotation(link.DvarValue(u"sv_maprotation"_s).value_or(QString()));
    }

    if (!s.StartingUp) {
        s.ShowProgress(u"Asking server for cfg files"_s, u"ADD"_s);
    }
    link.sendinfo(u"fdir *.cfg"_s, true);
    link.WaitSeconds(1);
    if (link.ReplyArrived) {
        const ReplyText::CfgListing listing = ReplyText::cfgFileNames(link.ReplyBuffer);
        // A listing without a line feed is taken as holding no cfg files. The names are passed on
        // in either case, so the tab is updated for this server too.
        if (!listing.hasLineFeed) {
            s.AddMessageLog(u"Server has no CFG files - Disabling fields..."_s);
        }
        m_controls.misc->showCfgFiles(listing.names);
    }

    // The refresh is started last, so that its queries do not come before the connect's own
    // questions.
    if (s.options.autoqplayer && m_hooks.startAutoRefresh) {
        m_hooks.startAutoRefresh();
    }
    if (!s.StartingUp) {
        s.ShowProgress(QString(), u"REP"_s);
    }
    link.CaptureMode = false;
}

void Connection::disconnectSequence()
{
    m_session.link.close();
    m_controls.cmdconnect->setText(u"Connect"_s);
    setTag(m_controls.cmdconnect, u"NO"_s);
    lockBoxes(false);
    if (m_hooks.stopMessageCycler) {
        m_hooks.stopMessageCycler();
    }
    // The hook does the stopping itself, and only its true result clears the option. A later
    // connect in the same run then finds autoqplayer false and does not start the refresh.
    if (m_hooks.stopAutoRefresh && m_hooks.stopAutoRefresh()) {
        // Only for this run: the settings file keeps its value.
        m_session.options.autoqplayer = false;
    }
    m_controls.misc->clearServerInfo();
}
