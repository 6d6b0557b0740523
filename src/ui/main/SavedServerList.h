#pragma once

#include "settings/SavedServers.h"

#include <QObject>

#include <optional>

class ConnectionRow;
class DialogService;
class IniFile;
class PasswordProtector;
class QListWidget;
class SharedState;

// The Saved List beside the tabs, with the hidden list of passwords at the same
// positions. A pick fills the connection row.
class SavedServerList : public QObject
{
    Q_OBJECT

public:
    struct Controls
    {
        QListWidget* lstservers = nullptr;
        QListWidget* lstrcon = nullptr;
    };

    // The shared services it works with; they outlive it.
    struct Services
    {
        SharedState& state;
        DialogService& dialogs;
        IniFile& ini;
        PasswordProtector& protector;
    };

    SavedServerList(const Services& services, ConnectionRow& row, const Controls& controls,
                    QObject* parent = nullptr);

    // Read at load; written at each change (a save, a removal, a label) and
    // again at unload. A failed write has shown its box.
    void load();
    // The whole list, or only entry `entry`'s keys.
    bool write(std::optional<int> entry = std::nullopt);

    void Saveserver_Click();
    void removeserver_Click();
    void lstservers_Click();

    // The saved password of this address (any letter case) and port, if the
    // server is on the list.
    std::optional<QString> savedPassword(const QString& server, const QString& port) const;

    int SavedServerCount() const { return m_servers.savedServerCount(); }

    const SavedServers& servers() const { return m_servers; }
    // The user's label of entry `index`, written with the list at once.
    void setLabel(int index, const QString& label);
    // Entry `index` picked as a click on it does, then Connect pressed. Nothing
    // while connected: the row is locked then, and a pick does nothing.
    void connectTo(int index);
    // The same, after a disconnect from the server connected to, if any.
    void switchTo(int index);

Q_SIGNALS:
    // The entries were read.
    void listChanged();
    // One entry was saved (at the end of the list) or removed.
    void entryAdded(int index);
    void entryRemoved(int index);

private:
    // The whole list shown again (at load); a save or a removal changes only
    // its own entry, so that a long list is not rebuilt.
    void showList();
    void showAdded();
    void showRemoved(int index);

    Services m_services;
    ConnectionRow& m_row;
    Controls m_controls;
    SavedServers m_servers;
};
