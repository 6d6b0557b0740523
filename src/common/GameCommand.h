#pragma once

#include <QString>
#include <QStringView>

// Console commands as the game server reads them.
namespace GameCommand {

// The game does not run a command line of this many bytes or more: it answers
// with nothing, which would look like success.
inline constexpr qsizetype kMaxBytes = 1024;

// Every broadcast of the program starts with this: the game's colour codes give
// a yellow name, a cyan version and white text.
inline constexpr QStringView kBroadcastPrefix = u"^3Tallowmere ^5(1.0)> ^7";

// The two forms a setting is sent in: "name value", and name"value" with no
// blank (the server name, the message of the day, the weapon and grenade boxes).
enum class Form
{
    Spaced,
    Quoted
};

QString build(Form form, QStringView name, QStringView value);
inline QString spaced(QStringView name, QStringView value)
{
    return build(Form::Spaced, name, value);
}
inline QString quoted(QStringView name, QStringView value)
{
    return build(Form::Quoted, name, value);
}

// The game reads one line of an rcon datagram: a line feed or NUL ends the
// command there and whatever follows is lost or taken as something else. Text
// going into a command (a typed value, a name, a slot number read back from the
// grid) loses its LF, CR and NUL characters.
QString commandSafe(QStringView text);

// A double quote inside a value sent between double quotes would end the value
// early on the server: such a value cannot reach it intact.
inline bool fitsInQuotes(QStringView value)
{
    return !value.contains(u'"');
}

} // namespace GameCommand
