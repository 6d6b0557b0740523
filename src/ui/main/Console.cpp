#include "ui/main/Console.h"

#include "common/CommonBoxes.h"
#include "common/DialogService.h"
#include "common/RaisedFlag.h"
#include "link/ConsoleCommands.h"
#include "link/LogFiles.h"
#include "link/RconLink.h"
#include "link/SecretMask.h"
#include "state/SharedState.h"
#include "ui/main/MainOutputs.h"

#include <QComboBox>
#include <QDir>
#include <QLineEdit>

using namespace Qt::StringLiterals;

#include <utility>

Console::Console(Services services, MainOutputs& records, const Controls& controls, QObject* parent)
    : QObject(parent), m_services(std::move(services)), m_records(records), m_controls(controls)
{
    // The line's own Enter: a key the line never sees (one pressed in a search
    // box, a form field, on a button) never sends what the line holds.
    if (QLineEdit* line = m_controls.comdirect->lineEdit()) {
        connect(line, &QLineEdit::returnPressed, this, &Console::cmdsend_Click);
    }
}

void Console::cmdsend_Click()
{
    QComboBox* box = m_controls.comdirect;
    const QString text = box->currentText();
    if (text.isEmpty()) {
        return;
    }
    if (holdsMaskedPassword(text)) {
        // A line taken back from the history: sent, it would make the mask the
        // server's new password.
        m_services.dialogs.msgBox(u"The command holds the masked password, not the password\r"
                                  u"Type the password again"_s,
                                  DialogService::Buttons::Ok, DialogService::Icon::Exclamation,
                                  u"Masked password"_s);
        return;
    }
    // A password typed in the line is masked in the line and its history once
    // sent, as in the pane and the logs.
    const QString shown = SecretMask::mask(text, QStringView());
    if (box->findText(shown, Qt::MatchExactly | Qt::MatchCaseSensitive) < 0) {
        box->addItem(shown);
    }
    box->setCurrentIndex(box->findText(shown, Qt::MatchExactly | Qt::MatchCaseSensitive));
    // Typed text is sent once, whatever it says: the user may have typed a
    // command that acts. Its answer goes to the pane.
    m_services.link.exchange().request(
        u"typed:"_s + text, u"Rcon Direct: "_s + shown, [this, text]() -> QCoro::Task<void> {
            co_await ConsoleCommands::sendTyped(m_services.link, m_services.outputs, text);
        });
    box->setCurrentText(shown);
    box->setFocus(Qt::OtherFocusReason);
    if (box->lineEdit()) {
        box->lineEdit()->selectAll();
    }
}

bool Console::holdsMaskedPassword(const QString& text)
{
    if (!text.contains(SecretMask::kMask)) {
        return false;
    }
    QString unmasked = text;
    unmasked.replace(SecretMask::kMask.toString(), u"x"_s);
    return SecretMask::mask(unmasked, QStringView()) != unmasked;
}

bool Console::connectedOrSaid() const
{
    if (m_services.state.connected()) {
        return true;
    }
    showBox(m_services.dialogs, CommonBoxes::notConnected());
    return false;
}

void Console::cmdstatus_Click()
{
    if (!connectedOrSaid()) {
        return;
    }
    m_services.link.exchange().request(
        u"console-status"_s, u"Get Status"_s, [this]() -> QCoro::Task<void> {
            co_await ConsoleCommands::askStatus(m_services.link, m_services.outputs);
        });
}

void Console::cmsserverinfo_Click()
{
    if (!connectedOrSaid()) {
        return;
    }
    m_services.link.exchange().request(
        u"console-serverinfo"_s, u"Server Info"_s, [this]() -> QCoro::Task<void> {
            co_await ConsoleCommands::askServerInfo(m_services.link, m_services.outputs);
        });
}

bool Console::savercon_Click()
{
    return saveRecord(Record::Rcon);
}

