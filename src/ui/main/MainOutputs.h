#pragma once

#include "link/LiveLog.h"
#include "link/Outputs.h"
#include "link/SecretMask.h"

#include <QPointer>
#include <QStringList>
#include <QTimer>

#include <functional>

class ProgressWindow;
class QColor;
class QFont;
class QListWidget;
class QPlainTextEdit;

// The response pane's one style: the server's text light yellow, bold, 10 pt
// and of fixed pitch (so its tables, status and dvarlist, keep their columns)
// on a dark ground in every theme.
namespace PaneStyle {
QColor text();
QColor ground();
QFont font();
} // namespace PaneStyle

// The main window's three records: the response pane, the message log and the
// progress window. The rcon password of the server in use never shows in the
// first two (nor in their saved logs): it and the server's rcon_password value
// are masked. The pane keeps its newest RconLink::PaneKeepChars characters, the
// way a terminal keeps its scrollback.
class MainOutputs final : public Outputs
{
public:
    MainOutputs(QPlainTextEdit* txtoutput, QListWidget* lstmessages, ProgressWindow* progress);

    // The password to mask, read at each addition (the connection row's box).
    void setPasswordSource(std::function<QString()> source) { m_password = std::move(source); }

    // Appends text to the response pane in its light yellow, bold, 10 pt style.
    void AddOutputText(const QString& text) override;
    void AddMessageLog(const QString& text) override;
    void ShowProgress(const QString& text, ProgressMode mode) override;
    void showStep(const QString& text) override;
    // A map load began or ended: the progress window says so ("Loading map
    // mp_toujane…"), shown for the load alone when no step of an operation had
    // it open.
    void mapLoading(bool loading, const QString& note);

    QString paneText() const;
    // Characters the pane has dropped from its start since it was last emptied.
    qint64 droppedChars() const { return m_dropped; }
    // The message log keeps this many lines, the newest, as the pane keeps
    // its newest characters; the log files keep everything.
    static constexpr int MessageLogKeepLines = 10'000;
    // The message log from the newest line (the top) to the oldest.
    QStringList messageLines() const;
    // Lines the message log has dropped from its bottom since it was emptied.
    qint64 droppedMessageLines() const { return m_droppedMessages; }
    void clearPane();
    void clearMessageLog();

    // The records appended to their dated files in these folders as they are
    // shown (empty: not). A record started mid-session first writes what it
    // holds already, the oldest first.
    void setLiveLogs(const QString& paneFolder, const QString& messagesFolder);
    // Whether the record goes to its file as it is shown and, if so, whether
    // everything shown since it was emptied got there: a save of it then has
    // nothing to add.
    const LiveLog& livePane() const { return m_livePane; }
    const LiveLog& liveMessages() const { return m_liveMessages; }
    // The record saved unattended while it goes to its file live: its end is
    // written, and whether the file holds all of it is returned.
    bool endLiveRecord(LogFiles::Record record);

private:
    // A failed live write says so once in the message log, as a failed save does.
    void tellLiveFailure(const LogFiles::Result& result);
    void appendToPane(const QString& text);
    void keepPaneBound();
    QString password() const { return m_password ? m_password() : QString(); }

    QPointer<QPlainTextEdit> m_output;
    QPointer<QListWidget> m_messages;
    qint64 m_droppedMessages = 0;
    QPointer<ProgressWindow> m_progress;
    std::function<QString()> m_password;
    // Holds back what may be the start of a password cut between datagrams.
    SecretMask m_paneMask;
    // Lets held text out once nothing more has come for a moment.
    QTimer m_flush;
    qint64 m_dropped = 0;
    bool m_loadShown = false;
    QString m_loadNote;
    LiveLog m_livePane{LogFiles::Record::Rcon};
    LiveLog m_liveMessages{LogFiles::Record::Messages};
};
