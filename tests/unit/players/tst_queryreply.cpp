/*
 * Checks parseQueryReply on built answers and on one read from a file, then how a parsed row turns
 * into grid cells and into text. Built cases pair a reply with the outcome and the rows it must
 * give, and the rows are flattened to one string each, so a failure shows a whole row. Broken
 * layouts get the closest look: what was read before the break must stay, and the outcome must say
 * that the list is not complete. Apart from three cases with an empty or cut header, the replies
 * start from Head and differ in what follows its second line feed.
 */
#include "common/Cp1252.h"
#include "players/PlayerGrid.h"
#include "players/QueryReply.h"

#include <QFile>
#include <QtTest>

using namespace Qt::StringLiterals;

Q_DECLARE_METATYPE(QueryOutcome)

namespace {

// The header of the answer stays in the buffer: four characters of code 255.
const QString Head = QString(4, QChar(0xff)) + u"statusResponse\n"_s +
                     u"\\g_gametype\\tdm\\mapname\\mp_toujane\\sv_maxclients\\20\n"_s;

// Keeps the answer's order, which is therefore compared too. The fields come out as score, ping,
// name, the order in which a line of the answer holds them.
QStringList flat(const QList<QueryRow>& rows)
{
    QStringList out;
    for (const QueryRow& r : rows) {
        out.append(r.score + u'|' + r.ping + u'|' + r.name);
    }
    return out;
}

} // namespace

class TestQueryReply : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test runs this before the slot of the same name without "_data", and then runs that slot
    // once for each row of the table.
    void parse_data();
    void parse();
    void answerFixture();
    void rowCells();
};

void TestQueryReply::parse_data()
{
    QTest::addColumn<QString>("reply");
    QTest::addColumn<QueryOutcome>("outcome");
    QTest::addColumn<QStringList>("rows");

    QTest::newRow("three players in answer order")
        << Head + u"5 40 \"A\"\n3 50 \"B\"\n-1 999 \"C\"\n"_s << QueryOutcome::Players
        << QStringList{u"5|40|A"_s, u"3|50|B"_s, u"-1|999|C"_s};
    QTest::newRow("empty name") << Head + u"0 20 \"\"\n"_s << QueryOutcome::Players
                                << QStringList{u"0|20|"_s};
    // The name ends at the first quote after its opening one. The rest of that line, b and a
    // quote, is passed over, and reading goes on behind the line feed, so Al is still found.
    QTest::newRow("name with a quote is cut there")
        << Head + u"0 20 \"Bo\"b\"\n1 30 \"Al\"\n"_s << QueryOutcome::Players
        << QStringList{u"0|20|Bo"_s, u"1|30|Al"_s};
    QTest::newRow("name with spaces, trimmed")
        << Head + u"0 20 \" Big Bad ^1Wolf \"\n"_s << QueryOutcome::Players
        << QStringList{u"0|20|Big Bad ^1Wolf"_s};
    QTest::newRow("name with a backslash")
        << Head + u"0 20 \"a\\b\"\n"_s << QueryOutcome::Players << QStringList{u"0|20|a\\b"_s};

    // Head ends with its second line feed, so the header is whole and nothing follows. That is an
    // empty server, not a damaged answer.
    QTest::newRow("no players") << Head << QueryOutcome::NoPlayers << QStringList{};

    // Broken layouts end the list where they break; what was read stays and
    // nothing is read twice.
    QTest::newRow("no line feed at all") << QString(4, QChar(0xff)) + u"statusResponse"_s
                                         << QueryOutcome::Incomplete << QStringList{};
    // An empty buffer counts as Incomplete here, while parseStatusReply calls an empty reply
    // NoPlayers.
    QTest::newRow("empty buffer") << QString() << QueryOutcome::Incomplete << QStringList{};
    QTest::newRow("no second line feed")
        << QString(4, QChar(0xff)) + u"statusResponse\n\\mapname\\mp_x"_s
        << QueryOutcome::Incomplete << QStringList{};
    // The closing quote has arrived, so B's row is whole and stays. The missing line feed alone
    // makes the outcome Incomplete.
    QTest::newRow("last line without its line feed")
        << Head + u"5 40 \"A\"\n3 50 \"B\""_s << QueryOutcome::Incomplete
        << QStringList{u"5|40|A"_s, u"3|50|B"_s};
    // The search for the second space must stop at the line feed, or "50\n1" would become a ping.
    // The good line of C behind the break is not read either.
    QTest::newRow("line without its second space")
        << Head + u"5 40 \"A\"\n3 50\n1 2 \"C\"\n"_s << QueryOutcome::Incomplete
        << QStringList{u"5|40|A"_s};
    QTest::newRow("line without any space") << Head + u"5 40 \"A\"\ngarbage\n"_s
                                            << QueryOutcome::Incomplete << QStringList{u"5|40|A"_s};
    // A search running past the line feed would find the quote before B and make one name out of
    // two lines.
    QTest::newRow("closing quote missing: never taken from the next line")
        << Head + u"5 40 \"A\n3 50 \"B\"\n"_s << QueryOutcome::Incomplete << QStringList{};
    QTest::newRow("ends right after the ping's space")
        << Head + u"5 40 \"A\"\n3 50 "_s << QueryOutcome::Incomplete << QStringList{u"5|40|A"_s};
    // An empty line is a break in this answer. In the status table it is the regular end.
    QTest::newRow("empty line after the players")
        << Head + u"5 40 \"A\"\n\n"_s << QueryOutcome::Incomplete << QStringList{u"5|40|A"_s};
    QTest::newRow("text after the last line feed")
        << Head + u"5 40 \"A\"\nxyz"_s << QueryOutcome::Incomplete << QStringList{u"5|40|A"_s};
}

