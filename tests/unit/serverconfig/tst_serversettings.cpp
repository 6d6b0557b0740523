// The Server tab without its window: the questions of a populate and what a
// send and the password row send.
#include "serverconfig/ServerSettings.h"
#include "unit/serverconfig/StepText.h"

#include <QSet>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace ServerSettings;

// Compares send plans as text: stepText turns each step into one string holding the command, its
// timing, the notice and any delay, parted by bars. A changed blank, quote or notice therefore
// fails a row. The plans are plain return values, so the checks need neither a window nor a
// server.
class TestServerSettings : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Three counts work together. The list of filled fields must be as long as fields(), and so
    // must the set made from it, so a field filled twice cannot hide one that is never filled.
    void groupsCoverEveryFieldOnce()
    {
        // A list and not a set, because duplicates have to survive until the sizes are compared.
        QList<ServerField> filled;
        int friendlyFire = 0;
        for (const PopulateGroup& group : populateGroups()) {
            for (const std::optional<ServerField>& fill : group.fills) {
                if (fill) {
                    filled.append(*fill);
                } else {
                    // Friendly fire has no ServerField of its own, so its place in a group is an
                    // empty optional. Exactly one such place may exist.
                    ++friendlyFire;
                }
            }
        }
        QCOMPARE(friendlyFire, 1);
        QCOMPARE(filled.size(), fields().size());
        QCOMPARE(QSet<ServerField>(filled.begin(), filled.end()).size(), fields().size());
        // Each group's question lists the dvars filled from it.
        for (const PopulateGroup& group : populateGroups()) {
            // Drops the command's first word and the star, which leaves the prefix asked for. A
            // question ending in "sv_*" gives "sv_", and the dvar of each field in that group must
            // start with it.
            const QString pattern = group.command.section(u' ', 1).remove(u'*');
            for (const std::optional<ServerField>& fill : group.fills) {
                const QString dvar = fill ? field(*fill).dvar : kFriendlyFireDvar.toString();
                QVERIFY2(dvar.startsWith(pattern), qPrintable(dvar));
            }
        }
    }

    // Each row names a control, the text in it and the expected steps. The control name is the key
    // for the lookup, so these rows pin the names as well as the commands.
    void sendsAField_data()
    {
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QStringList>("steps");

        // In the quoted form the opening quote follows the dvar name directly, and the two blanks
        // inside the name are kept.
        QTest::newRow("name in quotes, no blank")
            << u"txtservername"_s << u"My  Server"_s
            << QStringList{u"sv_hostname\"My  Server\" |  | Server name updated."_s};
        // CR and LF are removed without a blank in their place, so the two lines run together as
        // HelloWorld.
        QTest::newRow("line breaks leave the MOTD")
            << u"txtservermotd"_s << u"Hello\r\nWorld\n"_s
            << QStringList{u"scr_motd\"HelloWorld\" |  | Server MOTD updated."_s};
        // The blank after the dvar name stays even with no value. Together with the blank before
        // the bar it makes the two blanks expected here.
        QTest::newRow("emptied field sends an empty value")
            << u"txtmaxclients"_s << QString()
            << QStringList{u"sv_maxclients  |  | Maximum clients updated"_s};
        // The typed blank and the x both go through, since the value is not checked as a number.
        // The NUL is appended as a QChar, and it alone disappears.
        QTest::newRow("text as typed, NUL removed")
            << u"txtmaxping"_s << u" 80x"_s + QChar(0)
            << QStringList{u"sv_maxping  80x |  | Maximum client Ping updated"_s};
        QTest::newRow("rate") << u"txtmaxrate"_s << u"25000"_s
                              << QStringList{
                                     u"sv_maxrate 25000 |  | Maximum client Rate updated"_s};
        QTest::newRow("ban time") << u"txtbantime"_s << u"300"_s
                                  << QStringList{
                                         u"sv_kickbantime 300 |  | Temporary ban time updated"_s};
        QTest::newRow("box digit")
            << u"chkkillcam"_s << u"1"_s << QStringList{u"scr_killcam 1 |  | Kill cam updated"_s};
        // A greyed box is a third state, sent as the digit 2.
        QTest::newRow("greyed box") << u"chkteamicons"_s << u"2"_s
                                    << QStringList{u"scr_drawfriend 2 |  | Team Icons updated"_s};
        // One box sets two dvars. The delay is marked on the first step, so the second command
        // follows it a second later.
        QTest::newRow("voting pair a second apart")
            << u"chkvoting"_s << u"0"_s
            << QStringList{u"scr_allow_vote 0 |  | Voting updated | after:1"_s,
                           u"g_allowvote 0 |  | Voting updated"_s};
        QTest::newRow("free look")
            << u"chkfreelook"_s << u"1"_s << QStringList{u"cl_freelook 1 |  | Free Look updated"_s};
        QTest::newRow("team balance")
            << u"chkteambal"_s << u"0"_s
            << QStringList{u"scr_teambalance 0 |  | Team Balance updated"_s};
        QTest::newRow("spectate enemy")
            << u"chkspecenemy"_s << u"1"_s
            << QStringList{u"scr_spectateenemy 1 |  | Spectate Enemy updated"_s};
    }
    void sendsAField()
    {
        QFETCH(QString, control);
        QFETCH(QString, value);
        QFETCH(QStringList, steps);
        const std::optional<ServerField> id = fieldByControl(control);
        // An unknown control name gives an empty optional, so the test has to stop here before the
        // dereference below.
        QVERIFY(id);
        const SendPlan plan = sendSteps(*id, value);
        QVERIFY(!plan.refused());
        QCOMPARE(stepText(plan.steps), steps);
    }

    void refusesADoubleQuoteInQuotes_data()
    {
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("label");
        QTest::newRow("name") << u"txtservername"_s << u"Server Name"_s;
        QTest::newRow("MOTD") << u"txtservermotd"_s << u"Server MOTD"_s;
    }
    // A double quote inside a quoted value would end it early, so the whole send is refused: no
    // steps, and a message that names the field by its label.
    void refusesADoubleQuoteInQuotes()
    {
        QFETCH(QString, control);
        QFETCH(QString, label);
        const SendPlan plan = sendSteps(*fieldByControl(control), u"Say \"hi\""_s);
        QVERIFY(plan.refused());
        QVERIFY(plan.steps.isEmpty());
        QVERIFY(plan.refusal->text.contains(u'"' + label + u'"'));
        QCOMPARE(plan.refusal->icon, DialogService::Icon::Exclamation);
    }

    void setsAndRemovesThePassword_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QString>("refusalTitle");
        // The order matters: the password is set first, then the map restarts. The notice belongs
        // to the first step, and the restart has none.
        QTest::newRow("set") << u"clan war"_s
                             << QStringList{u"g_password \"clan war\" | quiet wait:3 | "
                                            u"Server password added"_s,
                                            u"map_restart | quiet fire | "_s}
                             << QString();
        // Line breaks go before the text is tested for being empty. "pw\n" is sent as pw, while
        // "\r\n" has nothing left and is refused like an empty entry.
        QTest::newRow("line break dropped")
            << u"pw\n"_s
            << QStringList{u"g_password \"pw\" | quiet wait:3 | Server password added"_s,
                           u"map_restart | quiet fire | "_s}
            << QString();
        QTest::newRow("empty") << QString() << QStringList{} << u"No password given"_s;
        QTest::newRow("only a line break") << u"\r\n"_s << QStringList{} << u"No password given"_s;
        QTest::newRow("double quote")
            << u"a\"b"_s << QStringList{} << u"Double quote not allowed"_s;
    }
    void setsAndRemovesThePassword()
    {
        QFETCH(QString, typed);
        QFETCH(QStringList, steps);
        QFETCH(QString, refusalTitle);
        const SendPlan plan = setPasswordSteps(typed);
        QCOMPARE(stepText(plan.steps), steps);
        QCOMPARE(plan.refusal ? plan.refusal->title : QString(), refusalTitle);
        // An empty entry gets the milder information icon, and the refusal must equal the shared
        // noPasswordGiven().
        if (refusalTitle == u"No password given"_s) {
            QCOMPARE(*plan.refusal, noPasswordGiven());
            QCOMPARE(plan.refusal->icon, DialogService::Icon::Information);
        }
        // Removing takes no input, so the result is the same on each row: one step that sets an
        // empty quoted password, with no map restart.
        QCOMPARE(stepText(removePasswordSteps()),
                 QStringList{u"g_password \"\" | quiet | Server password Removed"_s});
    }

    void friendlyFireReading_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("value"); // -1: not a friendly-fire value
        QTest::newRow("off") << u"0"_s << 0;
        QTest::newRow("shared") << u"3"_s << 3;
        // A half goes to the even neighbour, so 2.5 reads as 2 and not 3.
        QTest::newRow("half to even") << u"2.5"_s << 2;
        // 3 is the highest value accepted. 4 is refused and not lowered to 3.
        QTest::newRow("beyond") << u"4"_s << -1;
        QTest::newRow("negative") << u"-1"_s << -1;
        QTest::newRow("word") << u"on"_s << -1;
    }
    void friendlyFireReading()
    {
        QFETCH(QString, text);
        QFETCH(int, value);
        QCOMPARE(friendlyFireValue(text).value_or(-1), value);
    }
};

// Starts a QCoreApplication without a GUI, so the test runs without a display. The moc include
// below is needed because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestServerSettings)
#include "tst_serversettings.moc"
