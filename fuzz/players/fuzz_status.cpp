// Feeds arbitrary text to the "status" parse as if it had been collected in
// the reply buffer, and checks what every parsed row must look like.
#include "common/Cp1252.h"
#include "players/PlayerGrid.h"
#include "players/StatusReply.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString text = Cp1252::decode(QByteArrayView(data, static_cast<qsizetype>(size)));
    const StatusReply reply = parseStatusReply(text);

    if (reply.outcome == StatusOutcome::NoPlayers && !reply.rows.isEmpty()) {
        std::abort();
    }
    // Every row is one line of the text.
    if (reply.rows.size() > text.count(u'\n')) {
        std::abort();
    }
    for (const StatusRow& row : reply.rows) {
        const QString words[] = {row.num,     row.score,   row.ping,  row.guid,
                                 row.lastmsg, row.address, row.qport, row.rate};
        // ioquake3's table has no guid, lastmsg or qport: all three empty, or none.
        const bool quake3 = row.guid.isEmpty() && row.lastmsg.isEmpty() && row.qport.isEmpty();
        for (const QString& w : words) {
            const bool mayBeEmpty =
                quake3 && (&w == &words[3] || &w == &words[4] || &w == &words[6]);
            if ((w.isEmpty() && !mayBeEmpty) || w.contains(u' ') || w.contains(u'\n')) {
                std::abort();
            }
        }
        // The game ends every name with "^7" (ioquake3 puts its "^7" before
        // the address); the blanks in it are kept as sent.
        if (row.name.contains(u'\n') || (!quake3 && !row.name.endsWith(u"^7"))) {
            std::abort();
        }
        if (row.cleanName().size() > row.name.size()) {
            std::abort();
        }
        if (PlayerGrid::statusRowText(row, true).split(u'\t').size() != PlayerGrid::ColumnCount) {
            std::abort();
        }
    }
    return 0;
}
