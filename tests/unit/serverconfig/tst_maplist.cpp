// The Maps tab and the temporary rotation without a window: the reading of the
// server's map listing, loading a map and the rotation command.
#include "practice-server/PracticeServer.h"
#include "protocol/ReplyText.h"
#include "serverconfig/MapList.h"
#include "unit/serverconfig/StepText.h"

#include <QTest>

using namespace Qt::StringLiterals;
using namespace MapList;

namespace {

// Everything parseListing() has to see before the first name: the title line and the row of
// dashes, with its line feed. Rows about the header itself spell it out instead.
const QString kHead = u"Directory of maps/mp d3dbsp\n---------------\n"_s;

} // namespace

// Checks the MapList functions as plain text in, text or steps out, with no link and no running
// operation. Most tests are tables: a _data function fills the rows and its partner runs one call
// per row. Command steps are flattened by stepText(), so a row states command, flags and log line
// in one string. One test takes its input from a practice server's console to tie the parser to
// the layout that server prints.
class TestMapList : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The listed column separates a listing that holds no maps from an answer that is no listing
    // at all; the names are empty in both cases.
    void parsesTheListing_data()
    {
        QTest::addColumn<QString>("reply");
        QTest::addColumn<bool>("listed");
        QTest::addColumn<QStringList>("names");

        QTest::newRow("first name right after the dashes")
            << kHead + u"mp_toujane.d3dbsp\nmp_decoy.d3dbsp\n"_s << true
            << QStringList{u"mp_toujane"_s, u"mp_decoy"_s};
        // The extension is matched and cut off whatever its case, while the name in front keeps
        // its spelling.
        QTest::newRow("extension in any case")
            << kHead + u"mp_bridge.D3DBSP\nmp_rhine.d3dbsp\nmp_x.D3dBsp\n"_s << true
            << QStringList{u"mp_bridge"_s, u"mp_rhine"_s, u"mp_x"_s};
        QTest::newRow("last name without a line feed")
            << kHead + u"mp_toujane.d3dbsp\nmp_harbor.d3dbsp"_s << true
            << QStringList{u"mp_toujane"_s, u"mp_harbor"_s};
        QTest::newRow("empty listing") << kHead << true << QStringList{};
        QTest::newRow("dashes at the very end")
            << u"Directory of maps/mp d3dbsp\n---------------"_s << true << QStringList{};
        QTest::newRow("CR LF line ends")
            << u"Directory of maps/mp d3dbsp\r\n---------------\r\nmp_decoy.d3dbsp\r\n"_s << true
            << QStringList{u"mp_decoy"_s};
        // Each skipped line fails for its own reason: readme.txt has another extension, .d3dbsp
        // would leave an empty name, the next line is empty, and the last has a tab inside the
        // name.
        QTest::newRow("other lines and a bare extension skipped")
            << kHead + u"readme.txt\n.d3dbsp\n\nmp\tx.d3dbsp\nmp_decoy.d3dbsp\n"_s << true
            << QStringList{u"mp_decoy"_s};
        // Two answers run together: the second header must neither end the reading nor show up as
        // a name, and mp_decoy is kept once.
        QTest::newRow("a late second answer is not listed twice")
            << kHead + u"mp_decoy.d3dbsp\n"_s + kHead + u"mp_decoy.d3dbsp\n"_s << true
            << QStringList{u"mp_decoy"_s};
        // The row of dashes is what marks a listing. Without it even a well-formed map line is not
        // read.
        QTest::newRow("no dashes")
            << u"Directory of maps/mp d3dbsp\nmp_decoy.d3dbsp\n"_s << false << QStringList{};
        QTest::newRow("usage text")
            << u"usage: dir <directory> [extension]\n"_s << false << QStringList{};
        QTest::newRow("empty answer") << QString() << false << QStringList{};
    }
    void parsesTheListing()
    {
        QFETCH(QString, reply);
        QFETCH(bool, listed);
        QFETCH(QStringList, names);
        const Listing listing = parseListing(reply);
        QCOMPARE(listing.listed, listed);
        QCOMPARE(listing.names, names);
    }

    // The practice server lists its maps in the game's layout, stock set included.
    void parsesThePracticeServersListing()
    {
        PracticeOptions options;
        options.simulate = false;
        PracticeServer server(options);
        const QByteArray printed = server.console().run(kListQuestion.toString().toLatin1());
        // The console returns only the printed text, so the four 0xff bytes and the print line are
        // put in front to make it look like a packet; arrivedText() then treats it as it would an
        // answer from the network.
        const Listing listing =
            parseListing(ReplyText::arrivedText(QByteArray(4, '\xff') + "print\n" + printed, true));
        QVERIFY(listing.listed);
        // Every printed line ends in a line feed, and two of them are the title and the dashes. So
        // 19 line feeds would mean 17 names.
        QCOMPARE(listing.names.size(), printed.count('\n') - 2);
        QCOMPARE(listing.names.constFirst(), u"mp_pavlov"_s);
        QVERIFY(listing.names.contains(u"mp_bridge"_s));
        // Checked one by one so that a failure names the missing map.
        for (const QString& map : stockMaps()) {
            QVERIFY2(listing.names.contains(map), qPrintable(map));
        }
    }

    void loadsAMapOnce()
    {
        // Sent quietly and without waiting for an answer. Nothing follows the last bar because the
        // step has no log line.
        QCOMPARE(stepText(loadMapSteps(u"mp_decoy"_s)),
                 QStringList{u"map mp_decoy | quiet fire | "_s});
        // A line break left on the name must not reach the command, so the result is the same as
        // for the bare name.
        QCOMPARE(stepText(loadMapSteps(u"mp_decoy\r\n"_s)),
                 QStringList{u"map mp_decoy | quiet fire | "_s});
        QCOMPARE(selectMapBox().title, u"Select Map"_s);
    }

    // What the window shows while a command loads a map, whoever sent it (the
    // Maps tab, a quick command, a line typed in Rcon Direct).
    void namesTheLoad_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("note");
        QTest::newRow("map") << u"map mp_toujane"_s << u"Loading map mp_toujane\u2026"_s;
        // The verb is recognised in any case and the blanks around the name are dropped, so "  MAP
        // mp_decoy " names mp_decoy.
        QTest::newRow("verb in capitals, blanks around")
            << u"  MAP  mp_decoy "_s << u"Loading map mp_decoy\u2026"_s;
        QTest::newRow("map without a name") << u"map"_s << u"Loading the map\u2026"_s;
        QTest::newRow("restart") << u"map_restart"_s << u"Restarting the map\u2026"_s;
        QTest::newRow("fast restart") << u"fast_restart"_s << u"Restarting the map\u2026"_s;
        QTest::newRow("rotate") << u"map_rotate"_s
                                << u"Loading the next map of the rotation\u2026"_s;
        // The whole first word has to match, not just its beginning. An empty note means that the
        // command loads no map.
        QTest::newRow("a dvar whose name starts with map") << u"mapname"_s << QString();
        QTest::newRow("a question") << u"status"_s << QString();
    }
    void namesTheLoad()
    {
        QFETCH(QString, command);
        QFETCH(QString, note);
        QCOMPARE(loadingNote(command), note);
    }

    // How a load ended, in the log: by the answer's words, not by its arrival.
    void saysHowTheLoadEnded_data()
    {
        QTest::addColumn<bool>("answered");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("line");
        QTest::newRow("the empty answer of a load") << true << QString() << u"Map mp_x loaded"_s;
        QTest::newRow("the game's refusal")
            << true << u"Can't find map maps/mp/mp_x.d3dbsp\n"_s
            << u"Map mp_x was not loaded: Can't find map maps/mp/mp_x.d3dbsp"_s;
        // Only the first line of the refusal is quoted; what arrives behind it is left out of the
        // log.
        QTest::newRow("the refusal with a late line behind it")
            << true << u"Can't find map maps/mp/mp_x.d3dbsp\nsomething else\n"_s
            << u"Map mp_x was not loaded: Can't find map maps/mp/mp_x.d3dbsp"_s;
        // Text in the answer is not a failure by itself. Only the wording of a refusal turns the
        // line into "was not loaded".
        QTest::newRow("what an engine prints while it loads")
            << true << u"------ Server Initialization ------\nServer: mp_x\n"_s
            << u"Map mp_x loaded"_s;
        QTest::newRow("the password refused meanwhile")
            << true << u"Invalid password.\n"_s << u"Map mp_x was not loaded: Invalid password."_s;
        // Without an answer the outcome is open, so the line claims neither success nor failure.
        QTest::newRow("no answer within the limit")
            << false << QString()
            << u"Map mp_x: the server did not answer within 30 s; it may still be loading it"_s;
    }
    void saysHowTheLoadEnded()
    {
        QFETCH(bool, answered);
        QFETCH(QString, answer);
        QFETCH(QString, line);
        // The map name and the limit are fixed for all rows, which is why mp_x and 30 s appear in
        // the expected lines.
        QCOMPARE(loadEndLine(u"mp_x"_s, answered, answer, 30), line);
    }

    void sendsTheRotation_data()
    {
        // Three outcomes are told apart: steps and no title for a rotation that is sent, a title
        // and no steps for a refusal, and neither for an empty box.
        QTest::addColumn<QString>("edit");
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QString>("refusalTitle");
        // Builds the flattened step for a rotation: map mp_a becomes sv_maprotationcurrent "map
        // mp_a", with the quiet flag and the fixed log line.
        const auto sent = [](const QString& value) {
            return QStringList{u"sv_maprotationcurrent \""_s + value +
                               u"\" | quiet | Set Map rotation to Custom choice."_s};
        };
        QTest::newRow("one line") << u"gametype tdm map mp_toujane"_s
                                  << sent(u"gametype tdm map mp_toujane"_s) << QString();
        // Line feeds are replaced and not trimmed, so the one at the end leaves a blank before the
        // closing quote.
        QTest::newRow("line feeds become blanks")
            << u"gametype tdm map mp_toujane\ngametype sd map mp_decoy\n"_s
            << sent(u"gametype tdm map mp_toujane gametype sd map mp_decoy "_s) << QString();
        // The pair counts as one line break; replacing each character by itself would leave two
        // blanks between the entries.
        QTest::newRow("CR LF is one blank")
            << u"gametype tdm map mp_toujane\r\ngametype sd map mp_decoy"_s
            << sent(u"gametype tdm map mp_toujane gametype sd map mp_decoy"_s) << QString();
        QTest::newRow("lone CR") << u"map mp_a\rmap mp_b"_s << sent(u"map mp_a map mp_b"_s)
                                 << QString();
        // Removed outright, with no blank in its place, unlike a line break.
        QTest::newRow("NUL dropped")
            << u"map mp_a"_s + QChar(0) << sent(u"map mp_a"_s) << QString();
        QTest::newRow("empty box stays silent") << QString() << QStringList{} << QString();
        // This is the example text still unedited. It is refused in any case and with a line break
        // behind it, as the next two rows show.
        QTest::newRow("untouched example")
            << u"gametype xxx map xxxxxx"_s << QStringList{} << u"Set Server to EDIT"_s;
        QTest::newRow("example with a line break")
            << u"gametype xxx map xxxxxx\r\n"_s << QStringList{} << u"Set Server to EDIT"_s;
        QTest::newRow("example in capitals")
            << u"GAMETYPE xxx MAP xxxxxx"_s << QStringList{} << u"Set Server to EDIT"_s;
        // Only the example on its own is refused; the same words inside a longer rotation go
        // through.
        QTest::newRow("example as part of a rotation is sent")
            << u"gametype xxx map xxxxxx gametype tdm map mp_decoy"_s
            << sent(u"gametype xxx map xxxxxx gametype tdm map mp_decoy"_s) << QString();
        // The value travels between double quotes in the command, so a quote inside it would end
        // the value early. It is refused rather than altered.
        QTest::newRow("double quote")
            << u"gametype tdm map \"mp_decoy\""_s << QStringList{} << u"Double quote not allowed"_s;
    }
    void sendsTheRotation()
    {
        QFETCH(QString, edit);
        QFETCH(QStringList, steps);
        QFETCH(QString, refusalTitle);
        const SendPlan plan = rotationSteps(edit);
        // Compared for refused rows too, where the expected list is empty: a refusal must not
        // leave steps behind that could still be sent.
        QCOMPARE(stepText(plan.steps), steps);
        // The refusal is optional, so a plan without one is compared as an empty title.
        QCOMPARE(plan.refusal ? plan.refusal->title : QString(), refusalTitle);
        if (plan.refused()) {
            QCOMPARE(plan.refusal->icon, DialogService::Icon::Exclamation);
        }
        if (refusalTitle == u"Double quote not allowed"_s) {
            QVERIFY(plan.refusal->text.contains(u"\"Server EDIT Map Rotation\""_s));
        }
    }
};

QTEST_GUILESS_MAIN(TestMapList)
#include "tst_maplist.moc"
