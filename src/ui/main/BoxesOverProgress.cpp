/*
 * Each call puts a guard on the stack, then forwards its arguments unchanged to the wrapped
 * service. The guard hides the progress window before the box opens and runs its destructor once
 * the answer is in hand.
 */
#include "ui/main/BoxesOverProgress.h"

#include "ui/windows/ProgressWindow.h"

class BoxesOverProgress::StepAside
{
public:
    explicit StepAside(ProgressWindow* progress)
        : m_progress(progress), m_wasShown(progress && progress->isVisible())
    {
        if (m_wasShown) {
            m_progress->hide();
        }
    }
    ~StepAside()
    {
        // A guard made while the window is already hidden leaves it hidden, so with nested boxes
        // only the outer one brings it back. The QPointer is null if the window was destroyed
        // meanwhile.
        if (m_wasShown && m_progress && !m_progress->text().isEmpty()) {
            m_progress->show();
        }
    }
    StepAside(const StepAside&) = delete;
    StepAside& operator=(const StepAside&) = delete;

private:
    QPointer<ProgressWindow> m_progress;
    bool m_wasShown;
};

BoxesOverProgress::BoxesOverProgress(DialogService& boxes) : m_boxes(boxes) {}

DialogService::Answer BoxesOverProgress::msgBox(const QString& text, Buttons buttons, Icon icon,
                                                const QString& title)
{
    const StepAside aside(m_progress);
    return m_boxes.msgBox(text, buttons, icon, title);
}

QString BoxesOverProgress::inputBox(const QString& prompt, const QString& title,
                                    const QString& proposed)
{
    const StepAside aside(m_progress);
    return m_boxes.inputBox(prompt, title, proposed);
}

QString BoxesOverProgress::saveFileName(const QString& title, const QString& defaultExtension,
                                        const QString& suggestedName)
{
    const StepAside aside(m_progress);
    return m_boxes.saveFileName(title, defaultExtension, suggestedName);
}
