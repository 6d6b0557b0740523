// The practice server's console without the network: what each command prints and what it
// changes, checked against the game's answers.

#include "practice-server/ConsoleLine.h"
#include "practice-server/PracticeServer.h"
#include "support/ManualClock.h"

#include <QTest>

namespace {

// The server receives a plain pointer to the clock. The tests declare the clock before the server,
// so it is destroyed after it and the pointer stays valid for the server's whole life.
PracticeOptions options(const Clock* clock)
{
    PracticeOptions o;
    o.clock = clock;
    // Tests compare exact scores, pings and times, which hold as long as nothing moves by itself.
    // The simulation test calls stepSimulation() instead.
    o.simulate = false;
    return o;
}

// Takes the dvar names out of a dvarlist answer in the order printed, so that tests can check the
// order as well as the selection.
QList<QByteArray> names(const QByteArray& dvarlist)
{
    QList<QByteArray> list;
    for (const QByteArray& line : dvarlist.split('\n')) {
        // The empty line and the line with the total contain no quote and drop out here. The
        // length check guarantees at least one byte after the flag columns.
        if (line.size() < 9 || !line.contains('"'))
            continue;
        // The flags take eight bytes: in "S   AL  sv_maxclients" the name starts at offset 8. It
        // then runs up to the blank in front of the quoted value.
        const QByteArray rest = line.mid(8);
        list.append(rest.left(rest.indexOf(' ')));
    }
    return list;
}

} // namespace

// The tests that need a server build their own clock and server, so a ban, a changed dvar or a
// loaded map does not reach the next test.
class PracticeConsoleTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void tokenizesLikeTheGame_data();
    void tokenizesLikeTheGame();
    void matchesWildcards_data();
    void matchesWildcards();
    void countsDrawnCharacters();
    void escapesLogText();

    void printsTheStatusTable();
    void listsDvarsByPattern_data();
    void listsDvarsByPattern();
    void printsDvarFlagColumns();
    void listsWeaponSwitchesInTheGamesOrder();
    void setsDvarsInEveryForm_data();
    void setsDvarsInEveryForm();
    void readsADvarByName();
    void settingsShowInServerInfo();
    void kicksAndBans_data();
    void kicksAndBans();
    void kickedPlayerLeavesAfterZombieTime();
    void tempBanEnds();
    void unbanUserLiftsByName();
    void sayAndTellReachThePlayers();
    void loadsMaps();
    void latchedValuesApplyOnRestart();
    void rotatesMaps();
    void execsConfigFiles_data();
    void execsConfigFiles();
    void listsFiles();
    void capsDvarsAndBans();
    void simulationStaysInBounds();
};

// Commands rely on these rules for their arguments, so a change in the tokenizer also shows up in
// the tests for set, the bare form and the rotation.
void PracticeConsoleTest::tokenizesLikeTheGame_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<QList<QByteArray>>("tokens");
    QTest::newRow("blanks") << QByteArray("  set  a   b ") << QList<QByteArray>{"set", "a", "b"};
    QTest::newRow("quoted") << QByteArray("sv_hostname \"My  Server\"")
                            << QList<QByteArray>{"sv_hostname", "My  Server"};
    // A quote ends the word before it without a blank between them, so a name glued to its value
    // still gives two tokens.
    QTest::newRow("quote ends a word")
        << QByteArray("scr_allow_kar98k\"1\"") << QList<QByteArray>{"scr_allow_kar98k", "1"};
    // Empty quotes give a token of no bytes. Dropping it would leave the name alone, and clearing
    // a dvar would turn into reading it.
    QTest::newRow("empty quotes") << QByteArray("g_password \"\"")
                                  << QList<QByteArray>{"g_password", ""};
    // Without a closing quote the token runs to the end of the line; the text is neither refused
    // nor lost.
    QTest::newRow("unclosed quote") << QByteArray("say \"half") << QList<QByteArray>{"say", "half"};
    // Two slashes start a comment even in the middle of a word, so a web address loses everything
    // after "http:".
    QTest::newRow("line comment") << QByteArray("say see http://x")
                                  << QList<QByteArray>{"say", "see", "http:"};
    QTest::newRow("block comment") << QByteArray("a /* b */ c") << QList<QByteArray>{"a", "c"};
    // Only blanks and quotes separate words here, so "1;set" is one token and the line holds a
    // single command.
    QTest::newRow("semicolon is a byte")
        << QByteArray("set a 1;set b 2") << QList<QByteArray>{"set", "a", "1;set", "b", "2"};
    // The byte is passed on as it is. Decoding it as UTF-8 would fail, since 0xF6 does not begin a
    // valid sequence.
    QTest::newRow("high bytes") << QByteArray("say J\xf6rg") << QList<QByteArray>{"say", "J\xf6rg"};
}

void PracticeConsoleTest::tokenizesLikeTheGame()
{
    QFETCH(QByteArray, line);
    QFETCH(QList<QByteArray>, tokens);
    QList<QByteArray> texts;
    // Only the text is compared, so the rows do not fix what else a token may carry.
    for (const ConsoleLine::Token& token : ConsoleLine::tokenize(line))
        texts.append(token.text);
    QCOMPARE(texts, tokens);
}

