#pragma once

#include <optional>

// The commands that run without a window, for scripts and cron:
//   tallowmere rcon [--server LABEL|HOST:PORT]... [--all] [--json] [--timeout S]
//                   [--password-file FILE | --password-stdin] [--dir FOLDER] -- COMMAND...
//   tallowmere status [--server LABEL|HOST:PORT]... [--all] [--json] [--timeout S] [--dir FOLDER]
// They read the Saved List of the settings file as the window does (its passwords
// opened with the same key) and talk to each server through a link and a line of
// its own. Returns the exit code when the command line names one of them, nothing
// otherwise. Exit codes: 0 every server answered, 1 a usage error, 2 a server did
// not answer, 3 a password was refused or none was saved.
std::optional<int> runScriptCommand(int argc, char** argv);
