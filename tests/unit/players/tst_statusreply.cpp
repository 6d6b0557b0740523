/*
 * Checks how the text answer to a status request becomes player rows and an outcome, and how a row
 * is laid out for the grid. Some replies are written by hand after a shared heading; others come
 * from StatusReplyBuilder, which prints players as a server would and cuts the text into
 * datagrams. Both kinds go through parseStatusReply, and flat() turns the rows into strings with
 * bars that can be compared whole. The outcome is compared beside the rows, because a damaged or
 * unfinished table still yields the rows that could be read.
 */
#include "players/ColourCodes.h"
#include "players/PlayerGrid.h"
#include "players/StatusReply.h"
#include "support/StatusReplyBuilder.h"

#include <QFile>
#include <QtTest>

using namespace Qt::StringLiterals;

// Test data travels through QVariant, so a column type unknown to Qt's meta-type system is refused
// by addColumn at compile time. The macro has to stand at global scope, which is why it comes
// before the unnamed namespace.
Q_DECLARE_METATYPE(StatusOutcome)
Q_DECLARE_METATYPE(QList<StatusReplyBuilder::Player>)

namespace {

// The heading as it looks once runs of blanks are reduced to one. It ends with a line feed, so a
// player line can be appended directly, and one more line feed after the last player makes the
// empty line that closes the table.
const QString Head =
    u"map: mp_toujane\n"
    u"num score ping guid name lastmsg address qport rate\n"
    u"--- ----- ---- ------ --------------- ------- --------------------- ----- -----\n"_s;

// One row as "num|score|ping|guid|name|lastmsg|address|qport|rate".
QString flat(const StatusRow& r)
{
    // Empty fields are joined too: a row without guid, lastmsg and qport reads
    // "0|0|0||Angelyss||bot||16384". A value that slipped into the neighbouring field therefore
    // changes the string and fails the comparison.
    return QStringList{r.num,     r.score,   r.ping,  r.guid, r.name,
                       r.lastmsg, r.address, r.qport, r.rate}
        .join(u'|');
}

// One string per row lets QCOMPARE name the index of the first row that differs, instead of
// reporting just that two lists are unequal.
QStringList flat(const QList<StatusRow>& rows)
{
    QStringList out;
    for (const StatusRow& r : rows) {
        out.append(flat(r));
    }
    return out;
}

} // namespace

// Qt Test runs the private slots as tests and calls the slot with the same name plus "_data" first
// to fill the table. A renamed test must take its data slot along, or its QFETCH finds no data.
class TestStatusReply : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void stripColourCodes_data();
    void stripColourCodes();
    void parse_data();
    void parse();
    void printedByTheGame_data();
    void printedByTheGame();
    void splitAnywhereGivesTheSameRows_data();
    void splitAnywhereGivesTheSameRows();
    void botsAndOtherClients_data();
    void botsAndOtherClients();
    void ioquake3Table_data();
    void ioquake3Table();
    void fullServerInDatagrams();
    void capturedFixture();
    void rowCells();
};

// The rows fix a single pass from left to right: a "^" and the one digit after it go, everything
// else stays, and the result is not searched a second time.
void TestStatusReply::stripColourCodes_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("expected");
    QTest::newRow("two codes") << u"^1Big^7Tom"_s << u"BigTom"_s;
    QTest::newRow("caret before a letter") << u"a^b"_s << u"a^b"_s;
    QTest::newRow("caret at the end") << u"Tom^"_s << u"Tom^"_s;
    // The first "^" is followed by another "^" and stays; the second forms a code with the 1 and
    // goes; the 2 is text. What is left, "^2", looks like a code again, and a loop that strips
    // until nothing changes would wrongly return an empty string.
    QTest::newRow("double caret and digits") << u"^^12"_s << u"^2"_s;
    QTest::newRow("double caret and a letter") << u"^^1x"_s << u"^x"_s;
    QTest::newRow("double caret then code") << u"^^5"_s << u"^"_s;
    QTest::newRow("empty") << QString() << QString();
    QTest::newRow("only a caret") << u"^"_s << u"^"_s;
    // Nothing is left of the name here. QString compares null and empty strings as equal, so the
    // row accepts either kind of empty result.
    QTest::newRow("only codes") << u"^1^2^3"_s << QString();
    QTest::newRow("code then digit") << u"^12"_s << u"2"_s;
    QTest::newRow("trailing code") << u"Joe^7"_s << u"Joe"_s;
    QTest::newRow("inner spaces stay") << u"Big Bad ^1Wolf"_s << u"Big Bad Wolf"_s;
    // Only 0-9 are colour digits; other scripts' digits are text.
    QTest::newRow("arabic-indic digit") << u"^\u0663x"_s << u"^\u0663x"_s;
    // Unicode gives this character the digit value 2 although it is no decimal digit, so a test
    // through QChar::digitValue() would strip it. The range '0' to '9' has to be compared
    // directly.
    QTest::newRow("superscript two") << u"^\u00b2x"_s << u"^\u00b2x"_s;
    QTest::newRow("bytes above 127") << u"^1J\u00fcrgen\u20ac"_s << u"J\u00fcrgen\u20ac"_s;
}