void TestQueryReply::parse()
{
    QFETCH(QString, reply);
    QFETCH(QueryOutcome, outcome);
    QFETCH(QStringList, rows);
    const QueryReply parsed = parseQueryReply(reply);
    // QCOMPARE leaves the slot at the first mismatch, so a wrong list is shown with its rows
    // before the outcome is looked at.
    QCOMPARE(flat(parsed.rows), rows);
    QCOMPARE(parsed.outcome, outcome);
}

void TestQueryReply::answerFixture()
{
    // The directory macro has to expand to a string literal, because it is joined to the file name
    // at compile time.
    QFile file(QStringLiteral(TM_PLAYERS_DATA_DIR "/getstatus_three_players.bin"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QueryReply parsed = parseQueryReply(Cp1252::decode(file.readAll()));
    QCOMPARE(parsed.outcome, QueryOutcome::Players);
    QCOMPARE(flat(parsed.rows), (QStringList{u"12|48|^1Ace^7Pilot"_s, u"-2|999|Big Bad Wolf"_s,
                                             u"0|0|J\u00fcrgen"_s}));
}

void TestQueryReply::rowCells()
{
    const QueryRow row{u"7"_s, u"60"_s, u"^1Tom"_s};
    // Starts with one empty string per column and fills three. The comparison thus also proves
    // that columns the query knows nothing about, such as the slot or the GUID, stay empty.
    QStringList expected(PlayerGrid::ColumnCount);
    expected[PlayerGrid::Player] = u"^1Tom"_s;
    expected[PlayerGrid::Ping] = u"60"_s;
    expected[PlayerGrid::Score] = u"7"_s;
    QCOMPARE(PlayerGrid::queryRowCells(row, false), expected);
    // With true the colour code is gone from the name. Empty cells keep their tabs: nine tabs for
    // ten columns, so the text lines up with that of a status row.
    QCOMPARE(PlayerGrid::queryRowText(row, true), u"\t\t\tTom\t60\t7\t\t\t\t"_s);
}

QTEST_GUILESS_MAIN(TestQueryReply)
#include "tst_queryreply.moc"
