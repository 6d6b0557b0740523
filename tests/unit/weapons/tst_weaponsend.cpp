// The weapon command and the two presets, against a recording sender that
// answers at once: which boxes go, in which order and form, what the boxes and
// their flags show after, and where a command without an answer stops a preset.
#include "weapons/WeaponBoxes.h"
#include "weapons/WeaponPresets.h"
#include "weapons/WeaponSend.h"
#include "weapons/WeaponTable.h"

#include <QCoroTask>
#include <QTest>

#include <optional>

using namespace Qt::StringLiterals;

// Boxes set by the user, one (row, value) at a time.
using Clicks = QList<QPair<int, int>>;

namespace {

int rowOf(const char* checkBox)
{
    // value() throws on a name the table doesn't hold, so a mistyped check box stops the test
    // instead of yielding a wrong row.
    return WeaponTable::rowOfCheckBox(QString::fromLatin1(checkBox)).value();
}

// A sender that keeps the commands; the command numbered `silentAt` (0 first),
// when set, gets no answer.
struct RecordingSender
{
    QList<CommandStep> steps;
    std::optional<int> silentAt;

    // The returned function captures `this`, so the RecordingSender must outlive the run that uses
    // it.
    WeaponPresets::Sender sender()
    {
        return [this](CommandStep step) -> QCoro::Task<bool> {
            // Taken before the append, when the size equals this command's number: with silentAt
            // at 3, the fourth command finds three steps and is refused.
            const bool answered = !silentAt || steps.size() != *silentAt;
            // An unanswered command is recorded too, so a run stopped at silentAt leaves silentAt
            // + 1 steps.
            steps.append(std::move(step));
            co_return answered;
        };
    }
    QStringList commands() const
    {
        QStringList out;
        for (const CommandStep& s : steps) {
            out.append(s.command);
        }
        return out;
    }
};

QString cmd(const char* checkBox, int value)
{
    return WeaponSend::command(rowOf(checkBox), value);
}

// Boxes as after a populate: these values, every flag lowered.
WeaponBoxStates populated(const QList<int>& values)
{
    WeaponBoxStates boxes;
    for (int row = 0; row < WeaponTable::kCount; ++row) {
        // Rows past the end of `values` get 0, so an empty list stands for a fresh window.
        boxes.setValue(row, values.value(row, 0));
        // Must follow setValue, which raises the flag whenever the value differs from the one
        // held.
        boxes.setChanged(row, false);
    }
    return boxes;
}

// Position in the list is the table row, so results can be compared whole with expected lists.
QList<int> valuesOf(const WeaponBoxes& boxes)
{
    QList<int> out;
    for (int row = 0; row < WeaponTable::kCount; ++row) {
        out.append(boxes.value(row));
    }
    return out;
}

QList<int> riflesOnlyValues()
{
    // Written out by check box name rather than taken from the plan, so that the plan is tested
    // against an independent list.
    QList<int> v(WeaponTable::kCount, 0);
    v[rowOf("chknagant")] = 1;
    v[rowOf("chkenfield")] = 1;
    v[rowOf("chkkar98k")] = 1;
    return v;
}

} // namespace

// The preset tests share one pattern: populated() gives boxes with lowered flags, a plan is run
// with a sender that records or refuses commands, and then the commands, the values and the
// remaining flags are compared. The flags matter as much as the values, because they mark what a
// later send still has to deliver. No link or server takes part; QCoro::waitFor runs each preset
// to its end.
class TestWeaponSend : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void commandIsTheDvarAndTheQuotedDigit_data();
    void commandIsTheDvarAndTheQuotedDigit();
    void boxesKeepTheirValuesAndFlags();
    void questionsOfSendAndPresets();

    void riflesOnlySendsAllInTableOrder_data();
    void riflesOnlySendsAllInTableOrder();
    void noSnipersSendsTheClearedScopedBoxes_data();
    void noSnipersSendsTheClearedScopedBoxes();
    void noSnipersClearsAllFourBeforeSending();
    void presetStopsAtACommandWithoutAnswer_data();
    void presetStopsAtACommandWithoutAnswer();
};