void TestStatusReply::stripColourCodes()
{
    QFETCH(QString, name);
    QFETCH(QString, expected);
    QCOMPARE(StripColourCodes(name), expected);
}

// The rows column lists what must survive even when the outcome is Incomplete, so a case can
// demand an error and usable rows at the same time.
void TestStatusReply::parse_data()
{
    QTest::addColumn<QString>("reply");
    QTest::addColumn<StatusOutcome>("outcome");
    QTest::addColumn<QStringList>("rows");

    // Raw lines as they follow Head, with one blank left of the padding in front of the slot
    // number. The two strings after them are the same players in the form flat() gives, and the
    // cases below combine the four.
    const QString ace = u" 0 12 48 815335 ^1Ace^7Pilot^7 0 81.12.34.56:28960 20543 25000\n"_s;
    const QString joe = u" 3 -2 112 123456 Joe^7 50 10.0.0.7:28961 4321 5000\n"_s;
    const QString aceRow = u"0|12|48|815335|^1Ace^7Pilot^7|0|81.12.34.56:28960|20543|25000"_s;
    const QString joeRow = u"3|-2|112|123456|Joe^7|50|10.0.0.7:28961|4321|5000"_s;

    // The added line feed directly follows Joe's own, which makes the empty line that turns the
    // outcome into Players.
    QTest::newRow("two players") << Head + ace + joe + u'\n' << StatusOutcome::Players
                                 << QStringList{aceRow, joeRow};
    // The name may hold blanks, so a line cannot be split into nine words. Here num, score, ping
    // and guid are the first four words, lastmsg, address, qport and rate the last four, and the
    // three words between them form the name.
    QTest::newRow("name with spaces and codes")
        << Head + u" 5 3 60 4444 Big Bad ^1Wolf^7 0 1.2.3.4:5 6 7\n\n"_s << StatusOutcome::Players
        << QStringList{u"5|3|60|4444|Big Bad ^1Wolf^7|0|1.2.3.4:5|6|7"_s};
    // The place of a word decides, not its look: "12" could pass for a number field, but it stands
    // after the first four words and so belongs to the name.
    QTest::newRow("name that is all digits and spaces")
        << Head + u" 5 3 60 4444 12 34^7 0 1.2.3.4:5 6 7\n\n"_s << StatusOutcome::Players
        << QStringList{u"5|3|60|4444|12 34^7|0|1.2.3.4:5|6|7"_s};
    // Ping is kept as text, because a player who is still connecting has the word CNCT in place of
    // a number.
    QTest::newRow("connecting player")
        << Head + u" 7 0 CNCT 0 New^7 3100 9.9.9.9:28960 1234 3000\n\n"_s << StatusOutcome::Players
        << QStringList{u"7|0|CNCT|0|New^7|3100|9.9.9.9:28960|1234|3000"_s};
    QTest::newRow("no-break space stays in the name")
        << Head + u" 1 0 50 1 \u00a0Ghost\u00a0^7 0 1.1.1.1:1 2 3\n\n"_s << StatusOutcome::Players
        << QStringList{u"1|0|50|1|\u00a0Ghost\u00a0^7|0|1.1.1.1:1|2|3"_s};
    // The rest of the reply is not read again from the top; without the empty
    // line the table may go on in a datagram that did not arrive.
    QTest::newRow("last line without an empty line after it")
        << Head + ace + joe << StatusOutcome::Incomplete << QStringList{aceRow, joeRow};
    // Joe's line is well formed and still must not appear. The empty line ends the table for good,
    // and what follows does not spoil the outcome.
    QTest::newRow("text after the empty line is not read")
        << Head + ace + u'\n' + joe << StatusOutcome::Players << QStringList{aceRow};
    // When a cut falls inside padding, each piece keeps one blank of its own and the joined text
    // has two. They must count as one separator; otherwise an empty field appears between 12 and
    // 48 and shifts the rest.
    QTest::newRow("datagrams joined inside a run of spaces")
        << Head + u" 0 12  48 815335 ^1Ace^7Pilot^7 0  81.12.34.56:28960 20543 25000\n\n"_s
        << StatusOutcome::Players << QStringList{aceRow};
    // Two blanks inside a name cannot be told from such a joint, so the name comes out with one.
    // The number of blanks in a name is therefore not preserved.
    QTest::newRow("joined inside a name")
        << Head + u" 0 1 2 3 Big  Bad^7 0 1.2.3.4:5 5 6\n\n"_s << StatusOutcome::Players
        << QStringList{u"0|1|2|3|Big Bad^7|0|1.2.3.4:5|5|6"_s};
    QTest::newRow("joined at the start of a line")
        << Head + u"  3 -2 112 123456 Joe^7 50 10.0.0.7:28961 4321 5000\n\n"_s
        << StatusOutcome::Players << QStringList{joeRow};

    // A 22-character address meets a five-digit qport: the qport is the last
    // five characters of that word.
    const QString stuck =
        u" 1 7 63 402117 Big Bad ^1Wolf^7 0 123.123.123.123:-2896020543 25000\n"_s;
    const QString stuckRow =
        u"1|7|63|402117|Big Bad ^1Wolf^7|0|123.123.123.123:-28960|20543|25000"_s;
    QTest::newRow("address stuck to its qport, name of two words")
        << Head + ace + stuck + joe + u'\n' << StatusOutcome::Players
        << QStringList{aceRow, stuckRow, joeRow};
    // With a name of one word this line has just eight words, as many as a line that lacks its
    // name, so the number of words alone cannot reject it.
    QTest::newRow("address stuck to its qport, name of one word")
        << Head + u" 4 0 50 1 Ace^7 0 192.168.100.200:-2896065535 25000\n\n"_s
        << StatusOutcome::Players
        << QStringList{u"4|0|50|1|Ace^7|0|192.168.100.200:-28960|65535|25000"_s};
    // Splitting the joined word does not depend on how the table ends: the row is read, while the
    // outcome still reports the missing empty line.
    QTest::newRow("stuck address on the last line")
        << Head + ace + stuck << StatusOutcome::Incomplete << QStringList{aceRow, stuckRow};
    // Past 16 drawn characters a lastmsg of seven digits meets the name's "^7".
    QTest::newRow("long name stuck to its lastmsg")
        << Head +
               u" 2 3 85 227901 ^4TheLongestName ^2OnServer^71234567 203.0.113.9:28960 40112 20000\n\n"_s
        << StatusOutcome::Players
        << QStringList{
               u"2|3|85|227901|^4TheLongestName ^2OnServer^7|1234567|203.0.113.9:28960|40112|20000"_s};
    // The name has a "^7" of its own before the one the game adds. The split belongs after the
    // last of them, where the digits 1000000 follow; after the first one the rest would be
    // "^71000000", which is no number.
    QTest::newRow("name ending in digits stuck to its lastmsg")
        << Head + u" 2 0 50 1 ABCDEFGHIJKLMNOP99^7^71000000 1.2.3.4:5 600 25000\n\n"_s
        << StatusOutcome::Players
        << QStringList{u"2|0|50|1|ABCDEFGHIJKLMNOP99^7^7|1000000|1.2.3.4:5|600|25000"_s};
    // Both joints are closed in one line. The qport has to come off the address and the lastmsg
    // off the name, so handling one case must not rule out the other.
    QTest::newRow("name stuck to lastmsg, address stuck to qport")
        << Head +
               u" 9 0 999 0 The Very Long ^1Name^79999999 123.123.123.123:-2896012345 90000\n\n"_s
        << StatusOutcome::Players
        << QStringList{
               u"9|0|999|0|The Very Long ^1Name^7|9999999|123.123.123.123:-28960|12345|90000"_s};
    // The name's "^7" and digits of its own are not split off a lastmsg that
    // stands apart.
    QTest::newRow("name ending in a code and digits")
        << Head + u" 4 0 50 1 Agent^747^7 0 1.2.3.4:5 600 25000\n\n"_s << StatusOutcome::Players
        << QStringList{u"4|0|50|1|Agent^747^7|0|1.2.3.4:5|600|25000"_s};
    // The colon helps to recognise an address, but a search from the left would stop at "Re:set".
    // The name must not be taken for the address.
    QTest::newRow("name with a colon of its own")
        << Head + u" 4 0 50 1 Re:set^7 0 1.2.3.4:5 600 25000\n\n"_s << StatusOutcome::Players
        << QStringList{u"4|0|50|1|Re:set^7|0|1.2.3.4:5|600|25000"_s};

    // A complete table without players differs from a broken one: the empty line has arrived, so
    // this is NoPlayers and not Incomplete.
    QTest::newRow("only the heading and an empty line")
        << Head + u'\n' << StatusOutcome::NoPlayers << QStringList{};
    QTest::newRow("empty line, then more text")
        << Head + u"\nsomething printed later\n"_s << StatusOutcome::NoPlayers << QStringList{};
    QTest::newRow("empty reply") << QString() << StatusOutcome::NoPlayers << QStringList{};
    // The table's heading has begun here but is not finished, so more text was due. The password
    // answer further down has no table at all and gives NoPlayers.
    QTest::newRow("two line feeds only")
        << u"map: mp_x\nnum score\n"_s << StatusOutcome::Incomplete << QStringList{};
    QTest::newRow("three characters after the heading")
        << Head + u" 0\n"_s << StatusOutcome::Incomplete << QStringList{};
    QTest::newRow("wrong password")
        << u"Invalid password.\n"_s << StatusOutcome::NoPlayers << QStringList{};

    // The unfinished line gives no row, not even one with the part of the name that arrived; the
    // finished line before it stays.
    QTest::newRow("cut off in the middle of a line")
        << Head + ace + u" 3 -2 112 123456 Jo"_s << StatusOutcome::Incomplete
        << QStringList{aceRow};
    // All nine fields seem to be there, yet the line feed is missing, and "5000" could be the
    // start of "50000". Without its line feed a line is not used.
    QTest::newRow("cut off after the last field")
        << Head + ace + u" 3 -2 112 123456 Joe^7 50 10.0.0.7:28961 4321 5000"_s
        << StatusOutcome::Incomplete << QStringList{aceRow};
    // A bad line is skipped and reading goes on, so Joe's row is still found. The outcome
    // remembers the loss although the empty line is present.
    QTest::newRow("malformed line after a good one")
        << Head + ace + u" 3 -2 112\n"_s + joe + u'\n' << StatusOutcome::Incomplete
        << QStringList{aceRow, joeRow};
    // Four words in front and four behind use up all eight, which leaves nothing for the name, so
    // no row is made.
    QTest::newRow("eight fields: no name")
        << Head + u" 3 -2 112 123456 50 10.0.0.7:28961 4321 5000\n\n"_s << StatusOutcome::Incomplete
        << QStringList{};
    // A word with the address's colon is stuck to its qport, which is five digits.
    QTest::newRow("qport missing after the address")
        << Head + ace + u" 4 0 50 1 Ace^7 0 1.2.3.4:28960 25000\n\n"_s << StatusOutcome::Incomplete
        << QStringList{aceRow};
    // The last five characters are "-1234". A qport here must consist of five digits, so the word
    // is refused rather than split into a wrong address and number.
    QTest::newRow("stuck qport that is not a number")
        << Head + u" 4 0 50 1 Ace^7 0 123.123.123.123:-28960-1234 25000\n\n"_s
        << StatusOutcome::Incomplete << QStringList{};
    // Cutting off five digits would leave an address of 21 characters. One that short still gets a
    // blank from the padding, so it cannot have been joined to its qport, and the line counts as
    // damaged.
    QTest::newRow("stuck word too short for a padded address")
        << Head + u" 4 0 50 1 Ace^7 0 23.123.123.123:-2896020543 25000\n\n"_s
        << StatusOutcome::Incomplete << QStringList{};
    // Text stood where a player was expected, so the answer is Incomplete; NoPlayers would claim
    // that the server is empty.
    QTest::newRow("first line malformed")
        << Head + u"garbage here\n\n"_s << StatusOutcome::Incomplete << QStringList{};
}

