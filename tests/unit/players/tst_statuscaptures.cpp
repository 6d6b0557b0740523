// Captured answers of the game read through the program's own arrival steps,
// cut into the game's datagrams, with datagrams lost.
#include "common/Cp1252.h"
#include "common/Spaces.h"
#include "link/ServerConnection.h"
#include "players/PlayerActions.h"
#include "players/StatusReply.h"
#include "protocol/ReplyText.h"

#include <QDir>
#include <QFile>
#include <QSet>
#include <QtTest>

using namespace Qt::StringLiterals;
using PlayerActions::Action;
using PlayerActions::Verdict;

// Lets Action and Verdict be columns of the table in answersJudged_data() and be fetched again by
// QFETCH. The macro has to stand outside every namespace, so it sits above the anonymous one.
Q_DECLARE_METATYPE(Action)
Q_DECLARE_METATYPE(Verdict)

namespace {

// Bytes of text in one datagram, without the ten bytes of header that printed() puts in front. A
// text of 3000 bytes is cut into 1294, 1294 and 412.
constexpr qsizetype GameCut = 1294;

// A capture that can't be opened ends the whole run through qFatal. Handing back empty text
// instead would let the loops over datagrams run zero times and check nothing.
QByteArray capture(const QString& name)
{
    QFile file(QStringLiteral(TM_CAPTURES_DIR "/") + name);
    if (!file.open(QIODevice::ReadOnly)) {
        qFatal("missing capture %s", qPrintable(name));
    }
    return file.readAll();
}

QByteArray printed(const QByteArray& text)
{
    // The header is four bytes of 0xff, then "print" and a line feed. Each datagram carries its
    // own copy, so the reading side has to take it off piece by piece.
    return QByteArray(4, '\xff') + "print\n" + text;
}

// The game's datagrams of one answer: the text cut every `cut` bytes.
QList<QByteArray> datagrams(const QByteArray& text, qsizetype cut = GameCut)
{
    QList<QByteArray> out;
    // mid() stops at the end of the text, so the last piece may be shorter than the cut. Empty
    // text gives no datagram at all.
    for (qsizetype at = 0; at < text.size(); at += cut) {
        out.append(printed(text.mid(at, cut)));
    }
    return out;
}

// What the arrival steps make of the datagrams that arrived, joined.
QString arrived(const QList<QByteArray>& pieces, bool captureOn)
{
    QString reply;
    for (const QByteArray& d : pieces) {
        // Each datagram is read by itself before the texts are joined, so a run of blanks split by
        // a cut is seen as two shorter runs.
        reply += ReplyText::arrivedText(d, captureOn);
    }
    return reply;
}

// One string for the whole row, so that rows can be compared and kept in a set. The separator
// keeps a shifted field visible: "1" and "23" give "1|23", while "12" and "3" give "12|3".
QString flat(const StatusRow& r)
{
    return QStringList{r.num,     r.score,   r.ping,  r.guid, r.name,
                       r.lastmsg, r.address, r.qport, r.rate}
        .join(u'|');
}

// A set forgets the order of the rows and folds equal ones together, so the number of rows has to
// be checked from reply.rows.
QSet<QString> flatRows(const StatusReply& reply)
{
    QSet<QString> out;
    for (const StatusRow& r : reply.rows) {
        out.insert(flat(r));
    }
    return out;
}

} // namespace

