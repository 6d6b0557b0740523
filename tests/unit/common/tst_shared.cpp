// The small pieces the tabs share: number readings, command forms, the grid
// layout, space handling and the scoped flags.
#include "common/GameCommand.h"
#include "common/GridLayout.h"
#include "common/RaisedFlag.h"
#include "common/SettingValues.h"
#include "common/Spaces.h"

#include <QtTest>

#include <optional>
#include <stdexcept>

using namespace Qt::StringLiterals;

// Lets the optional be stored in a QVariant, which the test table and QFETCH need for the `whole`
// column.
Q_DECLARE_METATYPE(std::optional<qint64>)

class TestShared : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void numeric_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("numeric");
        QTest::addColumn<std::optional<qint64>>("whole");
        const std::optional<qint64> none;
        QTest::newRow("1440") << u"1440"_s << true << std::optional<qint64>(1440);
        QTest::newRow("0") << u"0"_s << true << std::optional<qint64>(0);
        // Exactly halfway goes to the even neighbour: 1440.5 drops to 1440 while 1441.5 in the
        // next row climbs to 1442. Rounding halves up would give 1441 in this row.
        QTest::newRow("1440.5 halves to even")
            << u"1440.5"_s << true << std::optional<qint64>(1440);
        QTest::newRow("1441.5 halves to even")
            << u"1441.5"_s << true << std::optional<qint64>(1442);
        QTest::newRow("1440.6") << u"1440.6"_s << true << std::optional<qint64>(1441);
        QTest::newRow("0.5") << u"0.5"_s << true << std::optional<qint64>(0);
        QTest::newRow("-0.5") << u"-0.5"_s << true << std::optional<qint64>(0);
        QTest::newRow("-1") << u"-1"_s << true << std::optional<qint64>(-1);
        QTest::newRow("+7") << u"+7"_s << true << std::optional<qint64>(7);
        // Spaces and tabs around the number are ignored; a blank between digits, as in the "inner
        // blank" row, makes it text.
        QTest::newRow("blanks around") << u"  30 \t"_s << true << std::optional<qint64>(30);
        QTest::newRow("trailing point") << u"5."_s << true << std::optional<qint64>(5);
        QTest::newRow("leading point") << u".5"_s << true << std::optional<qint64>(0);
        QTest::newRow("100000") << u"100000"_s << true << std::optional<qint64>(100000);
        QTest::newRow("empty") << QString() << false << none;
        QTest::newRow("blanks only") << u"   "_s << false << none;
        QTest::newRow("abc") << u"abc"_s << false << none;
        QTest::newRow("sign alone") << u"-"_s << false << none;
        QTest::newRow("point alone") << u"."_s << false << none;
        QTest::newRow("exponent") << u"1e3"_s << false << none;
        QTest::newRow("inner blank") << u"1 0"_s << false << none;
        QTest::newRow("two points") << u"1.2.3"_s << false << none;
        QTest::newRow("comma") << u"1,5"_s << false << none;
        // Twenty digits have the form of a number but exceed the largest qint64,
        // 9223372036854775807. A true `isNumeric` therefore does not promise a value from
        // `wholeNumber`.
        QTest::newRow("beyond 64 bits") << u"99999999999999999999"_s << true << none;
    }
    void numeric()
    {
        QFETCH(QString, text);
        QFETCH(bool, numeric);
        QFETCH(std::optional<qint64>, whole);
        QCOMPARE(SettingValues::isNumeric(text), numeric);
        // Both readings are checked on every row; they disagree just for the number beyond 64
        // bits.
        QCOMPARE(SettingValues::wholeNumber(text), whole);
    }

    void sixteenBits()
    {
        QCOMPARE(SettingValues::wholeNumber16(u"32767"_s), std::optional<qint16>(32767));
        QCOMPARE(SettingValues::wholeNumber16(u"-32768"_s), std::optional<qint16>(-32768));
        // The range applies to the rounded value: 32767.4 lies above the limit but rounds to
        // 32767, which fits.
        QCOMPARE(SettingValues::wholeNumber16(u"32767.4"_s), std::optional<qint16>(32767));
        QVERIFY(!SettingValues::wholeNumber16(u"32768"_s));
        // A plain cast to 16 bits would wrap 100000 to -31072. The result has to be empty instead
        // of a wrong number.
        QVERIFY(!SettingValues::wholeNumber16(u"100000"_s));
        QVERIFY(!SettingValues::wholeNumber16(u"x"_s));
    }

    void checkBoxValues_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("value"); // -1: not a check box value
        QTest::newRow("0") << u"0"_s << 0;
        QTest::newRow("1") << u"1"_s << 1;
        QTest::newRow("2 greyed") << u"2"_s << 2;
        QTest::newRow("1.4") << u"1.4"_s << 1;
        // Rounding comes before the range check, so 2.5 becomes the even 2 and counts as greyed.
        // Rounded up to 3 it would be refused.
        QTest::newRow("2.5 halves to 2") << u"2.5"_s << 2;
        QTest::newRow("3") << u"3"_s << -1;
        QTest::newRow("-1") << u"-1"_s << -1;
        QTest::newRow("empty") << QString() << -1;
        QTest::newRow("word") << u"yes"_s << -1;
    }
    void checkBoxValues()
    {
        QFETCH(QString, text);
        QFETCH(int, value);
        // Turns an empty optional into the -1 that the table uses for refused text.
        QCOMPARE(SettingValues::checkBoxValue(text).value_or(-1), value);
    }

    void commandForms()
    {
        QCOMPARE(GameCommand::spaced(u"sv_maxclients", u"20"), u"sv_maxclients 20"_s);
        // An empty value keeps the separating space, so the command still ends in a blank.
        QCOMPARE(GameCommand::spaced(u"sv_maxping", u""), u"sv_maxping "_s);
        // The quoted form puts no space between the name and the opening quote; spaces inside the
        // value stay as they are.
        QCOMPARE(GameCommand::quoted(u"sv_hostname", u"My Server"), u"sv_hostname\"My Server\""_s);
        QCOMPARE(GameCommand::quoted(u"scr_allow_kar98k", u"1"), u"scr_allow_kar98k\"1\""_s);
    }

    void unsendableCharacters_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("quoted");
        QTest::addColumn<QString>("refused");
        // An empty `refused` column means that the value may be sent as it is.
        QTest::newRow("plain, quoted") << u"plain ^1colour"_s << true << QString();
        // In the quoted form a double quote inside the value would end it early, so it is refused;
        // the spaced form in the next row lets it through.
        QTest::newRow("double quote, quoted") << u"say \"hi\""_s << true << u"\""_s;
        QTest::newRow("double quote, spaced") << u"a\"b"_s << false << QString();
        // The engine reads "%" as ".": 100% would become 100. on the server.
        QTest::newRow("percent, quoted") << u"100% fun"_s << true << u"%"_s;
        QTest::newRow("percent, spaced") << u"5%"_s << false << u"%"_s;
        // Both characters are refused in the quoted form; the one reported is the `%` at the start
        // of the value.
        QTest::newRow("the first of both") << u"%\""_s << true << u"%"_s;
    }
    void unsendableCharacters()
    {
        QFETCH(QString, value);
        QFETCH(bool, quoted);
        QFETCH(QString, refused);
        const std::optional<QChar> got = GameCommand::unsendableIn(value, quoted);
        QCOMPARE(got ? QString(*got) : QString(), refused);
    }

    void chatTextKeepsCommentsInQuotes_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("sent");
        QTest::newRow("plain") << u"hello all"_s << u"hello all"_s;
        QTest::newRow("percent stays") << u"50% off %P%"_s << u"50% off %P%"_s;
        // The `//` stands outside quotes, where it would start a comment, so the whole text is put
        // in double quotes.
        QTest::newRow("web address")
            << u"visit http://clan.example/x"_s << u"\"visit http://clan.example/x\""_s;
        QTest::newRow("block comment start") << u"a /* b"_s << u"\"a /* b\""_s;
        // Here the marker is already inside a quoted part, so the text goes out unchanged.
        QTest::newRow("already in quotes")
            << u"see \"http://x\" now"_s << u"see \"http://x\" now"_s;
        // The existing quotes do not cover the `//`, so the text has to be wrapped. Its own double
        // quotes become single ones first, as they would otherwise close the new pair early.
        QTest::newRow("quote and comment") << u"he said \"hi\" //x"_s << u"\"he said 'hi' //x\""_s;
        QTest::newRow("single slash") << u"a/b"_s << u"a/b"_s;
    }
    void chatTextKeepsCommentsInQuotes()
    {
        QFETCH(QString, text);
        QFETCH(QString, sent);
        QCOMPARE(GameCommand::chatText(text), sent);
        // Tests the rule itself next to the exact text: whatever the row, the result has no
        // comment marker outside quotes.
        QVERIFY(!GameCommand::hasUnquotedComment(GameCommand::chatText(text)));
    }

    void commandSafeKeepsOneLine()
    {
        // Line feed, carriage return and NUL are removed with nothing put in their place, while
        // the semicolon stays.
        QCOMPARE(GameCommand::commandSafe(u"a\nb\rc"_s + QChar(0) + u"d;e"_s), u"abcd;e"_s);
    }

    void gridLayout()
    {
        // `|` separates the columns, and a leading `<`, `>` or `^` sets the alignment and is not
        // part of the header. The first column has no such mark and gets `General`; its two spaces
        // count as its width.
        const QList<GridLayout::Column> columns = GridLayout::parse(u"  |<Left |>Right|^Mid");
        QCOMPARE(columns.size(), 4);
        QCOMPARE(columns[0].alignment, GridLayout::Alignment::General);
        QCOMPARE(columns[0].width, 2);
        QCOMPARE(columns[1].alignment, GridLayout::Alignment::Left);
        QCOMPARE(columns[1].header, u"Left "_s);
        QCOMPARE(columns[2].alignment, GridLayout::Alignment::Right);
        QCOMPARE(columns[3].alignment, GridLayout::Alignment::Centre);
        QCOMPARE(columns[3].header, u"Mid"_s);
    }

    void collapseSpaces_data()
    {
        QTest::addColumn<QString>("in");
        QTest::addColumn<QString>("out");
        QTest::newRow("two and three") << u"a  b   c"_s << u"a b c"_s;
        // The runs on both sides of the line feed shrink separately to one space, and the two line
        // feeds at the end remain two.
        QTest::newRow("line feeds stay") << u"a  \n  b\n\n"_s << u"a \n b\n\n"_s;
        QTest::newRow("tabs are not spaces") << u"a\t\tb"_s << u"a\t\tb"_s;
        // A run at the start shrinks to one space too; the text is not trimmed.
        QTest::newRow("leading run") << u"    0"_s << u" 0"_s;
        QTest::newRow("empty") << QString() << QString();
    }
    void collapseSpaces()
    {
        QFETCH(QString, in);
        QFETCH(QString, out);
        QCOMPARE(Spaces::collapsed(in), out);
    }

    void raisedFlagLowersOnEveryWayOut()
    {
        bool flag = false;
        {
            const RaisedFlag outer(flag);
            QVERIFY(flag);
            {
                // The flag is already up here, so this inner guard must leave it raised when its
                // scope ends.
                const RaisedFlag inner(flag);
                QVERIFY(flag);
            }
            // Only the outermost scope lowers it.
            QVERIFY(flag);
        }
        QVERIFY(!flag);

        // Leaves the guarded scope in two ways, by return and by exception, so both depend on the
        // guard's destructor.
        const auto early = [&flag](bool leave) {
            const RaisedFlag raised(flag);
            if (leave) {
                return;
            }
            throw std::runtime_error("failure box");
        };
        early(true);
        QVERIFY(!flag);
        // The macro catches the exception outside the lambda, so the stack has been unwound and
        // the guard destroyed before the flag is checked.
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, early(false));
        QVERIFY(!flag);
    }
};

QTEST_GUILESS_MAIN(TestShared)
#include "tst_shared.moc"
