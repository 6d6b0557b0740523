#pragma once

#include "link/RconLink.h"

#include <QCoroTask>
#include <QString>
#include <QStringList>

// The server's own log settings, read over rcon, and what they mean for
// reading its log: the file's path, and whether it logs at all or late.
namespace LogSetupCheck {

struct Values
{
    bool answered = false;
    QString log;      // g_log: the file's name, empty for no log
    QString logSync;  // g_logsync: "1" writes each line at once
    QString homePath; // fs_homepath
    QString basePath; // fs_basepath
    QString game;     // fs_game: "mods/awe", empty for main
};

struct Advice
{
    // The file on the server's own disk: <home or base>/<fs_game or main>/<g_log>.
    QString serverPath;
    // The path as a host's FTP login usually shows it: from the game's folder
    // down (hosts give the game's folder as the top of the login).
    QString proposedPath;
    bool logsNothing = false;
    bool buffered = false;
    // One sentence a finding, for the dialog.
    QStringList findings;
};

// Pure: what the values say.
Advice advise(const Values& values);

// Reads the five dvars, one command each.
[[nodiscard]] QCoro::Task<Values> read(RconLink& link);
// "g_logsync 1": the server writes each line as it happens.
[[nodiscard]] QCoro::Task<bool> setLogSync(RconLink& link);

} // namespace LogSetupCheck
