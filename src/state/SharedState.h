#pragma once

#include "common/RaisedFlag.h"
#include "settings/Options.h"

#include <QObject>
#include <QString>

#include <utility>

// What every part of the program shares for the whole run: whether a server
// is connected (and which), the flags of the main window and the options. The
// tabs learn that a connection was made or ended from its signals; none of them
// asks another for it.
class SharedState : public QObject
{
    Q_OBJECT

public:
    explicit SharedState(QObject* parent = nullptr) : QObject(parent) {}

    // Raised for the whole load of the main window.
    bool StartingUp() const { return m_startingUp; }
    // Raised around automatic calls, which then show no dialogs or questions.
    bool Unattended() const { return m_unattended; }
    // Each raises its flag until the returned one goes out of scope.
    RaisedFlag raiseStartingUp() { return RaisedFlag(m_startingUp); }
    RaisedFlag raiseUnattended() { return RaisedFlag(m_unattended); }

    // The options as read at load and changed by the preferences since.
    const Options& options() const { return m_options; }
    // Emits optionsChanged() when the new options differ.
    void setOptions(const Options& options);
    // Changes some of the options in place, then as setOptions.
    template <typename Change> void changeOptions(Change&& change)
    {
        Options next = m_options;
        std::forward<Change>(change)(next);
        setOptions(next);
    }

    bool connected() const { return m_connected; }
    // The server of the connection, as the connection row held it when the
    // connection was made; empty while not connected.
    const QString& server() const { return m_server; }
    const QString& port() const { return m_port; }

    // The connect sequence has made the connection; emits connectionMade().
    void setConnected(const QString& server, const QString& port);
    // Emits connectionEnded() when a connection ends.
    void setDisconnected();

Q_SIGNALS:
    void connectionMade();
    void connectionEnded();
    void optionsChanged();

private:
    Options m_options;
    bool m_startingUp = false;
    bool m_unattended = false;
    bool m_connected = false;
    QString m_server;
    QString m_port;
};
