// The "status" table checked against the public query's list asked after it:
// cases of one table each, and the sweep of every single lost datagram of
// tables laid out by the game's print format.
#include "common/Cp1252.h"
#include "players/QueryReply.h"
#include "players/StatusCheck.h"
#include "players/StatusReply.h"
#include "support/StatusReplyBuilder.h"

#include <QSet>
#include <QtTest>

using namespace Qt::StringLiterals;
using StatusCheck::Verdict;
using StatusReplyBuilder::Player;

Q_DECLARE_METATYPE(Verdict)

namespace {

constexpr qsizetype GamePiece = 1294;

// The game's stock maps: the map line's length moves every cut of the table.
const QStringList StockMaps = {
    u"mp_breakout"_s, u"mp_brecourt"_s, u"mp_burgundy"_s,  u"mp_carentan"_s, u"mp_dawnville"_s,
    u"mp_decoy"_s,    u"mp_downtown"_s, u"mp_farmhouse"_s, u"mp_harbor"_s,   u"mp_leningrad"_s,
    u"mp_matmata"_s,  u"mp_railyard"_s, u"mp_rhine"_s,     u"mp_toujane"_s,  u"mp_trainstation"_s};

// Names as players choose them: colour codes, blanks, bytes above 127, clan
// tags, names of 16 drawn characters and more that the game prints unpadded.
const QStringList RealNames = {
    u"Broken Heart"_s,
    u"^1Ace^7Pilot"_s,
    u"Big Bad ^1Wolf"_s,
    u"J\u00f6rg Kr\u00e4mer"_s,
    u"Broke//leg@lice (c.a.r.p)"_s,
    u"[FOO]Alpha_long_name"_s,
    u"[FOO]Bravo_long_name"_s,
    u"Joe"_s,
    u"^3Desert ^1Fox"_s,
    u"xX^1Sniper^7Xx"_s,
    u"Medic!"_s,
    u"Private Ryan"_s,
    u"^6Fr\u00e9d\u00e9ric"_s,
    u"Gunny"_s,
    u"^5S\u00f8ren"_s,
    u"Caf\u00e9 ^3Cr\u00e8me"_s,
    u"=|ABC|= Sgt. Stone"_s,
    u"=|ABC|= Cpl. Stone"_s,
    u"Unknown Soldier"_s,
    u"Unknown Soldier"_s,
    u"^2Sgt.^7Rock"_s,
    u"TheLongestNameOnServer"_s,
    u"M\u00fcller \u20ac"_s,
    u"^4Blue^7Berry"_s,
    u"a"_s,
    u"{SWAT}Hammer"_s,
    u"{SWAT}Hammer2"_s,
    u"Lt.Dan"_s,
    u"^0Shadow"_s,
    u"Sir Lancelot of Camelot"_s,
    u"~*Pixie*~"_s,
    u"Player"_s,
};

QString longName(int i)
{
    // Every one 16 drawn characters or more: no padding after any name.
    const QString base = RealNames.at(i % RealNames.size());
    return base.size() >= 16 ? base + QString::number(i) : base + u" of the 3rd Div."_s;
}

// 64 slots, some of them bots, one zombie and one player connecting, less
// the players gone from a spread of slots.
QList<Player> server(int gone, bool longNames)
{
    QSet<int> away;
    for (int k = 0; k < gone; ++k) {
        away.insert((k * 37 + 11) % 64);
    }
    QList<Player> players;
    for (int i = 0; i < 64; ++i) {
        if (away.contains(i)) {
            continue;
        }
        Player p;
        if (i == 40 || i == 41) {
            p = StatusReplyBuilder::bot(i);
        } else {
            p.num = i;
            p.score = (i * 7) % 40 - 5;
            p.ping = i == 20   ? u"CNCT"_s
                     : i == 52 ? u"ZMBI"_s
                               : QString::number(20 + (i * 37) % 300);
            p.guid = i % 5 == 0 ? 0 : 100000 + i * 4321;
            p.name = longNames ? longName(i) : RealNames.at(i % RealNames.size());
            p.lastmsg = (i * 11) % 100;
            p.address = i == 9 ? u"123.123.123.123:-28960"_s
                               : u"81.12.%1.%2:%3"_s.arg(i).arg(200 - i).arg(28960 + i);
            p.qport = 10000 + i * 300;
        }
        players.append(p);
    }
    return players;
}

// The text the link collects from the datagrams that arrived, each piece's
// text without its header, joined.
QString collected(const QList<QByteArray>& pieces)
{
    QString text;
    for (const QByteArray& piece : pieces) {
        text += Cp1252::decode(piece);
    }
    return text;
}

QList<QByteArray> pieces(const QString& table)
{
    const QByteArray bytes = Cp1252::encode(table);
    QList<QByteArray> out;
    for (qsizetype at = 0; at < bytes.size(); at += GamePiece) {
        out.append(bytes.mid(at, GamePiece));
    }
    return out;
}

QString flat(const StatusRow& r)
{
    return QStringList{r.num,     r.score,   r.ping,  r.guid, r.name,
                       r.lastmsg, r.address, r.qport, r.rate}
        .join(u'|');
}

QSet<QString> flatRows(const StatusReply& reply)
{
    QSet<QString> out;
    for (const StatusRow& r : reply.rows) {
        out.insert(flat(r));
    }
    return out;
}

QString tableOf(const QList<Player>& players)
{
    return StatusReplyBuilder::printed(players);
}

QueryReply queryOf(const QList<Player>& players)
{
    return parseQueryReply(Cp1252::decode(StatusReplyBuilder::queryAnswer(players)));
}

// What one reading shows against the whole table.
struct Tally
{
    int patterns = 0;
    int withMixedRow = 0; // a row holding fields of two players
    int mixedRows = 0;
    int shortAsWhole = 0; // rows missing, the list said to be whole
    qint64 rowsShown = 0; // rows of the table shown
    qint64 rowsThere = 0; // rows of the table in all

