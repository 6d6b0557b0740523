/*
 * Checks the player table: its column layout, the order in which the sort box arranges the rows
 * and the text form of a row. A sort passes through three helpers, just as the sort test does it:
 * the chosen entry becomes a column, the column decides the direction, and the grid code returns
 * the row order. Rows are lists of text cells, so numeric columns must be compared as numbers
 * although they arrive as text.
 */
#include "players/PlayerGrid.h"

#include <QtTest>

using namespace Qt::StringLiterals;

using Rows = QList<QStringList>;

namespace {

// Fills the four columns the tests look at. The others stay empty, which the row without a chosen
// sort entry relies on.
QStringList row(const QString& num, const QString& player, const QString& ping,
                const QString& score)
{
    QStringList cells(PlayerGrid::ColumnCount);
    cells[PlayerGrid::Num] = num;
    cells[PlayerGrid::Player] = player;
    cells[PlayerGrid::Ping] = ping;
    cells[PlayerGrid::Score] = score;
    return cells;
}

// Boils sorted rows down to their slot numbers, which are unique within each table and so identify
// the order.
QStringList nums(const Rows& rows)
{
    QStringList out;
    for (const QStringList& r : rows) {
        out.append(r.at(PlayerGrid::Num));
    }
    return out;
}

} // namespace

class TestPlayerGrid : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void layout();
    void sortEntries();
    void sort_data();
    void sort();
    void rowText();
};

void TestPlayerGrid::layout()
{
    using A = GridLayout::Alignment;
    const QList<GridLayout::Column> columns = PlayerGrid::columns();
    QCOMPARE(columns.size(), PlayerGrid::ColumnCount);

    const QStringList headers{u"  "_s,    u"Num"_s,          u"Guid"_s,    u"Player"_s,
                              u"Ping"_s,  u"Score"_s,        u"Address"_s, u"Qport"_s,
                              u" Rate"_s, u" Last Message"_s};
    const QList<int> widths{2, 3, 14, 38, 9, 10, 24, 9, 8, 13};
    const QList<A> aligns{A::General, A::General, A::Right, A::Left,  A::Right,
                          A::Right,   A::Right,   A::Right, A::Right, A::General};
    for (int c = 0; c < PlayerGrid::ColumnCount; ++c) {
        QCOMPARE(columns[c].width, widths[c]);
        // The header text is padded with blanks to exactly the column width, so a new title has to
        // keep its length in step with the width.
        QCOMPARE(columns[c].header.size(), widths[c]);
        QVERIFY2(columns[c].header.startsWith(headers[c]), qPrintable(columns[c].header));
        QCOMPARE(columns[c].header.trimmed(), headers[c].trimmed());
        QCOMPARE(columns[c].alignment, aligns[c]);
    }
}

void TestPlayerGrid::sortEntries()
{
    // The entries are not the headers: the Qport column is offered as "Port", and the blank first
    // column is left out. That shifts each entry by one against its column.
    QCOMPARE(PlayerGrid::sortEntries(),
             (QStringList{u"Num"_s, u"Guid"_s, u"Player"_s, u"Ping"_s, u"Score"_s, u"Address"_s,
                          u"Port"_s, u"Rate"_s, u"Message!"_s}));
    // With nothing chosen the sort falls on the blank first column, where no row differs from
    // another.
    QCOMPARE(PlayerGrid::sortColumn(-1), int(PlayerGrid::Fixed));
    QCOMPARE(PlayerGrid::sortColumn(0), int(PlayerGrid::Num));
    QCOMPARE(PlayerGrid::sortColumn(4), int(PlayerGrid::Score));
    QCOMPARE(PlayerGrid::sortColumn(6), int(PlayerGrid::Qport));
    QCOMPARE(PlayerGrid::sortColumn(8), int(PlayerGrid::LastMessage));
    QVERIFY(PlayerGrid::sortsDescending(PlayerGrid::Score));
    QVERIFY(!PlayerGrid::sortsDescending(PlayerGrid::Ping));
}