bool Console::savemessages_Click()
{
    return saveRecord(Record::Messages);
}

bool Console::saveRecord(Record record)
{
    const bool unattended = m_services.state.Unattended();
    const ProgressMode mode = unattended ? ProgressMode::Add : ProgressMode::Replace;
    const bool rcon = record == Record::Rcon;
    const QString name =
        LogFiles::baseName(rcon ? LogFiles::Record::Rcon : LogFiles::Record::Messages);

    // A record that goes to its file line by line is there already: saved
    // again at exit or before a new server, it would be there twice.
    const LiveLog& live = rcon ? m_records.livePane() : m_records.liveMessages();
    if (unattended && live.isOn() && live.folder() == m_services.workDir) {
        return m_records.endLiveRecord(rcon ? LogFiles::Record::Rcon : LogFiles::Record::Messages);
    }

    QString path;
    if (unattended) {
        path = QDir(m_services.workDir).filePath(name + u".log"_s);
    } else {
        path = m_services.dialogs.saveFileName(u"Save file as..."_s, u"log"_s, name);
        if (path.isEmpty()) {
            return false;
        }
    }
    m_services.outputs.ShowProgress(
        rcon ? u"Saving RCON output..."_s : u"Saving Message output..."_s, mode);

    // A pane that has dropped its oldest text says so at the top of the record.
    const QString cutNote =
        m_records.droppedChars() > 0 ? RconLink::paneCutNote(m_records.droppedChars()) : QString();
    const qint64 droppedLines = m_records.droppedMessageLines();
    const QString content =
        rcon ? cutNote + LogFiles::responseLogText(m_records.paneText())
             : LogFiles::messageLogText(m_records.messageLines()) +
                   (droppedLines > 0
                        ? LogFiles::messageCutNote(MainOutputs::MessageLogKeepLines, droppedLines)
                        : QString());
    const LogFiles::Result result = LogFiles::append(path, content);
    // The first failed write in this folder says so, boxes or not.
    if (!result.notice.isEmpty()) {
        m_services.outputs.AddMessageLog(result.notice);
    }
    if (!result.ok && !unattended) {
        m_services.dialogs.msgBox(
            u"Error writing file, err "_s + QString::number(result.errorNumber) + u"\r\n"_s +
                (rcon ? u"Rcon log not written"_s : u"Message log not written"_s),
            DialogService::Buttons::Ok, DialogService::Icon::Exclamation, u"Failed to Save"_s);
    }
    if (!unattended) {
        m_services.outputs.ShowProgress(QString(), ProgressMode::Replace);
    }
    return result.ok;
}

void Console::clearrcon_Click()
{
    if (m_services.dialogs.msgBox(u"Clear the RCON window?"_s, DialogService::Buttons::YesNo,
                                  DialogService::Icon::Question,
                                  u"Clear"_s) != DialogService::Answer::No) {
        m_records.clearPane();
    }
}

void Console::clearmessage_Click()
{
    if (m_services.dialogs.msgBox(u"Clear the message window?"_s, DialogService::Buttons::YesNo,
                                  DialogService::Icon::Question,
                                  u"Clear"_s) != DialogService::Answer::No) {
        m_records.clearMessageLog();
    }
}

void Console::prepareForNewServer()
{
    SharedState& state = m_services.state;
    // A record whose save failed stays on screen: emptied, it would be lost
    // without anyone having seen it go.
    if (state.options().clearrconnew) {
        bool saved = true;
        if (state.options().savercon) {
            const RaisedFlag unattended = state.raiseUnattended();
            saved = savercon_Click();
        }
        if (saved) {
            m_records.clearPane();
        }
    }
    if (state.options().clearmessnew) {
        bool saved = true;
        if (state.options().savemessages) {
            const RaisedFlag unattended = state.raiseUnattended();
            saved = savemessages_Click();
        }
        if (saved) {
            m_records.clearMessageLog();
        }
    }
}
