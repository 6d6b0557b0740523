#pragma once

#include "common/DialogService.h"

#include <QList>
#include <QQueue>
#include <QString>
#include <QStringList>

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
};
