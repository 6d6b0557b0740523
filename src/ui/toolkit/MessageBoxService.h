#pragma once

#include "common/DialogService.h"

class QFileDialog;
class QWidget;

// The desktop's boxes: QMessageBox, QInputDialog and QFileDialog, each modal
// over the window that is active when the box opens.
class MessageBoxService final : public DialogService
{
public:
    Answer msgBox(const QString& text, Buttons buttons, Icon icon, const QString& title) override;
    QString inputBox(const QString& prompt, const QString& title, const QString& proposed) override;
    QString saveFileName(const QString& title, const QString& defaultExtension,
                         const QString& suggestedName) override;

    // The width a box needs for its title not to be cut in the title bar.
    static int titleRoom(const QString& title, const QWidget& box);

    // The save dialog of the log saves, which append to the file chosen.
    static void prepareSaveDialog(QFileDialog& dialog, const QString& defaultExtension,
                                  const QString& suggestedName);
};
