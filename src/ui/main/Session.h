#pragma once

#include "settings/Options.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <memory>

class Clock;
class DialogService;
class IniFile;
class PasswordProtector;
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
    // keyFolder: where the key that protects stored passwords lives.
    Session(RconLink& link, DialogService& dialogs, const Clock& clock, const QString& keyFolder,
            QObject* parent = nullptr);
    ~Session() override;

    RconLink& link;
    DialogService& dialogs;
    const Clock& clock;

    // Raised for the whole load of the main window.
    bool StartingUp = false;
    // Raised around automatic calls, which then show no dialogs or questions.
    bool Unattended = false;
    // Raised while a feature sends several commands in a row; the timers skip then.
    bool ExchangeBusy = false;

    // The options as read at load and changed by the preferences since.
    Options options;
    // The settings file, fixed at load (IniPath), and what keeps its passwords.
    IniFile* ini() const { return m_ini.get(); }
    PasswordProtector& protector() const { return *m_protector; }
    void openSettings(const QString& iniPath);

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
    std::unique_ptr<PasswordProtector> m_protector;
    std::unique_ptr<IniFile> m_ini;
    QPointer<QPlainTextEdit> m_output;
    QPointer<QListWidget> m_messages;
    QPointer<ProgressWindow> m_progress;
    QPointer<QPushButton> m_connect;
};
