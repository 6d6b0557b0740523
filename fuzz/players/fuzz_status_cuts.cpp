// The status reader on a table cut into the game's datagrams, through the
// link's arrival steps, whole and with each datagram lost in turn. Checked: the
// rows read are well formed, one slot once; a table read whole reads the same
// as sent however the datagrams cut it; with a datagram of the table lost, no
// more rows than the whole are read and none has a slot the whole does not list
// (a piece of a row never passes for a row of its own).
// Then the same losses checked against the public query's list of the whole
// table's players, as the link collects the text (each piece's text as sent,
// joined): no row kept is anything but one of the whole table's rows, and a
// reading that agrees with the query lists the query's players in their slots.
// (A lost datagram that held only zombies' rows, which the query does not
// list, cannot be told from a table without them.)
//
// Input: one byte of cut size (0 = the game's 1294 bytes, else 1 to 255), then
// the text of the answer (Windows-1252).
#include "common/Cp1252.h"
#include "players/QueryReply.h"
#include "players/StatusCheck.h"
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

QString flat(const StatusRow& r)
{
    return QStringList{r.num,     r.score,   r.ping,  r.guid, r.name,
                       r.lastmsg, r.address, r.qport, r.rate}
        .join(u'|');
}

// The slots and names of the players the query lists (no zombies).
QStringList listed(const QList<StatusRow>& rows)
{
    QStringList out;
    for (const StatusRow& r : rows) {
        if (r.ping != u"ZMBI") {
            out.append(r.num + u'|' + StatusCheck::tableName(r));
        }
    }
    return out;
}

// The public query's answer for the players of a table.
QueryReply queryOf(const StatusReply& whole)
{
    QString answer = QString(4, QChar(0xff)) + QStringLiteral("statusResponse\n\\mapname\\mp_x\n");
    for (const StatusRow& r : whole.rows) {
        if (r.ping != u"ZMBI") {
            answer += r.score + u' ' + r.ping + QStringLiteral(" \"") + StatusCheck::tableName(r) +
                      QStringLiteral("\"\n");
        }
    }
    return parseQueryReply(answer);
}

// The text as the link collects it from the datagrams that arrived.
QString collected(const QList<QByteArray>& pieces)
{
    QString text;
    for (const QByteArray& d : pieces) {
        text += Cp1252::decode(QByteArrayView(d).sliced(10));
    }
    return text;
}

void checkAgainstQuery(const QList<QByteArray>& all, qsizetype cut)
{
    const QString wholeText = collected(all);
    const StatusReply whole = parseStatusReply(wholeText);
    if (whole.outcome != StatusOutcome::Players) {
        return;
    }
    const QueryReply query = queryOf(whole);
    check(query.outcome == QueryOutcome::Players, "the query of the table does not read");
    const StatusCheck::Checked same = StatusCheck::check(wholeText, whole, &query, cut);
    check(same.verdict == StatusCheck::Verdict::Agrees &&
              same.reply.rows.size() == whole.rows.size(),
          "a whole table does not agree with its own players");
    QSet<QString> known;
    for (const StatusRow& r : whole.rows) {
        known.insert(flat(r));
    }
    for (qsizetype lost = 0; lost < all.size() && all.size() > 1; ++lost) {
        QList<QByteArray> pieces = all;
        pieces.removeAt(lost);
        const QString text = collected(pieces);
        const StatusReply damaged = parseStatusReply(text);
        const StatusCheck::Checked checked = StatusCheck::check(text, damaged, &query, cut);
        check(checked.leftOut == damaged.rows.size() - checked.reply.rows.size(),
              "rows left out miscounted");
        if (checked.verdict == StatusCheck::Verdict::Agrees) {
            check(listed(checked.reply.rows) == listed(whole.rows),
                  "agrees without the query's players");
            continue;
        }
        check(checked.verdict == StatusCheck::Verdict::Unchecked ||
                  checked.reply.outcome == StatusOutcome::Incomplete,
              "a list that differs from the query not said to be incomplete");
        for (const StatusRow& r : checked.reply.rows) {
            check(known.contains(flat(r)), "a row kept that is not one of the table's");
        }
    }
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

    checkAgainstQuery(all, cut);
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
