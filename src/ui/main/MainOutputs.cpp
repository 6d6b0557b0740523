#include "ui/main/MainOutputs.h"

#include "common/TimeText.h"
#include "link/RconLink.h"
#include "ui/windows/ProgressWindow.h"

#include <QFontDatabase>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextCursor>
#include <QTextDocument>

using namespace Qt::StringLiterals;

namespace {

// How long held text waits for the rest of an answer before it is shown.
constexpr int kFlushMs = 400;

} // namespace

MainOutputs::MainOutputs(QPlainTextEdit* txtoutput, QListWidget* lstmessages,
                         ProgressWindow* progress)
    : m_output(txtoutput), m_messages(lstmessages), m_progress(progress)
{
    m_flush.setSingleShot(true);
    m_flush.setInterval(kFlushMs);
    QObject::connect(&m_flush, &QTimer::timeout, m_output, [this] {
        m_paneMask.setPassword(password());
        appendToPane(m_paneMask.flush());
    });
}

void MainOutputs::AddOutputText(const QString& text)
{
    m_paneMask.setPassword(password());
    appendToPane(m_paneMask.take(text));
    m_flush.start();
}

void MainOutputs::appendToPane(const QString& text)
{
    if (!m_output || text.isEmpty()) {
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
    keepPaneBound();
    if (atBottom) {
        bar->setValue(bar->maximum());
    }
}

void MainOutputs::keepPaneBound()
{
    QTextDocument* doc = m_output->document();
    // Trimmed in steps of at least one datagram's worth, not at every append.
    const qsizetype chars = doc->characterCount();
    if (chars <= RconLink::PaneKeepChars + RconLink::ReceiveBufferSize) {
        return;
    }
    const qsizetype cut = chars - RconLink::PaneKeepChars;
    QTextCursor cursor(doc);
    cursor.setPosition(static_cast<int>(cut), QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
    m_dropped += cut;
}

void MainOutputs::AddMessageLog(const QString& text)
{
    if (m_messages) {
        m_messages->insertItem(0, u"Time: "_s + TimeText::timeOfDay() + u' ' +
                                      SecretMask::mask(text, password()));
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
    QString text = m_output ? m_output->toPlainText() : QString();
    // What is still held back belongs to the record too.
    if (m_flush.isActive()) {
        SecretMask copy = m_paneMask;
        text += copy.flush();
    }
    return text;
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
    m_dropped = 0;
}

void MainOutputs::clearMessageLog()
{
    if (m_messages) {
        m_messages->clear();
    }
}