void TestWeaponSend::commandIsTheDvarAndTheQuotedDigit_data()
{
    QTest::addColumn<QString>("checkBox");
    QTest::addColumn<int>("value");
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("logLine");
    QTest::newRow("ticked") << u"chkkar98k"_s << 1 << u"scr_allow_kar98k\"1\""_s
                            << u"Kar98k updated."_s;
    // The check box says m1a1 where the dvar says m1, so a dvar can't be built from the name of
    // its box; the table has to supply it.
    QTest::newRow("cleared") << u"chkm1a1carbine"_s << 0 << u"scr_allow_m1carbine\"0\""_s
                             << u"M1a1 Carbine updated."_s;
    QTest::newRow("greyed") << u"chkenfieldsniper"_s << 2 << u"scr_allow_enfieldsniper\"2\""_s
                            << u"Lee Enfield sniper updated."_s;
}

void TestWeaponSend::commandIsTheDvarAndTheQuotedDigit()
{
    QFETCH(QString, checkBox);
    QFETCH(int, value);
    QFETCH(QString, command);
    QFETCH(QString, logLine);
    const int row = *WeaponTable::rowOfCheckBox(checkBox);
    // The name and the value are joined without a blank, as in scr_allow_kar98k"1"; the opening
    // quote alone ends the name.
    const CommandStep send = WeaponSend::step(row, value);
    QCOMPARE(send.command, command);
    QCOMPARE(send.logLine, logLine);
    QVERIFY(!send.quiet);
    QVERIFY(!send.fireAndForget);
    // The presets send the same form without the box's log line.
    const CommandStep preset = WeaponPresets::step(row, value);
    QCOMPARE(preset.command, command);
    QVERIFY(preset.logLine.isEmpty());
    QVERIFY(!preset.quiet);
}

void TestWeaponSend::boxesKeepTheirValuesAndFlags()
{
    WeaponBoxStates boxes;
    // A fresh set of boxes holds 0 everywhere with no flag raised, the state that populated()
    // gives for an empty list.
    QCOMPARE(valuesOf(boxes), QList<int>(WeaponTable::kCount, 0));
    QVERIFY(WeaponBoxOps::changedRows(boxes).isEmpty());
    // The same value is no change; a change back still is one.
    boxes.setValue(3, 0);
    QVERIFY(!boxes.changed(3));
    boxes.setValue(3, 1);
    boxes.setChanged(3, false);
    boxes.setValue(3, 0);
    // The flag records that a value was changed, not that it differs from the one last read: row 3
    // went from 0 to 1, was lowered, and going back to 0 raises it.
    QVERIFY(boxes.changed(3));
    // Select all raises only the flags of the boxes it changes.
    WeaponBoxStates some = populated({1, 0, 1, 2});
    WeaponBoxOps::setAll(some, 1);
    QCOMPARE(valuesOf(some), QList<int>(WeaponTable::kCount, 1));
    QList<int> changed;
    for (int row = 1; row < WeaponTable::kCount; ++row) {
        if (row != 2) {
            changed.append(row);
        }
    }
    // changedRows gives the rows in ascending order, and QCOMPARE on lists depends on that.
    QCOMPARE(WeaponBoxOps::changedRows(some), changed);
}

void TestWeaponSend::questionsOfSendAndPresets()
{
    const BoxText send = WeaponSend::question();
    QCOMPARE(send.title, u"Send to Server?"_s);
    // The line break inside the text is a lone \r and has to match exactly.
    QCOMPARE(send.text, u"Send weapon settings to server?\rOnly changed values will be sent."_s);
    QCOMPARE(send.icon, DialogService::Icon::Information);
    const BoxText rifles = WeaponPresets::question(WeaponPresets::Preset::RiflesOnly);
    QCOMPARE(rifles.title, u"Rifles only?"_s);
    QCOMPARE(rifles.text, u"Set weapons to rifles only on server?\rScreen will reflect changes"_s);
    QCOMPARE(rifles.icon, DialogService::Icon::Information);
    const BoxText snipers = WeaponPresets::question(WeaponPresets::Preset::NoSnipers);
    QCOMPARE(snipers.title, u"No Snipers"_s);
    QCOMPARE(snipers.text, u"Disable snipers on server"_s);
    QCOMPARE(snipers.icon, DialogService::Icon::Question);
}