void TestStatusReply::parse()
{
    QFETCH(QString, reply);
    QFETCH(StatusOutcome, outcome);
    QFETCH(QStringList, rows);
    const StatusReply parsed = parseStatusReply(reply);
    // A failed QCOMPARE leaves the function, so the rows come first: a wrong row says more about
    // the cause than a wrong outcome.
    QCOMPARE(flat(parsed.rows), rows);
    QCOMPARE(parsed.outcome, outcome);
}

// Here the lines are printed from field values, which brings in the padding of the real table. The
// values of a Player stand in the same order as the fields of the expected row; the name gains the
// "^7" that is printed after it.
void TestStatusReply::printedByTheGame_data()
{
    using StatusReplyBuilder::Player;
    QTest::addColumn<Player>("player");
    QTest::addColumn<QString>("row");

    QTest::newRow("short name")
        << Player{0,     12,   u"48"_s, 815335, u"^1Ace^7Pilot"_s, 0, u"81.12.34.56:28960"_s,
                  20543, 25000}
        << u"0|12|48|815335|^1Ace^7Pilot^7|0|81.12.34.56:28960|20543|25000"_s;
    // Past 16 drawn characters the game stops padding: only the leading spaces
    // of lastmsg separate the two.
    QTest::newRow("long name nearly touching lastmsg")
        << Player{12,  0,    u"50"_s, 1, u"^1ABCDEFGHIJKLMNOPQRSTUVWXYZ"_s, 123456, u"1.2.3.4:5"_s,
                  600, 25000}
        << u"12|0|50|1|^1ABCDEFGHIJKLMNOPQRSTUVWXYZ^7|123456|1.2.3.4:5|600|25000"_s;
    QTest::newRow("exactly sixteen drawn")
        << Player{1, 0, u"50"_s, 1, u"ABCDEFGHIJKLMN"_s, 9, u"1.2.3.4:5"_s, 600, 25000}
        << u"1|0|50|1|ABCDEFGHIJKLMN^7|9|1.2.3.4:5|600|25000"_s;
    // The second blank in the name is lost on the way through the capture, so the expected name
    // has one blank where the player has two.
    QTest::newRow("spaces in the name")
        << Player{4, 3, u"999"_s, 0, u"Big  Bad ^1Wolf"_s, 0, u"1.2.3.4:5"_s, 600, 5000}
        << u"4|3|999|0|Big Bad ^1Wolf^7|0|1.2.3.4:5|600|5000"_s;
    QTest::newRow("connecting")
        << Player{63, -40, u"CNCT"_s, 0, u"x"_s, 9999, u"255.255.255.255:65535"_s, 65535, 90000}
        << u"63|-40|CNCT|0|x^7|9999|255.255.255.255:65535|65535|90000"_s;
    // Ports above 32767 print negative: the longest address has 22 characters,
    // and the padding leaves no blank before a qport of five digits.
    QTest::newRow("22-character address, five-digit qport")
        << Player{1,     7,    u"63"_s, 402117, u"Big Bad ^1Wolf"_s, 0, u"123.123.123.123:-28960"_s,
                  20543, 25000}
        << u"1|7|63|402117|Big Bad ^1Wolf^7|0|123.123.123.123:-28960|20543|25000"_s;
    QTest::newRow("22-character address, four-digit qport")
        << Player{1,    7,    u"63"_s, 402117, u"Big Bad ^1Wolf"_s, 0, u"123.123.123.123:-28960"_s,
                  4321, 25000}
        << u"1|7|63|402117|Big Bad ^1Wolf^7|0|123.123.123.123:-28960|4321|25000"_s;
    QTest::newRow("22-character address, qport zero")
        << Player{1, 7, u"63"_s, 402117, u"Joe"_s, 0, u"192.168.100.200:-32768"_s, 0, 25000}
        << u"1|7|63|402117|Joe^7|0|192.168.100.200:-32768|0|25000"_s;
    // Seven digits fill the lastmsg field and the name is longer than its own, so no blank remains
    // between them: the text reads "OnServer^71234567" and has to be split after the "^7".
    QTest::newRow("long name, seven-digit lastmsg")
        << Player{2,
                  3,
                  u"999"_s,
                  227901,
                  u"^4TheLongest ^2NameOnServer"_s,
                  1234567,
                  u"203.0.113.9:28960"_s,
                  40112,
                  20000}
        << u"2|3|999|227901|^4TheLongest ^2NameOnServer^7|1234567|203.0.113.9:28960|40112|20000"_s;
    // Both joints close at once: seven digits of lastmsg follow the name, and five digits of qport
    // follow an address of 22 characters. The name draws 17 characters, of which one blank is lost
    // in the capture.
    QTest::newRow("every field at its widest")
        << Player{63,
                  -9999,
                  u"ZMBI"_s,
                  999999,
                  u"^1Seventeen  Drawn!"_s,
                  9999999,
                  u"255.255.255.255:-32768"_s,
                  65535,
                  99999}
        << u"63|-9999|ZMBI|999999|^1Seventeen Drawn!^7|9999999|255.255.255.255:-32768|65535|99999"_s;
}

