// Feeds arbitrary text to the query-mode parse as if it were the answer to
// "getstatus" in the reply buffer: it must end on its own, never fail, and
// give each player line at most one row.
#include "common/Cp1252.h"
#include "players/PlayerGrid.h"
#include "players/QueryReply.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString text = Cp1252::decode(QByteArrayView(data, static_cast<qsizetype>(size)));
    const QueryReply reply = parseQueryReply(text);

    if (reply.outcome == QueryOutcome::NoPlayers && !reply.rows.isEmpty()) {
        std::abort();
    }
    // Player lines start after the second line feed; the last may lack its own.
    if (reply.rows.size() > qMax<qsizetype>(0, text.count(u'\n') - 1)) {
        std::abort();
    }
    for (const QueryRow& row : reply.rows) {
        if (row.name.contains(u'"') || row.name.contains(u'\n') || row.score.contains(u' ') ||
            row.score.contains(u'\n') || row.ping.contains(u' ') || row.ping.contains(u'\n')) {
            std::abort();
        }
        if (PlayerGrid::queryRowText(row, false).split(u'\t').size() != PlayerGrid::ColumnCount) {
            std::abort();
        }
    }
    return 0;
}