void PracticeConsoleTest::matchesWildcards_data()
{
    QTest::addColumn<QByteArray>("pattern");
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<bool>("matches");
    QTest::newRow("star suffix") << QByteArray("sv_*") << QByteArray("sv_hostname") << true;
    QTest::newRow("any case") << QByteArray("SV_HOST*") << QByteArray("sv_hostname") << true;
    // The match is not anchored at the end: once the pattern is used up, the rest of the name is
    // accepted, and a plain name acts as a prefix.
    QTest::newRow("used-up pattern accepts the rest")
        << QByteArray("sv_maprotation") << QByteArray("sv_maprotationcurrent") << true;
    QTest::newRow("other prefix") << QByteArray("scr_*") << QByteArray("sv_hostname") << false;
    // The last star has nothing left to match, so a star must also accept zero bytes.
    QTest::newRow("inner star") << QByteArray("*kar98k*") << QByteArray("scr_allow_kar98k") << true;
    QTest::newRow("question mark")
        << QByteArray("scr_?d_timelimit") << QByteArray("scr_sd_timelimit") << true;
    // The "?" takes the t and the d matches, but then "_" meets the m of "tdm", so the match
    // fails.
    QTest::newRow("question mark is one byte")
        << QByteArray("scr_?d_timelimit") << QByteArray("scr_tdm_timelimit") << false;
    // The rule has one direction: the pattern still holds an "s" when the name ends, and that is
    // no match.
    QTest::newRow("longer than the name")
        << QByteArray("sv_hostnames") << QByteArray("sv_hostname") << false;
}

void PracticeConsoleTest::matchesWildcards()
{
    QFETCH(QByteArray, pattern);
    QFETCH(QByteArray, name);
    QFETCH(bool, matches);
    QCOMPARE(ConsoleLine::filterMatches(pattern, name), matches);
}

void PracticeConsoleTest::countsDrawnCharacters()
{
    // The two codes take four bytes and draw nothing, which leaves the three letters of Ace and
    // the five of Pilot.
    QCOMPARE(ConsoleLine::drawLength("^1Ace^7Pilot"), 8);
    QCOMPARE(ConsoleLine::drawLength("a^b"), 3);
    QCOMPARE(ConsoleLine::drawLength("Tom^"), 4);
    // The first "^" is drawn because no digit follows it, "^1" is a code, and the 2 is drawn: two
    // characters out of four bytes.
    QCOMPARE(ConsoleLine::drawLength("^^12"), 2);
}

void PracticeConsoleTest::escapesLogText()
{
    // The length is given explicitly and counts the seven bytes after C++ has resolved its own
    // escapes. A backslash in the input is doubled, so an escape such as \x01 in the log cannot be
    // confused with the same characters sent as text.
    QCOMPARE(ConsoleLine::escaped(QByteArray("\xff\x01ok\n\\\"", 7)),
             QByteArray("\\xff\\x01ok\\n\\\\\\\""));
    // The limit applies to the input: four of the ten bytes are shown and the remaining six are
    // counted in the note.
    QCOMPARE(ConsoleLine::escaped(QByteArray(10, 'x'), 4), QByteArray("xxxx... (6 more bytes)"));
}

void PracticeConsoleTest::printsTheStatusTable()
{
    ManualClock clock;
    PracticeServer server(options(&clock));
    // The text is compared byte for byte, padding included. Slot 1 shows an address of 22
    // characters touching the qport 33110, slot 2 a name longer than its column. Slot 4 is missing
    // on purpose of other tests, which use it as the empty slot.
    const QByteArray expected =
        "map: mp_toujane\n"
        "num score ping guid   name            lastmsg address               qport rate\n"
        "--- ----- ---- ------ --------------- ------- --------------------- ----- -----\n"
        "  0    12   48 815335 ^1Ace^7Pilot^7              0 81.12.34.56:28960     20543 25000\n"
        "  1     7   63 402117 Big Bad ^1Wolf^7          0 192.168.100.200:-2896033110 25000\n"
        "  2     3   85 227901 ^4TheLongestNameOnServer^7     50 203.0.113.9:28960     40112 "
        "20000\n"
        "  3    -2  112 123456 Joe^7                  50 10.0.0.7:28961         4321  5000\n"
        "  5     0   37      0 J\xf6rg Kr\xe4mer^7           0 198.51.100.230:28960  17001 25000\n"
        "  6     0  999 998877 ^5Lagger^7             2450 203.0.113.66:28960     9123  3000\n"
        "  7     0 CNCT      0 ^3Newbie^7             3350 198.51.100.77:28960   61050 25000\n"
        "\n";
    QCOMPARE(server.console().run("status"), expected);
    // Command names are matched without regard to case, and a second call must print the same
    // because the clock has not moved.
    QCOMPARE(server.console().run("STATUS"), expected);
}