void TestStatusReply::printedByTheGame()
{
    using StatusReplyBuilder::Player;
    QFETCH(Player, player);
    QFETCH(QString, row);
    const StatusReply parsed = parseStatusReply(StatusReplyBuilder::capturedStatus({player}));
    QCOMPARE(parsed.outcome, StatusOutcome::Players);
    QCOMPARE(flat(parsed.rows), QStringList{row});
}

void TestStatusReply::splitAnywhereGivesTheSameRows_data()
{
    using StatusReplyBuilder::Player;
    QTest::addColumn<QList<Player>>("players");
    // Ordinary players whose fields are separated by blanks; the second row of data covers the
    // fields that touch.
    QTest::newRow("six players") << StatusReplyBuilder::fullServer(6);
    // Cut between an address and the qport stuck to it, or between a name's
    // "^7" and its lastmsg, the pieces still join into one word.
    QTest::newRow("fields without blanks between them") << QList<Player>{
        {1, 7, u"63"_s, 402117, u"Big Bad ^1Wolf"_s, 0, u"123.123.123.123:-28960"_s, 20543, 25000},
        {2, 3, u"999"_s, 227901, u"^4TheLongest ^2NameOnServer"_s, 1234567,
         u"192.168.100.200:-28959"_s, 33110, 20000},
        {3, -2, u"112"_s, 123456, u"Joe"_s, 50, u"10.0.0.7:28961"_s, 4321, 5000}};
}

