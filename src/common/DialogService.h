#pragma once

#include <QString>

// Every modal box of the program goes through one service: the desktop shows
// real message, input and save-file boxes, tests script the answers and record
// what was shown. Lines of a box's text are separated by CR or LF.
class DialogService
{
public:
    enum class Icon
    {
        None,
        Exclamation,
        Question,
        Information
    };
    enum class Buttons
    {
        Ok,
        OkCancel,
        YesNo
    };
    enum class Answer
    {
        Ok,
        Cancel,
        Yes,
        No
    };

    virtual ~DialogService() = default;

    virtual Answer msgBox(const QString& text, Buttons buttons, Icon icon,
                          const QString& title) = 0;
    // The typed text; empty when cancelled.
    virtual QString inputBox(const QString& prompt, const QString& title,
                             const QString& proposed) = 0;
    // The chosen file name; empty when cancelled.
    virtual QString saveFileName(const QString& title, const QString& defaultExtension,
                                 const QString& suggestedName) = 0;
};