void PracticeConsoleTest::listsDvarsByPattern_data()
{
    QTest::addColumn<QByteArray>("pattern");
    QTest::addColumn<QList<QByteArray>>("expected");
    // Without any star the pattern still finds two dvars, since a used-up pattern accepts the rest
    // of a name.
    QTest::newRow("rotation and its current part")
        << QByteArray("sv_maprotation")
        << QList<QByteArray>{"sv_maprotation", "sv_maprotationcurrent"};
    // The order ignores case as well: compared by bytes, the capital P of sv_maxPing would come
    // before the c of sv_maxclients.
    QTest::newRow("any case") << QByteArray("SV_MAX*")
                              << QList<QByteArray>{"sv_maxclients", "sv_maxPing", "sv_maxRate"};
    QTest::newRow("free look") << QByteArray("cl_free*") << QList<QByteArray>{"cl_freelook"};
    QTest::newRow("grenades") << QByteArray("*grenades")
                              << QList<QByteArray>{"scr_allow_fraggrenades",
                                                   "scr_allow_smokegrenades"};
    QTest::newRow("no match") << QByteArray("nosuchdvar") << QList<QByteArray>{};
}

void PracticeConsoleTest::listsDvarsByPattern()
{
    QFETCH(QByteArray, pattern);
    QFETCH(QList<QByteArray>, expected);
    ManualClock clock;
    PracticeServer server(options(&clock));
    const QByteArray answer = server.console().run("dvarlist " + pattern);
    QCOMPARE(names(answer), expected);
    // The count is of all dvars, not of the matches.
    const QList<QByteArray> lines = answer.split('\n');
    // Besides the matches there are an empty line, the total, and the empty piece that split()
    // gives after the last line feed. Two matches therefore make five pieces, with the total at
    // index 3.
    QCOMPARE(lines.size(), expected.size() + 3);
    QCOMPARE(lines.at(lines.size() - 3), QByteArray());
    QCOMPARE(lines.at(lines.size() - 2),
             QByteArray::number(server.dvars().count()) + " total dvars");
    // Guards the check above: a table with few dvars would hide a count taken from the wrong list.
    QVERIFY(server.dvars().count() > 1000);
}

void PracticeConsoleTest::printsDvarFlagColumns()
{
    ManualClock clock;
    PracticeServer server(options(&clock));
    // Each flag has a fixed column: the A stands in the fifth place here and also for the weapons
    // below, where the first four places are blank. Shifting the columns would also break names(),
    // which skips eight bytes.
    QVERIFY(server.console()
                .run("dvarlist sv_maxclients")
                .startsWith("S   AL  sv_maxclients \"20\"\n"));
    QVERIFY(
        server.console().run("dvarlist shortversion").startsWith("S R     shortversion \"1.3\"\n"));
    const QByteArray weapons = server.console().run("dvarlist scr_allow_*");
    // 21 weapons, two grenades and the vote switch.
    QCOMPARE(names(weapons).size(), 24);
    QVERIFY(weapons.contains("    A   scr_allow_kar98ksniper \"1\"\n"));
}

void PracticeConsoleTest::listsWeaponSwitchesInTheGamesOrder()
{
    ManualClock clock;
    PracticeServer server(options(&clock));
    // The reverse of the order the game's scripts register them in, the grenades and the
    // vote switch after them by name.
    const QList<QByteArray> listed = {
        "scr_allow_shotgun",       "scr_allow_mp44",          "scr_allow_kar98ksniper",
        "scr_allow_g43",           "scr_allow_kar98k",        "scr_allow_mp40",
        "scr_allow_ppsh",          "scr_allow_nagantsniper",  "scr_allow_svt40",
        "scr_allow_nagant",        "scr_allow_pps42",         "scr_allow_bren",
        "scr_allow_enfieldsniper", "scr_allow_enfield",       "scr_allow_sten",
        "scr_allow_bar",           "scr_allow_thompson",      "scr_allow_springfield",
        "scr_allow_m1garand",      "scr_allow_m1carbine",     "scr_allow_greasegun",
        "scr_allow_fraggrenades",  "scr_allow_smokegrenades", "scr_allow_vote"};
    const QByteArray answer = server.console().run("dvarlist scr_allow_*");
    // Compares order and content together; a sorted list would fail at its first entry.
    QCOMPARE(names(answer), listed);
    // The game's default: every weapon allowed.
    for (const QByteArray& name : listed)
        QVERIFY2(answer.contains("    A   " + name + " \"1\"\n"), name.constData());
    // A narrower pattern keeps the special order: the sniper rifle comes before the plain one,
    // although by name "scr_allow_kar98k" would be first.
    QCOMPARE(names(server.console().run("dvarlist SCR_ALLOW_KAR98K*")),
             (QList<QByteArray>{"scr_allow_kar98ksniper", "scr_allow_kar98k"}));

    // A dvar created later, and everything else, keep the name order.
    server.console().run("set scr_allow_flamethrower 1");
    // Only the grenades from the fixed list start with f, so the new dvar shows by its place that
    // it is sorted by name: "fl" comes before "fr".
    QCOMPARE(names(server.console().run("dvarlist scr_allow_f*")),
             (QList<QByteArray>{"scr_allow_flamethrower", "scr_allow_fraggrenades"}));
    const QList<QByteArray> all = names(server.console().run("dvarlist"));
    // Makes sure that names() dropped no dvar of the full list; the checks that follow rely on it.
    QCOMPARE(all.size(), server.dvars().count());
    QList<QByteArray> others;
    for (const QByteArray& name : all) {
        // The first 21 entries are the weapons with their own order. The grenades and the vote
        // switch stay in the other list, because they must follow the name order.
        if (!listed.mid(0, 21).contains(name))
            others.append(name);
    }
    QList<QByteArray> sorted = others;
    std::sort(sorted.begin(), sorted.end(),
              [](const QByteArray& a, const QByteArray& b) { return a.toLower() < b.toLower(); });
    QCOMPARE(others, sorted);
    // The weapons stay together where their names sort.
    const qsizetype first = all.indexOf("scr_allow_shotgun");
    // The 21 names after the first weapon have to be exactly the weapons, so no other dvar may
    // stand between them.
    QCOMPARE(all.mid(first, 21), listed.mid(0, 21));
    // The name in front sorts before the prefix itself, so the weapons open the scr_allow_ group
    // and the dvars sorted by name follow behind them.
    QVERIFY(all.at(first - 1).toLower() < "scr_allow_");
}