void TestStatusReply::splitAnywhereGivesTheSameRows()
{
    // The game cuts its output anywhere (inside runs of spaces, between "^" and
    // its digit); the joined capture must read like the uncut one.
    using StatusReplyBuilder::Player;
    QFETCH(QList<Player>, players);
    // The chunk size of 1 << 20 is larger than the text of these few players, so nothing is cut
    // and the result can serve as the reference.
    const StatusReply whole =
        parseStatusReply(StatusReplyBuilder::capturedStatus(players, 1 << 20));
    QCOMPARE(whole.outcome, StatusOutcome::Players);
    // The sizes are compared before the loop, because at(i) with an index past the end of the rows
    // would stop the whole test program.
    QCOMPARE(whole.rows.size(), players.size());
    for (qsizetype i = 0; i < players.size(); ++i) {
        // Comparing cut with uncut text alone would pass if both were misread in the same way.
        // These three fields take part in the joints, so they are checked against the players
        // themselves.
        QCOMPARE(whole.rows.at(i).address, players.at(i).address);
        QCOMPARE(whole.rows.at(i).qport, QString::number(players.at(i).qport));
        QCOMPARE(whole.rows.at(i).lastmsg, QString::number(players.at(i).lastmsg));
    }
    // A chunk of one byte cuts between every two bytes; the larger sizes move the cuts through
    // names, codes and padding.
    for (int chunk = 1; chunk <= 200; ++chunk) {
        const StatusReply split =
            parseStatusReply(StatusReplyBuilder::capturedStatus(players, chunk));
        QCOMPARE(split.outcome, StatusOutcome::Players);
        QCOMPARE(flat(split.rows), flat(whole.rows));
    }
}

