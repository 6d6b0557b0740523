#include "players/StatusCheck.h"

#include "common/Spaces.h"

#include <QList>

using namespace Qt::StringLiterals;

namespace StatusCheck {

namespace {

bool isZombie(const StatusRow& row)
{
    return row.ping == u"ZMBI";
}

// Whether the row's line runs over the end of one of the answer's pieces.
bool crossesPiece(const StatusReply::Span& span, qsizetype pieceBytes, qsizetype textSize)
{
    if (pieceBytes <= 0 || textSize <= pieceBytes) {
        return false;
    }
    // The first piece end after the line's first character.
    const qsizetype next = (span.start / pieceBytes + 1) * pieceBytes;
    return next <= span.end;
}

} // namespace

QString tableName(const StatusRow& row)
{
    QStringView name = Spaces::trimmed(row.name);
    // The game's rows carry a guid and the "^7" after the name; ioquake3's
    // rows neither.
    if (!row.guid.isEmpty() && name.endsWith(u"^7")) {
        name.chop(2);
    }
    // The query's reader ends a name at a quote (the engine lets none into a
    // name): the table's name is compared up to the same place.
    const qsizetype quote = name.indexOf(u'"');
    if (quote >= 0) {
        name = name.first(quote);
    }
    return Spaces::collapsed(Spaces::trimmed(name));
}

QString queryName(const QueryRow& row)
{
    return Spaces::collapsed(Spaces::trimmed(row.name));
}

bool isTable(const StatusReply& status)
{
    return !(status.outcome == StatusOutcome::NoPlayers && status.rows.isEmpty() &&
             status.map.isEmpty());
}

Checked check(QStringView statusText, const StatusReply& status, const QueryReply* query,
              qsizetype pieceBytes)
{
    Checked result;
    result.reply = status;
    if (query == nullptr || query->outcome == QueryOutcome::Incomplete || !isTable(status)) {
        return result;
    }

    // The rows the query lists too, by their index in the table.
    QList<qsizetype> listed;
    for (qsizetype i = 0; i < status.rows.size(); ++i) {
        if (!isZombie(status.rows.at(i))) {
            listed.append(i);
        }
    }
    QStringList names;
    for (const QueryRow& row : query->rows) {
        names.append(queryName(row));
    }
    const auto sameAt = [&](qsizetype k, qsizetype j) {
        return tableName(status.rows.at(listed.at(k))) == names.at(j);
    };
    const auto slotOf = [&](qsizetype k) { return status.rows.at(listed.at(k)).num.toLongLong(); };

    const qsizetype n = listed.size();
    const qsizetype m = names.size();
    if (status.outcome != StatusOutcome::Incomplete && n == m) {
        bool same = true;
        for (qsizetype k = 0; k < n && same; ++k) {
            same = sameAt(k, k);
        }
        if (same) {
            result.verdict = Verdict::Agrees;
            return result;
        }
    }

    // From the start: row k is the query's player k, and its slot leaves room
    // for the k players before it.
    qsizetype front = 0;
    while (front < n && front < m && sameAt(front, front) && slotOf(front) >= front) {
        ++front;
    }
    // From the end, over what the start did not take.
    qsizetype back = 0;
    while (back < n - front && back < m - front && sameAt(n - 1 - back, m - 1 - back)) {
        ++back;
    }
    // Between the last row from the start and the first from the end, the
    // query's players in between need slots: a row whose slot leaves too few
    // is the start of one row joined to another's end, and goes.
    const qsizetype lastSlot = front > 0 ? slotOf(front - 1) : -1;
    const qsizetype lastIndex = front - 1;
    while (back > 0) {
        const qsizetype k = n - back;
        const qsizetype j = m - back;
        if (j - lastIndex <= slotOf(k) - lastSlot) {
            break;
        }
        --back;
    }

    StatusReply kept;
    kept.outcome = StatusOutcome::Incomplete;
    kept.map = status.map;
    const auto keep = [&](qsizetype k) {
        const qsizetype i = listed.at(k);
        const StatusReply::Span span =
            i < status.spans.size() ? status.spans.at(i) : StatusReply::Span{0, 0};
        if (crossesPiece(span, pieceBytes, statusText.size())) {
            return;
        }
        kept.rows.append(status.rows.at(i));
        kept.spans.append(span);
    };
    for (qsizetype k = 0; k < front; ++k) {
        keep(k);
    }
    for (qsizetype k = n - back; k < n; ++k) {
        keep(k);
    }
    result.verdict = Verdict::Differs;
    result.leftOut = static_cast<int>(status.rows.size() - kept.rows.size());
    result.reply = std::move(kept);
    return result;
}

} // namespace StatusCheck
