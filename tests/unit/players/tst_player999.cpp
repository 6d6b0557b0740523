/*
 * Feeds made-up refreshes of the player list to the tracker of players stuck at ping 999 and
 * checks whom it picks for a kick. A simulated tick runs one sequence on a Player999: forget who
 * was seen, add the rows, take the kicks, clean up. The tracker's list carries the counts from one
 * tick to the next, so a player has to show 999 in consecutive refreshes to reach a limit above
 * one. The bot tests run the same sequence with whole status rows, while other tests call the
 * steps singly and look at the entries in between.
 */
#include "players/AutoRefresh.h"
#include "players/Player999.h"

#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

// One row as the tracker gets it. The ping stays text because the tracker compares the exact
// characters, not a number.
struct Sighting
{
    QString name;
    QString ping;
    QString num;
};
using Refresh = QList<Sighting>;

// One tick of the player timer: the populate feeds every "status" row, then the
// tick kicks and cleans up. Returns the slot numbers kicked.
QStringList tick(Player999& tracker, const Refresh& rows, int limit, bool autokick999 = true)
{
    // Clears the marks of the last tick. Without it a player who left would still count as seen,
    // survive cleanUp() and go on from his old count when he returns.
    if (autokick999) {
        tracker.clearSeen();
    }
    for (const Sighting& s : rows) {
        tracker.Add999(s.name, s.ping, s.num, autokick999);
    }
    // Kicks are taken before cleanUp(), which removes the kicked entries together with those not
    // seen in this tick.
    QStringList kicked;
    for (const Player999::Entry& e : tracker.takeKicks(limit)) {
        kicked.append(e.num);
    }
    tracker.cleanUp();
    return kicked;
}

// State of a tracker that follows nobody: the list is not empty but holds one blank, unseen entry
// at index 1, the lowest index.
bool onlyBlank(const Player999& tracker)
{
    return tracker.upperBound() == 1 && tracker.entry(1).isBlank() && !tracker.entry(1).seen;
}

} // namespace

// Lets the test columns carry the type. The macro specialises a template at global scope, so it
// has to stand outside the unnamed namespace.
Q_DECLARE_METATYPE(Refresh)

class TestPlayer999 : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void refreshes_data();
    void refreshes();
    void countsAndMatching();
    void foundWithAnotherPing();
    void kickSelectionInOrder();
    void countStopsAtItsTop();
    void autoRefresh();
    void botsAreNeverKicked_data();
    void botsAreNeverKicked();
};

Q_DECLARE_METATYPE(QList<QList<StatusRow>>)

void TestPlayer999::botsAreNeverKicked_data()
{
    QTest::addColumn<QList<QList<StatusRow>>>("refreshes");
    QTest::addColumn<QStringList>("kicks");
    QTest::addColumn<QStringList>("tracked");

    // Ends each name with ^7, so a row goes in as ^1Tom^7 and has to be tracked as Tom: this
    // overload of Add999() strips the colour codes itself.
    const auto row = [](const QString& num, const QString& ping, const QString& name,
                        const QString& address) {
        StatusRow r;
        r.num = num;
        r.ping = ping;
        r.name = name + u"^7"_s;
        r.address = address;
        return r;
    };
    // The address alone marks a bot, in two forms: all zeros with port 0, or the word bot. Names
    // play no part.
    const StatusRow gameBot = row(u"1"_s, u"999"_s, u"bot0"_s, u"00000000.000000000000:0"_s);
    const StatusRow ioqBot = row(u"2"_s, u"999"_s, u"Angelyss"_s, u"bot"_s);
    const StatusRow tom = row(u"4"_s, u"999"_s, u"^1Tom"_s, u"10.0.0.7:28961"_s);
    // A player who calls himself bot0 has an address of his own: he counts.
    const StatusRow fakeBot = row(u"5"_s, u"999"_s, u"bot0"_s, u"10.0.0.8:28960"_s);
    const StatusRow tomIsBot = row(u"6"_s, u"999"_s, u"^1Tom"_s, u"00000000.000000000000:0"_s);
    const StatusRow tom80 = row(u"4"_s, u"80"_s, u"^1Tom"_s, u"10.0.0.7:28961"_s);

    // With the limit of 3, a bot that was counted would be kicked in the third refresh.
    QTest::newRow("the game's bot at 999")
        << QList<QList<StatusRow>>{{gameBot}, {gameBot}, {gameBot}}
        << QStringList{u""_s, u""_s, u""_s} << QStringList{};
    QTest::newRow("ioquake3's bot at 999") << QList<QList<StatusRow>>{{ioqBot}, {ioqBot}, {ioqBot}}
                                           << QStringList{u""_s, u""_s, u""_s} << QStringList{};
    // Tom alone counts 1, 2, 3 and is kicked on slot 4. The clean-up then drops his entry, so
    // nothing stays tracked.
    QTest::newRow("bots and a loading player")
        << QList<QList<StatusRow>>{{gameBot, tom, ioqBot},
                                   {gameBot, tom, ioqBot},
                                   {gameBot, tom, ioqBot}}
        << QStringList{u""_s, u""_s, u"4"_s} << QStringList{};
    QTest::newRow("a player named like a bot")
        << QList<QList<StatusRow>>{{gameBot, fakeBot}, {gameBot, fakeBot}, {gameBot, fakeBot}}
        << QStringList{u""_s, u""_s, u"5"_s} << QStringList{};
    // Tom counts 1, then 2. Had the bot of the same name been added, the count would be 3 and slot
    // 4 kicked.
    QTest::newRow("a bot of a tracked player's name leaves his entry")
        << QList<QList<StatusRow>>{{tom}, {tom, tomIsBot}} << QStringList{u""_s, u""_s}
        << QStringList{u"Tom:2:4"_s};
    // A ping other than 999 normally removes the entry of that name. Coming from a bot it must
    // not, so Tom keeps his count of 2.
    QTest::newRow("a bot's other ping drops no entry")
        << QList<QList<StatusRow>>{{tom}, {tom, row(u"6"_s, u"0"_s, u"^1Tom"_s, u"bot"_s)}}
        << QStringList{u""_s, u""_s} << QStringList{u"Tom:2:4"_s};
    // Tom's own 80 removes his entry, and the bot at 999 later in the same refresh must not start
    // a new one.
    QTest::newRow("the player's own ping still drops it")
        << QList<QList<StatusRow>>{{tom}, {tom80, tomIsBot}} << QStringList{u""_s, u""_s}
        << QStringList{};
}

