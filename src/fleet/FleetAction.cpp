/*
 * Turns a kind of action and its argument into the one console line to send, or into a reason for
 * refusing it. A single table ties each kind to its word and caption, and the lookups in both
 * directions read it. command() cleans the argument, refuses an empty one where the kind needs it,
 * builds the line for the kind and checks its length last. Nothing is sent from here.
 */
#include "fleet/FleetAction.h"

#include "common/Cp1252.h"
#include "common/GameCommand.h"

#include <array>
#include <utility>

using namespace Qt::StringLiterals;

namespace {

struct KindName
{
    FleetAction::Kind kind;
    QStringView word;
    QStringView caption;
};

// A new kind needs a row here and a larger array size; without the row, entry() gives it the word
// and caption of the first one.
constexpr std::array<KindName, 6> kKinds = {{
    {FleetAction::Kind::Command, u"rcon", u"Rcon command"},
    {FleetAction::Kind::Say, u"say", u"Say"},
    {FleetAction::Kind::Exec, u"exec", u"Exec config"},
    {FleetAction::Kind::RestartMap, u"restart", u"Restart map"},
    {FleetAction::Kind::NextMap, u"next", u"Next map"},
    {FleetAction::Kind::LoadMap, u"map", u"Load map"},
}};

const KindName& entry(FleetAction::Kind kind)
{
    for (const KindName& k : kKinds) {
        if (k.kind == kind) {
            return k;
        }
    }
    return kKinds.front();
}

// A file or map name the server reads as one word: letters, digits and . _ - /.
bool plainName(QStringView name)
{
    // Two dots in a row are refused anywhere, so "a..b" fails as "../a" does, while
    // "configs/war.cfg" passes.
    if (name.isEmpty() || name.contains(u"..")) {
        return false;
    }
    for (const QChar c : name) {
        const bool ok = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') ||
                        (c >= u'0' && c <= u'9') || c == u'_' || c == u'-' || c == u'.' ||
                        c == u'/';
        if (!ok) {
            return false;
        }
    }
    return true;
}

// Lets a caller store the reason and return nullopt in one statement. `why` may be null, and it is
// left untouched when a command is built.
std::optional<QString> refuse(QString* why, const QString& text)
{
    if (why) {
        *why = text;
    }
    return std::nullopt;
}

} // namespace

bool FleetAction::takesArgument(Kind kind)
{
    return kind != Kind::RestartMap && kind != Kind::NextMap;
}

QString FleetAction::word(Kind kind)
{
    return entry(kind).word.toString();
}

// The reverse of word(): "RCON" gives Kind::Command. Blanks are not trimmed, so " say" matches
// nothing.
std::optional<FleetAction::Kind> FleetAction::kindOfWord(QStringView word)
{
    for (const KindName& k : kKinds) {
        if (k.word.compare(word, Qt::CaseInsensitive) == 0) {
            return k.kind;
        }
    }
    return std::nullopt;
}

QString FleetAction::caption(Kind kind)
{
    return entry(kind).caption.toString();
}

std::optional<QString> FleetAction::command(QString* why) const
{
    // Cleaning comes before the empty check, so an argument of only blanks or line breaks counts
    // as empty. Kinds without an argument ignore whatever it holds.
    const QString text = GameCommand::commandSafe(argument).trimmed();
    if (takesArgument(kind) && text.isEmpty()) {
        return refuse(
            why, u"Nothing to send: the %1 is empty"_s.arg(kind == Kind::Say       ? u"text"_s
                                                           : kind == Kind::Exec    ? u"file name"_s
                                                           : kind == Kind::LoadMap ? u"map name"_s
                                                                                   : u"command"_s));
    }
    QString line;
    switch (kind) {
    case Kind::Command:
        line = text;
        break;
    case Kind::Say: {
        // A semicolon would end the say and start a command of its own: the text goes
        // between double quotes then, as chatText does for a comment start.
        QString said = GameCommand::kBroadcastPrefix.toString() + text;
        // Double quotes inside become single ones, since one would end the quoted text early: the
        // typed text `gg; "bye"` goes out as `gg; 'bye'` after the prefix, all between double
        // quotes. Text without a semicolon is left to chatText, which adds quotes only for a
        // comment start.
        if (said.contains(u';')) {
            said.replace(u'"', u'\'');
            line = u"say \""_s + said + u'"';
        } else {
            line = u"say "_s + GameCommand::chatText(said);
        }
        break;
    }
    case Kind::Exec:
        // The name goes on the line unquoted, so a blank or a semicolon in it would change what
        // the server reads; plainName refuses both.
        if (!plainName(text)) {
            return refuse(why, u"Not a file name: %1"_s.arg(text));
        }
        line = u"exec "_s + text;
        break;
    case Kind::LoadMap:
        if (!plainName(text)) {
            return refuse(why, u"Not a map name: %1"_s.arg(text));
        }
        line = u"map "_s + text;
        break;
    case Kind::RestartMap:
        line = u"map_restart"_s;
        break;
    case Kind::NextMap:
        line = u"map_rotate"_s;
        break;
    }
    // The finished line is measured, prefix and quotes included, in encoded bytes. With the 64
    // added, 959 bytes pass and 960 are refused, as 960 + 64 reaches 1024.
    if (Cp1252::encode(line).size() + 64 >= GameCommand::kMaxBytes) {
        return refuse(why, u"The command is too long for the game"_s);
    }
    return line;
}

QString FleetAction::describe() const
{
    if (!takesArgument(kind)) {
        return caption(kind);
    }
    // Shows the argument as it was given, without the cleaning, prefix or quotes that command()
    // applies.
    return caption(kind) + u": "_s + argument;
}
