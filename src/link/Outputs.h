#pragma once

#include "common/ProgressMode.h"

#include <QString>

// The three places where outcomes are shown: the response pane with the
// server's answers, the time-stamped message log with one line per action,
// and the progress window with the steps of a longer operation. The main
// window implements it; tests record what reaches it.
class Outputs
{
public:
    virtual ~Outputs() = default;

    // Appends text to the response pane.
    virtual void AddOutputText(const QString& text) = 0;
    // "Time: " + time of day + " " + text, at the top of the message log.
    virtual void AddMessageLog(const QString& text) = 0;
    // An empty text hides the progress window, whatever the mode.
    virtual void ShowProgress(const QString& text, ProgressMode mode) = 0;
    // What the running operation does now ("command 3 of 21: ..."), under the
    // progress window's steps; empty: nothing to tell.
    virtual void showStep(const QString& text) { static_cast<void>(text); }
};
