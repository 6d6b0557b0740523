// The weapon table and the populate: the reading of a "dvarlist scr_allow_*"
// answer into the 21 boxes, where it stops, and what the boxes and the progress
// window show afterwards.
#include "common/Cp1252.h"
#include "link/ReplyText.h"
#include "practice-server/PracticeServer.h"
#include "support/RecordingOutputs.h"
#include "weapons/WeaponBoxes.h"
#include "weapons/WeaponReading.h"
#include "weapons/WeaponTable.h"

#include <QSet>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// One dvarlist line as the reply buffer holds it with capture on: the seven
// flag columns and the blanks around the name made single blanks.
QString line(const QString& dvar, const QString& value)
{
    return u" A "_s + dvar + u" \""_s + value + u"\"\n"_s;
}

// A whole answer in processing order with the given values, or the default 1.
QString answer(const QHash<QString, QString>& values = {}, const QString& leaveOut = {})
{
    QString text;
    for (const WeaponTable::Weapon& w : WeaponTable::rows()) {
        if (w.dvar != leaveOut) {
            text += line(w.dvar, values.value(w.dvar, u"1"_s));
        }
    }
    return text + u"\n1234 total dvars\n"_s;
}

// The same lines in the reverse order, as the game lists them.
QString reversedAnswer(const QHash<QString, QString>& values)
{
    QString text;
    const QList<WeaponTable::Weapon>& rows = WeaponTable::rows();
    for (auto it = rows.crbegin(); it != rows.crend(); ++it) {
        text += line(it->dvar, values.value(it->dvar, u"1"_s));
    }
    return text + u"\n1234 total dvars\n"_s;
}

QString dvarOf(int row)
{
    return WeaponTable::rows().at(row).dvar;
}

} // namespace

class TestWeaponReading : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void tableHoldsEachWeaponOnce();
    void progressMarksEachNewFrame();

    void readsTheBoxesUpToTheFirstUnusableValue_data();
    void readsTheBoxesUpToTheFirstUnusableValue();
    void namesThatBeginAlikeReadTheirOwnLine_data();
    void namesThatBeginAlikeReadTheirOwnLine();
    void readsOnlyListingLines_data();
    void readsOnlyListingLines();
    void readsThePracticeServersAnswer();

    void fillStopsAtTheFailingBox_data();
    void fillStopsAtTheFailingBox();
};

void TestWeaponReading::tableHoldsEachWeaponOnce()
{
    const QList<WeaponTable::Weapon>& rows = WeaponTable::rows();
    QCOMPARE(rows.size(), WeaponTable::kCount);
    QSet<QString> boxes;
    QSet<QString> dvars;
    QSet<int> labels;
    QList<int> frameRuns;
    for (int row = 0; row < rows.size(); ++row) {
        const WeaponTable::Weapon& w = rows[row];
        QCOMPARE(w.order, row + 1);
        QVERIFY(w.checkBox.startsWith(u"chk"_s));
        QVERIFY(w.dvar.startsWith(u"scr_allow_"_s));
        QVERIFY(w.logLine.endsWith(u" updated."_s));
        boxes.insert(w.checkBox);
        dvars.insert(w.dvar);
        labels.insert(w.label);
        QCOMPARE(WeaponTable::rowOfCheckBox(w.checkBox), row);
        QCOMPARE(WeaponTable::rowOfDvar(w.dvar.toUpper()), row);
        if (frameRuns.isEmpty() || frameRuns.last() != w.frame) {
            frameRuns.append(w.frame);
        }
    }
    QCOMPARE(boxes.size(), WeaponTable::kCount);
    QCOMPARE(dvars.size(), WeaponTable::kCount);
    QCOMPARE(labels.size(), WeaponTable::kCount);
    // Each frame's rows follow each other: Allies, Russian, British, German, Others.
    QCOMPARE(frameRuns, (QList<int>{0, 2, 1, 3, 4}));
    QVERIFY(!WeaponTable::rowOfCheckBox(u"chkfraggrenades").has_value());
    QCOMPARE(WeaponTable::frameObjectName(3), u"frmwep_3"_s);
    QCOMPARE(WeaponTable::labelObjectName(rows.at(12).label), u"lblgrace_52"_s);
    QCOMPARE(WeaponTable::frameCaption(rows.at(6).frame), u"Russian"_s);
    QCOMPARE(WeaponTable::buttons().size(), 6);
    QCOMPARE(WeaponTable::button(u"cmdwepsetserv")->toolTip,
             u"Send setting to server, blanks will be ignored."_s);
}