// The dvar column names what is read afterwards and need not be the one in the command. That lets
// a row show that a neighbouring dvar was left alone.
void PracticeConsoleTest::setsDvarsInEveryForm_data()
{
    QTest::addColumn<QByteArray>("command");
    QTest::addColumn<QByteArray>("dvar");
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<QByteArray>("answer");
    // The words after the name are joined with one blank, so the double blank is lost; quotes keep
    // it, as the next row shows.
    QTest::newRow("set joins the words")
        << QByteArray("set scr_motd Hello  World") << QByteArray("scr_motd")
        << QByteArray("Hello World") << QByteArray();
    QTest::newRow("name and quoted value")
        << QByteArray("sv_hostname \"My  Server\"") << QByteArray("sv_hostname")
        << QByteArray("My  Server") << QByteArray();
    QTest::newRow("name glued to quotes")
        << QByteArray("scr_allow_kar98k\"0\"") << QByteArray("scr_allow_kar98k") << QByteArray("0")
        << QByteArray();
    QTest::newRow("weapon in the bare form")
        << QByteArray("scr_allow_bren 0") << QByteArray("scr_allow_bren") << QByteArray("0")
        << QByteArray();
    // The command changes the sniper rifle and the plain rifle is read. Its name is the beginning
    // of the other, so a lookup by prefix would change the wrong dvar.
    QTest::newRow("scoped rifle leaves the rifle")
        << QByteArray("scr_allow_enfieldsniper\"0\"") << QByteArray("scr_allow_enfield")
        << QByteArray("1") << QByteArray();
    // The console stores the value as text and does not reduce it to 0 or 1.
    QTest::newRow("greyed weapon")
        << QByteArray("scr_allow_nagantsniper\"2\"") << QByteArray("scr_allow_nagantsniper")
        << QByteArray("2") << QByteArray();
    // Unlike set, the bare form uses one token and drops the rest, so a value with blanks needs
    // quotes here.
    QTest::newRow("bare form takes one word")
        << QByteArray("scr_motd Hello World") << QByteArray("scr_motd") << QByteArray("Hello")
        << QByteArray();
    QTest::newRow("name without case")
        << QByteArray("SCR_FRIENDLYFIRE 2") << QByteArray("scr_friendlyfire") << QByteArray("2")
        << QByteArray();
    QTest::newRow("empty quotes clear")
        << QByteArray("scr_motd \"\"") << QByteArray("scr_motd") << QByteArray() << QByteArray();
    QTest::newRow("glued quotes keep the blanks")
        << QByteArray("sv_hostname\"^1My  Server\"") << QByteArray("sv_hostname")
        << QByteArray("^1My  Server") << QByteArray();
    QTest::newRow("join password in quotes")
        << QByteArray("g_password \"clan war\"") << QByteArray("g_password")
        << QByteArray("clan war") << QByteArray();
    QTest::newRow("rotation in quotes")
        << QByteArray("sv_maprotationcurrent \"gametype sd map mp_decoy gametype dm map mp_rhine\"")
        << QByteArray("sv_maprotationcurrent")
        << QByteArray("gametype sd map mp_decoy gametype dm map mp_rhine") << QByteArray();
    QTest::newRow("name without case, as the tabs spell it")
        << QByteArray("sv_kickbantime 600") << QByteArray("sv_kickBanTime") << QByteArray("600")
        << QByteArray();
    // The old value stays readable until a map is loaded again, so the expected value is still
    // "tdm" while the answer announces the change.
    QTest::newRow("latched by set")
        << QByteArray("set g_gametype sd") << QByteArray("g_gametype") << QByteArray("tdm")
        << QByteArray("g_gametype will be changed upon restarting.\n");
    QTest::newRow("latched bare") << QByteArray("sv_maxclients 32") << QByteArray("sv_maxclients")
                                  << QByteArray("20")
                                  << QByteArray("sv_maxclients will be changed upon restarting.\n");
    // Read-only and write-protected dvars refuse with different texts, and both keep the value
    // they had.
    QTest::newRow("read only") << QByteArray("set mapname mp_x") << QByteArray("mapname")
                               << QByteArray("mp_toujane") << QByteArray("mapname is read only.\n");
    QTest::newRow("write protected") << QByteArray("fs_game mods/x") << QByteArray("fs_game")
                                     << QByteArray() << QByteArray("fs_game is write protected.\n");
    QTest::newRow("set creates") << QByteArray("set my_own 5") << QByteArray("my_own")
                                 << QByteArray("5") << QByteArray();
    // An unknown name is no command either, so nothing is printed. Reading the dvar afterwards
    // gives an empty value because it was not created.
    QTest::newRow("bare form does not create")
        << QByteArray("my_other 5") << QByteArray("my_other") << QByteArray() << QByteArray();
    // Everything after the name belongs to the value of scr_motd, including the second "set", so
    // the password stays empty.
    QTest::newRow("semicolon starts no command")
        << QByteArray("set scr_motd a;set g_password x") << QByteArray("g_password") << QByteArray()
        << QByteArray();
    // A missing value must not clear the dvar: the usage is printed and the old text stays.
    QTest::newRow("set without value") << QByteArray("set scr_motd") << QByteArray("scr_motd")
                                       << QByteArray("Welcome to the practice server")
                                       << QByteArray("usage: set <variable> <value>\n");
}

