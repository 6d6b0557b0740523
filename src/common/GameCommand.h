#pragma once

#include <QString>
#include <QStringView>

#include <optional>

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

// The engine reads "%" in a command line as ".": a typed value holding one
// would reach the server as another value than the one sent and logged.
inline constexpr QChar kPercent = u'%';

// The first character of a typed value (a server name, a message of the day,
// a join password, a rotation) that cannot reach the server as typed: a double
// quote in a value sent between double quotes (`quoted`), a "%" in any value.
// nullopt when the value goes as typed. Message texts are not values: their
// "%" stays (the placeholders use it).
std::optional<QChar> unsendableIn(QStringView value, bool quoted);

// Whether the engine would end the command line inside `text`: it reads an
// unquoted "//" or "/*" as the start of a comment and drops the rest
// ("say visit http://clan.example" reaches the players as "visit http:").
bool hasUnquotedComment(QStringView text);

// The text of a "say" or "tell" as it goes on the line: as typed, or, when it
// holds an unquoted comment start, between double quotes, which the engine
// takes off before the players see it (a double quote inside becomes a single
// one, which would otherwise end the quotes early).
QString chatText(QStringView text);

} // namespace GameCommand