void TestWeaponReading::progressMarksEachNewFrame()
{
    QStringList added;
    for (int row = 0; row < WeaponTable::kCount; ++row) {
        const auto progress = WeaponTable::progressBefore(row);
        const bool newFrame =
            row == 0 || WeaponTable::rows()[row].frame != WeaponTable::rows()[row - 1].frame;
        QCOMPARE(progress.has_value(), newFrame);
        if (row == 0) {
            QCOMPARE(progress->mode, ProgressMode::Replace);
            QCOMPARE(progress->text, u"Reading variables from the server...\r\nAllies..."_s);
        } else if (progress) {
            QCOMPARE(progress->mode, ProgressMode::Add);
            added.append(progress->text);
        }
    }
    QCOMPARE(added,
             (QStringList{u"Russians..."_s, u"British..."_s, u"German..."_s, u"Others..."_s}));
}

void TestWeaponReading::readsTheBoxesUpToTheFirstUnusableValue_data()
{
    QTest::addColumn<QString>("reply");
    QTest::addColumn<QList<int>>("expected");

    const QList<int> allOnes(WeaponTable::kCount, 1);
    QTest::newRow("all allowed") << answer() << allOnes;
    QList<int> mixed = allOnes;
    mixed[4] = 0;
    mixed[16] = 2;
    QTest::newRow("cleared and greyed")
        << answer({{dvarOf(4), u"0"_s}, {dvarOf(16), u"2"_s}}) << mixed;

    // Bren is the thirteenth box: the twelve before it are read, it and the
    // eight after it are not.
    QTest::newRow("bren missing") << answer({}, u"scr_allow_bren"_s) << QList<int>(12, 1);
    QTest::newRow("first missing") << answer({}, dvarOf(0)) << QList<int>{};
    QTest::newRow("last missing") << answer({}, dvarOf(20)) << QList<int>(20, 1);
    QTest::newRow("empty buffer") << QString() << QList<int>{};
    // An engine without dvars answers the command with a complaint.
    QTest::newRow("unknown command") << u"Unknown command \"dvarlist\"\n"_s << QList<int>{};

    QList<int> rounded = allOnes;
    rounded[0] = 2; // 1.5: the even neighbour
    rounded[1] = 0; // 0.5
    rounded[2] = 2; // 2.5
    rounded[3] = 0; // -0.4
    rounded[4] = 1; // blanks around
    QTest::newRow("fractions halve to even") << answer({{dvarOf(0), u"1.5"_s},
                                                        {dvarOf(1), u"0.5"_s},
                                                        {dvarOf(2), u"2.5"_s},
                                                        {dvarOf(3), u"-0.4"_s},
                                                        {dvarOf(4), u" 1 "_s}})
                                             << rounded;
    QTest::newRow("2.6 is 3") << answer({{dvarOf(5), u"2.6"_s}}) << QList<int>(5, 1);
    QTest::newRow("3") << answer({{dvarOf(7), u"3"_s}}) << QList<int>(7, 1);
    QTest::newRow("minus one") << answer({{dvarOf(7), u"-1"_s}}) << QList<int>(7, 1);
    QTest::newRow("not a number") << answer({{dvarOf(2), u"yes"_s}}) << QList<int>(2, 1);
    QTest::newRow("exponent") << answer({{dvarOf(2), u"1e0"_s}}) << QList<int>(2, 1);
    QTest::newRow("empty value") << answer({{dvarOf(9), QString()}}) << QList<int>(9, 1);
    // A cut answer: the last line lost its closing quote.
    QString cut = answer();
    cut.truncate(cut.indexOf(u"scr_allow_svt40 \"1"_s) + 18);
    QTest::newRow("cut in the last value") << cut << QList<int>(20, 1);
    // The response pane's form, without capture: CR LF and the flag columns.
    QString pane = answer();
    pane.replace(u" A "_s, u"    A   "_s).replace(u"\n"_s, u"\r\n"_s);
    QTest::newRow("pane form") << pane << allOnes;
    QTest::newRow("names in capitals") << answer().toUpper() << allOnes;
}

