#include "ui/main/Console.h"

#include "common/DialogService.h"
#include "link/LogFiles.h"
#include "link/RconLink.h"
#include "ui/main/Session.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>

using namespace Qt::StringLiterals;

namespace {

// Enter in these boxes moves on to the next control instead of sending.
bool takesNoCommand(const QWidget* focus)
{
    if (!focus) {
        return false;
    }
    for (const QWidget* w = focus; w; w = w->parentWidget()) {
        const QString name = w->objectName();
        if (name == u"txtmess"_s || name == u"commessset"_s || name == u"txtPWD"_s) {
            return true;
        }
        if (w->isWindow()) {
            break;
        }
    }
    return false;
}

// Moves the focus on as the Tab key does.
void focusNext(QWidget* from)
{
    QWidget* next = from->nextInFocusChain();
    while (next && next != from &&
           (!(next->focusPolicy() & Qt::TabFocus) || !next->isVisible() || !next->isEnabled())) {
        next = next->nextInFocusChain();
    }
    if (next && next != from) {
        next->setFocus(Qt::TabFocusReason);
    }
}

} // namespace

Console::Console(Session& session, const Controls& controls, QObject* parent)
    : QObject(parent), m_session(session), m_controls(controls)
{}

void Console::cmdsend_Click()
{
    QWidget* focus = QApplication::focusWidget();
    if (takesNoCommand(focus)) {
        focusNext(focus);
        return;
    }
    QComboBox* box = m_controls.comdirect;
    const QString text = box->currentText();
    if (text.isEmpty()) {
        return;
    }
    if (box->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive) < 0) {
        box->addItem(text);
        box->setCurrentIndex(box->count() - 1);
    }
    m_session.link.SkipWait = true;
    m_session.link.sendinfo(text, true);
    m_session.AddMessageLog(text);
    box->setFocus(Qt::OtherFocusReason);
    if (box->lineEdit()) {
        box->lineEdit()->selectAll();
    }
}

void Console::cmdstatus_Click()
{
    m_session.link.sendinfo(u"Status"_s, true);
    m_session.AddMessageLog(u"Server Status requested"_s);
}

void Console::cmsserverinfo_Click()
{
    m_session.link.sendinfo(u"serverinfo"_s, true);
    m_session.AddMessageLog(u"Server Info requested"_s);
}

void Console::savercon_Click()
{
    saveRecord(Record::Rcon);
}

void Console::savemessages_Click()
{
    saveRecord(Record::Messages);
}

void Console::saveRecord(Record record)
{
    const bool unattended = m_session.Unattended;
    const QString mode = unattended ? u"ADD"_s : u"REP"_s;
    const bool rcon = record == Record::Rcon;
    const QString name =
        LogFiles::baseName(rcon ? LogFiles::Record::Rcon : LogFiles::Record::Messages);

    QString path;
    if (unattended) {
        path = QDir::current().filePath(name + u".log"_s);
    } else {
        path = m_session.dialogs.saveFileName(u"Save file as..."_s, u"log"_s, name);
        if (path.isEmpty()) {
            return;
        }
    }
    m_session.ShowProgress(rcon ? u"Saving RCON output..."_s : u"Saving Message output..."_s, mode);

    QString content;
    if (rcon) {
        content = LogFiles::responseLogText(m_controls.txtoutput->toPlainText());
    } else {
        QStringList lines;
        for (int i = 0; i < m_controls.lstmessages->count(); ++i) {
            lines.append(m_controls.lstmessages->item(i)->text());
        }
        content = LogFiles::messageLogText(lines);
    }
    const LogFiles::Result result = LogFiles::append(path, content);
    if (!result.ok && !unattended) {
        m_session.dialogs.msgBox(
            u"Error writing file, err "_s + QString::number(result.errorNumber) + u"\r\n"_s +
                (rcon ? u"Rcon log not written"_s : u"Message log not written"_s),
            DialogService::Buttons::Ok, DialogService::Icon::Exclamation, u"Failed to Save"_s);
    }
    if (!unattended) {
        m_session.ShowProgress(QString(), u"REP"_s);
    }
}

void Console::clearrcon_Click()
{
    if (m_session.dialogs.msgBox(u"Clear the RCON window?"_s, DialogService::Buttons::YesNo,
                                 DialogService::Icon::Question,
                                 u"Clear"_s) != DialogService::Answer::No) {
        m_controls.txtoutput->clear();
    }
}

void Console::clearmessage_Click()
{
    if (m_session.dialogs.msgBox(u"Clear the message window?"_s, DialogService::Buttons::YesNo,
                                 DialogService::Icon::Question,
                                 u"Clear"_s) != DialogService::Answer::No) {
        m_controls.lstmessages->clear();
    }
}

void Console::clearPane()
{
    m_controls.txtoutput->clear();
}

void Console::clearMessageLog()
{
    m_controls.lstmessages->clear();
}
