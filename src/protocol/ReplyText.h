#pragma once

#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <optional>

// Reading values out of the text the server printed. The text is a command's
// answer as its caller receives it (RconLink::Reply::text): "print" headers
// removed, line feeds and blanks as sent, so a value keeps the runs of blanks
// a server name or a MOTD is laid out with, and is sent back unchanged.
namespace ReplyText {

// The quoted value that follows the first occurrence of `name` (any case, also
// inside a longer name). Empty when the name does not occur; nullopt when it
// occurs but no pair of double quotes follows it.
std::optional<QString> dvarValue(QStringView buffer, QStringView name);

// The quoted value on the line of a dvarlist answer that lists the dvar named
// exactly `name` (any case). The game lists its dvars in the reverse of their
// registration, so a longer name that begins with this one often comes first
// (scr_allow_enfieldsniper before scr_allow_enfield), and the value after the
// first occurrence of the shorter name is the longer one's. Here a name counts
// only as a whole word followed by blanks and the quoted value. Empty when no
// line lists the dvar; nullopt when its line holds no pair of double quotes.
std::optional<QString> listedValue(QStringView buffer, QStringView name);
// Whether a line of the dvarlist answer lists the dvar named exactly `name`,
// whatever its value: tells a dvar whose value is empty from one the answer
// does not hold (a datagram of it lost, or a server without that dvar).
bool listsDvar(QStringView buffer, QStringView name);

// The value of `key` in a backslash-separated info string: from one character
// after the key (its backslash) up to the next backslash or the end of the line.
QString infoValue(QStringView buffer, QStringView key);

// The map named by the "map: " line with which the answer to "status" begins;
// empty when the text does not begin with a whole such line. Nothing else in
// the answer names the map: a player may be called "mapname".
QString statusMap(QStringView reply);

// The configuration files named in an answer to "fdir *.cfg": each loose file of
// the game folder ("/server.cfg") without its "/" and its extension. Files inside
// archives have no "/" and are left out.
struct CfgListing
{
    bool hasLineFeed = false;
    QStringList names;
};
CfgListing cfgFileNames(QStringView buffer);

// Every datagram the game sends starts with these four bytes; one that does not
// is no answer of the server's, whatever its source address says, and the
// arrival steps drop it before anything else.
bool hasPacketHeader(QByteArrayView datagram);

// The text of one arrived datagram as it joins the reply: the rcon header (four
// 0xFF bytes, "print", a line feed) removed from its start, then with capture on
// every run of spaces made one space, else every line feed made CR LF. The same
// bytes further on are text the server printed and stay; so does another header
// (the status query's "statusResponse", which its readers skip).
QString arrivedText(QByteArrayView datagram, bool capture);

} // namespace ReplyText