void TestPlayer999::botsAreNeverKicked()
{
    QFETCH(QList<QList<StatusRow>>, refreshes);
    QFETCH(QStringList, kicks);
    QFETCH(QStringList, tracked);
    Player999 tracker;
    QStringList got;
    for (const QList<StatusRow>& refresh : refreshes) {
        tracker.clearSeen();
        for (const StatusRow& r : refresh) {
            tracker.Add999(r, true);
        }
        QStringList kicked;
        for (const Player999::Entry& e : tracker.takeKicks(3)) {
            kicked.append(e.num);
        }
        tracker.cleanUp();
        got.append(kicked.join(u','));
    }
    QCOMPARE(got, kicks);
    QStringList entries;
    for (const Player999::Entry& e : tracker.entries()) {
        // The blank entry is left out, so an empty expected list means that nobody is tracked.
        if (!e.isBlank()) {
            entries.append(u"%1:%2:%3"_s.arg(e.name).arg(e.count).arg(e.num));
        }
    }
    QCOMPARE(entries, tracked);
}

void TestPlayer999::refreshes_data()
{
    QTest::addColumn<QList<Refresh>>("refreshes");
    QTest::addColumn<int>("limit");
    QTest::addColumn<bool>("autokick999");
    // Per refresh: the slots kicked, comma separated.
    QTest::addColumn<QStringList>("kicks");

    const Sighting tom999{u"Tom"_s, u"999"_s, u"4"_s};
    const Sighting tom80{u"Tom"_s, u"80"_s, u"4"_s};
    const Sighting ann50{u"Ann"_s, u"50"_s, u"2"_s};

    // Tom counts 1, 2, 3 and goes when the count reaches the limit. Ann at 50 is not tracked.
    QTest::newRow("kicked at the third refresh")
        << QList<Refresh>{{tom999, ann50}, {tom999, ann50}, {tom999, ann50}} << 3 << true
        << QStringList{u""_s, u""_s, u"4"_s};
    // The 80 removes the entry with its count of 1, so the next three refreshes count 1, 2, 3 and
    // the kick falls on the fifth.
    QTest::newRow("a normal ping restarts the count")
        << QList<Refresh>{{tom999}, {tom80}, {tom999}, {tom999}, {tom999}} << 3 << true
        << QStringList{u""_s, u""_s, u""_s, u""_s, u"4"_s};
    // Tom reaches 2, is dropped by the clean-up of the third refresh, and gets only to 2 again.
    QTest::newRow("a refresh without him restarts the count")
        << QList<Refresh>{{tom999}, {tom999}, {ann50}, {tom999}, {tom999}} << 3 << true
        << QStringList{u""_s, u""_s, u""_s, u""_s, u""_s};
    QTest::newRow("limit one kicks at once")
        << QList<Refresh>{{ann50, tom999}} << 1 << true << QStringList{u"4"_s};
    // Both show 999: the shared entry counts 2 a refresh, and the kick goes to
    // the first of them in the table.
    QTest::newRow("two players of one name share an entry")
        << QList<Refresh>{{tom999, {u"Tom"_s, u"999"_s, u"9"_s}},
                          {tom999, {u"Tom"_s, u"999"_s, u"9"_s}}}
        << 3 << true << QStringList{u""_s, u"4"_s};
    // He came back on slot 8 and somebody else took slot 3: the kick goes to 8.
    QTest::newRow("reconnected on another slot")
        << QList<Refresh>{{{u"Tom"_s, u"999"_s, u"3"_s}},
                          {{u"Ann"_s, u"50"_s, u"3"_s}, {u"Tom"_s, u"999"_s, u"8"_s}},
                          {{u"Ann"_s, u"50"_s, u"3"_s}, {u"Tom"_s, u"999"_s, u"8"_s}}}
        << 3 << true << QStringList{u""_s, u""_s, u"8"_s};
    // The first sighting in a refresh sets the slot to 6 and the count to 2. The second raises the
    // count to 3 but leaves the slot alone.
    QTest::newRow("shared entry takes the first row of the latest refresh")
        << QList<Refresh>{{tom999}, {{u"Tom"_s, u"999"_s, u"6"_s}, {u"Tom"_s, u"999"_s, u"9"_s}}}
        << 2 << true << QStringList{u""_s, u"6"_s};
    // Tom and tom are two entries, each dropped by the refresh that lacks it, so neither count
    // gets beyond 1.
    QTest::newRow("names match exactly, case counts")
        << QList<Refresh>{{tom999}, {{u"tom"_s, u"999"_s, u"4"_s}}, {tom999}} << 2 << true
        << QStringList{u""_s, u""_s, u""_s};
    QTest::newRow("names are trimmed") << QList<Refresh>{{tom999}, {{u" Tom "_s, u"999"_s, u"4"_s}}}
                                       << 2 << true << QStringList{u""_s, u"4"_s};
    // With the limit of 1, a single row wrongly taken for 999 would be kicked at once.
    QTest::newRow("only the exact text 999 counts")
        << QList<Refresh>{{{u"Tom"_s, u"0999"_s, u"4"_s},
                           {u"Ann"_s, u"999 "_s, u"2"_s},
                           {u"Bob"_s, u" 999"_s, u"3"_s},
                           {u"Cy"_s, u"CNCT"_s, u"5"_s}}}
        << 1 << true << QStringList{u""_s};
    QTest::newRow("switched off: nothing counted")
        << QList<Refresh>{{tom999}, {tom999}, {tom999}} << 1 << false
        << QStringList{u""_s, u""_s, u""_s};
    // The order is that of the rows, neither by slot nor by name.
    QTest::newRow("two players kicked in one tick, in list order")
        << QList<Refresh>{{{u"B"_s, u"999"_s, u"8"_s}, {u"A"_s, u"999"_s, u"3"_s}}} << 1 << true
        << QStringList{u"8,3"_s};
}

