#pragma once

#include <QString>
#include <QStringView>

#include <optional>

// What an admin does on several servers at once, and the one console command it
// sends to each of them.
struct FleetAction
{
    enum class Kind
    {
        Command,    // a typed rcon command, sent as typed
        Say,        // a text for the players
        Exec,       // runs a configuration file of the server's
        RestartMap, // map_restart
        NextMap,    // map_rotate
        LoadMap,    // map <name>
    };

    Kind kind = Kind::Command;
    // The command, the text, the file or the map; nothing for a restart or the next map.
    QString argument;

    bool operator==(const FleetAction&) const = default;

    // Whether the action needs an argument.
    static bool takesArgument(Kind kind);
    // The word kept in the settings file and on the command line ("say", "exec", ...).
    static QString word(Kind kind);
    static std::optional<Kind> kindOfWord(QStringView word);
    // What the results window and the task list call it ("Say", "Load map").
    static QString caption(Kind kind);

    // The console line, or nullopt with `why` set when it cannot be sent: an empty
    // argument, a file or map name that is not a plain name (a blank, a quote or a
    // semicolon would make it a second command), a line the game would not run.
    std::optional<QString> command(QString* why = nullptr) const;
    // "Say: Restart in 5 minutes", "Restart map".
    QString describe() const;
};
