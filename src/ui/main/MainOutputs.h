#pragma once

#include "link/Outputs.h"

#include <QPointer>
#include <QStringList>

class ProgressWindow;
class QListWidget;
class QPlainTextEdit;

// The main window's three records: the response pane, the message log and the
// progress window.
class MainOutputs final : public Outputs
{
public:
    MainOutputs(QPlainTextEdit* txtoutput, QListWidget* lstmessages, ProgressWindow* progress);

    // Appends text to the response pane in its light yellow, bold, 10 pt style.
    void AddOutputText(const QString& text) override;
    void AddMessageLog(const QString& text) override;
    void ShowProgress(const QString& text, ProgressMode mode) override;

    QString paneText() const;
    // The message log from the newest line (the top) to the oldest.
    QStringList messageLines() const;
    void clearPane();
    void clearMessageLog();

private:
    QPointer<QPlainTextEdit> m_output;
    QPointer<QListWidget> m_messages;
    QPointer<ProgressWindow> m_progress;
};
