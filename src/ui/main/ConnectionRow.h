#pragma once

#include "ui/main/ConnectionRowView.h"

#include <QObject>
#include <QStringView>

class DialogService;
class LockableComboBox;
class Outputs;
class PasswordBox;
class QComboBox;
class QPushButton;
class RconLink;
class ServerConnection;
class SharedState;

// The connection row at the top of the main window: the address, port and
// password boxes and the Connect button. It is their one owner: others read
// the boxes through ConnectionRowView. It runs the connect and disconnect
// sequences and shows their outcome: locked boxes and "Disconnect" while
// connected. The Connect button's Tag mirrors the state, "YES" or "NO".
class ConnectionRow : public QObject, public ConnectionRowView
{
    Q_OBJECT

public:
    struct Controls
    {
        LockableComboBox* comserver = nullptr;
        LockableComboBox* comport = nullptr;
        PasswordBox* txtPWD = nullptr;
        QPushButton* cmdconnect = nullptr;
    };

    // The shared services it works with; they outlive it.
    struct Services
    {
        RconLink& link;
        SharedState& state;
        Outputs& outputs;
        DialogService& dialogs;
        ServerConnection& connection;
    };

    ConnectionRow(const Services& services, const Controls& controls, QObject* parent = nullptr);
    ~ConnectionRow() override;

    QString serverText() const override;
    QString portText() const override;
    QString passwordText() const;
    // Fills the three boxes, as a pick from the Saved List or the automatic
    // connect does.
    void setTexts(const QString& server, const QString& port, const QString& password);

    void cmdconnect_Click();
    void connectSequence();
    // The automatic connect when the window opens: quiet, no progress shown,
    // the records kept; the boxes already filled.
    void connectAtStartUp();
    void disconnectSequence();
    // The address and port boxes remember in their drop-down lists what was
    // typed into them during the run.
    void comserver_LostFocus();
    void comport_LostFocus();

Q_SIGNALS:
    // A connection to a new server is about to be made (not at start-up): the
    // records are saved and emptied when the preferences ask for it.
    void newServerComing();

public:
    // The key of the connect's operation on the line.
    static constexpr QStringView kConnectKey = u"connect";

private:
    void showConnected(bool connected);
    void startConnect(bool atStartUp);
    // "Cancel" from the click until the connect ends.
    void showBusy();
    void showIdle();

    Services m_services;
    Controls m_controls;
    bool m_connecting = false;
    // The button's tip when no connect runs.
    QString m_idleTip;
};
