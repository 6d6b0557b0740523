#include "ui/toolkit/MessageBoxService.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QSpacerItem>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

QString normaliseLines(QString text)
{
    text.replace(u"\r\n"_s, u"\n"_s);
    text.replace(u'\r', u'\n');
    return text;
}

QMessageBox::Icon toQt(DialogService::Icon icon)
{
    switch (icon) {
    case DialogService::Icon::Exclamation:
        return QMessageBox::Warning;
    case DialogService::Icon::Question:
        return QMessageBox::Question;
    case DialogService::Icon::Information:
        return QMessageBox::Information;
    case DialogService::Icon::None:
        break;
    }
    return QMessageBox::NoIcon;
}

// Gives the focus back to the control that had it when a box opened, once the
// box is gone (the window manager may hand it elsewhere on the way back).
class FocusReturn
{
public:
    FocusReturn() : m_focus(QApplication::focusWidget()) {}
    ~FocusReturn()
    {
        if (m_focus && m_focus->isVisible() && m_focus->isEnabled()) {
            m_focus->activateWindow();
            m_focus->setFocus(Qt::OtherFocusReason);
        }
    }
    FocusReturn(const FocusReturn&) = delete;
    FocusReturn& operator=(const FocusReturn&) = delete;

private:
    QPointer<QWidget> m_focus;
};

} // namespace

int MessageBoxService::titleRoom(const QString& title, const QWidget& box)
{
    // The title bar's font is the window manager's, most often a bold one of the
    // desktop's size; its buttons and icon take about as much again as a short title.
    QFont font = box.font();
    font.setBold(true);
    return QFontMetrics(font).horizontalAdvance(title) + 140;
}

DialogService::Answer MessageBoxService::msgBox(const QString& text, Buttons buttons, Icon icon,
                                                const QString& title)
{
    const FocusReturn focus;
    QMessageBox box(toQt(icon), title, normaliseLines(text), QMessageBox::NoButton,
                    QApplication::activeWindow());
    // What a box says can be copied (an address, a bug report's details).
    box.setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    // QMessageBox sizes itself to its text alone; a spacer across its grid keeps
    // the title from being cut.
    if (auto* grid = qobject_cast<QGridLayout*>(box.layout())) {
        grid->addItem(
            new QSpacerItem(titleRoom(title, box), 0, QSizePolicy::Minimum, QSizePolicy::Fixed),
            grid->rowCount(), 0, 1, grid->columnCount());
    }
    switch (buttons) {
    case Buttons::Ok:
        box.setStandardButtons(QMessageBox::Ok);
        break;
    case Buttons::OkCancel:
        box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
        box.setDefaultButton(QMessageBox::Ok);
        break;
    case Buttons::YesNo:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        box.setDefaultButton(QMessageBox::Yes);
        break;
    }
    switch (box.exec()) {
    case QMessageBox::Ok:
        return Answer::Ok;
    case QMessageBox::Cancel:
        return Answer::Cancel;
    case QMessageBox::Yes:
        return Answer::Yes;
    case QMessageBox::No:
        return Answer::No;
    default:
        break;
    }
    // A box closed without a button counts as its negative answer.
    return buttons == Buttons::OkCancel ? Answer::Cancel
                                        : (buttons == Buttons::YesNo ? Answer::No : Answer::Ok);
}

QString MessageBoxService::inputBox(const QString& prompt, const QString& title,
                                    const QString& proposed)
{
    const FocusReturn focus;
    // A box of its own rather than QInputDialog, whose layout, made only as it
    // shows, fixes its width: this one is as wide as its title needs.
    QDialog dialog(QApplication::activeWindow());
    dialog.setWindowTitle(title);
    auto* layout = new QVBoxLayout(&dialog);
    auto* label = new QLabel(normaliseLines(prompt), &dialog);
    auto* line = new QLineEdit(proposed, &dialog);
    label->setBuddy(line);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    layout->addWidget(label);
    layout->addWidget(line);
    layout->addSpacerItem(
        new QSpacerItem(titleRoom(title, dialog), 0, QSizePolicy::Minimum, QSizePolicy::Fixed));
    layout->addWidget(buttons);
    line->selectAll();
    line->setFocus();
    return dialog.exec() == QDialog::Accepted ? line->text() : QString();
}

void MessageBoxService::prepareSaveDialog(QFileDialog& dialog, const QString& defaultExtension,
                                          const QString& suggestedName)
{
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(defaultExtension);
    dialog.setNameFilters({u"Log files (*.%1)"_s.arg(defaultExtension), u"All files (*)"_s});
    dialog.selectFile(suggestedName);
    // The logs are appended to, never replaced: asking "replace it?" would
    // promise what does not happen.
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
}

QString MessageBoxService::saveFileName(const QString& title, const QString& defaultExtension,
                                        const QString& suggestedName)
{
    const FocusReturn focus;
    QFileDialog dialog(QApplication::activeWindow(), title);
    prepareSaveDialog(dialog, defaultExtension, suggestedName);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return QString();
    }
    return dialog.selectedFiles().constFirst();
}