void PracticeConsoleTest::setsDvarsInEveryForm()
{
    QFETCH(QByteArray, command);
    QFETCH(QByteArray, dvar);
    QFETCH(QByteArray, value);
    QFETCH(QByteArray, answer);
    ManualClock clock;
    PracticeServer server(options(&clock));
    QCOMPARE(server.console().run(command), answer);
    QCOMPARE(server.dvars().value(dvar), value);
}

void PracticeConsoleTest::readsADvarByName()
{
    ManualClock clock;
    PracticeServer server(options(&clock));
    // The "^7" behind each value is part of the print, not of the dvar, so code that reads this
    // answer has to remove it.
    QCOMPARE(server.console().run("scr_friendlyfire"),
             QByteArray("\"scr_friendlyfire\" is:\"0^7\" default:\"0^7\"\n"));
    server.console().run("scr_friendlyfire 3");
    // The answer uses the spelling from the table, not the one typed, and the blank at the end
    // does not count as a value.
    QCOMPARE(server.console().run("SCR_FRIENDLYFIRE "),
             QByteArray("\"scr_friendlyfire\" is:\"3^7\" default:\"0^7\"\n"));
    // An unknown command gives an empty answer, so a caller cannot tell it from a command that
    // succeeded silently.
    QCOMPARE(server.console().run("nosuchcommand at all"), QByteArray());
}

void PracticeConsoleTest::settingsShowInServerInfo()
{
    ManualClock clock;
    PracticeServer server(options(&clock));
    server.console().run("sv_hostname \"^1Fresh Name\"");
    const QByteArray info = server.console().run("serverinfo");
    QVERIFY(info.startsWith("Server info settings:\n"));
    // The key is padded to 20 characters, here 11 letters and nine blanks. The colour code in the
    // value is passed on unchanged.
    QVERIFY(info.contains("\nsv_hostname         ^1Fresh Name\n"));
    QVERIFY(info.contains("\nshortversion        1.3\n"));
    // Keys of 20 characters or more touch their value, as in the game.
    QVERIFY(info.contains("\nsv_disableClientConsole0\n"));
    QVERIFY(server.console().run("dvarlist sv_hostname").contains("sv_hostname \"^1Fresh Name\""));
}

// In slotGone, -1 stands for a command that must leave the players alone. A bannedGuid of 0 means
// that the ban list has to stay empty.
void PracticeConsoleTest::kicksAndBans_data()
{
    QTest::addColumn<QByteArray>("command");
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<int>("slotGone");
    QTest::addColumn<quint32>("bannedGuid");
    QTest::newRow("kick") << QByteArray("clientkick 0")
                          << QByteArray("0:^1Ace^7Pilot EXE_PLAYERKICKED\n") << 0 << 0u;
    QTest::newRow("kick without case")
        << QByteArray("ClientKick 3") << QByteArray("3:Joe EXE_PLAYERKICKED\n") << 3 << 0u;
    // A player who is still connecting can be kicked too; the state CNCT is no reason to refuse.
    QTest::newRow("kick a connecting player")
        << QByteArray("clientkick 7") << QByteArray("7:^3Newbie EXE_PLAYERKICKED\n") << 7 << 0u;
    // Three refusals are kept apart: a valid slot without a player, a word that is no number, and
    // a number outside the slots.
    QTest::newRow("empty slot") << QByteArray("clientkick 4")
                                << QByteArray("Client 4 is not active\n") << -1 << 0u;
    QTest::newRow("not a number") << QByteArray("clientkick Joe")
                                  << QByteArray("Bad slot number: Joe\n") << -1 << 0u;
    QTest::newRow("beyond the slots")
        << QByteArray("clientkick 99") << QByteArray("Bad client slot: 99\n") << -1 << 0u;
    QTest::newRow("no slot") << QByteArray("clientkick ")
                             << QByteArray("Usage: clientkick <clientnum>\n") << -1 << 0u;
    QTest::newRow("ban") << QByteArray("banClient 3") << QByteArray("3:Joe EXE_PLAYERKICKED\n") << 3
                         << 123456u;
    // Slots 5 and 7 both have guid 0, so a ban on it would name no particular player. The command
    // refuses before it kicks, which is why slotGone is -1.
    QTest::newRow("ban without guid")
        << QByteArray("banclient 5") << QByteArray("Can't ban user, GUID is 0\n") << -1 << 0u;
    QTest::newRow("temporary ban")
        << QByteArray("tempBanClient 1")
        << QByteArray("1:Big Bad ^1Wolf EXE_PLAYERKICKED\n"
                      "Big Bad ^1Wolf (guid 402117) was kicked for cheating\n")
        << 1 << 402117u;
}

