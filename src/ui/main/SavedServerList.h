#pragma once

#include "settings/SavedServers.h"

#include <QObject>

class PasswordBox;
class QComboBox;
class QListWidget;
class Session;

// The Saved List beside the tabs, with the hidden list of passwords at the same
// positions, and the drop-down memories of the address and port boxes.
class SavedServerList : public QObject
{
    Q_OBJECT

public:
    struct Controls
    {
        QComboBox* comserver = nullptr;
        QComboBox* comport = nullptr;
        PasswordBox* txtPWD = nullptr;
        QListWidget* lstservers = nullptr;
        QListWidget* lstrcon = nullptr;
    };

    SavedServerList(Session& session, const Controls& controls, QObject* parent = nullptr);

    // Read at load and written back at unload. A failed write has shown its box.
    void load();
    bool write();

    void Saveserver_Click();
    void removeserver_Click();
    void lstservers_Click();
    void comserver_LostFocus();
    void comport_LostFocus();

    int SavedServerCount() const { return m_servers.savedServerCount(); }

private:
    void showList();
    static void remember(QComboBox* box);

    Session& m_session;
    Controls m_controls;
    SavedServers m_servers;
};