void TestWeaponSend::riflesOnlySendsAllInTableOrder_data()
{
    QTest::addColumn<QList<int>>("start");
    QTest::addColumn<QList<int>>("raised");
    QTest::newRow("fresh window") << QList<int>{} << QList<int>{};
    // Nothing changes in the boxes here, yet the full set of commands is still expected: Rifles
    // Only sends by table row, not by flag.
    QTest::newRow("already rifles only") << riflesOnlyValues() << QList<int>{};
    // Flags raised beforehand are lowered with the rest.
    QTest::newRow("all ticked, two raised")
        << QList<int>(WeaponTable::kCount, 1) << QList<int>{0, 20};
    QList<int> greyed(WeaponTable::kCount, 2);
    QTest::newRow("all greyed") << greyed << QList<int>{rowOf("chkkar98k")};
}

void TestWeaponSend::riflesOnlySendsAllInTableOrder()
{
    QFETCH(QList<int>, start);
    QFETCH(QList<int>, raised);
    WeaponBoxStates boxes = populated(start);
    for (int row : raised) {
        // Raises the flag without touching the value, as if an earlier change had not been sent
        // yet.
        boxes.setChanged(row, true);
    }
    const WeaponPresets::Plan plan = WeaponPresets::plan(WeaponPresets::Preset::RiflesOnly);
    RecordingSender sender;
    // The run's result is true only when the sender answered every command; a refused one makes it
    // false.
    QVERIFY(QCoro::waitFor(WeaponPresets::run(plan, boxes, sender.sender())));

    const QList<int> expected = riflesOnlyValues();
    QStringList commands;
    for (int row = 0; row < WeaponTable::kCount; ++row) {
        // One command for each row, in row order, including the rows whose value was already
        // right.
        commands.append(WeaponSend::command(row, expected[row]));
    }
    QCOMPARE(sender.commands(), commands);
    QCOMPARE(valuesOf(boxes), expected);
    // An answered command lowers its box's flag, so after a full run none is left, not even those
    // raised beforehand.
    QVERIFY(WeaponBoxOps::changedRows(boxes).isEmpty());
    QCOMPARE(plan.summary, u"Server set to rifles only"_s);
}

void TestWeaponSend::noSnipersSendsTheClearedScopedBoxes_data()
{
    QTest::addColumn<QList<int>>("start");
    QTest::addColumn<Clicks>("clicks");
    QTest::addColumn<QStringList>("commands");

    // This is the order of sending, which differs from the order of clearing: the Enfield sniper
    // is cleared second but sent last.
    const QStringList allFour = {cmd("chkspringfield", 0), cmd("chknagantsniper", 0),
                                 cmd("chkkar98ksniper", 0), cmd("chkenfieldsniper", 0)};
    QTest::newRow("fresh window") << QList<int>{} << Clicks{} << QStringList{};
    // The four scoped boxes already hold 0, so clearing them raises no flag and nothing is sent.
    QTest::newRow("all four clear since populate")
        << riflesOnlyValues() << Clicks{} << QStringList{};
    QTest::newRow("all allowed") << QList<int>(WeaponTable::kCount, 1) << Clicks{} << allFour;
    // The click sets 1 and raises the flag, and the preset then sets 0 and sends it, although the
    // server was never told of the 1.
    QTest::newRow("scoped kar98k ticked without sending")
        << QList<int>{} << Clicks{{rowOf("chkkar98ksniper"), 1}}
        << QStringList{cmd("chkkar98ksniper", 0)};
    // The box is back at 0 before the preset starts, so clearing it changes nothing; it is sent
    // because the clicks left its flag raised.
    QTest::newRow("scoped kar98k ticked and cleared again")
        << QList<int>{} << Clicks{{rowOf("chkkar98ksniper"), 1}, {rowOf("chkkar98ksniper"), 0}}
        << QStringList{cmd("chkkar98ksniper", 0)};
    QList<int> greyedEnfield(WeaponTable::kCount, 0);
    // Going from 2 to 0 is a change like going from 1 to 0, so the greyed box is sent as well.
    greyedEnfield[rowOf("chkenfieldsniper")] = 2;
    greyedEnfield[rowOf("chkspringfield")] = 1;
    QTest::newRow("springfield ticked, enfield sniper greyed")
        << greyedEnfield << Clicks{}
        << QStringList{cmd("chkspringfield", 0), cmd("chkenfieldsniper", 0)};
    // A change to another box is left for the next Send.
    QTest::newRow("other boxes are not sent")
        << QList<int>{} << Clicks{{rowOf("chkthompson"), 1}} << QStringList{};
}