void PracticeConsoleTest::kicksAndBans()
{
    QFETCH(QByteArray, command);
    QFETCH(QByteArray, answer);
    QFETCH(int, slotGone);
    QFETCH(quint32, bannedGuid);
    ManualClock clock;
    PracticeServer server(options(&clock));
    const int before = static_cast<int>(server.players().players().size());
    QCOMPARE(server.console().run(command), answer);
    if (slotGone >= 0) {
        // A kicked player is still found in his slot and changes his state; the lookup would give
        // nothing to read if he were removed at once.
        QCOMPARE(server.players().find(slotGone)->state, PracticePlayer::State::Zombie);
    } else {
        int zombies = 0;
        for (const PracticePlayer& player : server.players().players())
            zombies += player.state == PracticePlayer::State::Zombie;
        // Counting over the whole list also catches a refused command that hit some other player.
        QCOMPARE(zombies, 0);
    }
    // The number of players does not drop even after a successful kick, since the zombie keeps his
    // place until his time is over.
    QCOMPARE(static_cast<int>(server.players().players().size()), before);
    if (bannedGuid != 0)
        QVERIFY(server.console().isBanned(bannedGuid));
    else
        QVERIFY(server.console().bans().isEmpty());
}

void PracticeConsoleTest::kickedPlayerLeavesAfterZombieTime()
{
    ManualClock clock;
    PracticeServer server(options(&clock));
    server.console().run("clientkick 0");
    QVERIFY(server.console().run("status").contains("  0    12 ZMBI 815335 ^1Ace^7Pilot^7"));
    // One millisecond before the limit the zombie must still be there; the single step afterwards
    // reaches 2000 ms, where he is gone.
    clock.advance(1999);
    QVERIFY(server.players().find(0));
    clock.advance(1);
    QVERIFY(!server.console().run("status").contains("Ace"));
    QVERIFY(!server.players().find(0));
    // Once the slot is free, a second kick gets the same answer as for a slot that was empty from
    // the start.
    QCOMPARE(server.console().run("clientkick 0"), QByteArray("Client 0 is not active\n"));
}

