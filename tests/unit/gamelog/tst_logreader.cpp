/*
 * Feeds literal bytes to LogSplitter, which cuts chunks of any size into whole lines, and to
 * LogLineReader, which turns one line into an optional LogEvent; the two are tested apart, with no
 * file or server. The large table pairs a line with the event it must give, its players and hit
 * flattened into strings joined by bars. Separate tests look at the settings and player lists that
 * the table has no column for, at lines that give no event, and at chunks that end in awkward
 * places.
 */
#include "gamelog/LogLineReader.h"
#include "gamelog/LogSplitter.h"

#include <QTest>

using Kind = LogEvent::Kind;

// Lines of every tag, as the game and its mods write them.
class LogReaderTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void lines_data()
    {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<int>("kind");
        QTest::addColumn<qint64>("uptime");
        // player: guid|slot|team|name ; other likewise; then weapon|damage|means|hit; text
        QTest::addColumn<QString>("player");
        QTest::addColumn<QString>("other");
        QTest::addColumn<QString>("hit");
        QTest::addColumn<QString>("text");

        // An argument left out makes an empty column. For player, other and hit that means lines()
        // skips the check, but text is compared in each row, so a row without text demands an
        // event without text.
        const auto row = [](const char* name, const QByteArray& line, Kind kind, qint64 uptime,
                            const QString& player = {}, const QString& other = {},
                            const QString& hit = {}, const QString& text = {}) {
            QTest::newRow(name) << line << int(kind) << uptime << player << other << hit << text;
        };
        row("init",
            "  0:00 InitGame: \\g_antilag\\1\\g_gametype\\ctf\\gamename\\Call of Duty "
            "2\\mapname\\mp_carentan\\",
            Kind::InitGame, 0);
        row("shutdown", "  1:00 ShutdownGame:", Kind::ShutdownGame, 60);
        // 12 * 60 + 8 = 728: the number before the colon is minutes, the one after it seconds.
        row("exit", " 12:08 ExitLevel: executed", Kind::ExitLevel, 728, {}, {}, {},
            QStringLiteral("executed"));
        row("join", "  0:05 J;0;0;Unknown Soldier", Kind::Join, 5,
            QStringLiteral("0|0||Unknown Soldier"));
        row("join name with colour", "  0:07 J;1234567;3;^1Al^7pha", Kind::Join, 7,
            QStringLiteral("1234567|3||^1Al^7pha"));
        // The name is a join's last field, so what follows the third semicolon belongs to it,
        // further semicolons included.
        row("join name with semicolon", "  0:07 J;1234567;3;Al;pha", Kind::Join, 7,
            QStringLiteral("1234567|3||Al;pha"));
        row("quit", " 10:41 Q;1234567;3;Alpha", Kind::Quit, 641,
            QStringLiteral("1234567|3||Alpha"));
        // The player who was hit comes first in the line and becomes player; the one who did it
        // comes second and becomes other.
        row("kill",
            "  3:12 K;7654321;1;axis;Bravo;1234567;0;allies;Alpha;kar98k_mp;135;MOD_HEAD_SHOT;head",
            Kind::Kill, 192, QStringLiteral("7654321|1|axis|Bravo"),
            QStringLiteral("1234567|0|allies|Alpha"),
            QStringLiteral("kar98k_mp|135|MOD_HEAD_SHOT|head"));
        // Empty team fields still hold their place; dropping them would shift the names and the
        // weapon.
        row("kill deathmatch no teams",
            "  3:12 K;7654321;1;;Bravo;1234567;0;;Alpha;mp44_mp;40;MOD_RIFLE_BULLET;torso_upper",
            Kind::Kill, 192, QStringLiteral("7654321|1||Bravo"), QStringLiteral("1234567|0||Alpha"),
            QStringLiteral("mp44_mp|40|MOD_RIFLE_BULLET|torso_upper"));
        // The two fields after the hit location are ignored and must not push the earlier ones out
        // of place.
        row("kill mod fields after",
            "  3:12 "
            "K;7654321;1;axis;Bravo;1234567;0;allies;Alpha;kar98k_mp;135;MOD_HEAD_SHOT;head;12.5;"
            "extra",
            Kind::Kill, 192, QStringLiteral("7654321|1|axis|Bravo"),
            QStringLiteral("1234567|0|allies|Alpha"),
            QStringLiteral("kar98k_mp|135|MOD_HEAD_SHOT|head"));
        // This line splits at its semicolons into 15 pieces, and so does the row above with its
        // extra mod fields. The count alone therefore cannot tell a longer name from fields added
        // at the end; what the pieces hold has to decide.
        row("kill names with semicolons",
            "  3:12 "
            "K;7654321;1;axis;Bra;vo;1234567;0;allies;Al;pha;kar98k_mp;135;MOD_HEAD_SHOT;head",
            Kind::Kill, 192, QStringLiteral("7654321|1|axis|Bra;vo"),
            QStringLiteral("1234567|0|allies|Al;pha"),
            QStringLiteral("kar98k_mp|135|MOD_HEAD_SHOT|head"));
        // Counted from 0, piece 4 is the name MOD_X and piece 11 is the real means. A search that
        // stopped at the first piece beginning with MOD_ would take the name for the means.
        row("kill name holding MOD_",
            "  3:12 K;7654321;1;axis;MOD_X;1234567;0;allies;Alpha;kar98k_mp;135;MOD_HEAD_SHOT;head",
            Kind::Kill, 192, QStringLiteral("7654321|1|axis|MOD_X"),
            QStringLiteral("1234567|0|allies|Alpha"),
            QStringLiteral("kar98k_mp|135|MOD_HEAD_SHOT|head"));
        row("suicide",
            "  4:00 "
            "K;7654321;1;axis;Bravo;7654321;1;axis;Bravo;frag_grenade_german_mp;200;MOD_GRENADE_"
            "SPLASH;none",
            Kind::Kill, 240, QStringLiteral("7654321|1|axis|Bravo"),
            QStringLiteral("7654321|1|axis|Bravo"),
            QStringLiteral("frag_grenade_german_mp|200|MOD_GRENADE_SPLASH|none"));
        // The world is no player: its GUID and name are empty, its slot is -1 and the word world
        // stands in the team field. The slot therefore has to be read as a signed number.
        row("damage by the world",
            "  2:00 D;7654321;1;axis;Bravo;;-1;world;;none;74;MOD_FALLING;none", Kind::Damage, 120,
            QStringLiteral("7654321|1|axis|Bravo"), QStringLiteral("|-1|world|"),
            QStringLiteral("none|74|MOD_FALLING|none"));
        // Kill and Damage put the name before the team, the reverse of K and D. The expected
        // strings keep the usual order, so the reader must swap the two fields for these tags.
        row("match mod kill",
            "  5:00 "
            "Kill;7654321;1;Bravo;axis;1234567;0;Alpha;allies;kar98k_mp;135;MOD_HEAD_SHOT;head",
            Kind::Kill, 300, QStringLiteral("7654321|1|axis|Bravo"),
            QStringLiteral("1234567|0|allies|Alpha"),
            QStringLiteral("kar98k_mp|135|MOD_HEAD_SHOT|head"));
        row("match mod damage",
            "  5:00 "
            "Damage;7654321;1;Bravo;axis;1234567;0;Alpha;allies;kar98k_mp;35;MOD_RIFLE_BULLET;left_"
            "arm_upper",
            Kind::Damage, 300, QStringLiteral("7654321|1|axis|Bravo"),
            QStringLiteral("1234567|0|allies|Alpha"),
            QStringLiteral("kar98k_mp|35|MOD_RIFLE_BULLET|left_arm_upper"));
        // Five fields are too few for a kill. The line is kept as a raw event with its whole text
        // after the uptime, rather than as a kill with blanks.
        row("kill too short is raw", "  3:12 K;7654321;1;axis;Bravo", Kind::Raw, 192, {}, {}, {},
            QStringLiteral("K;7654321;1;axis;Bravo"));
        // The byte 0x15 in front of the message is removed. Chat lines carry no team, which leaves
        // the third part of the player empty.
        row("say", "  1:09 say;0;2;Stranger;\x15!help", Kind::Say, 69,
            QStringLiteral("0|2||Stranger"), {}, {}, QStringLiteral("!help"));
        // With semicolons on both sides, 0x15 is what marks the border: Str;anger before it is the
        // name, and hi; there after it is the message.
        row("say with semicolons", "  1:09 say;123;2;Str;anger;\x15hi; there", Kind::Say, 69,
            QStringLiteral("123|2||Str;anger"), {}, {}, QStringLiteral("hi; there"));
        // Without the 0x15 the message is still found, as the field after the name.
        row("say without 0x15", "  1:09 say;123;2;Stranger;hello", Kind::Say, 69,
            QStringLiteral("123|2||Stranger"), {}, {}, QStringLiteral("hello"));
        // The bytes e9, f4 and e7 are single CP1252 letters and not valid UTF-8 here, so the
        // reader must decode them as CP1252. The literal is broken after \xe7 because the a that
        // follows would otherwise be read as one more hex digit.
        row("say cp1252",
            "  1:09 say;123;2;J\xe9r\xf4me;\x15\xe7"
            "a va",
            Kind::Say, 69, QStringLiteral("123|2||J\u00e9r\u00f4me"), {}, {},
            QStringLiteral("\u00e7a va"));
        row("sayteam", "  1:10 sayteam;1234567;0;Alpha;\x15go B", Kind::SayTeam, 70,
            QStringLiteral("1234567|0||Alpha"), {}, {}, QStringLiteral("go B"));
        row("tell", "  1:11 tell;1234567;0;Alpha;7654321;1;Bravo;\x15psst", Kind::Tell, 71,
            QStringLiteral("1234567|0||Alpha"), QStringLiteral("7654321|1||Bravo"), {},
            QStringLiteral("psst"));
        row("action", "  6:00 A;1234567;0;allies;Alpha;bomb_plant", Kind::Action, 360,
            QStringLiteral("1234567|0|allies|Alpha"), {}, {}, QStringLiteral("bomb_plant"));
        row("action free text", "  6:00 A;1234567;0;allies;Alpha;took the flag home", Kind::Action,
            360, QStringLiteral("1234567|0|allies|Alpha"), {}, {},
            QStringLiteral("took the flag home"));
        // The weapon goes where a kill's weapon goes; damage stays 0, and means and hit location
        // stay empty.
        row("weapon", "  6:01 Weapon;1234567;0;Alpha;thompson_mp", Kind::Weapon, 361,
            QStringLiteral("1234567|0||Alpha"), {}, QStringLiteral("thompson_mp|0||"));
        // The player columns are left empty here, as these lines fill a list of players instead;
        // settingsAndTeams() looks into that list.
        row("winners", " 15:00 W;allies;1234567;Alpha;2345678;Charlie", Kind::Winners, 900);
        row("losers deathmatch", " 15:00 L;;7654321;Bravo", Kind::Losers, 900);
        // A different tag for the same thing: Connected gives a Join event like J does.
        row("connected", "  0:01 Connected;1234567;0;Alpha", Kind::Join, 1,
            QStringLiteral("1234567|0||Alpha"));
        // Round events keep the whole line after the uptime as text, tag and semicolon included.
        row("round start", "  0:30 RoundStart;", Kind::RoundStart, 30, {}, {}, {},
            QStringLiteral("RoundStart;"));
        row("round end", "  2:30 RoundEnd;allies", Kind::RoundEnd, 150, {}, {}, {},
            QStringLiteral("RoundEnd;allies"));
        row("unknown tag", "  2:30 Mod;x;y", Kind::Raw, 150, {}, {}, {}, QStringLiteral("Mod;x;y"));
        // With minutes this wide the tag follows the seconds directly, so the uptime must end by
        // its digits and not at a blank. The value is 4471 * 60 + 49 = 268309.
        row("no blank after long uptime", "4471:49Q;1234567;3;Alpha", Kind::Quit, 4471 * 60 + 49,
            QStringLiteral("1234567|3||Alpha"));
        row("five digit minutes", "20535:52 J;1;2;X", Kind::Join, 20535 * 60 + 52,
            QStringLiteral("1|2||X"));
        row("zero padded", "00:02 J;1;2;X", Kind::Join, 2, QStringLiteral("1|2||X"));
        // The \r of a Windows line end must go, or it would become the last character of the name.
        row("carriage return", "  0:05 J;0;0;Alpha\r", Kind::Join, 5, QStringLiteral("0|0||Alpha"));
        // -1 means that the line had no uptime, which keeps it apart from 0, the value of a line
        // at 0:00.
        row("no uptime", "J;0;0;Alpha", Kind::Join, -1, QStringLiteral("0|0||Alpha"));
        row("words", "  0:00 Some script said this", Kind::Raw, 0, {}, {}, {},
            QStringLiteral("Some script said this"));
    }
    void lines()
    {
        QFETCH(QByteArray, line);
        QFETCH(int, kind);
        QFETCH(qint64, uptime);
        QFETCH(QString, player);
        QFETCH(QString, other);
        QFETCH(QString, hit);
        QFETCH(QString, text);
        const auto e = LogLineReader::read(line);
        // A failed QVERIFY returns from the test, so the reads through e below are reached only
        // with an event present.
        QVERIFY(e);
        QCOMPARE(int(e->kind), kind);
        QCOMPARE(e->uptime, uptime);
        // Joins the parts in the order of the table's columns: guid, slot, team, name.
        const auto who = [](const LogPlayer& p) {
            return p.guid + u'|' + QString::number(p.slot) + u'|' + p.team + u'|' + p.name;
        };
        if (!player.isEmpty()) {
            QCOMPARE(who(e->player), player);
        }
        if (!other.isEmpty()) {
            QCOMPARE(who(e->other), other);
        }
        if (!hit.isEmpty()) {
            QCOMPARE(e->weapon + u'|' + QString::number(e->damage) + u'|' + e->means + u'|' +
                         e->hitLocation,
                     hit);
        }
        QCOMPARE(e->text, text);
    }

    void settingsAndTeams()
    {
        const auto init =
            LogLineReader::read("  0:00 InitGame: \\g_antilag\\1\\g_gametype\\ctf\\gamename\\Call "
                                "of Duty 2\\mapname\\mp_carentan\\");
        QVERIFY(init);
        QCOMPARE(init->setting(QStringLiteral("mapname")), QStringLiteral("mp_carentan"));
        QCOMPARE(init->setting(QStringLiteral("g_gametype")), QStringLiteral("ctf"));
        QCOMPARE(init->setting(QStringLiteral("gamename")), QStringLiteral("Call of Duty 2"));
        // Four pairs of key and value; the backslash that ends the line must not add an empty
        // fifth.
        QCOMPARE(init->settings.size(), 4);

        // After the team the fields go in pairs of GUID and name, so four fields make two players.
        const auto w = LogLineReader::read(" 15:00 W;allies;1234567;Alpha;2345678;Charlie");
        QCOMPARE(w->team, QStringLiteral("allies"));
        QCOMPARE(w->players.size(), 2);
        QCOMPARE(w->players[1].guid, QStringLiteral("2345678"));
        QCOMPARE(w->players[1].name, QStringLiteral("Charlie"));
        // Here the fields are names alone. Read as pairs, Bravo and Delta would make one player
        // with Bravo as the GUID; two are expected.
        const auto noGuids = LogLineReader::read(" 15:00 W;axis;Bravo;Delta");
        QCOMPARE(noGuids->players.size(), 2);
        QCOMPARE(noGuids->players[0].name, QStringLiteral("Bravo"));
        // An empty team still takes up its field, so 7654321 is the GUID and not the team.
        const auto dm = LogLineReader::read(" 15:00 W;;7654321;Bravo");
        QCOMPARE(dm->team, QString());
        QCOMPARE(dm->players.size(), 1);
        QCOMPARE(dm->players[0].guid, QStringLiteral("7654321"));
        const auto empty = LogLineReader::read(" 15:00 W;allies");
        QCOMPARE(empty->players.size(), 0);
    }

    void silentLines_data()
    {
        QTest::addColumn<QByteArray>("line");
        QTest::newRow("blank") << QByteArray();
        QTest::newRow("spaces") << QByteArray("    ");
        QTest::newRow("uptime only") << QByteArray("  0:00 ");
        QTest::newRow("dashes") << QByteArray(
            "  0:00 ------------------------------------------------------------");
    }
    void silentLines()
    {
        QFETCH(QByteArray, line);
        // These lines give no event at all, whereas unknown words give a Raw one.
        QVERIFY(!LogLineReader::read(line));
    }

    // Every cut of a line across two reads gives the same whole line, once.
    void everySplit()
    {
        const QByteArray log =
            "  0:05 J;0;0;Unknown Soldier\n  1:09 say;0;2;Stranger;\x15!help\r\n"
            "  3:12 "
            "K;7654321;1;axis;Bravo;1234567;0;allies;Alpha;kar98k_mp;135;MOD_HEAD_SHOT;head\n";
        // The line ends are gone from these: the second line ends in \r\n in the log and the other
        // two in \n, and neither character may be handed out.
        const QList<QByteArray> whole = {
            "  0:05 J;0;0;Unknown Soldier", "  1:09 say;0;2;Stranger;\x15!help",
            "  3:12 K;7654321;1;axis;Bravo;1234567;0;allies;Alpha;kar98k_"
            "mp;135;MOD_HEAD_SHOT;head"};
        // Both ends are included, so an empty first chunk and an empty second one are tried too,
        // as is the cut between \r and \n.
        for (qsizetype cut = 0; cut <= log.size(); ++cut) {
            LogSplitter s;
            QList<QByteArray> lines = s.feed(log.first(cut));
            lines += s.feed(log.sliced(cut));
            QCOMPARE(lines, whole);
            // The log ends with a newline, so nothing may be left waiting.
            QVERIFY(s.pending().isEmpty());
        }
        // And three reads at every pair of cuts.
        for (qsizetype a = 0; a <= log.size(); a += 3) {
            // Steps of 3 and 5 take a sample of the pairs. Starting b at a lets the middle read be
            // empty.
            for (qsizetype b = a; b <= log.size(); b += 5) {
                LogSplitter s;
                QList<QByteArray> lines = s.feed(log.first(a));
                lines += s.feed(log.sliced(a, b - a));
                lines += s.feed(log.sliced(b));
                QCOMPARE(lines, whole);
            }
        }
    }

    void unfinishedLineWaits()
    {
        LogSplitter s;
        QVERIFY(s.feed("  0:05 J;0;0;Unkn").isEmpty());
        QCOMPARE(s.pending(), QByteArray("  0:05 J;0;0;Unkn"));
        QVERIFY(s.feed("own").isEmpty());
        QCOMPARE(s.feed(" Soldier\n"), QList<QByteArray>{"  0:05 J;0;0;Unknown Soldier"});
        // Without the reset the next line would come out as halfnew.
        s.feed("half");
        s.reset();
        QCOMPARE(s.feed("new\n"), QList<QByteArray>{"new"});
    }

    void skipToNextLine()
    {
        LogSplitter s;
        // For reading that begins in the middle of a line. The first chunk loses ldier up to its
        // newline and keeps the start of the next line, which the second chunk completes.
        s.skipToNextLine();
        QVERIFY(s.feed("ldier\n  1:00 Sh").isEmpty());
        QCOMPARE(s.feed("utdownGame:\n"), QList<QByteArray>{"  1:00 ShutdownGame:"});
    }

    void longLineIsCut()
    {
        LogSplitter s;
        // There is no newline in these bytes. The splitter gives out a line once it holds MaxLine
        // bytes and keeps the other 10 pending, so a log without line ends cannot make it hold
        // more and more.
        const QByteArray big(LogSplitter::MaxLine + 10, 'x');
        const QList<QByteArray> lines = s.feed(big);
        QCOMPARE(lines.size(), 1);
        QCOMPARE(lines[0].size(), LogSplitter::MaxLine);
        QCOMPARE(s.pending().size(), 10);
    }
};

QTEST_GUILESS_MAIN(LogReaderTest)
#include "tst_logreader.moc"
