#include "ui/main/MainOutputs.h"

#include "common/TimeText.h"
#include "ui/windows/ProgressWindow.h"

#include <QFontDatabase>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextCursor>

using namespace Qt::StringLiterals;

MainOutputs::MainOutputs(QPlainTextEdit* txtoutput, QListWidget* lstmessages,
                         ProgressWindow* progress)
    : m_output(txtoutput), m_messages(lstmessages), m_progress(progress)
{}

void MainOutputs::AddOutputText(const QString& text)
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
    const bool atBottom = bar->value() >= bar->maximum() - 2;
    QTextCursor cursor(m_output->document());
    cursor.movePosition(QTextCursor::End);
    cursor.insertText(text, style);
    if (atBottom) {
        bar->setValue(bar->maximum());
    }
}

void MainOutputs::AddMessageLog(const QString& text)
{
    if (m_messages) {
        m_messages->insertItem(0, u"Time: "_s + TimeText::timeOfDay() + u' ' + text);
    }
}

void MainOutputs::ShowProgress(const QString& text, ProgressMode mode)
{
    if (m_progress) {
        m_progress->ShowProgress(text, mode);
    }
}

QString MainOutputs::paneText() const
{
    return m_output ? m_output->toPlainText() : QString();
}

QStringList MainOutputs::messageLines() const
{
    QStringList lines;
    if (m_messages) {
        for (int i = 0; i < m_messages->count(); ++i) {
            lines.append(m_messages->item(i)->text());
        }
    }
    return lines;
}

void MainOutputs::clearPane()
{
    if (m_output) {
        m_output->clear();
    }
}

void MainOutputs::clearMessageLog()
{
    if (m_messages) {
        m_messages->clear();
    }
}
