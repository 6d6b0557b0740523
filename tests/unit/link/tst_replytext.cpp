/*
 * Values are picked out of the texts a game server sends back: the map of a status table, a
 * variable from a listing, a key from an info string, and config names from a file listing. The
 * tables feed in whole and damaged replies and compare the results. Variable lookups return an
 * optional, where no value at all means the text was damaged and an empty string means an empty or
 * missing variable. Two lookups are covered: dvarValue takes the first place the name occurs,
 * while listedValue asks for a proper listing line, with listsDvar telling an empty variable from
 * a missing one.
 */
#include "protocol/ReplyText.h"

#include <QTest>

using namespace Qt::StringLiterals;

// Lets the test tables hold an optional string, so that a failed lookup and an empty value stay
// different cells.
Q_DECLARE_METATYPE(std::optional<QString>)

class TestReplyText : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void statusMap_data()
    {
        QTest::addColumn<QString>("reply");
        QTest::addColumn<QString>("map");
        QTest::newRow("line feed") << u"map: mp_toujane\nnum score"_s << u"mp_toujane"_s;
        QTest::newRow("carriage return") << u"map: mp_toujane\r\nnum"_s << u"mp_toujane"_s;
        // A line end doubled on its way through a relay or a log.
        QTest::newRow("carriage returns") << u"map: mp_toujane\r\r\nnum"_s << u"mp_toujane"_s;
        // Without a line end the name may have been cut in transit, as it is here, so nothing is
        // returned rather than half a name.
        QTest::newRow("line not over") << u"map: mp_tou"_s << QString();
        QTest::newRow("not a status table") << u"Invalid password.\n"_s << QString();
    }
    void statusMap()
    {
        QFETCH(QString, reply);
        QFETCH(QString, map);
        QCOMPARE(ReplyText::statusMap(reply), map);
    }

    void dvarValue_data()
    {
        QTest::addColumn<QString>("buffer");
        QTest::addColumn<QString>("name");
        QTest::addColumn<std::optional<QString>>("value");
        const QString rotation =
            u"S  A  sv_maprotation \"gametype tdm map mp_toujane\"\n\n1234 total dvars\n"_s;
        // The reply has the name in small letters, so the match must ignore case.
        QTest::newRow("asked in capitals")
            << rotation << u"SV_MAPROTATION"_s
            << std::optional<QString>(u"gametype tdm map mp_toujane"_s);
        QTest::newRow("empty quotes are a value")
            << u"g_password \"\"\n"_s << u"g_password"_s << std::optional<QString>(QString());
        // The name asked for is only the beginning of the one in the text, and its value is still
        // returned. A caller that needs the exact variable has to use listedValue.
        QTest::newRow("prefix of a longer name")
            << u"sv_maprotationcurrent \"gametype dm map mp_decoy\"\n"_s << u"sv_maprotation"_s
            << std::optional<QString>(u"gametype dm map mp_decoy"_s);
        QTest::newRow("first occurrence wins")
            << u"scr_dm_timelimit \"10\"\nscr_dm_timelimit \"20\"\n"_s << u"scr_dm_timelimit"_s
            << std::optional<QString>(u"10"_s);
        // A missing name gives the same empty string as the empty quotes above, so this result
        // alone cannot say whether the variable exists.
        QTest::newRow("missing name is empty")
            << rotation << u"g_gametype"_s << std::optional<QString>(QString());
        QTest::newRow("empty buffer") << QString() << u"x"_s << std::optional<QString>(QString());
        // The name is there but no quoted value follows, which is a failure and not an empty
        // value.
        QTest::newRow("no quotes fails")
            << u"sv_hostname without quotes\n"_s << u"sv_hostname"_s << std::optional<QString>();
        QTest::newRow("one quote fails")
            << u"sv_hostname \"cut off"_s << u"sv_hostname"_s << std::optional<QString>();
        // The search for the quotes does not stop at the line end, so the value of the next line
        // is taken.
        QTest::newRow("quotes of a later line count")
            << u"sv_hostname\nother \"x\"\n"_s << u"sv_hostname"_s
            << std::optional<QString>(u"x"_s);
        // A value is the server's text as sent: the runs of blanks a clan lays
        // its name out with, and blanks at either end, are kept.
        QTest::newRow("runs of blanks kept")
            << u"S      A sv_hostname \"^1[IAF]   ^7Public  Server\"\n"_s << u"sv_hostname"_s
            << std::optional<QString>(u"^1[IAF]   ^7Public  Server"_s);
        QTest::newRow("blanks at the ends kept")
            << u"scr_motd \"  Welcome   \"\n"_s << u"scr_motd"_s
            << std::optional<QString>(u"  Welcome   "_s);
        QTest::newRow("a value of blanks")
            << u"scr_motd \"   \"\n"_s << u"scr_motd"_s << std::optional<QString>(u"   "_s);
    }
    void dvarValue()
    {
        QFETCH(QString, buffer);
        QFETCH(QString, name);
        QFETCH(std::optional<QString>, value);
        QCOMPARE(ReplyText::dvarValue(buffer, name), value);
    }

    void listedValue_data()
    {
        QTest::addColumn<QString>("buffer");
        QTest::addColumn<QString>("name");
        QTest::addColumn<std::optional<QString>>("value");
        QTest::addColumn<bool>("listed");
        // The game's flag columns: seven letters or blanks, then the name.
        QTest::newRow("flag columns of blanks, value of blanks")
            << u"S      A sv_hostname \"^1[IAF]   ^7Public  Server\"\n\n1375 total dvars\n"_s
            << u"sv_hostname"_s << std::optional<QString>(u"^1[IAF]   ^7Public  Server"_s) << true;
        // The gap between name and quotes may mix tabs and blanks, but the blanks inside the
        // quotes belong to the value.
        QTest::newRow("tab and blanks before the value")
            << u"       scr_motd \t  \" be  nice \"\r\n"_s << u"scr_motd"_s
            << std::optional<QString>(u" be  nice "_s) << true;
        // The longer name comes first and starts with the one asked for; it must be passed over,
        // or the decoy map would be returned.
        QTest::newRow("rotation with double blanks")
            << u"S     A sv_maprotationcurrent \"map  mp_decoy\"\n"
               u"S     A sv_maprotation \"gametype  tdm map mp_toujane\"\n"_s
            << u"sv_maprotation"_s << std::optional<QString>(u"gametype  tdm map mp_toujane"_s)
            << true;
        QTest::newRow("listed empty is listed") << u"S      A scr_motd \"\"\n"_s << u"scr_motd"_s
                                                << std::optional<QString>(QString()) << true;
        // The only line is for a longer name, so the variable is not listed and its value is
        // empty.
        QTest::newRow("not listed") << u"S      A scr_motd_line2 \"x\"\n\n1375 total dvars\n"_s
                                    << u"scr_motd"_s << std::optional<QString>(QString()) << false;
        // The name starts the line without the flag columns before it, so the quoted text after it
        // is not taken as its value.
        QTest::newRow("named in other text only")
            << u"scr_motd is not a command: \"x\"\n"_s << u"scr_motd"_s
            << std::optional<QString>(QString()) << false;
        // The line proves that the variable exists although its value was lost: listed is true and
        // the value is absent.
        QTest::newRow("cut before the quotes")
            << u"S      A scr_motd   "_s << u"scr_motd"_s << std::optional<QString>() << true;
    }
    void listedValue()
    {
        QFETCH(QString, buffer);
        QFETCH(QString, name);
        QFETCH(std::optional<QString>, value);
        QFETCH(bool, listed);
        QCOMPARE(ReplyText::listedValue(buffer, name), value);
        // Both functions get the same text. Where the value is empty, this flag is what separates
        // a variable set to nothing from one the server did not list.
        QCOMPARE(ReplyText::listsDvar(buffer, name), listed);
    }

    void infoValue_data()
    {
        QTest::addColumn<QString>("buffer");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        // The shape of a status reply: a header line after four 0xFF characters, one line of keys
        // and values parted by backslashes, then a line for a player.
        const QString status =
            QString(4, QChar(0xFF)) +
            u"statusResponse\n\\g_gametype\\tdm\\sv_hostname\\My ^1Server\\mapname\\mp_toujane\n"
            u"5 48 \"Ace\"\n"_s;
        // The last value has no backslash after it, so the line end must stop it before the
        // player's line.
        QTest::newRow("last pair ends at the line end")
            << status << u"mapname"_s << u"mp_toujane"_s;
        QTest::newRow("pair cut at the backslash") << status << u"g_gametype"_s << u"tdm"_s;
        QTest::newRow("any case") << status << u"SV_HOSTNAME"_s << u"My ^1Server"_s;
        QTest::newRow("missing key") << status << u"g_password"_s << QString();
        // The key ends the text with no value behind it; the result is empty and nothing is read
        // past the end.
        QTest::newRow("key at the very end") << u"\\mapname"_s << u"mapname"_s << QString();
        QTest::newRow("value to the end of text")
            << u"\\mapname\\mp_x"_s << u"mapname"_s << u"mp_x"_s;
        // The CR before the LF is part of the line end and must not stay on the map name.
        QTest::newRow("CR LF line end")
            << u"\\mapname\\mp_decoy\r\nrest"_s << u"mapname"_s << u"mp_decoy"_s;
    }
    void infoValue()
    {
        QFETCH(QString, buffer);
        QFETCH(QString, key);
        QFETCH(QString, value);
        QCOMPARE(ReplyText::infoValue(buffer, key), value);
    }

    void cfgFileNames_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("lineFeed");
        QTest::addColumn<QStringList>("names");
        // The slash and the extension are removed, the latter in any case, and the order of the
        // listing is kept. The dashes and the count line are not names.
        QTest::newRow("loose files in listing order")
            << u"---------------\n/server.cfg\n/match.CFG\n2 files listed\n"_s << true
            << QStringList{u"server"_s, u"match"_s};
        // Names without a leading slash are the archive files; of three listed names one remains.
        QTest::newRow("archive files left out")
            << u"---------------\ndefault_mp.cfg\n/server.cfg\nlanguage.cfg\n3 files listed\n"_s
            << true << QStringList{u"server"_s};
        // A name is there, yet without a single LF the answer does not count as a listing and
        // gives no names.
        QTest::newRow("no line feed at all") << u"/server.cfg"_s << false << QStringList();
        QTest::newRow("only the count line")
            << u"---------------\n0 files listed\n"_s << true << QStringList();
        // Once the answer has an LF somewhere, a last line without its own is still read.
        QTest::newRow("last line without its line feed")
            << u"---------------\n/a.cfg\n/b.cfg"_s << true << QStringList{u"a"_s, u"b"_s};
        QTest::newRow("empty answer") << QString() << false << QStringList();
    }
    void cfgFileNames()
    {
        QFETCH(QString, answer);
        QFETCH(bool, lineFeed);
        QFETCH(QStringList, names);
        const ReplyText::CfgListing listing = ReplyText::cfgFileNames(answer);
        QCOMPARE(listing.hasLineFeed, lineFeed);
        QCOMPARE(listing.names, names);
    }
};

QTEST_GUILESS_MAIN(TestReplyText)
#include "tst_replytext.moc"
