/*
 * Owns the password protector and the settings file, refers to the link, boxes and clock it was
 * given, and passes text on to the response pane, the message log and the progress window. It is
 * completed in steps after construction: openSettings() creates the settings file, so ini() is
 * null before it, and attach() supplies the widgets. The widgets are held by QPointer, so output
 * sent before attach() or after a widget is destroyed is dropped without an error.
 */
#include "ui/main/Session.h"

#include "common/DialogService.h"
#include "common/TimeText.h"
#include "link/RconLink.h"
#include "settings/IniFile.h"
#include "settings/PasswordProtector.h"
#include "ui/toolkit/Tag.h"
#include "ui/windows/ProgressWindow.h"

#include <QFontDatabase>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTextCursor>

using namespace Qt::StringLiterals;

Session::Session(RconLink& link_, DialogService& dialogs_, const Clock& clock_,
                 const QString& keyFolder, QObject* parent)
    : QObject(parent), link(link_), dialogs(dialogs_), clock(clock_),
      m_protector(std::make_unique<PasswordProtector>(keyFolder))
{
    // A stored password that cannot be opened reads as empty; say so once.
    m_protector->setUnreadableNotice([this] {
        dialogs.msgBox(u"A saved rcon password could not be read (it was saved by another user "
                       u"or on another machine, or it is damaged).\r\n"
                       u"It has been left empty: please type it again."_s,
                       DialogService::Buttons::Ok, DialogService::Icon::Exclamation,
                       u"Saved password unreadable"_s);
    });
}

Session::~Session() = default;

void Session::openSettings(const QString& iniPath)
{
    // A second call destroys the earlier IniFile, so a pointer taken from ini() must not be kept
    // across it.
    m_ini = std::make_unique<IniFile>(iniPath);
}

void Session::attach(QPlainTextEdit* txtoutput, QListWidget* lstmessages, ProgressWindow* progress,
                     QPushButton* cmdconnect)
{
    m_output = txtoutput;
    m_messages = lstmessages;
    m_progress = progress;
    m_connect = cmdconnect;
}

void Session::AddOutputText(const QString& text)
{
    if (!m_output) {
        return;
    }
    // The whole pane has one style, so only what is appended needs it: restyling
    // everything on each append would make a long session slower and slower.
    static const QTextCharFormat style = [] {
        QTextCharFormat f;
        f.setForeground(QColor(255, 255, 0));
        f.setFontFamilies({QFontDatabase::systemFont(QFontDatabase::FixedFont).family()});
        f.setFontPointSize(10);
        f.setFontWeight(QFont::Bold);
        return f;
    }();
    QScrollBar* bar = m_output->verticalScrollBar();
    // Measured before the insertion, which can raise the maximum. With a maximum of 100, a value
    // of 98 follows the new text, while 97 stays where the user scrolled.
    const bool atBottom = bar->value() >= bar->maximum() - 2;
    // A separate cursor on the document, so that the user's selection in the pane is not replaced.
    QTextCursor cursor(m_output->document());
    cursor.movePosition(QTextCursor::End);
    cursor.insertText(text, style);
    if (atBottom) {
        bar->setValue(bar->maximum());
    }
}

void Session::AddMessageLog(const QString& text)
{
    if (m_messages) {
        m_messages->insertItem(0, u"Time: "_s + TimeText::timeOfDay() + u' ' + text);
    }
}

void Session::ShowProgress(const QString& text, const QString& mode)
{
    if (m_progress) {
        m_progress->ShowProgress(text, mode);
    }
}

bool Session::connected() const
{
    // Also false before attach() and once the button is gone.
    return m_connect && tagOf(m_connect) == u"YES"_s;
}