void TestWeaponSend::noSnipersSendsTheClearedScopedBoxes()
{
    QFETCH(QList<int>, start);
    QFETCH(Clicks, clicks);
    QFETCH(QStringList, commands);
    WeaponBoxStates boxes = populated(start);
    for (const auto& [row, value] : clicks) {
        boxes.setValue(row, value);
    }
    // Taken after the clicks, so a click on another box, such as the Thompson, has to survive the
    // preset.
    QList<int> expected = valuesOf(boxes);
    const QList<int> scoped = {rowOf("chkspringfield"), rowOf("chkenfieldsniper"),
                               rowOf("chknagantsniper"), rowOf("chkkar98ksniper")};
    for (int row : scoped) {
        expected[row] = 0;
    }
    // Collected before the run, since the run lowers the flags of the scoped boxes it sends; flags
    // elsewhere must come through untouched.
    QList<int> stillRaised;
    for (int row : WeaponBoxOps::changedRows(boxes)) {
        if (!scoped.contains(row)) {
            stillRaised.append(row);
        }
    }

    const WeaponPresets::Plan plan = WeaponPresets::plan(WeaponPresets::Preset::NoSnipers);
    RecordingSender sender;
    QVERIFY(QCoro::waitFor(WeaponPresets::run(plan, boxes, sender.sender())));
    QCOMPARE(sender.commands(), commands);
    QCOMPARE(valuesOf(boxes), expected);
    QCOMPARE(WeaponBoxOps::changedRows(boxes), stillRaised);
    QCOMPARE(plan.summary, u"No snipers set on server."_s);
}

void TestWeaponSend::noSnipersClearsAllFourBeforeSending()
{
    WeaponBoxStates boxes = populated(QList<int>(WeaponTable::kCount, 1));
    const WeaponPresets::Plan plan = WeaponPresets::plan(WeaponPresets::Preset::NoSnipers);
    // The order of the assignments is part of the comparison, not just the set of rows.
    QCOMPARE(plan.setFirst, (QList<WeaponPresets::Assignment>{{rowOf("chkspringfield"), 0},
                                                              {rowOf("chkenfieldsniper"), 0},
                                                              {rowOf("chknagantsniper"), 0},
                                                              {rowOf("chkkar98ksniper"), 0}}));
    // What the screen shows when the first command leaves.
    QList<int> atFirstSend;
    const WeaponPresets::Sender sender = [&](CommandStep) -> QCoro::Task<bool> {
        // An empty list means no command has left yet, so later calls don't overwrite the first
        // snapshot.
        if (atFirstSend.isEmpty()) {
            atFirstSend = valuesOf(boxes);
        }
        co_return true;
    };
    QVERIFY(QCoro::waitFor(WeaponPresets::run(plan, boxes, sender)));
    // The final values equal those at the first send, so no box changes its value while the
    // commands go out.
    QCOMPARE(atFirstSend, valuesOf(boxes));
}