void TestPlayer999::refreshes()
{
    QFETCH(QList<Refresh>, refreshes);
    QFETCH(int, limit);
    QFETCH(bool, autokick999);
    QFETCH(QStringList, kicks);

    Player999 tracker;
    QStringList got;
    for (const Refresh& r : refreshes) {
        got.append(tick(tracker, r, limit, autokick999).join(u','));
    }
    QCOMPARE(got, kicks);
    // With the switch off the rows must leave no trace in the list, not just cause no kick.
    if (!autokick999) {
        QVERIFY(onlyBlank(tracker));
    }
}

void TestPlayer999::countsAndMatching()
{
    Player999 tracker;
    QVERIFY(onlyBlank(tracker));
    QCOMPARE(tracker.lowerBound(), 1);

    // The first sighting goes after the blank entry.
    tracker.Add999(u"Tom"_s, u"999"_s, u"4"_s, true);
    QCOMPARE(tracker.upperBound(), 2);
    QVERIFY(tracker.entry(1).isBlank());
    QCOMPARE(tracker.entry(2), (Player999::Entry{1, u"Tom"_s, u"4"_s, true}));

    tracker.Add999(u"Tom"_s, u"999"_s, u"11"_s, true);
    // The entry is already seen in this pass, so the count rises to 2 while slot 4 stays.
    QCOMPARE(tracker.entry(2), (Player999::Entry{2, u"Tom"_s, u"4"_s, true}));

    // A player whose name is empty without its colour codes is not the blank
    // entry: he gets an entry of his own, with his slot number.
    tracker.Add999(QString(), u"999"_s, u"7"_s, true);
    QCOMPARE(tracker.upperBound(), 3);
    QVERIFY(tracker.entry(1).isBlank());
    QCOMPARE(tracker.entry(3), (Player999::Entry{1, QString(), u"7"_s, true}));

    // A ping other than 999 for somebody not tracked changes nothing.
    tracker.Add999(u"Ann"_s, u"50"_s, u"2"_s, true);
    QCOMPARE(tracker.upperBound(), 3);

    tracker.clearSeen();
    for (int i = tracker.lowerBound(); i <= tracker.upperBound(); ++i) {
        QVERIFY(!tracker.entry(i).seen);
    }
    // All marks were cleared, so every tracked entry goes and a blank one is left in their place.
    tracker.cleanUp();
    QVERIFY(onlyBlank(tracker));

    tracker.Add999(u"Tom"_s, u"999"_s, u"4"_s, true);
    // Tom is marked as seen and would outlive cleanUp(); reset() drops him all the same.
    tracker.reset();
    QVERIFY(onlyBlank(tracker));
}

