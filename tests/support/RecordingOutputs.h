#pragma once

#include "link/Outputs.h"

#include <QPair>
#include <QStringList>

// Outputs that keep what reaches them, for tests of parts without a window.
class RecordingOutputs final : public Outputs
{
public:
    void AddOutputText(const QString& text) override { pane += text; }
    void AddMessageLog(const QString& text) override { log.append(text); }
    void ShowProgress(const QString& text, ProgressMode mode) override
    {
        progress.append({text, mode});
        if (text.isEmpty()) {
            progressText.clear();
        } else if (mode == ProgressMode::Replace || progressText.isEmpty()) {
            progressText = text;
        } else {
            progressText += u'\n' + text;
        }
    }

    QString pane;
    // Oldest first (the window shows the newest on top).
    QStringList log;
    QList<QPair<QString, ProgressMode>> progress;
    // What the progress window shows now; empty when hidden.
    QString progressText;
};