void TestWeaponSend::presetStopsAtACommandWithoutAnswer_data()
{
    QTest::addColumn<int>("preset");
    QTest::addColumn<int>("silentAt");
    QTest::addColumn<int>("sent");
    QTest::addColumn<QList<int>>("raised");
    QTest::addColumn<QList<int>>("values");

    // Rifles Only from all allowed: the box without an answer was set and stays
    // raised; those after it were neither set nor sent.
    QList<int> fourth(WeaponTable::kCount, 1);
    // Rows 0 to 3 all have 0 as their target under Rifles Only; none of them is one of the three
    // rifles that stay at 1.
    for (int row = 0; row <= 3; ++row) {
        fourth[row] = 0;
    }
    // silentAt 3 refuses the fourth command, so four are recorded. Rows 0 to 2 were answered and
    // lowered, row 3 was set to 0 but stays raised, and row 4 onward still hold 1 with no flag.
    QTest::newRow("rifles only, fourth unanswered")
        << int(WeaponPresets::Preset::RiflesOnly) << 3 << 4 << QList<int>{3} << fourth;
    // The smallest case: one command recorded, row 0 cleared and raised, everything else as it
    // was.
    QTest::newRow("rifles only, first unanswered")
        << int(WeaponPresets::Preset::RiflesOnly) << 0 << 1 << QList<int>{0} << [] {
               QList<int> v(WeaponTable::kCount, 1);
               v[0] = 0;
               return v;
           }();
    // No Snipers: all four cleared first; the second command (Scoped Mosin
    // Nagant) unanswered leaves it and the two not yet sent raised.
    QList<int> cleared(WeaponTable::kCount, 1);
    for (int row : {rowOf("chkspringfield"), rowOf("chkenfieldsniper"), rowOf("chknagantsniper"),
                    rowOf("chkkar98ksniper")}) {
        cleared[row] = 0;
    }
    // The Springfield's command is answered and lowers its flag. The Nagant's is the second and
    // last one recorded, so three flags stay up although all four boxes already show 0.
    QTest::newRow("no snipers, second unanswered")
        << int(WeaponPresets::Preset::NoSnipers) << 1 << 2
        << QList<int>{rowOf("chknagantsniper"), rowOf("chkenfieldsniper"), rowOf("chkkar98ksniper")}
        << cleared;
}

void TestWeaponSend::presetStopsAtACommandWithoutAnswer()
{
    QFETCH(int, preset);
    QFETCH(int, silentAt);
    QFETCH(int, sent);
    QFETCH(QList<int>, raised);
    QFETCH(QList<int>, values);
    // Every box starts at 1 with its flag lowered, so any flag found afterwards was raised by the
    // preset itself.
    WeaponBoxStates boxes = populated(QList<int>(WeaponTable::kCount, 1));
    RecordingSender sender;
    sender.silentAt = silentAt;
    const WeaponPresets::Plan plan = WeaponPresets::plan(WeaponPresets::Preset(preset));
    // A refused command must end the run with false, which is how the caller learns that the
    // preset is incomplete.
    QVERIFY(!QCoro::waitFor(WeaponPresets::run(plan, boxes, sender.sender())));
    QCOMPARE(sender.steps.size(), sent);
    QCOMPARE(valuesOf(boxes), values);
    QList<int> sortedRaised = raised;
    // The data lists these rows in sending order, while changedRows reports them in table order.
    std::sort(sortedRaised.begin(), sortedRaised.end());
    // What the preset did not get through is left raised for the next Send.
    QCOMPARE(WeaponBoxOps::changedRows(boxes), sortedRaised);
}

// Runs under a QCoreApplication, so no display is needed; the boxes here are plain state in
// memory, not widgets.
QTEST_GUILESS_MAIN(TestWeaponSend)
#include "tst_weaponsend.moc"
