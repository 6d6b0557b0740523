// The status reader on a table cut into the game's datagrams, through the
// link's arrival steps, whole and with each datagram lost in turn. Checked: the
// rows read are well formed, one slot once; a table read whole reads the same
// as sent however the datagrams cut it; with a datagram of the table lost, no
// more rows than the whole are read and none has a slot the whole does not list
// (a piece of a row never passes for a row of its own).
//
// Input: one byte of cut size (0 = the game's 1294 bytes, else 1 to 255), then
// the text of the answer (Windows-1252).
#include "players/StatusReply.h"
#include "protocol/ReplyText.h"

#include <QSet>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

void check(bool ok, const char* what)
{
    if (!ok) {
        std::fprintf(stderr, "fuzz_status_cuts: %s\n", what);
        std::abort();
    }
}

QList<QByteArray> datagrams(const QByteArray& text, qsizetype cut)
{
    QList<QByteArray> out;
    for (qsizetype at = 0; at < text.size(); at += cut) {
        out.append(QByteArray(4, '\xff') + "print\n" + text.mid(at, cut));
    }
    return out;
}

StatusReply read(const QList<QByteArray>& pieces, bool capture)
{
    QString reply;
    for (const QByteArray& d : pieces) {
        reply += ReplyText::arrivedText(d, capture);
    }
    return parseStatusReply(reply);
}

QSet<QString> slotsOf(const StatusReply& reply)
{
    QSet<QString> slots;
    for (const StatusRow& row : reply.rows) {
        check(!slots.contains(row.num), "a slot read twice");
        slots.insert(row.num);
        const QString fields[] = {row.num,     row.score,   row.ping,  row.guid,
                                  row.lastmsg, row.address, row.qport, row.rate};
        for (const QString& f : fields) {
            check(!f.isEmpty() && !f.contains(u' ') && !f.contains(u'\n') && !f.contains(u'\r'),
                  "a field with a blank or a line end");
        }
        check(row.name.endsWith(u"^7") && !row.name.contains(u'\n'), "a name cut wrong");
    }
    check(reply.outcome != StatusOutcome::NoPlayers || reply.rows.isEmpty(),
          "rows with no players");
    return slots;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1 || size > 8000) {
        return 0;
    }
    const qsizetype cut = data[0] == 0 ? 1294 : data[0];
    const QByteArray text(reinterpret_cast<const char*>(data + 1),
                          static_cast<qsizetype>(size - 1));
    const QList<QByteArray> all = datagrams(text, cut);

    for (const bool capture : {false, true}) {
        const StatusReply whole = read({QByteArray(4, '\xff') + "print\n" + text}, capture);
        const QSet<QString> wholeSlots = slotsOf(whole);
        const StatusReply joined = read(all, capture);
        slotsOf(joined);
        if (!capture) {
            // As sent, the cut changes nothing but the line ends.
            check(joined.rows.size() == whole.rows.size() && joined.outcome == whole.outcome,
                  "the datagrams read otherwise than the whole");
        }
        if (whole.outcome != StatusOutcome::Players || capture) {
            continue;
        }
        for (qsizetype lost = 0; lost < all.size() && all.size() > 1; ++lost) {
            QList<QByteArray> pieces = all;
            pieces.removeAt(lost);
            const StatusReply damaged = read(pieces, capture);
            const QSet<QString> slots = slotsOf(damaged);
            check(slots.size() <= wholeSlots.size(), "more rows than the whole table");
            for (const QString& slot : slots) {
                check(wholeSlots.contains(slot), "a slot the table does not list");
            }
        }
    }
    return 0;
}