void TestWeaponReading::readsTheBoxesUpToTheFirstUnusableValue()
{
    QFETCH(QString, reply);
    QFETCH(QList<int>, expected);
    QCOMPARE(WeaponReading::readReply(reply), expected);
}

void TestWeaponReading::namesThatBeginAlikeReadTheirOwnLine_data()
{
    QTest::addColumn<bool>("longerFirst");
    QTest::addColumn<QString>("shorter");
    QTest::addColumn<QString>("longer");
    const QList<QPair<QString, QString>> pairs = {
        {u"scr_allow_enfield"_s, u"scr_allow_enfieldsniper"_s},
        {u"scr_allow_nagant"_s, u"scr_allow_nagantsniper"_s},
        {u"scr_allow_kar98k"_s, u"scr_allow_kar98ksniper"_s}};
    for (const auto& [shorter, longer] : pairs) {
        QTest::addRow("%s listed first", qPrintable(shorter)) << false << shorter << longer;
        QTest::addRow("%s listed first", qPrintable(longer)) << true << shorter << longer;
    }
}

void TestWeaponReading::namesThatBeginAlikeReadTheirOwnLine()
{
    QFETCH(bool, longerFirst);
    QFETCH(QString, shorter);
    QFETCH(QString, longer);
    // The rifle allowed, its scoped kin not.
    const QHash<QString, QString> values = {{shorter, u"1"_s}, {longer, u"0"_s}};
    const QString reply = longerFirst ? reversedAnswer(values) : answer(values);
    QCOMPARE(reply.indexOf(longer) < reply.indexOf(shorter + u" \""_s), longerFirst);

    QCOMPARE(ReplyText::listedValue(reply, shorter), u"1"_s);
    QCOMPARE(ReplyText::listedValue(reply, longer), u"0"_s);
    QList<int> expected(WeaponTable::kCount, 1);
    expected[*WeaponTable::rowOfDvar(longer)] = 0;
    QCOMPARE(WeaponReading::readReply(reply), expected);

    // The value after the first occurrence of the shorter name is the scoped
    // one's when the game lists that first: the rifle would read as forbidden.
    QCOMPARE(ReplyText::dvarValue(reply, shorter), longerFirst ? u"0"_s : u"1"_s);
}

void TestWeaponReading::readsOnlyListingLines_data()
{
    QTest::addColumn<QString>("reply");
    QTest::addColumn<std::optional<QString>>("expected");
    QTest::newRow("only the longer name listed")
        << line(u"scr_allow_kar98ksniper"_s, u"1"_s) << std::optional<QString>(QString());
    QTest::newRow("inside a longer name at the front")
        << (u" A my_scr_allow_kar98k \"2\"\n"_s + line(u"scr_allow_kar98k"_s, u"0"_s))
        << std::optional<QString>(u"0"_s);
    QTest::newRow("mentioned in text")
        << (u"scr_allow_kar98k is not allowed: \"x\"\n"_s + line(u"scr_allow_kar98k"_s, u"1"_s))
        << std::optional<QString>(u"1"_s);
    QTest::newRow("first line of the buffer")
        << u"scr_allow_kar98k \"2\"\n"_s << std::optional<QString>(u"2"_s);
    QTest::newRow("quotes glued to the name")
        << u" A scr_allow_kar98k\"1\"\n"_s << std::optional<QString>(u"1"_s);
    QTest::newRow("no quotes on its line")
        << (u" A scr_allow_kar98k\n"_s + line(u"scr_allow_g43"_s, u"1"_s))
        << std::optional<QString>();
    QTest::newRow("name at the very end") << u" A scr_allow_kar98k"_s << std::optional<QString>();
    QTest::newRow("empty quotes") << line(u"scr_allow_kar98k"_s, QString())
                                  << std::optional<QString>(QString());
}

