#include "ui/main/MainOutputs.h"

#include "common/TimeText.h"
#include "link/RconLink.h"
#include "ui/windows/ProgressWindow.h"

#include <QFontDatabase>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <utility>

using namespace Qt::StringLiterals;

namespace {

// How long held text waits for the rest of an answer before it is shown.
constexpr int kFlushMs = 400;
// A line of the pane is broken after this many characters. Each append lays
// out the line it lands on again, so an answer without line feeds (hundreds of
// datagrams of one growing line) would cost more with every datagram.
constexpr qsizetype kLongestLine = 4096;

// `text` with a line feed put in wherever a line, counted on from `lineSoFar`
// characters, would grow past kLongestLine.
QString withLongLinesBroken(const QString& text, qsizetype lineSoFar)
{
    QString out;
    out.reserve(text.size() + text.size() / kLongestLine + 1);
    qsizetype run = lineSoFar;
    for (const QChar c : text) {
        if (c == u'\n') {
            run = 0;
        } else if (c != u'\r' && ++run > kLongestLine) {
            out += u'\n';
            run = 1;
        }
        out += c;
    }
    return out;
}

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

namespace PaneStyle {

QColor text()
{
    return {255, 255, 0};
}

QColor ground()
{
    return {24, 28, 36};
}

QFont font()
{
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPointSize(10);
    font.setBold(true);
    return font;
}

} // namespace PaneStyle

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
        const QFont font = PaneStyle::font();
        QTextCharFormat f;
        f.setForeground(PaneStyle::text());
        f.setFontFamilies({font.family()});
        f.setFontPointSize(font.pointSizeF());
        f.setFontWeight(font.weight());
        return f;
    }();
    QScrollBar* bar = m_output->verticalScrollBar();
    const bool atBottom = bar->value() >= bar->maximum() - 2;
    QTextDocument* doc = m_output->document();
    const qsizetype lineSoFar = doc->lastBlock().length() - 1;
    QTextCursor cursor(doc);
    cursor.movePosition(QTextCursor::End);
    cursor.insertText(lineSoFar + text.size() > kLongestLine ? withLongLinesBroken(text, lineSoFar)
                                                             : text,
                      style);
    tellLiveFailure(m_livePane.appendPaneText(text));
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
        const QString line =
            u"Time: "_s + TimeText::timeOfDay() + u' ' + SecretMask::mask(text, password());
        m_messages->insertItem(0, line);
        tellLiveFailure(m_liveMessages.appendLine(line));
        // A week of one line a refresh would grow without end: the oldest go.
        while (m_messages->count() > MessageLogKeepLines) {
            delete m_messages->takeItem(m_messages->count() - 1);
            ++m_droppedMessages;
        }
    }
}

void MainOutputs::ShowProgress(const QString& text, ProgressMode mode)
{
    if (m_progress) {
        m_progress->ShowProgress(text, mode);
    }
}

void MainOutputs::showStep(const QString& text)
{
    if (m_progress) {
        m_progress->showStep(text);
    }
}

void MainOutputs::mapLoading(bool loading, const QString& note)
{
    if (!m_progress) {
        return;
    }
    if (loading) {
        m_loadNote = note.isEmpty() ? u"The server is loading the map\u2026"_s : note;
        if (!m_progress->isVisible()) {
            // The window is the load's own: its text says it, once.
            m_progress->ShowProgress(m_loadNote, ProgressMode::Replace);
            m_loadShown = true;
            return;
        }
        m_progress->showStep(m_loadNote);
        return;
    }
    if (!std::exchange(m_loadShown, false)) {
        m_progress->showStep(QString());
    } else if (m_progress->text() == m_loadNote) {
        m_progress->ShowProgress(QString(), ProgressMode::Replace);
    }
    m_loadNote.clear();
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
    m_livePane.recordCleared();
}

void MainOutputs::clearMessageLog()
{
    if (m_messages) {
        m_messages->clear();
    }
    m_droppedMessages = 0;
    m_liveMessages.recordCleared();
}

void MainOutputs::setLiveLogs(const QString& paneFolder, const QString& messagesFolder)
{
    const bool paneStarts = !paneFolder.isEmpty() && !m_livePane.isOn();
    const bool messagesStart = !messagesFolder.isEmpty() && !m_liveMessages.isOn();
    m_livePane.start(paneFolder);
    m_liveMessages.start(messagesFolder);
    // What was shown before the preferences asked for the logs goes first.
    if (paneStarts && m_output && !m_output->document()->isEmpty()) {
        tellLiveFailure(m_livePane.appendPaneText(m_output->toPlainText()));
    }
    if (messagesStart && m_messages) {
        for (int i = m_messages->count() - 1; i >= 0; --i) {
            tellLiveFailure(m_liveMessages.appendLine(m_messages->item(i)->text()));
        }
    }
}

bool MainOutputs::endLiveRecord(LogFiles::Record record)
{
    LiveLog& live = record == LogFiles::Record::Rcon ? m_livePane : m_liveMessages;
    tellLiveFailure(live.endRecord());
    return live.complete();
}

void MainOutputs::tellLiveFailure(const LogFiles::Result& result)
{
    // Once per folder and run (LogFiles says it once): the line itself goes to
    // the file too, or fails there silently.
    if (!result.notice.isEmpty()) {
        AddMessageLog(result.notice);
    }
}
