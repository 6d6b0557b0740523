// What the program reads out of a server's short answers: the verdict on a
// kick, ban, temporary ban or private message, the log line it leads to, the
// connect's refusal check, the dvar line a value is read from, the map line.
// Checked: a refusal is one trimmed line of the answer; a kick is read only from
// a kick line of the slot acted on, and its name is that line's; a temporary
// ban that only kicked is told only for a temporary ban; no log line holds a
// line end; a listed value is text of the answer without quotes or line ends.
//
// Input: one byte of action and slot, one byte of name length, the name, then
// the answer (Windows-1252).
#include "common/Cp1252.h"
#include "link/ServerConnection.h"
#include "players/PlayerActions.h"
#include "protocol/ReplyText.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

using namespace Qt::StringLiterals;
using PlayerActions::Action;
using PlayerActions::Verdict;

namespace {

void check(bool ok, const char* what)
{
    if (!ok) {
        std::fprintf(stderr, "fuzz_answers: %s\n", what);
        std::abort();
    }
}

bool hasLineEnd(const QString& text)
{
    return text.contains(u'\n') || text.contains(u'\r') || text.contains(QChar(0));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 2) {
        return 0;
    }
    const Action action = Action(data[0] % 4);
    const QString num = QString::number((data[0] >> 2) % 64);
    const std::size_t length = qMin<std::size_t>(data[1], size - 2);
    const QString name = Cp1252::decode(
        QByteArrayView(reinterpret_cast<const char*>(data + 2), static_cast<qsizetype>(length)));
    const QString answer =
        Cp1252::decode(QByteArrayView(reinterpret_cast<const char*>(data + 2 + length),
                                      static_cast<qsizetype>(size - 2 - length)));

    const PlayerActions::ServerVerdict verdict = PlayerActions::judgeAnswer(action, num, answer);
    switch (verdict.verdict) {
    case Verdict::Refused:
        check(!verdict.serverText.isEmpty() && answer.contains(verdict.serverText),
              "a refusal not from the answer");
        check(verdict.serverText.trimmed() == verdict.serverText && !hasLineEnd(verdict.serverText),
              "a refusal not one trimmed line");
        break;
    case Verdict::KickedOnly:
        check(action == Action::TempBan, "kicked only, not for a temporary ban");
        [[fallthrough]];
    case Verdict::Done:
        check(action != Action::Message, "a private message read as a kick");
        check(answer.contains(num + u':' + verdict.kickedName + u" EXE_PLAYERKICKED"_s),
              "a kick not read from the slot's kick line");
        break;
    case Verdict::Unknown:
        check(verdict.serverText.isEmpty() && verdict.kickedName.isEmpty(), "an unknown with text");
        break;
    }
    const QString line = PlayerActions::doneLogLine(action, name, verdict);
    check(!hasLineEnd(line), "a log line with a line end");
    check(line.isEmpty() ==
              (verdict.verdict == Verdict::Refused || verdict.verdict == Verdict::Unknown),
          "a log line for nothing done");
    check(!hasLineEnd(PlayerActions::refusedLogLine(action, name, verdict.serverText)),
          "a refusal log line with a line end");
    if (answer.startsWith(u"Invalid password.\n"_s)) {
        check(ServerConnection::passwordRefused(answer), "a refused password taken");
    }

    if (const std::optional<QString> value = ReplyText::listedValue(answer, name)) {
        check(!value->contains(u'"') && !value->contains(u'\n'), "a value past its quotes");
        check(value->isEmpty() || answer.contains(*value), "a value not in the answer");
    }
    const QString map = ReplyText::statusMap(answer);
    check(!map.contains(u'\n') && !map.endsWith(u'\r') &&
              (map.isEmpty() || answer.startsWith(u"map: "_s + map)),
          "a map not from the first line");
    return 0;
}
