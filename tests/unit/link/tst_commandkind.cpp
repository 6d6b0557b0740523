// How a console command is sent, read from its verb, and what can open its answer.
#include "protocol/CommandKind.h"

#include <QTest>

using namespace Qt::StringLiterals;
using CommandKind::Kind;

// Checks three static functions of CommandKind: of() sorts a command by its verb, canBeginAnswer()
// judges whether a text may start that command's answer, and answerEndsHere() tells whether the
// text so far is complete. Qt Test calls a slot ending in _data first to fill a table, then runs
// the slot of the same name once per row. QFETCH finds a column by its name and type, so the
// variable names in a test slot must match the names given to addColumn. Declaring the metatype
// lets a Kind travel through such a column. Rows share no state, so their order doesn't matter.
Q_DECLARE_METATYPE(CommandKind::Kind)

class TestCommandKind : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void kindOfVerb_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<Kind>("kind");
        QTest::newRow("status") << u"status"_s << Kind::Question;
        // Question doesn't mean read-only: set and the bare name-value form below both change a
        // dvar, yet both are expected to be questions.
        QTest::newRow("set") << u"set g_gametype tdm"_s << Kind::Question;
        QTest::newRow("name value") << u"scr_tdm_scorelimit 50"_s << Kind::Question;
        // The mixed-case spelling must give the same kind as clientkick, so the verb has to be
        // compared without regard to case.
        QTest::newRow("kick, any case") << u"ClientKick 3"_s << Kind::Act;
        QTest::newRow("say") << u"say hello"_s << Kind::Act;
        QTest::newRow("exec") << u"exec server.cfg"_s << Kind::Act;
        QTest::newRow("map") << u"map mp_toujane"_s << Kind::MapLoad;
        // The two leading blanks must not count as part of the verb, or map_restart would go
        // unrecognised.
        QTest::newRow("restart, blanks first") << u"  map_restart"_s << Kind::MapLoad;
        // A dvar whose name begins like a verb is no such verb.
        QTest::newRow("mapname") << u"mapname"_s << Kind::Question;
    }
    void kindOfVerb()
    {
        QFETCH(QString, command);
        QFETCH(Kind, kind);
        QCOMPARE(CommandKind::of(command), kind);
    }

    void whatCanOpenAnAnswer_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("can");
        // Two dvar lines with no closing count. The same text must be accepted for dvarlist and
        // refused for status, clientkick, serverinfo, set and exec, so the outcome depends on the
        // command and not on the text alone.
        const QString listing =
            u"S       sv_allowAnonymous \"0\"\n    A   sv_allowDownload \"1\"\n"_s;
        QTest::newRow("status table") << u"status"_s << u"map: mp_toujane\nnum score"_s << true;
        // A refusal looks nothing like a status table, but it is still the reply to this command.
        // The rows with refusals keep it from being dropped as foreign text.
        QTest::newRow("status refused") << u"status"_s << u"Invalid password.\n"_s << true;
        QTest::newRow("status, older refusal") << u"status"_s << u"Bad rconpassword.\n"_s << true;
        QTest::newRow("status, login refusal")
            << u"status"_s << u"You must log in with 'rcon login <password>' before using 'rcon'."_s
            << true;
        // Silence is no answer to status, while the kick and ban rows below accept it.
        QTest::newRow("status <- empty") << u"status"_s << QString() << false;
        QTest::newRow("status <- a listing") << u"status"_s << listing << false;
        QTest::newRow("status <- a directory")
            << u"status"_s << u"Directory of maps/mp d3dbsp\n---------------\n"_s << false;
        // Only the map line and the column heading, with no player rows: enough to recognise a
        // status table, which the rows below offer to other commands.
        const QString table = u"map: mp_toujane\nnum score ping guid   name            lastmsg "
                              u"address               qport rate\n"_s;
        QTest::newRow("kick line") << u"clientkick 4"_s << u"4:Joe EXE_PLAYERKICKED\n"_s << true;
        // A zombie's slot, a listen server's host: the game prints nothing.
        QTest::newRow("kick, empty") << u"clientkick 4"_s << QString() << true;
        // A bare line break has to count as empty, just like a zero-length text.
        QTest::newRow("ban, empty") << u"BanClient 4"_s << u"\r\n"_s << true;
        // Slot 14 ends in the digit 4, so looking for "4:" anywhere in the text would wrongly
        // match. The whole number before the colon must equal the slot in the command.
        QTest::newRow("kick <- another slot's kick line")
            << u"clientkick 4"_s << u"14:Ann EXE_PLAYERKICKED\n"_s << false;
        QTest::newRow("kick <- a status table") << u"clientkick 2"_s << table << false;
        QTest::newRow("kick <- a listing") << u"clientkick 2"_s << listing << false;
        QTest::newRow("kick, not active")
            << u"clientkick 7"_s << u"Client 7 is not active\n"_s << true;
        QTest::newRow("kick, bad slot") << u"clientkick x"_s << u"Bad slot number: x\n"_s << true;
        QTest::newRow("ban, guid 0")
            << u"banClient 3"_s << u"Can't ban user, GUID is 0\n"_s << true;
        QTest::newRow("ban, already banned")
            << u"banClient 3"_s << u"This GUID (815335) is already banned\n"_s << true;
        // The answer opens with the same kick line as clientkick, for slot 3, and the ban's own
        // line follows it.
        QTest::newRow("temp ban line")
            << u"tempBanClient 3"_s
            << u"3:Joe EXE_PLAYERKICKED\nJoe (guid 815335) was kicked for cheating\n"_s << true;
        QTest::newRow("kick, refused password")
            << u"clientkick 4"_s << u"Invalid password.\n"_s << true;
        QTest::newRow("serverinfo <- empty") << u"serverinfo"_s << QString() << false;
        QTest::newRow("serverinfo") << u"serverinfo"_s << u"Server info settings:\n"_s << true;
        QTest::newRow("serverinfo <- a status table") << u"serverinfo"_s << table << false;
        // Those the game answers with nothing, or a line of their own, take
        // that, never another command's table, listing or kick line.
        QTest::newRow("say, empty") << u"say hi"_s << QString() << true;
        QTest::newRow("say <- a status table") << u"say hi"_s << table << false;
        // The slot numbers agree here, 3 and 3, and the line is still refused: a matching slot
        // helps a kick or ban, not a tell.
        QTest::newRow("tell <- a kick line")
            << u"tell 3 hi"_s << u"3:Joe EXE_PLAYERKICKED\n"_s << false;
        QTest::newRow("set, empty") << u"set sv_hostname x"_s << QString() << true;
        QTest::newRow("set, latched")
            << u"set g_gametype dm"_s << u"g_gametype will be changed upon restarting.\n"_s << true;
        QTest::newRow("set <- a listing") << u"set sv_hostname x"_s << listing << false;
        QTest::newRow("exec") << u"exec server.cfg"_s << u"execing server.cfg\n"_s << true;
        QTest::newRow("exec, missing") << u"exec x.cfg"_s << u"couldn't exec x.cfg\n"_s << true;
        // Both exec rows above show a printed line, whether the file was found or not, so an empty
        // text can't be its answer.
        QTest::newRow("exec <- empty") << u"exec x.cfg"_s << QString() << false;
        QTest::newRow("exec <- a listing") << u"exec x.cfg"_s << listing << false;
        // The count line is absent, yet the text is accepted: this check concerns only how an
        // answer begins, and the count comes last.
        QTest::newRow("dvarlist, a listing") << u"dvarlist sv_*"_s << listing << true;
        QTest::newRow("map_restart, empty") << u"map_restart"_s << QString() << true;
        QTest::newRow("map, missing")
            << u"map mp_x"_s << u"Can't find map maps/mp/mp_x.d3dbsp\n"_s << true;
        QTest::newRow("map <- a map listing")
            << u"map mp_x"_s << u"Directory of maps/mp d3dbsp\n---------------\n"_s << false;
        // A dvar's name and a value sets it: the game prints nothing back.
        QTest::newRow("name value, empty") << u"scr_friendlyfire 3"_s << QString() << true;
        QTest::newRow("name value <- a status table") << u"scr_friendlyfire 3"_s << table << false;
        QTest::newRow("name value <- a map listing")
            << u"scr_friendlyfire 0"_s << u"Directory of maps/mp d3dbsp\n---------------\n"_s
            << false;
        QTest::newRow("name value <- a kick line")
            << u"scr_friendlyfire 0"_s << u"4:Joe EXE_PLAYERKICKED\n"_s << false;
        // A name alone asks for its value line.
        QTest::newRow("name alone, its value")
            << u"g_gametype"_s << u"\"g_gametype\" is:\"tdm^7\" default:\"dm^7\"\n"_s << true;
        QTest::newRow("name alone <- a status table") << u"g_gametype"_s << table << false;
        QTest::newRow("dvarlist, its count")
            << u"dvarlist scr_*"_s << u"12 total dvars\n"_s << true;
        QTest::newRow("dvarlist <- a status table") << u"dvarlist scr_*"_s << table << false;
        QTest::newRow("dvarlist <- a map listing")
            << u"dvarlist scr_*"_s << u"Directory of maps/mp d3dbsp\n---------------\n"_s << false;
        QTest::newRow("dvarlist <- serverinfo")
            << u"dvarlist"_s << u"Server info settings:\n"_s << false;
        QTest::newRow("dir, its heading")
            << u"dir maps/mp d3dbsp"_s << u"Directory of maps/mp d3dbsp\n---------------\n"_s
            << true;
        QTest::newRow("dir <- a dvar count")
            << u"dir maps/mp d3dbsp"_s << u"12 total dvars\n"_s << false;
        // The text opens with a plain file name, which has no heading to recognise it by.
        QTest::newRow("fdir, its count")
            << u"fdir *.cfg"_s << u"server.cfg\n3 files listed\n"_s << true;
        QTest::newRow("fdir <- a status table") << u"fdir *.cfg"_s << table << false;
    }
    void whatCanOpenAnAnswer()
    {
        QFETCH(QString, command);
        QFETCH(QString, text);
        QFETCH(bool, can);
        // The command goes first and the text second; both are QString, so swapping them would
        // still compile.
        QCOMPARE(CommandKind::canBeginAnswer(command, text), can);
    }

    // The answer so far ends with the line the game prints last for it.
    void answerEndsAtItsCountLine_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("ends");
        // A listing without its count line. Rows append different endings to it, so only the last
        // line varies between them.
        const QString files = u"---------------\n/server.cfg\ndefault.cfg\n"_s;
        QTest::newRow("fdir, whole") << u"fdir *.cfg"_s << files + u"2 files listed\n"_s << true;
        QTest::newRow("fdir, any case") << u"FDIR *.cfg"_s << files + u"2 files listed\n"_s << true;
        QTest::newRow("fdir, none") << u"fdir *.cfg"_s << u"0 files listed\n"_s << true;
        // Text can stop in the middle of the count line, so a line that merely starts like one
        // must not end the answer.
        QTest::newRow("fdir, count cut off")
            << u"fdir *.cfg"_s << files + u"2 files list"_s << false;
        // A lone "1" might be the start of "12 files listed", so digits alone settle nothing.
        QTest::newRow("fdir, the count's digits not yet all here")
            << u"fdir *.cfg"_s << files + u"1"_s << false;
        // A file could bear such a name. The count line must begin with its number, and the "x"
        // before the 2 rules this one out.
        QTest::newRow("fdir, a file named like it")
            << u"fdir *"_s << files + u"x2 files listed\n"_s << false;
        QTest::newRow("fdir, no number") << u"fdir *"_s << u" files listed\n"_s << false;
        // The count says 1114 although a single dvar is listed, so the number isn't to be checked
        // against the lines received.
        QTest::newRow("dvarlist, whole")
            << u"dvarlist sv_*"_s << u"S     A sv_hostname \"x\"\n\n1114 total dvars\n"_s << true;
        QTest::newRow("dvarlist, pieces to come")
            << u"dvarlist"_s << u"S     A sv_hostname \"x\"\n"_s << false;
        // The closing line is right for fdir, but status has no such ending, so the command must
        // be looked at before the text.
        QTest::newRow("status: no count line") << u"status"_s << u"2 files listed\n"_s << false;
        QTest::newRow("set") << u"set x 1"_s << u"1114 total dvars\n"_s << false;
    }
    void answerEndsAtItsCountLine()
    {
        QFETCH(QString, command);
        QFETCH(QString, text);
        QFETCH(bool, ends);
        QCOMPARE(CommandKind::answerEndsHere(command, text), ends);
    }
};

// Supplies main() with a QCoreApplication, so the test runs without a display.
QTEST_GUILESS_MAIN(TestCommandKind)
#include "tst_commandkind.moc"