void TestPlayerGrid::sort_data()
{
    QTest::addColumn<Rows>("rows");
    QTest::addColumn<int>("entry");
    QTest::addColumn<QStringList>("order");

    const Rows three{row(u"10"_s, u"Bob"_s, u"10"_s, u"5"_s), row(u"2"_s, u"al"_s, u"9"_s, u"30"_s),
                     row(u"7"_s, u"Carl"_s, u"100"_s, u"-3"_s)};
    // Compared as text, "10" would come before "2" and "7".
    QTest::newRow("num as numbers") << three << 0 << QStringList{u"2"_s, u"7"_s, u"10"_s};
    QTest::newRow("ping lowest first, 10 after 9")
        << three << 3 << QStringList{u"2"_s, u"10"_s, u"7"_s};
    QTest::newRow("score highest first, negative last")
        << three << 4 << QStringList{u"2"_s, u"10"_s, u"7"_s};
    // Case is ignored: al, Bob, Carl. By character code the capital B would put Bob ahead of al.
    QTest::newRow("player as text") << three << 2 << QStringList{u"2"_s, u"10"_s, u"7"_s};
    // Entry -1 leads to the blank column. All its cells are equal, so a stable sort leaves the
    // rows as they were.
    QTest::newRow("no entry chosen keeps the order")
        << three << -1 << QStringList{u"10"_s, u"2"_s, u"7"_s};

    const Rows ties{row(u"1"_s, u"a"_s, u"50"_s, u"3"_s), row(u"2"_s, u"b"_s, u"40"_s, u"3"_s),
                    row(u"3"_s, u"c"_s, u"50"_s, u"3"_s), row(u"4"_s, u"d"_s, u"40"_s, u"9"_s)};
    QTest::newRow("equal pings keep their order")
        << ties << 3 << QStringList{u"2"_s, u"4"_s, u"1"_s, u"3"_s};
    // Slot 4 leads with 9, and the three rows with 3 stay as 1, 2, 3. Reversing an ascending
    // result would turn them into 3, 2, 1.
    QTest::newRow("equal scores keep their order, descending too")
        << ties << 4 << QStringList{u"4"_s, u"1"_s, u"2"_s, u"3"_s};

    const Rows connecting{row(u"1"_s, u"a"_s, u"CNCT"_s, u"0"_s),
                          row(u"2"_s, u"b"_s, u"999"_s, u"0"_s),
                          row(u"3"_s, u"c"_s, u"48"_s, u"0"_s)};
    // Text in a number column goes behind every number, even behind 999.
    QTest::newRow("connecting after the numbers")
        << connecting << 3 << QStringList{u"3"_s, u"2"_s, u"1"_s};

    QTest::newRow("one player") << Rows{row(u"1"_s, u"a"_s, u"50"_s, u"3"_s)} << 0
                                << QStringList{u"1"_s};
    QTest::newRow("no players") << Rows{} << 0 << QStringList{};
    // The first row has only two cells, so its ping is missing. It is treated as empty and comes
    // before 1, and the sort must not read past the end of the row.
    QTest::newRow("short rows sort as empty cells")
        << Rows{QStringList{QString(), u"5"_s}, row(u"3"_s, u"a"_s, u"1"_s, u"1"_s)} << 3
        << QStringList{u"5"_s, u"3"_s};
}

void TestPlayerGrid::sort()
{
    QFETCH(Rows, rows);
    QFETCH(int, entry);
    QFETCH(QStringList, order);
    // What the Sort on box runs: the entry's column, Score highest first.
    const int column = PlayerGrid::sortColumn(entry);
    Rows sorted;
    // The sort returns row positions and leaves the rows themselves in place, so the sorted list
    // is gathered from them here.
    for (qsizetype i : GridLayout::sortOrder(rows, column, PlayerGrid::sortsDescending(column))) {
        sorted.append(rows.at(i));
    }
    QCOMPARE(nums(sorted), order);
}

void TestPlayerGrid::rowText()
{
    QStringList cells(PlayerGrid::ColumnCount);
    // A tab separates the cells of the text, so one inside a name has to become a blank, or every
    // later cell would shift by one.
    cells[PlayerGrid::Player] = u"Tab\tName"_s;
    const QString text = PlayerGrid::rowText(cells);
    QVERIFY(text.startsWith(u'\t'));
    // Empty cells keep their separators too: ten columns always give nine tabs, and the text
    // starts with one because the first cell is empty.
    QCOMPARE(text.count(u'\t'), PlayerGrid::ColumnCount - 1);
    QCOMPARE(text.split(u'\t').at(PlayerGrid::Player), u"Tab Name"_s);
}

QTEST_GUILESS_MAIN(TestPlayerGrid)
#include "tst_playergrid.moc"
