#pragma once

#include <QString>

class Clock;
class CommandRunner;
class ConnectionRowView;
class DialogService;
class IniFile;
class Outputs;
class PasswordProtector;
class RconLink;
class ServerConnection;
class SharedState;

// What the main window hands to each tab and secondary window it builds: the
// shared logic objects, never its widgets. The main window owns all of them
// for the whole run.
struct TabContext
{
    RconLink& link;
    SharedState& state;
    Outputs& outputs;
    DialogService& dialogs;
    const Clock& clock;
    CommandRunner& runner;
    ServerConnection& connection;
    const ConnectionRowView& row;
    // The settings file (fixed at start-up in the working folder) and what
    // keeps its passwords.
    IniFile& ini;
    PasswordProtector& protector;
    // Where the logs, the player list and the settings file are written.
    QString workDir;
};
