// Text the administrator types that becomes a command: the say and tell texts,
// the placeholders filled into them, and the typed values. Checked: no line end
// reaches a command; a chat text never holds a comment start the engine would
// cut the line at, and keeps every character typed but double quotes; a
// placeholder is filled at its first occurrence only; a typed value is refused
// exactly when it holds a character the server would not keep.
//
// Input: the typed text, NUL, a name (Windows-1252).
#include "common/Cp1252.h"
#include "common/GameCommand.h"
#include "messages/Placeholders.h"
#include "players/PlayerActions.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

using namespace Qt::StringLiterals;

namespace {

void check(bool ok, const char* what)
{
    if (!ok) {
        std::fprintf(stderr, "fuzz_typed_text: %s\n", what);
        std::abort();
    }
}

bool hasLineEnd(QStringView text)
{
    return text.contains(u'\n') || text.contains(u'\r') || text.contains(QChar(0));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArrayView all(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const qsizetype nul = all.indexOf('\0');
    const QString typed = Cp1252::decode(nul < 0 ? all : all.first(nul));
    const QString name = nul < 0 ? QString() : Cp1252::decode(all.sliced(nul + 1));

    const QString safe = GameCommand::commandSafe(typed);
    check(!hasLineEnd(safe), "a line end past commandSafe");
    const QString chat = GameCommand::chatText(safe);
    check(!GameCommand::hasUnquotedComment(chat), "a comment start the engine would cut at");
    QString kept = safe;
    kept.replace(u'"', u'\'');
    QString read = chat;
    read.replace(u'"', u'\'');
    check(chat == safe || read == u'\'' + kept + u'\'', "a chat text changed otherwise");

    const std::optional<QChar> quoted = GameCommand::unsendableIn(typed, true);
    check(quoted.has_value() == (typed.contains(u'%') || typed.contains(u'"')),
          "a quoted value refused wrongly");
    const std::optional<QChar> spaced = GameCommand::unsendableIn(typed, false);
    check(spaced.has_value() == typed.contains(u'%'), "a spaced value refused wrongly");

    const QString filled = PlayerActions::applyPlaceholder(typed, name);
    const qsizetype at = typed.indexOf(u"%P%"_s, 0, Qt::CaseInsensitive);
    if (at < 0) {
        check(filled == typed, "a text without a placeholder changed");
    } else {
        check(filled.first(at) == typed.first(at) && filled.sliced(at).startsWith(name) &&
                  filled.sliced(at + name.size()) == typed.sliced(at + 3),
              "the placeholder not filled at its first occurrence alone");
    }
    const QString sn = Placeholders::fillFirst(typed, Placeholders::kServerName, name);
    check(Placeholders::contains(typed, Placeholders::kServerName) || sn == typed,
          "a message without %SN% changed");

    if (!typed.isEmpty()) {
        const PlayerActions::PrivateMessage m =
            PlayerActions::privateMessage(name, u"3"_s, typed, false);
        check(!hasLineEnd(m.command) && !hasLineEnd(m.logLine), "a line end in a message");
        check(m.command.startsWith(u"tell 3 "_s), "a tell that is not one");
        check(!GameCommand::hasUnquotedComment(m.command), "a tell the engine would cut");
    }
    return 0;
}