    void count(const StatusReply& whole, const StatusReply& shown)
    {
        ++patterns;
        const QSet<QString> known = flatRows(whole);
        int mixed = 0;
        for (const StatusRow& r : shown.rows) {
            if (!known.contains(flat(r))) {
                ++mixed;
            }
        }
        mixedRows += mixed;
        withMixedRow += mixed > 0 ? 1 : 0;
        if (shown.outcome != StatusOutcome::Incomplete && shown.rows.size() < whole.rows.size()) {
            ++shortAsWhole;
        }
        rowsShown += shown.rows.size() - mixed;
        rowsThere += whole.rows.size();
    }
    QString text() const
    {
        return u"%1 patterns: %2 with a mixed row (%3 rows), %4 short lists shown as whole, "
               u"%5% of the rows shown"_s.arg(patterns)
                   .arg(withMixedRow)
                   .arg(mixedRows)
                   .arg(shortAsWhole)
                   .arg(rowsThere ? 100.0 * double(rowsShown) / double(rowsThere) : 0.0, 0, 'f', 1);
    }
};

} // namespace

class TestStatusCheck : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void oneTable_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QByteArray>("query");
        QTest::addColumn<Verdict>("verdict");
        QTest::addColumn<StatusOutcome>("outcome");
        QTest::addColumn<QStringList>("slots");

        const auto player = [](int num, const QString& name, const QString& ping = u"50"_s) {
            Player p;
            p.num = num;
            p.name = name;
            p.ping = ping;
            p.score = num;
            p.guid = 100000 + num;
            p.lastmsg = 0;
            p.address = u"10.0.0.%1:28960"_s.arg(num + 1);
            p.qport = 1000 + num;
            return p;
        };
        const Player ace = player(0, u"^1Ace^7Pilot"_s);
        const Player joe = player(3, u"Joe"_s);
        const Player jorg = player(5, u"J\u00f6rg  Kr\u00e4mer \u20ac"_s);
        const Player longOne = player(6, u"^4TheLongestNameOnServer"_s);
        const Player zombie = player(7, u"Gone Soon"_s, u"ZMBI"_s);
        const Player connecting = player(8, u"Newbie"_s, u"CNCT"_s);
        const Player bot = StatusReplyBuilder::bot(9);
        const QList<Player> all{ace, joe, jorg, longOne, zombie, connecting, bot};
        const QString table = tableOf(all);
        const QByteArray query = StatusReplyBuilder::queryAnswer(all);
        const QStringList allSlots{u"0"_s, u"3"_s, u"5"_s, u"6"_s, u"7"_s, u"8"_s, u"9"_s};

        QTest::newRow("the same players: zombie, connecting, bot, long name, blanks, cp1252")
            << table << query << Verdict::Agrees << StatusOutcome::Players << allSlots;
        QTest::newRow("no query answer")
            << table << QByteArray() << Verdict::Unchecked << StatusOutcome::Players << allSlots;
        QTest::newRow("a query answer that breaks off")
            << table << query.left(query.indexOf("\"Joe")) << Verdict::Unchecked
            << StatusOutcome::Players << allSlots;
        QTest::newRow("no table: a refusal")
            << u"Invalid password.\n"_s << query << Verdict::Unchecked << StatusOutcome::NoPlayers
            << QStringList{};
        QTest::newRow("an empty table, nobody in the query")
            << tableOf({}) << StatusReplyBuilder::queryAnswer({}) << Verdict::Agrees
            << StatusOutcome::NoPlayers << QStringList{};
        QTest::newRow("only a zombie")
            << tableOf({zombie}) << StatusReplyBuilder::queryAnswer({}) << Verdict::Agrees
            << StatusOutcome::Players << QStringList{u"7"_s};
        // Between the two reads a player came (slot 4) or went (Joe): the rows
        // that line up stay, the list is incomplete.
        QTest::newRow("a player came between the reads")
            << table
            << StatusReplyBuilder::queryAnswer(
                   {ace, joe, player(4, u"Late"_s), jorg, longOne, zombie, connecting, bot})
            << Verdict::Differs << StatusOutcome::Incomplete
            << QStringList{u"0"_s, u"3"_s, u"5"_s, u"6"_s, u"8"_s, u"9"_s};
        QTest::newRow("a player went between the reads")
            << table
            << StatusReplyBuilder::queryAnswer({ace, jorg, longOne, zombie, connecting, bot})
            << Verdict::Differs << StatusOutcome::Incomplete
            << QStringList{u"0"_s, u"5"_s, u"6"_s, u"8"_s, u"9"_s};
        QTest::newRow("a player renamed")
            << table
            << StatusReplyBuilder::queryAnswer(
                   {ace, player(3, u"Joseph"_s), jorg, longOne, zombie, connecting, bot})
            << Verdict::Differs << StatusOutcome::Incomplete
            << QStringList{u"0"_s, u"5"_s, u"6"_s, u"8"_s, u"9"_s};
        // A row that reads right but was cut by the layout reader: the table
        // is incomplete whatever the query says.
        QTest::newRow("the table's end lost")
            << table.chopped(1) << query << Verdict::Differs << StatusOutcome::Incomplete
            << QStringList{u"0"_s, u"3"_s, u"5"_s, u"6"_s, u"8"_s, u"9"_s};

        // The start of slot 1's row joined to the end of slot 3's: the names
        // share their start, so the joined row carries slot 3's whole name.
        const Player alpha = player(1, u"[FOO]Alpha_long_name"_s);
        const Player beta = player(2, u"[FOO]Beta_longer_name"_s);
        const Player bravo = player(3, u"[FOO]Bravo_long_name"_s);
        const Player last = player(4, u"Last"_s);
        const QString four = tableOf({ace, alpha, beta, bravo, last});
        const qsizetype cutAt = four.indexOf(u"[FOO]Alpha"_s) + 5;
        const qsizetype resumeAt = four.indexOf(u"[FOO]Bravo"_s) + 5;
        const QString joined = four.first(cutAt) + four.sliced(resumeAt);
        QTest::newRow("a row joined from two players'")
            << joined << StatusReplyBuilder::queryAnswer({ace, alpha, beta, bravo, last})
            << Verdict::Differs << StatusOutcome::Incomplete << QStringList{u"0"_s, u"4"_s};

        // ioquake3's table: no guid, the "^7" after the padding.
        Player ioqBot = StatusReplyBuilder::bot(1);
        ioqBot.address = u"bot"_s;
        ioqBot.ping = u"0"_s;
        ioqBot.name = u"Sarge"_s;
        const Player ioqPlayer = player(2, u"^_^Smiley^;)"_s);
        QTest::newRow("ioquake3's table")
            << StatusReplyBuilder::ioqPrinted({ioqBot, ioqPlayer})
            << StatusReplyBuilder::queryAnswer({ioqBot, ioqPlayer}) << Verdict::Agrees
            << StatusOutcome::Players << QStringList{u"1"_s, u"2"_s};
    }
    void oneTable()
    {
        QFETCH(QString, table);
        QFETCH(QByteArray, query);
        QFETCH(Verdict, verdict);
        QFETCH(StatusOutcome, outcome);
        QFETCH(QStringList, slots);
        const StatusReply read = parseStatusReply(table);
        const QueryReply listed = parseQueryReply(Cp1252::decode(query));
        const StatusCheck::Checked checked =
            StatusCheck::check(table, read, query.isEmpty() ? nullptr : &listed, GamePiece);
        QCOMPARE(checked.verdict, verdict);
        QCOMPARE(checked.reply.outcome, outcome);
        QStringList got;
        for (const StatusRow& row : checked.reply.rows) {
            got.append(row.num);
        }
        QCOMPARE(got, slots);
        QCOMPARE(checked.leftOut, int(read.rows.size() - checked.reply.rows.size()));
        // Every row kept is a row of the table as read.
        const QSet<QString> known = flatRows(read);
        for (const StatusRow& row : checked.reply.rows) {
            QVERIFY2(known.contains(flat(row)), qPrintable(flat(row)));
        }
    }

    // Every single lost datagram of a 64-player answer over the stock maps
    // with 0 to 16 players gone: no list with a row of two players' fields,
    // no short list said to be whole. Read by the layout alone, some are.
    void everySingleLoss_data()
    {
        QTest::addColumn<bool>("longNames");
        QTest::newRow("names of every length") << false;
        QTest::newRow("every name long") << true;
    }
    void everySingleLoss()
    {
        QFETCH(bool, longNames);
        Tally layoutOnly;
        Tally checkedTally;
        Tally wholeChecked;
        for (const QString& map : StockMaps) {
            for (int gone = 0; gone <= 16; ++gone) {
                const QList<Player> players = server(gone, longNames);
                const QString table = StatusReplyBuilder::printed(players, map);
                const QueryReply query = queryOf(players);
                const QList<QByteArray> all = pieces(table);
                const StatusReply whole = parseStatusReply(collected(all));
                QCOMPARE(whole.outcome, StatusOutcome::Players);
                QCOMPARE(whole.rows.size(), players.size());
                const StatusCheck::Checked wholeCheck =
                    StatusCheck::check(collected(all), whole, &query, GamePiece);
                QCOMPARE(wholeCheck.verdict, Verdict::Agrees);
                wholeChecked.count(whole, wholeCheck.reply);
                for (qsizetype lost = 0; lost < all.size(); ++lost) {
                    QList<QByteArray> arrived = all;
                    arrived.removeAt(lost);
                    const QString text = collected(arrived);
                    const StatusReply read = parseStatusReply(text);
                    layoutOnly.count(whole, read);
                    const StatusCheck::Checked checked =
                        StatusCheck::check(text, read, &query, GamePiece);
                    QCOMPARE(checked.verdict, Verdict::Differs);
                    checkedTally.count(whole, checked.reply);
                }
            }
        }
        qInfo().noquote() << "by the layout alone:" << layoutOnly.text();
        qInfo().noquote() << "checked against the query:" << checkedTally.text();
        QCOMPARE(checkedTally.withMixedRow, 0);
        QCOMPARE(checkedTally.shortAsWhole, 0);
        // Nothing lost: every table agrees and shows whole.
        QCOMPARE(wholeChecked.rowsShown, wholeChecked.rowsThere);
        QVERIFY(checkedTally.patterns > 1000);
    }
};

QTEST_GUILESS_MAIN(TestStatusCheck)
#include "tst_statuscheck.moc"
