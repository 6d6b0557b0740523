// How a console command is sent, read from its verb, and what can open its answer.
#include "link/CommandKind.h"

#include <QTest>

using namespace Qt::StringLiterals;
using CommandKind::Kind;

// Lets a test table column hold a Kind, since QTest keeps its cells by meta type. The macro
// specialises a Qt template, so it stands at global scope and spells the type out in full.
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
        QTest::newRow("set") << u"set g_gametype tdm"_s << Kind::Question;
        // A bare name with a value, without "set" before it, counts as a Question too.
        QTest::newRow("name value") << u"scr_tdm_scorelimit 50"_s << Kind::Question;
        // The verb is matched whatever its case, so "ClientKick" is an Act just as "clientkick"
        // would be.
        QTest::newRow("kick, any case") << u"ClientKick 3"_s << Kind::Act;
        QTest::newRow("say") << u"say hello"_s << Kind::Act;
        QTest::newRow("exec") << u"exec server.cfg"_s << Kind::Act;
        QTest::newRow("map") << u"map mp_toujane"_s << Kind::MapLoad;
        // Blanks before the verb are skipped; otherwise this map load would be read as a Question,
        // like other text that names no known verb.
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
        // The same listing serves twice: it must be turned down as the start of a status answer
        // and accepted for dvarlist, so the command decides and not the text alone.
        const QString listing =
            u"S       sv_allowAnonymous \"0\"\n    A   sv_allowDownload \"1\"\n"_s;
        QTest::newRow("status table") << u"status"_s << u"map: mp_toujane\nnum score"_s << true;
        // A refusal is still the answer to the command, even though it holds no table.
        QTest::newRow("status refused") << u"status"_s << u"Invalid password.\n"_s << true;
        QTest::newRow("status, older refusal") << u"status"_s << u"Bad rconpassword.\n"_s << true;
        QTest::newRow("status, login refusal")
            << u"status"_s << u"You must log in with 'rcon login <password>' before using 'rcon'."_s
            << true;
        QTest::newRow("status <- empty") << u"status"_s << QString() << false;
        QTest::newRow("status <- a listing") << u"status"_s << listing << false;
        QTest::newRow("status <- a directory")
            << u"status"_s << u"Directory of maps/mp d3dbsp\n---------------\n"_s << false;
        QTest::newRow("kick line") << u"clientkick 4"_s << u"4:Joe EXE_PLAYERKICKED\n"_s << true;
        QTest::newRow("kick <- empty") << u"clientkick 4"_s << QString() << false;
        // A text of line ends alone is as good as empty. The mixed case shows that the verb is
        // matched here as it is in kindOfVerb.
        QTest::newRow("ban <- empty") << u"BanClient 4"_s << u"\r\n"_s << false;
        QTest::newRow("serverinfo <- empty") << u"serverinfo"_s << QString() << false;
        // Those the game may answer with nothing take whatever comes.
        QTest::newRow("say, empty") << u"say hi"_s << QString() << true;
        QTest::newRow("set, empty") << u"set sv_hostname x"_s << QString() << true;
        QTest::newRow("dvarlist, a listing") << u"dvarlist sv_*"_s << listing << true;
        // Without this, a map load that the server answers with an empty print would look
        // unanswered.
        QTest::newRow("map_restart, empty") << u"map_restart"_s << QString() << true;
    }
    void whatCanOpenAnAnswer()
    {
        QFETCH(QString, command);
        QFETCH(QString, text);
        QFETCH(bool, can);
        QCOMPARE(CommandKind::canBeginAnswer(command, text), can);
    }
};

QTEST_GUILESS_MAIN(TestCommandKind)
#include "tst_commandkind.moc"
