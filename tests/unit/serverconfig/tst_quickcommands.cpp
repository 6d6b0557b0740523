// Quick commands without a window: friendly fire, the map commands, the Common
// Tasks menu, the grenade switches and Exec CFG.
#include "link/ReplyText.h"
#include "practice-server/PracticeServer.h"
#include "serverconfig/QuickCommands.h"
#include "unit/serverconfig/StepText.h"

#include <QTest>

using namespace Qt::StringLiterals;
using namespace QuickCommands;

namespace {

const QString kPrefix = u"^3Tallowmere ^5(1.0)> ^7"_s;

QStringList friendlyFire(int value, const QString& shown, const QString& log)
{
    return {u"scr_friendlyfire "_s + QString::number(value) + u" | quiet wait:1 | "_s,
            u"say "_s + kPrefix + u"Friendly Fire now ^2"_s + shown + u" | quiet | "_s + log};
}

} // namespace

class TestQuickCommands : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void menuItems_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<QStringList>("steps");
        QTest::newRow("restart") << u"commmap_restart"_s
                                 << QStringList{u"map_restart | quiet fire | Map Restart"_s};
        QTest::newRow("rotate") << u"commmap_rotate"_s
                                << QStringList{u"map_rotate | quiet fire | Map Rotate"_s};
        QTest::newRow("separator") << u"dash"_s << QStringList{};
        QTest::newRow("on") << u"COMMFFON"_s << friendlyFire(1, u"ON"_s, u"Friendly Fire ON"_s);
        QTest::newRow("off") << u"commFFOFF"_s << friendlyFire(0, u"OFF"_s, u"Friendly Fire OFF"_s);
        QTest::newRow("reflective")
            << u"commFFREFL"_s << friendlyFire(2, u"Reflective"_s, u"Friendly Fire Reflective"_s);
        QTest::newRow("shared") << u"commFFSHARE"_s
                                << friendlyFire(3, u"Shared"_s, u"Friendly Fire Shared"_s);
        QTest::newRow("unknown") << u"commFFWHAT"_s << QStringList{};
    }
    void menuItems()
    {
        QFETCH(QString, item);
        QFETCH(QStringList, steps);
        QCOMPARE(stepText(menuSteps(item)), steps);
    }

    void friendlyFireOutsideTheOptionsSendsNothing()
    {
        QVERIFY(friendlyFireSteps(4).isEmpty());
        QVERIFY(friendlyFireSteps(-1).isEmpty());
        QCOMPARE(friendlyFireLogLine(2), u"Friendly Fire Reflective"_s);
    }

    void readsTheGrenades_data()
    {
        QTest::addColumn<QString>("reply");
        QTest::addColumn<QList<int>>("values");
        QTest::addColumn<bool>("complete");
        QTest::newRow("both")
            << u"A scr_allow_fraggrenades \"0\"\nA scr_allow_smokegrenades \"1\"\n"_s
            << QList<int>{1, 0} << true;
        QTest::newRow("frag missing reads clear")
            << u"A scr_allow_smokegrenades \"2\"\n"_s << QList<int>{2, 0} << true;
        QTest::newRow("empty value reads clear")
            << u"A scr_allow_fraggrenades \"1\"\nA scr_allow_smokegrenades \"\"\n"_s
            << QList<int>{0, 1} << true;
        QTest::newRow("longer names first")
            << u"A scr_allow_fraggrenades_limit \"9\"\nA scr_allow_smokegrenades \"0\"\n"
               u"A scr_allow_fraggrenades \"1\"\n"_s
            << QList<int>{0, 1} << true;
        QTest::newRow("nothing there") << QString() << QList<int>{0, 0} << true;
        QTest::newRow("bad smoke ends before anything")
            << u"A scr_allow_fraggrenades \"1\"\nA scr_allow_smokegrenades \"5\"\n"_s
            << QList<int>{} << false;
        QTest::newRow("bad frag keeps the smoke box")
            << u"A scr_allow_fraggrenades \"on\"\nA scr_allow_smokegrenades \"1\"\n"_s
            << QList<int>{1} << false;
        QTest::newRow("cut before the quote")
            << u"A scr_allow_smokegrenades \"1"_s << QList<int>{} << false;
    }
    void readsTheGrenades()
    {
        QFETCH(QString, reply);
        QFETCH(QList<int>, values);
        QFETCH(bool, complete);
        const GrenadeReading reading = readGrenades(reply);
        QCOMPARE(reading.values, values);
        QCOMPARE(reading.complete, complete);
    }

    // The question lists the weapons and the vote switch too.
    void readsTheGrenadesFromThePracticeServer()
    {
        PracticeOptions options;
        options.simulate = false;
        PracticeServer server(options);
        server.console().run("scr_allow_smokegrenades 0");
        const QString reply =
            ReplyText::arrivedText(QByteArray(4, '\xff') + "print\n" +
                                       server.console().run(kGrenadeQuestion.toString().toLatin1()),
                                   true);
        const GrenadeReading reading = readGrenades(reply);
        QVERIFY(reading.complete);
        QCOMPARE(reading.values, (QList<int>{0, 1}));
    }

    void sendsTheGrenades_data()
    {
        QTest::addColumn<int>("box");
        QTest::addColumn<int>("check");
        QTest::addColumn<QStringList>("steps");
        QTest::newRow("smoke")
            << 0 << 1
            << QStringList{u"scr_allow_smokegrenades\"1\" |  | Smoke Grenades updated."_s};
        QTest::newRow("frag") << 1 << 0
                              << QStringList{
                                     u"scr_allow_fraggrenades\"0\" |  | Frag Grenades updated."_s};
        QTest::newRow("greyed")
            << 1 << 2 << QStringList{u"scr_allow_fraggrenades\"2\" |  | Frag Grenades updated."_s};
        QTest::newRow("no such box") << 2 << 1 << QStringList{};
    }
    void sendsTheGrenades()
    {
        QFETCH(int, box);
        QFETCH(int, check);
        QFETCH(QStringList, steps);
        QCOMPARE(stepText(grenadeSteps(box, check)), steps);
    }

    void grenadeBoxesAreNamedByTheirLabels()
    {
        for (const GrenadeBox& box : grenadeBoxes()) {
            QVERIFY(box.logLine.startsWith(box.label));
            QVERIFY(!box.logLine.contains(u"Check1"_s));
        }
    }

    void execsAConfigFile()
    {
        QCOMPARE(stepText(execSteps(u"match"_s)),
                 QStringList{u"exec match.cfg | quiet wait:1 | Performed EXEC of match"_s});
        QCOMPARE(stepText(execSteps(u"odd\nname"_s)),
                 QStringList{u"exec oddname.cfg | quiet wait:1 | Performed EXEC of oddname"_s});
        QCOMPARE(execQuestion().icon, DialogService::Icon::Question);
    }
};

QTEST_GUILESS_MAIN(TestQuickCommands)
#include "tst_quickcommands.moc"
