// The weapon table, the progress lines of a populate, and the reading of one
// switch out of a "dvarlist scr_allow_*" answer by its exact name. The populate
// of the boxes themselves is tested with the Weapons page.
#include "common/Cp1252.h"
#include "common/SettingValues.h"
#include "practice-server/PracticeServer.h"
#include "protocol/ReplyText.h"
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

} // namespace

class TestWeaponReading : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void tableHoldsEachWeaponOnce();
    void progressMarksEachNewFrame();

    void namesThatBeginAlikeReadTheirOwnLine_data();
    void namesThatBeginAlikeReadTheirOwnLine();
    void readsOnlyListingLines_data();
    void readsOnlyListingLines();
    void readsThePracticeServersAnswer();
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
    const QByteArray printed = server.console().run(Cp1252::encode(WeaponTable::kListCommand));
    const QString reply = ReplyText::arrivedText("\xff\xff\xff\xffprint\n" + printed, true);
    // The server lists the scoped rifles before the rifles, as the game does.
    QVERIFY(reply.indexOf(u"scr_allow_enfieldsniper"_s) < reply.indexOf(u"scr_allow_enfield "_s));

    QList<int> expected(WeaponTable::kCount, 1);
    expected[*WeaponTable::rowOfDvar(u"scr_allow_enfield")] = 0;
    expected[*WeaponTable::rowOfDvar(u"scr_allow_nagantsniper")] = 2;
    expected[*WeaponTable::rowOfDvar(u"scr_allow_kar98k")] = 0;
    expected[*WeaponTable::rowOfDvar(u"scr_allow_svt40")] = 2;
    QList<int> read;
    for (const WeaponTable::Weapon& weapon : WeaponTable::rows()) {
        const std::optional<QString> value = ReplyText::listedValue(reply, weapon.dvar);
        QVERIFY2(value.has_value(), qPrintable(weapon.dvar));
        read.append(SettingValues::checkBoxValue(*value).value_or(-1));
    }
    QCOMPARE(read, expected);
}

QTEST_GUILESS_MAIN(TestWeaponReading)
#include "tst_weaponreading.moc"
