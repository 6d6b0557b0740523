#include "ui/toolkit/MessageBoxService.h"

#include <QApplication>
#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>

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

} // namespace

DialogService::Answer MessageBoxService::msgBox(const QString& text, Buttons buttons, Icon icon,
                                                const QString& title)
{
    QMessageBox box(toQt(icon), title, normaliseLines(text), QMessageBox::NoButton,
                    QApplication::activeWindow());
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
    bool ok = false;
    const QString text =
        QInputDialog::getText(QApplication::activeWindow(), title, normaliseLines(prompt),
                              QLineEdit::Normal, proposed, &ok);
    return ok ? text : QString();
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
    QFileDialog dialog(QApplication::activeWindow(), title);
    prepareSaveDialog(dialog, defaultExtension, suggestedName);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return QString();
    }
    return dialog.selectedFiles().constFirst();
}