// Qt Test calls each slot once for every row its _data() partner adds; listingsAndQuery() has no
// partner and runs once. The table tests first establish what the undamaged capture reads as, then
// hold every damaged or differently cut reading against that.
class TestStatusCaptures : public QObject
{
    Q_OBJECT

private:
    // Checks one damaged reading against the whole one: every row shown is a
    // row of the whole table (never two players' fields in one row), and a
    // list that lacks rows says that it is incomplete.
    static bool readsSafely(const StatusReply& whole, const StatusReply& damaged, QString* why)
    {
        // The whole reading is taken as true here, so the caller must have checked it first. The
        // reason is written to *why on failure and left untouched on success.
        const QSet<QString> known = flatRows(whole);
        for (const StatusRow& r : damaged.rows) {
            if (!known.contains(flat(r))) {
                *why = u"row not in the table: "_s + flat(r);
                return false;
            }
        }
        // With 10 rows in the whole table, 7 rows pass if the outcome is Incomplete and fail with
        // any other. All 10 rows pass with any outcome.
        if (damaged.rows.size() < whole.rows.size() &&
            damaged.outcome != StatusOutcome::Incomplete) {
            *why = u"%1 of %2 rows, not said to be incomplete"_s.arg(damaged.rows.size())
                       .arg(whole.rows.size());
            return false;
        }
        return true;
    }

private Q_SLOTS:
    void statusTables_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("rows");
        QTest::addColumn<QString>("map");
        QTest::addColumn<bool>("captureOn");
        // Each capture is read both ways, so the six files make twelve rows; the mode in the name
        // tells them apart in the test log.
        for (const bool on : {false, true}) {
            const char* mode = on ? "blanks reduced" : "as sent";
            QTest::addRow("mixed, %s", mode)
                << u"status_mixed.txt"_s << 10 << u"mp_toujane"_s << on;
            QTest::addRow("64 players, %s", mode)
                << u"status_64_players.txt"_s << 64 << u"mp_carentan"_s << on;
            QTest::addRow("gaps in the slots, %s", mode)
                << u"status_gaps_in_slots.txt"_s << 3 << u"mp_burgundy"_s << on;
            QTest::addRow("no players, %s", mode)
                << u"status_no_players.txt"_s << 0 << u"mp_decoy"_s << on;
            QTest::addRow("bots and names of mixed codes, %s", mode)
                << u"status_bots.txt"_s << 9 << u"mp_toujane"_s << on;
            QTest::addRow("ioquake3's table with bots, %s", mode)
                << u"status_ioq3_bots.txt"_s << 8 << u"oa_dm1"_s << on;
        }
    }
    void statusTables()
    {
        QFETCH(QString, file);
        QFETCH(int, rows);
        QFETCH(QString, map);
        QFETCH(bool, captureOn);
        const QByteArray text = capture(file);
        const QList<QByteArray> all = datagrams(text);

        // This reading is the yardstick for everything below. A failing QCOMPARE leaves the
        // function, so nothing is measured against a wrong yardstick.
        const StatusReply whole = parseStatusReply(arrived(all, captureOn));
        QCOMPARE(whole.rows.size(), rows);
        QCOMPARE(whole.outcome, rows > 0 ? StatusOutcome::Players : StatusOutcome::NoPlayers);
        QCOMPARE(whole.map, map);
        QCOMPARE(ReplyText::statusMap(arrived(all, captureOn)), map);

        QString why;
        // Each datagram lost in turn.
        for (qsizetype lost = 0; lost < all.size() && all.size() > 1; ++lost) {
            QList<QByteArray> pieces = all;
            pieces.removeAt(lost);
            const StatusReply damaged = parseStatusReply(arrived(pieces, captureOn));
            QVERIFY2(readsSafely(whole, damaged, &why),
                     qPrintable(u"datagram %1 lost: "_s.arg(lost + 1) + why));
            // Stricter than readsSafely(): the loss must be noticed even if no row is missing.
            QCOMPARE(damaged.outcome, StatusOutcome::Incomplete);
        }
        // A table in two pieces cut at every place reads whole; with either
        // piece lost it reads safely.
        if (text.size() <= GameCut * 2) {
            // Both pieces always hold at least one byte: a text of 500 bytes is cut at 1 to 499.
            for (qsizetype at = 1; at < text.size(); ++at) {
                const QList<QByteArray> two = {printed(text.first(at)), printed(text.sliced(at))};
                const StatusReply joined = parseStatusReply(arrived(two, captureOn));
                QCOMPARE(flatRows(joined), flatRows(whole));
                QCOMPARE(joined.outcome, whole.outcome);
                for (const QByteArray& only : two) {
                    const StatusReply damaged = parseStatusReply(arrived({only}, captureOn));
                    // Incomplete is not demanded outright here, because a piece that still shows
                    // as many rows as the whole table may keep its outcome.
                    QVERIFY2(readsSafely(whole, damaged, &why),
                             qPrintable(u"cut at %1: "_s.arg(at) + why));
                }
            }
        }
        // Cut at every size up to a line of the table, all datagrams there.
        // Small datagrams keep runs of blanks even with capture on, so a name
        // may read with its blanks as sent: compared with runs as one blank.
        const auto loose = [](const StatusReply& reply) {
            QSet<QString> out;
            for (const QString& row : flatRows(reply)) {
                out.insert(Spaces::collapsed(row));
            }
            return out;
        };
        // A cut of 1 sends every byte in a datagram of its own, so each field and line end gets
        // split somewhere in the sweep.
        for (qsizetype cut = 1; cut <= 100; ++cut) {
            const StatusReply small = parseStatusReply(arrived(datagrams(text, cut), captureOn));
            QCOMPARE(loose(small), loose(whole));
            QCOMPARE(small.outcome, whole.outcome);
        }
    }

    void answersJudged_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<Action>("action");
        QTest::addColumn<QString>("num");
        QTest::addColumn<Verdict>("verdict");
        QTest::addColumn<QString>("kicked");
        QTest::newRow("kick of another player")
            << u"kick_line.txt"_s << Action::Kick << u"7"_s << Verdict::Done << u"Medic!^7"_s;
        QTest::newRow("temp ban") << u"tempban_lines.txt"_s << Action::TempBan << u"3"_s
                                  << Verdict::Done << u"^1Tom^7"_s;
        // The same capture is judged twice, here and in the next row. The verdict depends on the
        // action asked for: KickedOnly for a temp ban, Done for a ban.
        QTest::newRow("temp ban of guid 0") << u"tempban_guid0.txt"_s << Action::TempBan << u"4"_s
                                            << Verdict::KickedOnly << u"Guest^7"_s;
        QTest::newRow("ban, kick line")
            << u"tempban_guid0.txt"_s << Action::Ban << u"4"_s << Verdict::Done << u"Guest^7"_s;
        QTest::newRow("already banned")
            << u"already_banned.txt"_s << Action::Ban << u"3"_s << Verdict::Refused << QString();
        QTest::newRow("ban of guid 0")
            << u"cant_ban_guid0.txt"_s << Action::Ban << u"3"_s << Verdict::Refused << QString();
        QTest::newRow("empty slot") << u"client_not_active.txt"_s << Action::Kick << u"5"_s
                                    << Verdict::Refused << QString();
        QTest::newRow("bad slot") << u"bad_slot.txt"_s << Action::TempBan << u"77"_s
                                  << Verdict::Refused << QString();
        QTest::newRow("empty password token")
            << u"login_required.txt"_s << Action::Kick << u"3"_s << Verdict::Refused << QString();
    }
    void answersJudged()
    {
        QFETCH(QString, file);
        QFETCH(Action, action);
        QFETCH(QString, num);
        QFETCH(Verdict, verdict);
        QFETCH(QString, kicked);
        for (const bool on : {false, true}) {
            const QString answer = ReplyText::arrivedText(printed(capture(file)), on);
            const PlayerActions::ServerVerdict got =
                PlayerActions::judgeAnswer(action, num, answer);
            QCOMPARE(got.verdict, verdict);
            // Refused answers expect QString(), which equals an empty string in Qt, so a null and
            // an empty name both pass.
            QCOMPARE(got.kickedName, kicked);
        }
    }

    void connectRefusals_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<bool>("refused");
        QTest::newRow("wrong password") << u"invalid_password.txt"_s << true;
        QTest::newRow("no rcon password") << u"no_rcon_password.txt"_s << true;
        QTest::newRow("empty password token") << u"login_required.txt"_s << true;
        QTest::newRow("older engine") << u"bad_rconpassword_ioq3.txt"_s << true;
        // The last two rows are answers to commands that worked; they catch a check that takes any
        // text for a refusal.
        QTest::newRow("a status table") << u"status_mixed.txt"_s << false;
        QTest::newRow("a kick line") << u"kick_line.txt"_s << false;
    }
    void connectRefusals()
    {
        QFETCH(QString, file);
        QFETCH(bool, refused);
        for (const bool on : {false, true}) {
            const QString answer = arrived(datagrams(capture(file)), on);
            QCOMPARE(ServerConnection::passwordRefused(answer), refused);
        }
    }

    void listingsAndQuery()
    {
        const ReplyText::CfgListing cfgs = ReplyText::cfgFileNames(
            ReplyText::arrivedText(printed(capture(u"fdir_cfg.txt"_s)), true));
        // The order of the names counts too. The outer parentheses keep the macro from splitting
        // the list at its commas.
        QCOMPARE(cfgs.names, (QStringList{u"match"_s, u"server"_s, u"tdm"_s}));
        // The query's answer is no "print": it stays as it came, bytes above 127
        // read as Windows-1252.
        const QString query = ReplyText::arrivedText(capture(u"getstatus_cp1252.bin"_s), true);
        QCOMPARE(ReplyText::infoValue(query, u"mapname"), u"mp_toujane"_s);
        // The euro sign tells Windows-1252 from Latin-1: it is byte 0x80 in the first and a
        // control character in the second, while the u with dots is the same in both.
        QVERIFY(query.contains(u"J\u00fcrgen \u20ac"_s));
        QVERIFY(query.contains(u"Caf\u00e9 ^3Cr\u00e8me"_s));
    }
};

// Makes a main() without a GUI application, so no display is needed. The moc output is included
// below because the Q_OBJECT class is declared in this source file and must be known first.
QTEST_GUILESS_MAIN(TestStatusCaptures)
#include "tst_statuscaptures.moc"
