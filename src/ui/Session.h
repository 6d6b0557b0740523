#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

class Clock;
class DialogService;
class ProgressWindow;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class RconLink;

// What the tabs and windows share: the link to the server, the boxes, the clock,
// the flags of the main window and the three places where outcomes are shown.
// The main window owns it and hands it to every part it builds.
class Session : public QObject
{
    Q_OBJECT

public:
    Session(RconLink& link, DialogService& dialogs, const Clock& clock, QObject* parent = nullptr);

    RconLink& link;
    DialogService& dialogs;
    const Clock& clock;

    // Raised for the whole load of the main window.
    bool StartingUp = false;
    // Raised around automatic calls, which then show no dialogs or questions.
    bool Unattended = false;
    // Raised while a feature sends several commands in a row; the timers skip then.
    bool ExchangeBusy = false;

    void attach(QPlainTextEdit* txtoutput, QListWidget* lstmessages, ProgressWindow* progress,
                QPushButton* cmdconnect);

    // Appends text to the response pane in its light yellow, bold, 10 pt style.
    void AddOutputText(const QString& text);
    // "Time: " + time of day + " " + text, at the top of the message log.
    void AddMessageLog(const QString& text);
    void ShowProgress(const QString& text, const QString& mode);
    // The tag of the Connect button reads "YES" while connected.
    bool connected() const;

private:
    QPointer<QPlainTextEdit> m_output;
    QPointer<QListWidget> m_messages;
    QPointer<ProgressWindow> m_progress;
    QPointer<QPushButton> m_connect;
};