void TestWeaponReading::readsOnlyListingLines()
{
    QFETCH(QString, reply);
    QFETCH(std::optional<QString>, expected);
    QCOMPARE(ReplyText::listedValue(reply, u"scr_allow_kar98k"), expected);
}

void TestWeaponReading::readsThePracticeServersAnswer()
{
    PracticeOptions options;
    options.simulate = false;
    PracticeServer server(options);
    // Each rifle differs from its scoped kin; the rest keep the game's default.
    server.console().run("scr_allow_enfield\"0\"");
    server.console().run("scr_allow_nagantsniper 2");
    server.console().run("set scr_allow_kar98k 0");
    server.console().run("scr_allow_svt40\"2\"");
    const QByteArray printed = server.console().run(Cp1252::encode(WeaponReading::kCommand));
    const QString reply = ReplyText::arrivedText("\xff\xff\xff\xffprint\n" + printed, true);
    // The server lists the scoped rifles before the rifles, as the game does.
    QVERIFY(reply.indexOf(u"scr_allow_enfieldsniper"_s) < reply.indexOf(u"scr_allow_enfield "_s));

    QList<int> expected(WeaponTable::kCount, 1);
    expected[*WeaponTable::rowOfDvar(u"scr_allow_enfield")] = 0;
    expected[*WeaponTable::rowOfDvar(u"scr_allow_nagantsniper")] = 2;
    expected[*WeaponTable::rowOfDvar(u"scr_allow_kar98k")] = 0;
    expected[*WeaponTable::rowOfDvar(u"scr_allow_svt40")] = 2;
    QCOMPARE(WeaponReading::readReply(reply), expected);
}

void TestWeaponReading::fillStopsAtTheFailingBox_data()
{
    QTest::addColumn<int>("readable");
    QTest::addColumn<QStringList>("added");
    const QStringList all = {u"Russians..."_s, u"British..."_s, u"German..."_s, u"Others..."_s};
    QTest::newRow("complete") << WeaponTable::kCount << all;
    QTest::newRow("nothing readable") << 0 << QStringList{};
    QTest::newRow("stops at bren") << 12 << all.mid(0, 2);
    // The line of the failing box's frame still goes up before it is read.
    QTest::newRow("stops at the first German box") << 13 << all.mid(0, 3);
    QTest::newRow("stops at the last box") << 20 << all;
}

void TestWeaponReading::fillStopsAtTheFailingBox()
{
    QFETCH(int, readable);
    QFETCH(QStringList, added);
    WeaponBoxStates boxes;
    // The state before: ticked everywhere, flags raised on odd rows.
    for (int row = 0; row < WeaponTable::kCount; ++row) {
        boxes.setValue(row, 1);
        boxes.setChanged(row, row % 2 == 1);
    }
    QList<int> values;
    for (int row = 0; row < readable; ++row) {
        values.append(row % 3);
    }
    RecordingOutputs outputs;
    QCOMPARE(WeaponReading::fill(boxes, values, outputs), readable == WeaponTable::kCount);

    for (int row = 0; row < WeaponTable::kCount; ++row) {
        if (row < readable) {
            QCOMPARE(boxes.value(row), row % 3);
            QVERIFY(!boxes.changed(row));
        } else {
            QCOMPARE(boxes.value(row), 1);
            QCOMPARE(boxes.changed(row), row % 2 == 1);
        }
    }
    QStringList shown;
    for (const auto& [text, mode] : outputs.progress) {
        QCOMPARE(mode, ProgressMode::Add);
        shown.append(text);
    }
    QCOMPARE(shown, added);
}

QTEST_GUILESS_MAIN(TestWeaponReading)
#include "tst_weaponreading.moc"
