#pragma once

#include "common/DialogService.h"

#include <QPointer>

class ProgressWindow;

// Every box of the main window goes through this: while a message, input or
// save-file box is open, the progress window (which stays on top of the main
// window) steps aside, so the box is never hidden under it and its stale step
// ("Saving RCON output...") does not make the program look stuck. It comes
// back afterwards if it still has a step to show.
class BoxesOverProgress final : public DialogService
{
public:
    explicit BoxesOverProgress(DialogService& boxes);
    void setProgressWindow(ProgressWindow* progress) { m_progress = progress; }

    Answer msgBox(const QString& text, Buttons buttons, Icon icon, const QString& title) override;
    QString inputBox(const QString& prompt, const QString& title, const QString& proposed) override;
    QString saveFileName(const QString& title, const QString& defaultExtension,
                         const QString& suggestedName) override;

private:
    // Hides the progress window for its lifetime.
    class StepAside;

    DialogService& m_boxes;
    QPointer<ProgressWindow> m_progress;
};