void TestStatusReply::botsAndOtherClients_data()
{
    using StatusReplyBuilder::Player;
    QTest::addColumn<QList<Player>>("players");
    QTest::addColumn<QStringList>("rows");

    const Player joe{3, -2, u"112"_s, 123456, u"Joe"_s, 50, u"10.0.0.7:28961"_s, 4321, 5000};
    const QString joeRow = u"3|-2|112|123456|Joe^7|50|10.0.0.7:28961|4321|5000"_s;
    // The game prints a bot's address through its printer's IPX branch: 23
    // characters, past the padding, so it touches the qport's field.
    QTest::newRow("a bot of the game") << QList<Player>{StatusReplyBuilder::bot(1)}
                                       << QStringList{u"1|0|999|0|bot1^7|50|"
                                                      u"00000000.000000000000:0|0|5000"_s};
    // A misread bot line would disturb its neighbours or drop out. Joe stands between bots to show
    // that both kinds keep their order and their own fields.
    QTest::newRow("bots among players")
        << QList<Player>{StatusReplyBuilder::bot(0), StatusReplyBuilder::bot(1), joe,
                         StatusReplyBuilder::bot(4)}
        << QStringList{u"0|0|999|0|bot0^7|50|00000000.000000000000:0|0|5000"_s,
                       u"1|0|999|0|bot1^7|50|00000000.000000000000:0|0|5000"_s, joeRow,
                       u"4|0|999|0|bot4^7|50|00000000.000000000000:0|0|5000"_s};
    // An address need not contain a colon or a port. This one, "loopback" and "unknown" below are
    // accepted because of their place in the line.
    QTest::newRow("ioquake3's bot address")
        << QList<Player>{{6, 15, u"0"_s, 0, u"bot0"_s, 0, u"bot"_s, 0, 16384}}
        << QStringList{u"6|15|0|0|bot0^7|0|bot|0|16384"_s};
    QTest::newRow("a listen server's own player")
        << QList<Player>{{0, 2, u"0"_s, 0, u"^1Host"_s, 0, u"loopback"_s, 0, 25000}, joe}
        << QStringList{u"0|2|0|0|^1Host^7|0|loopback|0|25000"_s, joeRow};
    QTest::newRow("the older engine's demo client")
        << QList<Player>{{2, 0, u"0"_s, 0, u"Demo"_s, 0, u"unknown"_s, 0, 5000}}
        << QStringList{u"2|0|0|0|Demo^7|0|unknown|0|5000"_s};
    // A "^" before a letter is a colour code by one count and not by the
    // other; with "^" before "_" or ";" in the same name the counts differ
    // three ways.
    Player smiley{3, 5, u"80"_s, 0, u"^_^Smiley^;)"_s, 0, u"10.0.0.7:28961"_s, 4321, 5000};
    // The test data keeps copies of the players, so this flag stays true in the first of the two
    // rows even though it is reset before the second.
    smiley.lettersAreCodes = true;
    Player admin{4, 3, u"60"_s, 424242, u"^aDmin^=Tom"_s, 0, u"1.2.3.4:5"_s, 600, 25000};
    admin.lettersAreCodes = true;
    QTest::newRow("names of mixed codes, letters counted as codes")
        << QList<Player>{smiley, admin}
        << QStringList{u"3|5|80|0|^_^Smiley^;)^7|0|10.0.0.7:28961|4321|5000"_s,
                       u"4|3|60|424242|^aDmin^=Tom^7|0|1.2.3.4:5|600|25000"_s};
    // Counting codes differently changes the padding and nothing else, so the expected rows are
    // the same as before and the name keeps each "^" it was given.
    smiley.lettersAreCodes = false;
    admin.lettersAreCodes = false;
    QTest::newRow("names of mixed codes, digits counted as codes")
        << QList<Player>{smiley, admin}
        << QStringList{u"3|5|80|0|^_^Smiley^;)^7|0|10.0.0.7:28961|4321|5000"_s,
                       u"4|3|60|424242|^aDmin^=Tom^7|0|1.2.3.4:5|600|25000"_s};
    // A player silent for hours: eight digits, wider than lastmsg's field.
    QTest::newRow("eight-digit lastmsg after a short name")
        << QList<Player>{{5, 0, u"999"_s, 0, u"Sleeper"_s, 12345678, u"1.2.3.4:5"_s, 600, 5000}}
        << QStringList{u"5|0|999|0|Sleeper^7|12345678|1.2.3.4:5|600|5000"_s};
    // The digits after the last "^7" are 23456789, one more than the field is wide. A split that
    // expects exactly seven digits would lose this row.
    QTest::newRow("eight-digit lastmsg stuck to a long name")
        << QList<Player>{{7, -1, u"140"_s, 551100, u"^4TheLongest^2Sleeper"_s, 23456789,
                          u"203.0.113.9:28960"_s, 40112, 20000}}
        << QStringList{u"7|-1|140|551100|^4TheLongest^2Sleeper^7|23456789|203.0.113.9:28960|"
                       u"40112|20000"_s};
    // The joined word ends in "77^799999999". Walking back over the digits alone would also take
    // the 7 of the code; the split has to fall after "^7", which gives 99999999 and leaves 77 in
    // the name.
    QTest::newRow("eight-digit lastmsg after a name ending in digits")
        << QList<Player>{{8, 0, u"20"_s, 1, u"ABCDEFGHIJKLMNO77"_s, 99999999, u"1.2.3.4:5"_s, 6, 7}}
        << QStringList{u"8|0|20|1|ABCDEFGHIJKLMNO77^7|99999999|1.2.3.4:5|6|7"_s};
}

