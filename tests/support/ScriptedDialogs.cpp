/*
 * Stands in for real dialogs by recording each request and answering at once from what the test
 * queued. Message boxes are matched by title, while input and save dialogs simply take the next
 * queued text. Requests without a prepared answer are noted as unexpected and get a cautious
 * reply, so the code under test keeps running. Message and input boxes also pass through
 * holdOpen(), where the test's hook can cause further boxes.
 */
#include "support/ScriptedDialogs.h"

using namespace Qt::StringLiterals;

void ScriptedDialogs::holdOpen(Box box)
{
    // A box shown from the hook comes through here again, so the count goes to 2 and back to 1,
    // while m_mostOpen stays at 2.
    ++m_openNow;
    m_mostOpen = qMax(m_mostOpen, m_openNow);
    if (m_whileOpen) {
        // A copy: the hook may replace itself.
        const WhileOpen hook = m_whileOpen;
        hook(box);
    }
    --m_openNow;
}

void ScriptedDialogs::expect(const QString& title, Answer answer)
{
    m_answers.enqueue({title, answer});
}

void ScriptedDialogs::allow(const QString& title, Answer answer)
{
    m_allowed.append({title, answer});
}

void ScriptedDialogs::expectInput(const QString& text)
{
    m_inputs.enqueue(text);
}

void ScriptedDialogs::expectSaveFile(const QString& path)
{
    m_saveFiles.enqueue(path);
}

DialogService::Answer ScriptedDialogs::msgBox(const QString& text, Buttons buttons, Icon icon,
                                              const QString& title)
{
    // The answer is taken before the hook runs, so boxes nested in this one use the queue entries
    // after it.
    const Answer answer = answerFor(text, buttons, icon, title);
    holdOpen(Box{title, text, icon, buttons});
    return answer;
}

DialogService::Answer ScriptedDialogs::answerFor(const QString& text, Buttons buttons, Icon icon,
                                                 const QString& title)
{
    m_boxes.append({title, text, icon, buttons});
    // Only the head is compared. With A then B expected, showing B first leaves both pending and
    // falls through to the allowed titles.
    if (!m_answers.isEmpty() && m_answers.head().first == title) {
        return m_answers.dequeue().second;
    }
    // Allowed entries are not used up, and the first with a matching title wins.
    for (const auto& allowed : m_allowed) {
        if (allowed.first == title) {
            return allowed.second;
        }
    }
    m_unexpected.append(title + u": "_s + text);
    // An unexpected box takes its cautious answer.
    switch (buttons) {
    case Buttons::OkCancel:
        return Answer::Cancel;
    case Buttons::YesNo:
        return Answer::No;
    case Buttons::Ok:
        break;
    }
    return Answer::Ok;
}

QString ScriptedDialogs::inputBox(const QString& prompt, const QString& title,
                                  const QString& proposed)
{
    m_proposed.append(proposed);
    m_boxes.append({title, prompt, Icon::None, Buttons::OkCancel});
    if (m_inputs.isEmpty()) {
        m_unexpected.append(u"input box "_s + title);
        holdOpen(m_boxes.constLast());
        return QString();
    }
    const QString typed = m_inputs.dequeue();
    // Nothing was recorded since the append above, so the last box is still this one.
    holdOpen(m_boxes.constLast());
    return typed;
}

QString ScriptedDialogs::saveFileName(const QString& title, const QString& defaultExtension,
                                      const QString& suggestedName)
{
    // Save dialogs skip holdOpen(): the hook does not run and the open counts stay as they are.
    Q_UNUSED(defaultExtension);
    m_suggested.append(suggestedName);
    m_boxes.append({title, suggestedName, Icon::None, Buttons::OkCancel});
    if (m_saveFiles.isEmpty()) {
        m_unexpected.append(u"save dialog "_s + title);
        return QString();
    }
    return m_saveFiles.dequeue();
}

QStringList ScriptedDialogs::titles() const
{
    QStringList out;
    for (const Box& box : m_boxes) {
        out.append(box.title);
    }
    return out;
}

void ScriptedDialogs::reset()
{
    // m_openNow is left alone, because a box still open counts itself down when its hook returns.
    m_answers.clear();
    m_allowed.clear();
    m_inputs.clear();
    m_saveFiles.clear();
    m_boxes.clear();
    m_unexpected.clear();
    m_suggested.clear();
    m_whileOpen = nullptr;
    m_mostOpen = 0;
    m_proposed.clear();
}
