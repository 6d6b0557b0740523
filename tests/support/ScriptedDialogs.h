#pragma once

#include "common/DialogService.h"

#include <QList>
#include <QQueue>
#include <QString>
#include <QStringList>

#include <functional>
#include <utility>

// The dialog service of the tests: every box is recorded, answers come from a
// queue of expected boxes, and a box nobody expected is recorded as unexpected
// (the fixture fails the test on it in cleanup()).
class ScriptedDialogs final : public DialogService
{
public:
    struct Box
    {
        QString title;
        QString text;
        Icon icon = Icon::None;
        Buttons buttons = Buttons::Ok;
    };

    // The next box must have this title; it is answered with `answer`.
    void expect(const QString& title, Answer answer = Answer::Ok);
    // Any number of boxes with this title, whenever they come, get `answer`.
    void allow(const QString& title, Answer answer = Answer::Ok);
    // The next input box gets this text (empty = cancelled).
    void expectInput(const QString& text);
    // The next save dialog gets this file name (empty = cancelled).
    void expectSaveFile(const QString& path);

    // Runs while each message or input box is open, before it is answered, the
    // way the event loop runs under a real modal box: a test lets timers tick
    // or datagrams arrive there. Boxes shown meanwhile nest inside this one.
    using WhileOpen = std::function<void(const Box& box)>;
    void setWhileOpen(WhileOpen hook) { m_whileOpen = std::move(hook); }
    // Boxes open at this moment, and the most that were open at once.
    int openNow() const { return m_openNow; }
    int mostOpen() const { return m_mostOpen; }

    Answer msgBox(const QString& text, Buttons buttons, Icon icon, const QString& title) override;
    QString inputBox(const QString& prompt, const QString& title, const QString& proposed) override;
    QString saveFileName(const QString& title, const QString& defaultExtension,
                         const QString& suggestedName) override;

    const QList<Box>& boxes() const { return m_boxes; }
    // Titles of the boxes shown so far, in order.
    QStringList titles() const;
    const QStringList& unexpected() const { return m_unexpected; }
    // Expected boxes that were never shown.
    int pending() const { return static_cast<int>(m_answers.size()); }
    // The texts the input boxes proposed, in order.
    const QStringList& proposedTexts() const { return m_proposed; }
    // Suggested names the save dialogs were given.
    const QStringList& suggestedNames() const { return m_suggested; }

    void reset();

private:
    QQueue<QPair<QString, Answer>> m_answers;
    QList<QPair<QString, Answer>> m_allowed;
    QQueue<QString> m_inputs;
    QQueue<QString> m_saveFiles;
    QList<Box> m_boxes;
    QStringList m_unexpected;
    QStringList m_suggested;
    QStringList m_proposed;
    WhileOpen m_whileOpen;
    int m_openNow = 0;
    int m_mostOpen = 0;

    Answer answerFor(const QString& text, Buttons buttons, Icon icon, const QString& title);
    // A copy of the box: boxes shown while it is open grow the list.
    void holdOpen(Box box);
};