void TestStatusReply::botsAndOtherClients()
{
    using StatusReplyBuilder::Player;
    QFETCH(QList<Player>, players);
    QFETCH(QStringList, rows);
    const QString text = StatusReplyBuilder::printed(players);
    // As the game sent it, with its runs of blanks reduced on arrival, and cut
    // into datagrams anywhere.
    const StatusReply asSent = parseStatusReply(text);
    // The padding is still complete here, so the rows must match exactly, blanks included.
    QCOMPARE(flat(asSent.rows), rows);
    QCOMPARE(asSent.outcome, StatusOutcome::Players);
    for (int chunk : {1 << 20, 1, 7, 13, 40, 77, 200}) {
        const StatusReply reduced =
            parseStatusReply(StatusReplyBuilder::capturedStatus(players, chunk));
        QCOMPARE(reduced.outcome, StatusOutcome::Players);
        // A cut can leave a different number of blanks inside a name. Simplifying both sides
        // removes that difference, and the line feeds between rows with it, but a missing or
        // changed word still fails.
        QCOMPARE(flat(reduced.rows).join(u'\n').simplified(), rows.join(u'\n').simplified());
    }
}

void TestStatusReply::ioquake3Table_data()
{
    using StatusReplyBuilder::Player;
    QTest::addColumn<QList<Player>>("players");
    QTest::addColumn<QStringList>("rows");
    // Guid, lastmsg and qport are not printed: those cells stay empty.
    const auto oa = [](int num, int score, const QString& ping, const QString& name,
                       const QString& address,
                       int rate) { return Player{num, score, ping, 0, name, 0, address, 0, rate}; };
    // The zeros that the helper passes for guid, lastmsg and qport must not show up as "0" in the
    // result. This table adds no "^7" after the name either, so none is expected.
    QTest::newRow("openarena-server's two bots")
        << QList<Player>{oa(0, 0, u"0"_s, u"Angelyss"_s, u"bot"_s, 16384),
                         oa(1, 0, u"0"_s, u"Arachna"_s, u"bot"_s, 16384)}
        << QStringList{u"0|0|0||Angelyss||bot||16384"_s, u"1|0|0||Arachna||bot||16384"_s};
    // Slots of two digits, a name with a blank and words in the ping column are mixed, so the
    // parser cannot rely on one fixed width or on numbers.
    QTest::newRow("players, bots and two-digit slots")
        << QList<Player>{oa(2, 7, u"48"_s, u"^1Big Bad ^7Wolf"_s, u"81.12.34.56:27960"_s, 25000),
                         oa(4, 3, u"CNCT"_s, u"^aDmin^=Tom"_s, u"192.168.100.200:27960"_s, 3000),
                         oa(11, 0, u"0"_s, u"Sergei"_s, u"bot"_s, 16384),
                         oa(12, 0, u"ZMBI"_s, u"Gone"_s, u"198.51.100.77:27960"_s, 5000)}
        << QStringList{u"2|7|48||^1Big Bad ^7Wolf||81.12.34.56:27960||25000"_s,
                       u"4|3|CNCT||^aDmin^=Tom||192.168.100.200:27960||3000"_s,
                       u"11|0|0||Sergei||bot||16384"_s,
                       u"12|0|ZMBI||Gone||198.51.100.77:27960||5000"_s};
    QTest::newRow("a name past sixteen drawn and mixed codes")
        << QList<Player>{oa(3, -2, u"112"_s, u"^_^Smiley^;)"_s, u"10.0.0.7:27961"_s, 5000),
                         oa(5, 1, u"63"_s, u"^3TheLongestNameOnServer"_s, u"203.0.113.9:27960"_s,
                            20000)}
        << QStringList{u"3|-2|112||^_^Smiley^;)||10.0.0.7:27961||5000"_s,
                       u"5|1|63||^3TheLongestNameOnServer||203.0.113.9:27960||20000"_s};
}

void TestStatusReply::ioquake3Table()
{
    using StatusReplyBuilder::Player;
    QFETCH(QList<Player>, players);
    QFETCH(QStringList, rows);
    const QString text = StatusReplyBuilder::ioqPrinted(players);
    const StatusReply asSent = parseStatusReply(text);
    QCOMPARE(flat(asSent.rows), rows);
    QCOMPARE(asSent.outcome, StatusOutcome::Players);
    // The map name comes from the first line of the reply, which is read even though the columns
    // below it differ from the other table.
    QCOMPARE(asSent.map, u"oa_dm1"_s);
    // ioquake3 cuts at about 1007 bytes; cut anywhere, the pieces read alike.
    for (int chunk : {1007, 1, 5, 16, 39, 80, 200}) {
        // The printed text is cut directly, because capturedStatus() starts from players and would
        // not use the text printed above.
        const StatusReply reduced = parseStatusReply(
            StatusReplyBuilder::captured(StatusReplyBuilder::datagrams(text, chunk)));
        QCOMPARE(reduced.outcome, StatusOutcome::Players);
        QCOMPARE(flat(reduced.rows).join(u'\n').simplified(), rows.join(u'\n').simplified());
    }
    // Without its empty line the list may go on in a datagram that is missing.
    QCOMPARE(parseStatusReply(text.chopped(1)).outcome, StatusOutcome::Incomplete);
}