void TestPlayer999::foundWithAnotherPing()
{
    Player999 tracker;
    // Each name gets its own lower-case letter as slot, so an entry that moves without all its
    // fields shows up.
    for (const QString& name : {u"A"_s, u"B"_s, u"C"_s}) {
        tracker.Add999(name, u"999"_s, name.toLower(), true);
    }
    // The ones after a removed entry move down with all their fields.
    tracker.Add999(u"B"_s, u"60"_s, u"b"_s, true);
    QCOMPARE(tracker.upperBound(), 3);
    QCOMPARE(tracker.entry(2).name, u"A"_s);
    QCOMPARE(tracker.entry(3), (Player999::Entry{1, u"C"_s, u"c"_s, true}));

    // The sole entry of the list becomes the blank one.
    tracker.cleanUp(); // the blank entry was not seen
    // A and C were seen and stay, now at 1 and 2. The blank entry is kept only while there is no
    // other.
    QCOMPARE(tracker.upperBound(), 2);
    tracker.Add999(u"A"_s, u"60"_s, u"a"_s, true);
    QCOMPARE(tracker.upperBound(), 1);
    tracker.Add999(u"C"_s, u"60"_s, u"c"_s, true);
    QVERIFY(onlyBlank(tracker));
}

void TestPlayer999::kickSelectionInOrder()
{
    Player999 tracker;
    tracker.Add999(u"A"_s, u"999"_s, u"1"_s, true);
    tracker.Add999(u"B"_s, u"999"_s, u"2"_s, true);
    tracker.Add999(u"B"_s, u"999"_s, u"2"_s, true);
    tracker.Add999(u"C"_s, u"999"_s, u"3"_s, true);
    tracker.Add999(u"C"_s, u"999"_s, u"3"_s, true);
    // The kicked are dropped by the clean-up, the others stay.
    const QList<Player999::Entry> kicked = tracker.takeKicks(2);
    QCOMPARE(kicked.size(), 2);
    QCOMPARE(kicked.at(0).name, u"B"_s);
    QCOMPARE(kicked.at(1).num, u"3"_s);
    tracker.cleanUp();
    // A has a count of 1, below the limit, and was seen. He moves from index 2 to 1 once the blank
    // entry and the kicked are gone.
    QCOMPARE(tracker.upperBound(), 1);
    QCOMPARE(tracker.entry(1).name, u"A"_s);
}

void TestPlayer999::countStopsAtItsTop()
{
    Player999 tracker;
    for (int i = 0; i < 40000; ++i) {
        tracker.Add999(u"Tom"_s, u"999"_s, u"4"_s, true);
    }
    // The count is 16 bits wide and stops at 32767. Wrapped around, 40000 sightings would give
    // -25536, which is below every limit, and the player would not be kicked.
    QCOMPARE(tracker.entry(2).count, std::numeric_limits<qint16>::max());
    QCOMPARE(tracker.takeKicks(5).size(), 1);
}

void TestPlayer999::autoRefresh()
{
    // A value outside the range gives 30, not the nearest bound: 3 does not become 5, nor 45
    // become 40. The bounds 5 and 40 themselves are accepted.
    QCOMPARE(AutoRefresh::intervalSeconds(3), 30);
    QCOMPARE(AutoRefresh::intervalSeconds(45), 30);
    QCOMPARE(AutoRefresh::intervalSeconds(5), 5);
    QCOMPARE(AutoRefresh::intervalSeconds(40), 40);
    QCOMPARE(AutoRefresh::intervalSeconds(10), 10);
    QCOMPARE(AutoRefresh::kickCommand(u"4"_s), u"clientkick 4"_s);
    QCOMPARE(AutoRefresh::kickLogLine(u"Tom"_s), u"Player Auto Kicked for 999 ping [Tom]"_s);
}

QTEST_GUILESS_MAIN(TestPlayer999)
#include "tst_player999.moc"
