/*
 * Keeps two independent texts in one small window: the running list of steps, whose arrival shows
 * the window and whose emptying hides it, and the notes below, joined from the step and waiting
 * lines. Changing a note never shows or hides the window itself.
 */
#include "ui/windows/ProgressWindow.h"

#include "ui_ProgressWindow.h"

#include <QApplication>

using namespace Qt::StringLiterals;

ProgressWindow::ProgressWindow(QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::WindowStaysOnTopHint),
      m_ui(std::make_unique<Ui::ProgressWindow>())
{
    m_ui->setupUi(this);
    // Without this, show() could activate the window and take the keyboard from the one in use.
    setAttribute(Qt::WA_ShowWithoutActivating);
}

ProgressWindow::~ProgressWindow() = default;

void ProgressWindow::ShowProgress(const QString& text, ProgressMode mode)
{
    if (text.isEmpty()) {
        // The notes keep their text; only the steps are cleared.
        m_ui->txtprogress->clear();
        hide();
        return;
    }
    const QWidget* active = QApplication::activeWindow();
    if (active && active->isMinimized()) {
        // The text is dropped here, not stored for later.
        return;
    }
    if (mode == ProgressMode::Replace) {
        m_ui->txtprogress->setPlainText(text);
    } else {
        m_ui->txtprogress->setPlainText(m_ui->txtprogress->toPlainText() + u'\n' + text);
    }
    if (parentWidget() && !isVisible()) {
        // Centred over the main window, the first time and whenever it comes back.
        const QRect host = parentWidget()->window()->frameGeometry();
        // A host centred at (500, 400) puts a 200 by 100 window at (400, 350).
        move(host.center() - QPoint(width() / 2, height() / 2));
    }
    show();
}

QString ProgressWindow::text() const
{
    return m_ui->txtprogress->toPlainText();
}

void ProgressWindow::showStep(const QString& text)
{
    m_step = text;
    showNotes();
}

void ProgressWindow::showWaiting(const QString& text)
{
    m_waiting = text;
    showNotes();
}

void ProgressWindow::showNotes()
{
    QStringList lines;
    // The step comes first; skipping empty notes avoids a blank line.
    for (const QString& line : {m_step, m_waiting}) {
        if (!line.isEmpty()) {
            lines.append(line);
        }
    }
    m_ui->lblprogressstep->setText(lines.join(u'\n'));
    m_ui->lblprogressstep->setVisible(!lines.isEmpty());
}

QString ProgressWindow::stepText() const
{
    return m_ui->lblprogressstep->text();
}