void PracticeConsoleTest::tempBanEnds()
{
    ManualClock clock;
    PracticeServer server(options(&clock));
    // The dvar counts seconds and the clock milliseconds, so 60 here ends the ban at 60,000 ms. It
    // is set first, before the ban that uses it.
    server.console().run("sv_kickBanTime 60");
    server.console().run("tempbanclient 3");
    QVERIFY(server.console().isBanned(123456));
    clock.advance(59'999);
    QVERIFY(server.console().isBanned(123456));
    clock.advance(1);
    // The ban is over at exactly 60,000 ms, not one millisecond later, and it also leaves the list
    // instead of staying there unused.
    QVERIFY(!server.console().isBanned(123456));
    QVERIFY(server.console().bans().isEmpty());
}

void PracticeConsoleTest::unbanUserLiftsByName()
{
    ManualClock clock;
    PracticeServer server(options(&clock));
    server.console().run("banclient 0");
    server.console().run("tempbanclient 3");
    QVERIFY(server.console().isBanned(815335));
    QVERIFY(server.console().isBanned(123456));
    QCOMPARE(server.console().bannedName(815335), QByteArray("^1Ace^7Pilot"));
    // Another name lifts nothing; the name the ban list keeps, in any case, lifts it.
    QCOMPARE(server.console().run("unbanUser Pilot"), QByteArray());
    QVERIFY(server.console().isBanned(815335));
    // The name has to be complete with its colour codes, but its case does not matter. The answer
    // is as empty as for the name that matched nothing, so success shows only in the ban list.
    QCOMPARE(server.console().run("unbanuser ^1ACE^7pilot"), QByteArray());
    QVERIFY(!server.console().isBanned(815335));
    // Lifting one ban leaves the other in place; clearing the whole list would pass the check
    // above and fail here.
    QVERIFY(server.console().isBanned(123456));
    QCOMPARE(server.console().run("unbanUser"), QByteArray("Usage: unbanUser <name>\n"));
}

void PracticeConsoleTest::sayAndTellReachThePlayers()
{
    ManualClock clock;
    PracticeServer server(options(&clock));
    QCOMPARE(server.console().run("say ^3Tallowmere ^5(1.0)> ^7Friendly Fire now ^2ON"),
             QByteArray());
    QCOMPARE(server.console().run("tell 3 You are on a last warning Joe"), QByteArray());
    QCOMPARE(server.console().run("tell 4 hello"), QByteArray("Client 4 is not active\n"));
    // The two entries also prove that the refused message to slot 4 was not recorded. The words of
    // a message are kept with their colour codes.
    QCOMPARE(server.console().chat(),
             (QList<QByteArray>{"console: ^3Tallowmere ^5(1.0)> ^7Friendly Fire now ^2ON",
                                "(to 3) console: You are on a last warning Joe"}));
}

void PracticeConsoleTest::loadsMaps()
{
    ManualClock clock;
    PracticeServer server(options(&clock));
    // Starts as true so that the false expected below must have been written by the failed
    // command.
    bool loaded = true;
    QCOMPARE(server.console().run("map mp_nothere", &loaded),
             QByteArray("Can't find map maps/mp/mp_nothere.d3dbsp\n"));
    QVERIFY(!loaded);
    // The map is looked up before anything is changed, so a failed command leaves the old map
    // running.
    QCOMPARE(server.dvars().value("mapname"), QByteArray("mp_toujane"));
    QCOMPARE(server.console().run("map MP_Carentan", &loaded), QByteArray());
    QVERIFY(loaded);
    // The name is stored in lower case whatever was typed, and the status heading prints this
    // stored form.
    QCOMPARE(server.dvars().value("mapname"), QByteArray("mp_carentan"));
    // Scores start again on the new map.
    QCOMPARE(server.players().find(0)->score, 0);
    QVERIFY(server.console().run("status").startsWith("map: mp_carentan\n"));
}

void PracticeConsoleTest::latchedValuesApplyOnRestart()
{
    ManualClock clock;
    PracticeServer server(options(&clock));
    server.console().run("set g_gametype sd");
    QVERIFY(server.console().run("dvarlist g_gametype").contains("g_gametype \"tdm\""));
    // Starts as false, the opposite of what is expected, so the test notices if the command does
    // not report the new start.
    bool loaded = false;
    server.console().run("map_restart", &loaded);
    QVERIFY(loaded);
    QCOMPARE(server.dvars().value("g_gametype"), QByteArray("sd"));
    // The restart takes over the waiting game type but keeps the map, unlike the map command.
    QCOMPARE(server.dvars().value("mapname"), QByteArray("mp_toujane"));
}

void PracticeConsoleTest::rotatesMaps()
{
    ManualClock clock;
    PracticeServer server(options(&clock));
    // The keywords are written in both cases, since the rotation must accept either.
    server.console().run("sv_maprotation \"gametype ctf map mp_decoy GAMETYPE sd MAP mp_rhine\"");
    server.console().run("map_rotate");
    QCOMPARE(server.dvars().value("mapname"), QByteArray("mp_decoy"));
    // The game type waits for a restart when it is set by hand; the rotation loads a map in the
    // same step, so it applies at once.
    QCOMPARE(server.dvars().value("g_gametype"), QByteArray("ctf"));
    // The first pair was taken from sv_maprotation and the rest is kept here for the next call,
    // with its spelling unchanged.
    QCOMPARE(server.dvars().value("sv_maprotationcurrent"), QByteArray("GAMETYPE sd MAP mp_rhine"));
    server.console().run("map_rotate");
    QCOMPARE(server.dvars().value("mapname"), QByteArray("mp_rhine"));
    QCOMPARE(server.dvars().value("g_gametype"), QByteArray("sd"));
    // The last pair is used up and the dvar is empty, which makes the next call start again from
    // sv_maprotation.
    QCOMPARE(server.dvars().value("sv_maprotationcurrent"), QByteArray());
    // A temporary rotation goes first; then the server falls back on its own.
    server.console().run("sv_maprotationcurrent \"gametype dm map mp_harbor\"");
    server.console().run("map_rotate");
    QCOMPARE(server.dvars().value("mapname"), QByteArray("mp_harbor"));
    // The temporary list held one map, so this call starts the permanent rotation from its
    // beginning, with mp_decoy.
    server.console().run("map_rotate");
    QCOMPARE(server.dvars().value("mapname"), QByteArray("mp_decoy"));
    // Overwrites what was left of the permanent rotation, so the next call meets the map that does
    // not exist.
    server.console().run("sv_maprotationcurrent \"gametype tdm map mp_gone\"");
    QCOMPARE(server.console().run("map_rotate"),
             QByteArray("Can't find map maps/mp/mp_gone.d3dbsp\n"));
}

// The password shows whether the file was really executed: match.cfg sets it to "match", and in
// the other rows it stays empty.
void PracticeConsoleTest::execsConfigFiles_data()
{
    QTest::addColumn<QByteArray>("command");
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<QByteArray>("password");
    QTest::newRow("with extension")
        << QByteArray("exec match.cfg") << QByteArray("execing match.cfg\n") << QByteArray("match");
    // The answer names the file with the added extension, so both spellings print the same line.
    QTest::newRow("extension added")
        << QByteArray("exec match") << QByteArray("execing match.cfg\n") << QByteArray("match");
    QTest::newRow("missing") << QByteArray("exec nothere.cfg")
                             << QByteArray("couldn't exec nothere.cfg\n") << QByteArray();
    QTest::newRow("no name") << QByteArray("exec")
                             << QByteArray("exec <filename> : execute a script file\n")
                             << QByteArray();
}

void PracticeConsoleTest::execsConfigFiles()
{
    QFETCH(QByteArray, command);
    QFETCH(QByteArray, answer);
    QFETCH(QByteArray, password);
    ManualClock clock;
    PracticeServer server(options(&clock));
    QCOMPARE(server.console().run(command), answer);
    QCOMPARE(server.dvars().value("g_password"), password);
}

void PracticeConsoleTest::listsFiles()
{
    ManualClock clock;
    PracticeServer server(options(&clock));
    // The total counts both kinds of entries, the three with a leading slash and the three
    // without.
    QCOMPARE(server.console().run("fdir *.cfg"),
             QByteArray("---------------\n/match.cfg\n/public.cfg\n/server.cfg\ndefault.cfg\n"
                        "default_mp.cfg\nlanguage.cfg\n6 files listed\n"));
    const QByteArray maps = server.console().run("dir maps/mp d3dbsp");
    QVERIFY(maps.startsWith("Directory of maps/mp d3dbsp\n---------------\n"));
    QVERIFY(maps.contains("\nmp_toujane.d3dbsp\n"));
    // The extension is compared without regard to case, while the name is printed as it is stored.
    QVERIFY(maps.contains("\nmp_bridge.D3DBSP\n"));
    QVERIFY(!maps.contains("listed"));
    // Two heading lines and 17 maps, each with its line feed. Unlike fdir, this command prints no
    // total, as the check before shows.
    QCOMPARE(maps.count('\n'), 2 + 17);
}

void PracticeConsoleTest::capsDvarsAndBans()
{
    ManualClock clock;
    PracticeServer server(options(&clock));
    // The table already holds dvars at the start, so 100 more names than the limit are sure to go
    // past it.
    for (int i = 0; i < DvarTable::MaxDvars + 100; ++i)
        server.console().run("set flood_" + QByteArray::number(i) + " 1");
    QCOMPARE(server.dvars().count(), DvarTable::MaxDvars);
    // A full table still accepts new values for existing dvars. The value of 5000 bytes is cut to
    // the limit instead of being refused.
    server.console().run("set scr_motd " + QByteArray(5000, 'x'));
    QCOMPARE(server.dvars().value("scr_motd").size(), DvarTable::MaxValueBytes);
}

void PracticeConsoleTest::simulationStaysInBounds()
{
    ManualClock clock;
    PracticeServer server(options(&clock));
    server.console().run("banclient 3");
    // The 300 steps of five seconds cover 25 minutes of server time, enough for many players to
    // come and go without a real wait.
    for (int step = 0; step < 300; ++step) {
        server.stepSimulation();
        clock.advance(5000);
        const QList<PracticePlayer>& players = server.players().players();
        // The limit is the 20 of sv_maxclients, which this test does not change.
        QVERIFY(players.size() <= 20);
        for (const PracticePlayer& player : players) {
            // The banned player may appear only as a zombie, for the short time in which his kick
            // is still being finished.
            QVERIFY2(player.guid != 123456 || player.state == PracticePlayer::State::Zombie,
                     "a banned player came back");
            // The range holds for players in the game; the stuck one is left out because his ping
            // stays at 999, and those still loading because they have not settled.
            if (player.state == PracticePlayer::State::Active && !player.stuck &&
                player.loadingTicks == 0)
                QVERIFY(player.ping >= 15 && player.ping <= 400);
        }
    }
    // The stuck player stays at 999 until someone kicks him.
    QCOMPARE(server.players().find(6)->ping, 999);
    // The status table has to show the same ping that the player list holds.
    QVERIFY(server.console().run("status").contains(" 999 998877 ^5Lagger^7"));
    // Newbie has finished connecting, if he is still there.
    const PracticePlayer* newbie = server.players().find(7);
    // The test passes in three ways: the slot is empty, it belongs to somebody else by now, or
    // Newbie is there and past connecting. The null check has to come first because the others
    // read the player.
    QVERIFY(!newbie || newbie->name != "^3Newbie" ||
            newbie->state != PracticePlayer::State::Connecting);
}

// The console is called directly and needs no window, so a QCoreApplication is enough to run the
// tests.
QTEST_GUILESS_MAIN(PracticeConsoleTest)
#include "PracticeConsoleTest.moc"