void TestStatusReply::fullServerInDatagrams()
{
    const QList<StatusReplyBuilder::Player> players = StatusReplyBuilder::fullServer(64);
    const QList<QByteArray> datagrams =
        StatusReplyBuilder::datagrams(StatusReplyBuilder::printed(players));
    // At least three datagrams are needed: the partial reply below takes the first two, and with
    // fewer it would be the complete answer.
    QVERIFY(datagrams.size() > 2);

    const StatusReply all = parseStatusReply(StatusReplyBuilder::captured(datagrams));
    QCOMPARE(all.outcome, StatusOutcome::Players);
    QCOMPARE(all.rows.size(), 64);
    QCOMPARE(all.rows.at(3).name, u"^1Big ^7Bad 3^7"_s);
    QCOMPARE(all.rows.at(63).num, u"63"_s);

    // The last datagram came after the parse had begun: the rows that did
    // arrive stay, and the populate reports a slow server.
    const StatusReply partial = parseStatusReply(StatusReplyBuilder::captured(datagrams.mid(0, 2)));
    QCOMPARE(partial.outcome, StatusOutcome::Incomplete);
    // Both limits matter: an empty list would make the comparison below pass without checking a
    // row, and 64 rows would mean that nothing was missing.
    QVERIFY(!partial.rows.isEmpty());
    QVERIFY(partial.rows.size() < 64);
    // The rows that arrived must equal the start of the full list, so a line cut off at the end of
    // the second datagram may not appear as a damaged row.
    QCOMPARE(flat(partial.rows), flat(all.rows.mid(0, partial.rows.size())));
}

void TestStatusReply::capturedFixture()
{
    // Three datagrams of one answer: the game cut it inside a run of spaces
    // and between "^" and its digit.
    QFile file(QStringLiteral(TM_PLAYERS_DATA_DIR "/status_three_datagrams.bin"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray all = file.readAll();
    const QByteArray head = StatusReplyBuilder::header();
    QList<QByteArray> datagrams;
    // The file holds the datagrams back to back, each beginning with the same header. The next
    // search starts behind the current header, or it would find that one again; when there is no
    // further header, next is -1, mid() takes the rest and the loop ends.
    for (qsizetype at = all.indexOf(head); at >= 0;) {
        const qsizetype next = all.indexOf(head, at + head.size());
        datagrams.append(all.mid(at, next < 0 ? -1 : next - at));
        at = next;
    }
    QCOMPARE(datagrams.size(), 3);
    const StatusReply parsed = parseStatusReply(StatusReplyBuilder::captured(datagrams));
    QCOMPARE(parsed.outcome, StatusOutcome::Players);
    // The extra parentheses around the list keep the preprocessor from reading the commas inside
    // the braces as further arguments of QCOMPARE.
    QCOMPARE(
        flat(parsed.rows),
        (QStringList{u"0|12|48|815335|^1Ace^7Pilot^7|0|81.12.34.56:28960|20543|25000"_s,
                     u"3|-2|112|123456|Joe^7|50|10.0.0.7:28961|4321|5000"_s,
                     u"5|0|CNCT|0|J\u00fcrgen ^4the ^7Great^7|2350|10.0.0.9:28960|777|5000"_s}));
    QCOMPARE(parsed.rows.at(2).cleanName(), u"J\u00fcrgen the Great"_s);
}

void TestStatusReply::rowCells()
{
    const StatusReply parsed =
        parseStatusReply(Head + u" 5 3 60 4444 Big Bad ^1Wolf^7 0 1.2.3.4:5 6 7\n\n"_s);
    QCOMPARE(parsed.rows.size(), 1);
    const StatusRow& row = parsed.rows.first();
    QCOMPARE(row.cleanName(), u"Big Bad Wolf"_s);

    // The grid has an order of its own: an empty first cell, then slot, guid, name, ping, score,
    // address, qport, rate and lastmsg. Passing false leaves the colour codes in the name.
    QCOMPARE(PlayerGrid::statusRowCells(row, false),
             (QStringList{QString(), u"5"_s, u"4444"_s, u"Big Bad ^1Wolf^7"_s, u"60"_s, u"3"_s,
                          u"1.2.3.4:5"_s, u"6"_s, u"7"_s, u"0"_s}));
    // The text begins with a tab because the first cell is empty. Passing true removes the codes,
    // so "Big Bad ^1Wolf^7" becomes "Big Bad Wolf".
    QCOMPARE(PlayerGrid::statusRowText(row, true),
             u"\t5\t4444\tBig Bad Wolf\t60\t3\t1.2.3.4:5\t6\t7\t0"_s);
}

// Runs the tests with a QCoreApplication, so no display is needed. The moc file is included
// because the class with Q_OBJECT is defined in a source file.
QTEST_GUILESS_MAIN(TestStatusReply)
#include "tst_statusreply.moc"
