// Quick commands without a window: friendly fire, the map commands, the Common
// Tasks menu, the grenade switches and Exec CFG.
#include "serverconfig/QuickCommands.h"
#include "unit/serverconfig/StepText.h"

#include <QTest>

using namespace Qt::StringLiterals;
using namespace QuickCommands;

namespace {

// The caret and digit pairs are colour codes of the game's chat; they are part of the command and
// are compared like any other character.
const QString kPrefix = u"^3Tallowmere ^5(1.0)> ^7"_s;

// Builds the two expected steps: the dvar first, with a wait, then the announcement, which carries
// the log line. For 1 and ON the commands are "scr_friendlyfire 1" and a say that ends in
// "Friendly Fire now ^2ON".
QStringList friendlyFire(int value, const QString& shown, const QString& log)
{
    return {u"scr_friendlyfire "_s + QString::number(value) + u" | quiet wait:1 | "_s,
            u"say "_s + kPrefix + u"Friendly Fire now ^2"_s + shown + u" | quiet | "_s + log};
}

} // namespace

// Every test here turns the steps of a command into text and compares them, or checks the tables
// the commands are built from; nothing is sent to a server.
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
        // A separator and an unknown name both give an empty list, so choosing them sends nothing.
        QTest::newRow("separator") << u"dash"_s << QStringList{};
        // Item names are matched in any case. The value is not the row order: off is 0, on 1,
        // reflective 2 and shared 3.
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
        // The options run from 0 to 3, so 4 and -1 are the nearest values outside on either side.
        QVERIFY(friendlyFireSteps(4).isEmpty());
        QVERIFY(friendlyFireSteps(-1).isEmpty());
        QCOMPARE(friendlyFireLogLine(2), u"Friendly Fire Reflective"_s);
    }

    void sendsTheGrenades_data()
    {
        QTest::addColumn<int>("box");
        // The state of the check box goes out as its number: 0 off, 1 on, 2 greyed. The third is
        // passed on unchanged and not folded into on or off.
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
            // Ties each log line to the label of its own box, so swapping two lines in the table
            // is noticed.
            QVERIFY(box.logLine.startsWith(box.label));
            QVERIFY(!box.logLine.contains(u"Check1"_s));
        }
    }

    void execsAConfigFile()
    {
        QCOMPARE(stepText(execSteps(u"match"_s)),
                 QStringList{u"exec match.cfg | quiet wait:1 | Performed EXEC of match"_s});
        // The line feed is removed before .cfg is added, and the log shows the cleaned name
        // without the extension.
        QCOMPARE(stepText(execSteps(u"odd\nname"_s)),
                 QStringList{u"exec oddname.cfg | quiet wait:1 | Performed EXEC of oddname"_s});
        QCOMPARE(execQuestion().icon, DialogService::Icon::Question);
    }
};

QTEST_GUILESS_MAIN(TestQuickCommands)
#include "tst_quickcommands.moc"
