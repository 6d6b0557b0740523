// The Weapons page with its real widgets, offscreen, against a scripted game
// server on 127.0.0.1 and against the practice server with its 500 ms throttle:
// the page's layout, Populate, Send, the select buttons and the two presets.
#include "gui/TabFixture.h"
#include "practice-server/PracticeServer.h"
#include "ui/toolkit/Tag.h"
#include "ui/toolkit/TaggedCheckBox.h"
#include "ui/weapons/WeaponsTab.h"
#include "weapons/WeaponTable.h"

#include <QGroupBox>
#include <QLabel>
#include <QPushButton>

#include <optional>

using namespace Qt::StringLiterals;

// (box objectName, digit) in the order the commands leave.
using Sends = QList<QPair<QString, int>>;

namespace {

// The trailing wildcard also matches switches that are not weapons, which is why the scripted
// answers carry a few of those. The fixture compares the whole command with this text, so a
// changed pattern would get the empty print instead of the list.
const QByteArray kListCommand = "dvarlist scr_allow_*";

// The name has to be in the table: the result is unwrapped with no fallback, so a misspelt box
// name ends the test instead of pointing it at some other row.
int rowOf(const QString& checkBox)
{
    return WeaponTable::rowOfCheckBox(checkBox).value();
}

// The row must lie in 0 to kCount - 1, since at() does no wrapping or defaulting.
QString dvarOf(int row)
{
    return WeaponTable::rows().at(row).dvar;
}

// One line of a dvarlist answer as the game prints it: seven flag columns, the
// name and the quoted value.
QByteArray listLine(const QString& dvar, const QString& value)
{
    // The value goes in as given, so a caller can produce lines the page has to refuse. For
    // scr_allow_bren and yes the line ends in scr_allow_bren "yes".
    return "    A   " + dvar.toLatin1() + " \"" + value.toLatin1() + "\"\n";
}

// Listing order matters because some names are the start of others: scr_allow_enfield is a prefix
// of scr_allow_enfieldsniper. A search that stops at the first prefix match would pass in one
// order and fail in the other, so both can be asked for.
enum class Order
{
    Game, // the reverse of the table, scoped rifles before their rifles
    Table
};

// The game's answer to "dvarlist scr_allow_*": every switch at `values` or 1,
// without `leaveOut`, and the other switches that share the prefix.
QByteArray listAnswer(const QHash<QString, QString>& values = {}, const QString& leaveOut = {},
                      Order order = Order::Game)
{
    // A copy, because the reversal below must not touch the table that the page and the other
    // helpers index by row.
    QList<WeaponTable::Weapon> rows = WeaponTable::rows();
    if (order == Order::Game) {
        std::reverse(rows.begin(), rows.end());
    }
    // A foreign switch comes first and two more follow the weapons, so a reader that counts lines
    // instead of matching names would be off by one from the start.
    QByteArray text = listLine(u"scr_allow_vote"_s, u"1"_s);
    for (const WeaponTable::Weapon& w : rows) {
        if (w.dvar != leaveOut) {
            // A dvar without an entry in `values` is printed as 1. An entry holding an empty
            // string is still an entry: its line is printed with nothing between the quotes, which
            // is a different case from leaving the line out.
            text += listLine(w.dvar, values.value(w.dvar, u"1"_s));
        }
    }
    text += listLine(u"scr_allow_smokegrenades"_s, u"1"_s);
    text += listLine(u"scr_allow_fraggrenades"_s, u"1"_s);
    // The closing count follows a blank line and holds no quoted value, so the answer also has
    // text that is no switch at all.
    return text + "\n1375 total dvars\n";
}

// The state Rifles Only should leave, one value per table row. It is written out by box name here
// rather than taken from the page, so the tests have an expectation of their own to compare with.
QList<int> riflesOnlyValues()
{
    QList<int> v(WeaponTable::kCount, 0);
    for (const QString& rifle : {u"chknagant"_s, u"chkenfield"_s, u"chkkar98k"_s}) {
        v[rowOf(rifle)] = 1;
    }
    return v;
}

// The rows from `from` to the end, ascending like the result of raised(), so the two can be
// compared directly. allRows(4) is what stays flagged when the first four boxes have been sent.
QList<int> allRows(int from = 0)
{
    QList<int> rows;
    for (int row = from; row < WeaponTable::kCount; ++row) {
        rows.append(row);
    }
    return rows;
}

// Used just as a set of boxes to clear. The order in which No Snipers sends them is a different
// one and is spelled out in the preset data.
const QStringList kScoped = {u"chkspringfield"_s, u"chkenfieldsniper"_s, u"chknagantsniper"_s,
                             u"chkkar98ksniper"_s};

} // namespace

// The page next to a scripted game server: it answers the dvarlist with
// `answer`, every other command with an empty print, and nothing at all from
// the `silentFrom`-th command on (counted from 0 over the commands it answered).
struct WeaponsFixture
{
    // The link's state at the moment a command arrives at the server. The flags must be sampled
    // then: by the time a press has settled both are down again, and a check afterwards could not
    // tell whether they were ever up.
    struct Seen
    {
        QByteArray command;
        bool busy = false;
        bool capture = false;
    };

    // Declared first so that it is built before the members below and destroyed after them. The
    // handler is installed in the constructor body, when every member it uses exists.
    TabFixture<WeaponsTab> f;
    QByteArray answer = listAnswer();
    // While this is empty each command is answered. Setting it to 0 silences the server at once,
    // whatever was answered before; resetting it brings the answers back.
    std::optional<int> silentFrom;
    // Runs on from the construction of the fixture; neither connect() nor clearing `seen` sets it
    // back.
    int answered = 0;
    QList<Seen> seen;

    WeaponsFixture()
    {
        f.server.setHandler([this](const QByteArray& request) { return reply(request); });
        f.tab->show();
    }

    // Runs for each request that reaches the scripted server. It records the command, decides
    // whether to stay silent, and picks the answer by the whole command text.
    QList<QByteArray> reply(const QByteArray& request)
    {
        const QByteArray command = UdpResponder::command(request);
        // Recorded before the silence check, so tries that get no answer are counted too. The
        // tests rely on this to see a command repeated five times.
        seen.append({command, f.link.exchange().busy(), f.link.capturingNow()});
        // The counter stands still while the server is silent, so the retries of a command stay
        // unanswered as well. With silentFrom at 4, four commands are answered, and the fifth and
        // its repeats all find the counter at 4.
        if (silentFrom && answered >= *silentFrom) {
            // No datagram at all, which the link sees as a server that does not respond.
            return {};
        }
        ++answered;
        if (command == kListCommand) {
            return {UdpResponder::print(answer)};
        }
        if (command == "status") {
            return {UdpResponder::print("map: mp_toujane\n")};
        }
        // A reply whose text is empty is still a reply: this is how a set command counts as
        // answered and lets the next one go out.
        return {UdpResponder::print(QByteArray())};
    }

    WeaponsTab& tab() const { return *f.tab; }
    TaggedCheckBox* box(int row) const { return tab().weaponBox(row); }
    TaggedCheckBox* box(const QString& name) const { return box(rowOf(name)); }
    QPushButton* button(const QString& name) const { return f.find<QPushButton>(name); }
    // A click only starts its operation: this waits until it, and every box
    // it left, is over.
    void press(const QString& name) const
    {
        // Any dialog the operation raises comes up before this returns, so its expect() has to be
        // scripted before press() is called.
        button(name)->click();
        f.settle();
    }
    void clickBox(int row) const
    {
        // A real mouse click at the middle of the box, so the tick changes along the path a user
        // takes. The window must be exposed first, and tests that click wait for that or work on a
        // page already shown.
        TaggedCheckBox* b = box(row);
        QTest::mouseClick(b, Qt::LeftButton, {}, b->rect().center());
    }

    // One value per row in table order, 0 clear, 1 ticked, 2 greyed, so the list compares directly
    // with the expectations built from kCount.
    QList<int> values() const
    {
        QList<int> out;
        for (int row = 0; row < WeaponTable::kCount; ++row) {
            out.append(box(row)->value());
        }
        return out;
    }
    // The rows whose change flag is up, ascending. An expected list has to be in that order too.
    QList<int> raised() const
    {
        QList<int> out;
        for (int row = 0; row < WeaponTable::kCount; ++row) {
            if (box(row)->dataChanged()) {
                out.append(row);
            }
        }
        return out;
    }
    // The boxes as a populate leaves them: these values, no flag raised.
    void showAsPopulated(const QList<int>& start) const
    {
        for (int row = 0; row < WeaponTable::kCount; ++row) {
            // The value goes in before the flag is lowered, because changing a value raises the
            // flag. Rows beyond the end of `start` get 0, so {1, 1, 0, 2} sets four boxes and
            // clears the rest.
            box(row)->setValue(start.value(row, 0));
            box(row)->setDataChanged(false);
        }
    }
    QList<QByteArray> commands() const
    {
        QList<QByteArray> out;
        for (const Seen& s : seen) {
            out.append(s.command);
        }
        return out;
    }
    // The exact text a send should put on the line: name and quoted digit with no space between,
    // as in scr_allow_kar98ksniper"1". The order of `sends` is kept, so comparing the result also
    // checks the order of sending.
    static QList<QByteArray> weaponCommands(const Sends& sends)
    {
        QList<QByteArray> out;
        for (const auto& [name, digit] : sends) {
            out.append(dvarOf(rowOf(name)).toLatin1() + '"' + QByteArray::number(digit) + '"');
        }
        return out;
    }
    // Connected, with the boxes as the test set them: as if they were set
    // after the connection, which forgets what they showed before.
    void connect()
    {
        // Values and flags are both read before connecting and put back afterwards, so a test may
        // prepare its boxes either before or after this call.
        const QList<int> shown = values();
        const QList<int> flags = raised();
        f.connectToServer();
        for (int row = 0; row < WeaponTable::kCount; ++row) {
            box(row)->setValue(shown.at(row));
            // Written for each row, lowered as well as raised, since the setValue above may have
            // raised a flag that was down before.
            box(row)->setDataChanged(flags.contains(row));
        }
        // Commands recorded up to here are dropped, so that the tests see only what their own
        // buttons send.
        seen.clear();
    }
    void verifyQuiescent() const { f.verifyQuiescent(); }
};

// Each function with a _data partner runs once per row of that partner. Every test builds its own
// WeaponsFixture, so no box, flag or connection carries over from one row to the next.
class TestWeapons : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void pageShowsTheTableInItsFrames();

    void populateFillsUpToTheFirstUnusableValue_data();
    void populateFillsUpToTheFirstUnusableValue();
    void populateWithoutAnAnswerChangesNothing();
    void paneShowsConsoleRepliesAgainAfterPopulate_data();
    void paneShowsConsoleRepliesAgainAfterPopulate();

    void sendSendsTheChangedBoxesInTableOrder_data();
    void sendSendsTheChangedBoxesInTableOrder();
    void sendStopsAtACommandWithoutAnswer();

    void presetsSendTheirSets_data();
    void presetsSendTheirSets();
    void presetStopsAtACommandWithoutAnswer_data();
    void presetStopsAtACommandWithoutAnswer();

    void cancelChangesNothing_data();
    void cancelChangesNothing();
    void notConnectedShowsOneBoxAndChangesNothing_data();
    void notConnectedShowsOneBoxAndChangesNothing();

    void practiceServerGetsThePolicies();
};

// Checks the page against the table and against relative positions instead of fixed coordinates,
// so fonts and styles may move things as long as the arrangement holds.
void TestWeapons::pageShowsTheTableInItsFrames()
{
    WeaponsFixture w;
    // The geometry is only meaningful once the window is up and its layouts have run.
    QVERIFY(QTest::qWaitForWindowExposed(w.f.tab.get()));
    const auto* weapons = w.f.find<QGroupBox>(u"frmweapons"_s);
    QCOMPARE(weapons->title(), u"Weapon enable or disable"_s);
    QList<QGroupBox*> frames;
    for (int i = 0; i < WeaponTable::kFrameCount; ++i) {
        frames.append(w.f.find<QGroupBox>(u"frmwep_%1"_s.arg(i)));
        QCOMPARE(frames[i]->parentWidget(), weapons);
        QCOMPARE(frames[i]->title(), WeaponTable::frameCaption(i));
    }
    QCOMPARE(frames[1]->title(), u"British"_s);
    // Puts widgets with different parents into the coordinates of the outer frame so they can be
    // compared. mapTo needs an ancestor, so this works only for widgets inside `weapons`.
    const auto at = [weapons](const QWidget* widget) {
        return QRect(widget->mapTo(weapons, QPoint(0, 0)), widget->size());
    };
    // Allies across the top; British left of Russian; German left of Others below.
    const QRect allies = at(frames[0]);
    QCOMPARE(allies.left(), at(frames[1]).left());
    QCOMPARE(allies.right(), at(frames[2]).right());
    QVERIFY(allies.bottom() < at(frames[1]).top());
    QCOMPARE(at(frames[1]).top(), at(frames[2]).top());
    QVERIFY(at(frames[1]).right() < at(frames[2]).left());
    QCOMPARE(at(frames[3]).left(), at(frames[1]).left());
    QCOMPARE(at(frames[4]).left(), at(frames[2]).left());
    QVERIFY(at(frames[1]).bottom() < at(frames[3]).top());
    QCOMPARE(at(frames[3]).top(), at(frames[4]).top());

    QHash<int, int> lastBottom; // frame -> bottom of its last row so far
    for (int row = 0; row < WeaponTable::kCount; ++row) {
        const WeaponTable::Weapon& weapon = WeaponTable::rows().at(row);
        TaggedCheckBox* box = w.box(row);
        QCOMPARE(box->objectName(), weapon.checkBox);
        QCOMPARE(box->parentWidget(), frames[weapon.frame]);
        QCOMPARE(tagOf(box), weapon.dvar);
        QVERIFY(box->text().isEmpty());
        // Only as wide as the tick square.
        QVERIFY2(box->width() <= box->sizeHint().width(), qPrintable(weapon.checkBox));
        const auto* label = w.f.find<QLabel>(u"lblgrace_%1"_s.arg(weapon.label));
        QCOMPARE(label->text(), weapon.caption);
        QCOMPARE(label->toolTip(), weapon.dvar);
        QCOMPARE(label->parentWidget(), frames[weapon.frame]);
        // Label and box share a parent, as checked above, so their geometries are in the same
        // coordinates and need no mapping.
        QVERIFY2(label->geometry().right() < box->geometry().left(), qPrintable(weapon.caption));
        // Label and tick square differ in height, so their centres may be up to two pixels apart
        // and still count as one line.
        QVERIFY(qAbs(label->geometry().center().y() - box->geometry().center().y()) <= 2);
        // Top to bottom in table order; the Allies' second column starts again at the top.
        const bool secondAlliesColumn = row == rowOf(u"chkbar"_s);
        if (lastBottom.contains(weapon.frame) && !secondAlliesColumn) {
            QVERIFY2(box->geometry().top() > lastBottom[weapon.frame], qPrintable(weapon.checkBox));
        }
        lastBottom[weapon.frame] = box->geometry().bottom();
        QCOMPARE(box->value(), 0);
        QVERIFY(!box->dataChanged());
    }
    QCOMPARE(w.box(u"chkbar"_s)->y(), w.box(u"chkm1a1carbine"_s)->y());
    QVERIFY(w.box(u"chkbar"_s)->x() > w.box(u"chkthompson"_s)->x());
    QCOMPARE(w.f.find<QLabel>(u"lblgrace_52"_s)->text(), u"Bren LMG"_s);
    QCOMPARE(w.f.find<QLabel>(u"lblgrace_52"_s)->toolTip(), u"scr_allow_bren"_s);

    // Two buttons above the frame, four in one row under the nation frames.
    const int nationsBottom = qMax(at(frames[3]).bottom(), at(frames[4]).bottom());
    // Starts at -1 so that the first button may sit at the very left edge; after that each must
    // begin right of the one before it.
    int lastRight = -1;
    for (const QString& name :
         {u"cmdnosnipers"_s, u"cmdriflesonly"_s, u"cmdwepselall"_s, u"cmdwepunselall"_s}) {
        const QPushButton* b = w.button(name);
        // Comes before the positions are taken, because at() may only be used on widgets inside
        // the frame.
        QVERIFY(weapons->isAncestorOf(b));
        QVERIFY(at(b).top() > nationsBottom);
        QCOMPARE(at(b).top(), at(w.button(u"cmdnosnipers"_s)).top());
        QVERIFY(at(b).left() > lastRight);
        lastRight = at(b).right();
        QCOMPARE(b->text(), WeaponTable::button(name)->caption);
    }
    for (const QString& name : {u"cmdpopwep"_s, u"cmdwepsetserv"_s}) {
        const QPushButton* b = w.button(name);
        QVERIFY(!weapons->isAncestorOf(b));
        QVERIFY(b->mapTo(w.f.tab.get(), QPoint(0, b->height())).y() <= weapons->y());
    }
    QCOMPARE(w.button(u"cmdpopwep"_s)->text(), u"Populate from server"_s);
    QCOMPARE(w.button(u"cmdpopwep"_s)->toolTip(),
             u"Check existing settings on server and sets below fields up"_s);
    QCOMPARE(w.button(u"cmdwepsetserv"_s)->text(), u"Send current to server"_s);
    QCOMPARE(w.button(u"cmdwepsetserv"_s)->toolTip(),
             u"Send setting to server, blanks will be ignored."_s);
    QCOMPARE(w.button(u"cmdriflesonly"_s)->text(), u"Rifles Only"_s);
    QCOMPARE(w.button(u"cmdwepunselall"_s)->text(), u"De-select all"_s);
}

// The length of `filled` is the expectation as much as its values: kCount entries mean a complete
// populate, and n fewer than that mean row n is the first box whose value could not be used.
void TestWeapons::populateFillsUpToTheFirstUnusableValue_data()
{
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<QList<int>>("filled"); // the values read, up to the failing box

    const QList<int> allOnes(WeaponTable::kCount, 1);
    QTest::newRow("all allowed, game order") << listAnswer() << allOnes;
    QTest::newRow("all allowed, table order") << listAnswer({}, {}, Order::Table) << allOnes;
    QList<int> mixed = allOnes;
    mixed[4] = 0;
    mixed[16] = 2;
    QTest::newRow("cleared and greyed")
        << listAnswer({{dvarOf(4), u"0"_s}, {dvarOf(16), u"2"_s}}) << mixed;
    // Bren is the thirteenth box: the twelve before it are filled, it and the
    // eight after it keep what they showed.
    QTest::newRow("bren missing") << listAnswer({}, u"scr_allow_bren"_s) << QList<int>(12, 1);
    QTest::newRow("first missing") << listAnswer({}, dvarOf(0)) << QList<int>{};
    QTest::newRow("last missing") << listAnswer({}, dvarOf(20)) << QList<int>(20, 1);
    // Kar98k absent: the scoped one's line must not stand in for it.
    QTest::newRow("only the scoped kar98k listed")
        << listAnswer({}, u"scr_allow_kar98k"_s) << QList<int>(rowOf(u"chkkar98k"_s), 1);
    // An empty print did arrive, so this ends in the slow server box like any unusable list.
    // Silence is another case with another box and has its own test.
    QTest::newRow("empty answer") << QByteArray() << QList<int>{};
    QTest::newRow("unknown command")
        << QByteArray("Unknown command \"dvarlist\"\n") << QList<int>{};

    // The range check comes after the rounding: -0.4 becomes 0 and 2.5 becomes 2, both accepted,
    // while 2.6 becomes 3 and stops the populate at its row.
    QList<int> rounded = allOnes;
    rounded[0] = 2; // 1.5: the even neighbour
    rounded[1] = 0; // 0.5
    rounded[2] = 2; // 2.5
    rounded[3] = 0; // -0.4
    QTest::newRow("fractions halve to even") << listAnswer({{dvarOf(0), u"1.5"_s},
                                                            {dvarOf(1), u"0.5"_s},
                                                            {dvarOf(2), u"2.5"_s},
                                                            {dvarOf(3), u"-0.4"_s}})
                                             << rounded;
    QTest::newRow("2.6 is 3") << listAnswer({{dvarOf(5), u"2.6"_s}}) << QList<int>(5, 1);
    QTest::newRow("3") << listAnswer({{dvarOf(7), u"3"_s}}) << QList<int>(7, 1);
    QTest::newRow("minus one") << listAnswer({{dvarOf(7), u"-1"_s}}) << QList<int>(7, 1);
    QTest::newRow("not a number") << listAnswer({{dvarOf(2), u"yes"_s}}) << QList<int>(2, 1);
    // Numerically this is 1, but only plain decimal notation is accepted, so the populate stops at
    // row 2 with the two rows before it filled.
    QTest::newRow("exponent") << listAnswer({{dvarOf(2), u"1e0"_s}}) << QList<int>(2, 1);
    QTest::newRow("empty value") << listAnswer({{dvarOf(9), QString()}}) << QList<int>(9, 1);
    QByteArray cut = listAnswer({}, {}, Order::Table);
    // The searched text is 18 characters long, so the answer ends right after the digit and before
    // its closing quote. Table order makes this the last weapon: the 20 before it are read, and a
    // value that is not closed does not count.
    cut.truncate(cut.indexOf("scr_allow_svt40 \"1") + 18);
    QTest::newRow("cut in the last value") << cut << QList<int>(20, 1);
    // Upper-casing the whole answer shows that names are matched without regard to case.
    QTest::newRow("names in capitals") << listAnswer().toUpper() << allOnes;

    // The rifle allowed and its scoped kin not, in either order of listing.
    for (const QString& rifle : {u"enfield"_s, u"nagant"_s, u"kar98k"_s}) {
        const QString shorter = u"scr_allow_"_s + rifle;
        const QString longer = shorter + u"sniper"_s;
        QList<int> expected = allOnes;
        // The two values differ on purpose. If the rifle were read from its scoped variant's line,
        // or the other way round, one of the two boxes would show the wrong state.
        expected[*WeaponTable::rowOfDvar(longer)] = 0;
        for (const Order order : {Order::Game, Order::Table}) {
            QTest::addRow("%s, %s listed first", qPrintable(rifle),
                          order == Order::Game ? "scoped" : "rifle")
                << listAnswer({{shorter, u"1"_s}, {longer, u"0"_s}}, {}, order) << expected;
        }
    }
}

// Presses Populate once against the given answer and checks the boxes, the dialog, the link and
// the progress text. A failure part-way keeps the boxes already filled; nothing is rolled back.
void TestWeapons::populateFillsUpToTheFirstUnusableValue()
{
    QFETCH(QByteArray, answer);
    QFETCH(QList<int>, filled);
    const bool complete = filled.size() == WeaponTable::kCount;
    WeaponsFixture w;
    w.answer = answer;
    w.connect();
    // Before: all ticked, flags raised on odd rows.
    for (int row = 0; row < WeaponTable::kCount; ++row) {
        w.box(row)->setValue(1);
        // Flags on every other row make both outcomes visible: a filled row must end with its flag
        // down, and an untouched row must keep whichever state it had.
        w.box(row)->setDataChanged(row % 2 == 1);
    }
    if (!complete) {
        w.f.dialogs.expect(u"Slow Server Response"_s);
    }
    w.press(u"cmdpopwep"_s);

    for (int row = 0; row < WeaponTable::kCount; ++row) {
        if (row < filled.size()) {
            QCOMPARE(w.box(row)->value(), filled[row]);
            QVERIFY(!w.box(row)->dataChanged());
            if (filled[row] == 2) {
                QCOMPARE(w.box(row)->checkState(), Qt::PartiallyChecked);
            }
        } else {
            QCOMPARE(w.box(row)->value(), 1);
            QCOMPARE(w.box(row)->dataChanged(), row % 2 == 1);
        }
    }
    w.verifyQuiescent();
    if (!complete) {
        const ScriptedDialogs::Box& box = w.f.dialogs.boxes().constLast();
        QCOMPARE(box.text, u"The server is not responding quickly enough\r"
                           u"or a server side mod has replaced the rcon variables\r"
                           u"Try populate again"_s);
        QCOMPARE(box.icon, DialogService::Icon::Exclamation);
    }
    // One quiet command, with capture and the busy flag up while it ran.
    QCOMPARE(w.seen.size(), 1);
    QCOMPARE(w.seen[0].command, kListCommand);
    QVERIFY(w.seen[0].busy);
    QVERIFY(w.seen[0].capture);
    // The captured list must not spill into the pane, and a populate writes no log line, whether
    // it succeeds or fails.
    QVERIFY(w.f.outputs.pane.isEmpty());
    QVERIFY(w.f.outputs.log.isEmpty());
    QVERIFY(!w.f.link.capturingNow());
    QVERIFY(!w.f.link.exchange().busy());

    // The nations go up as their first box is reached, the failing box's too.
    QStringList shown;
    for (const auto& [text, mode] : w.f.outputs.progress) {
        shown.append((mode == ProgressMode::Replace ? u"REP "_s : u"ADD "_s) + text);
    }
    QStringList expected = {u"REP Reading variables from the server...\r\nAllies..."_s};
    // Each number is the table row at which that nation starts; the Allies need no entry because
    // their line comes with the first text.
    const QList<QPair<int, QString>> nations = {{6, u"ADD Russians..."_s},
                                                {9, u"ADD British..."_s},
                                                {13, u"ADD German..."_s},
                                                {17, u"ADD Others..."_s}};
    for (const auto& [first, line] : nations) {
        // Less or equal, because the line goes up before the box is read. With 9 values filled,
        // row 9 fails but is the first British box, so the British line is expected; with 12
        // filled, the German line at 13 is not.
        if (first <= filled.size()) {
            expected.append(line);
        }
    }
    // Every run ends by replacing the progress text with nothing, also after a failure, so no
    // stale line is left standing.
    expected.append(u"REP "_s);
    QCOMPARE(shown, expected);
    QVERIFY(w.f.outputs.progressText.isEmpty());
}

void TestWeapons::populateWithoutAnAnswerChangesNothing()
{
    WeaponsFixture w;
    w.connect();
    // Ticks and flags every box locally, without a command, so that any change made by the failing
    // populate would show in the values or the flags.
    w.press(u"cmdwepselall"_s);
    w.silentFrom = 0;
    // sendinfo says so itself; no second box follows.
    w.f.dialogs.expect(u"No response"_s);
    w.press(u"cmdpopwep"_s);
    w.verifyQuiescent();
    QCOMPARE(w.f.dialogs.boxes().size(), 1);
    QCOMPARE(w.values(), QList<int>(WeaponTable::kCount, 1));
    QCOMPARE(w.raised(), allRows());
    // The one list command is tried five times before the link gives up.
    QCOMPARE(w.commands(), QList<QByteArray>(5, kListCommand));
    QVERIFY(!w.f.link.capturingNow());
    QVERIFY(!w.f.link.exchange().busy());
    QVERIFY(w.f.outputs.progressText.isEmpty());
    QCOMPARE(w.f.outputs.progress.constLast().first, QString());
}

// The three ways a populate can end. Capture has to be lifted on each of them, or later replies
// would vanish from the pane.
void TestWeapons::paneShowsConsoleRepliesAgainAfterPopulate_data()
{
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<bool>("silent");
    QTest::addColumn<QString>("box");
    QTest::newRow("filled") << listAnswer() << false << QString();
    QTest::newRow("failed") << listAnswer({}, u"scr_allow_bren"_s) << false
                            << u"Slow Server Response"_s;
    QTest::newRow("no answer") << QByteArray() << true << u"No response"_s;
}

void TestWeapons::paneShowsConsoleRepliesAgainAfterPopulate()
{
    QFETCH(QByteArray, answer);
    QFETCH(bool, silent);
    QFETCH(QString, box);
    WeaponsFixture w;
    w.answer = answer;
    w.connect();
    if (silent) {
        w.silentFrom = 0;
    }
    if (!box.isEmpty()) {
        w.f.dialogs.expect(box);
    }
    w.press(u"cmdpopwep"_s);
    w.verifyQuiescent();
    QVERIFY(w.f.outputs.pane.isEmpty());

    // Without this the status command below would go unanswered too in the silent case.
    w.silentFrom.reset();
    // Sent straight through the link rather than by a button of the page, so the check covers what
    // any other user of the link sees after a populate.
    const auto status = OnLine::run(w.f.link, [&w] { return w.f.link.sendinfo(u"status"_s); });
    QVERIFY(status);
    QCOMPARE(status->outcome, RconLink::Outcome::Answered);
    QVERIFY2(w.f.outputs.pane.contains(u"map: mp_toujane"_s), qPrintable(w.f.outputs.pane));
    QVERIFY(w.f.outputs.pane.contains(u">>RCON sent"_s));
}

// A box is sent if its flag is up, with the value it shows at that moment. The rows cover how a
// flag is or is not raised and the order in which the commands go.
void TestWeapons::sendSendsTheChangedBoxesInTableOrder_data()
{
    QTest::addColumn<QList<int>>("start");    // as populated; empty: a fresh window
    QTest::addColumn<QStringList>("actions"); // buttons pressed, "click:box", "grey:box"
    QTest::addColumn<Sends>("sends");

    Sends all;
    for (const WeaponTable::Weapon& weapon : WeaponTable::rows()) {
        all.append({weapon.checkBox, 1});
    }
    QTest::newRow("nothing changed since populate")
        << QList<int>{1, 1, 0, 2} << QStringList{} << Sends{};
    QTest::newRow("select all on a fresh window")
        << QList<int>{} << QStringList{u"cmdwepselall"_s} << all;
    // Ticking a box that is already ticked is no change and raises no flag, so there is nothing to
    // send.
    QTest::newRow("select all when all are ticked")
        << QList<int>(WeaponTable::kCount, 1) << QStringList{u"cmdwepselall"_s} << Sends{};
    QList<int> two(WeaponTable::kCount, 0);
    two[rowOf(u"chkspringfield"_s)] = 1;
    two[rowOf(u"chksvt40"_s)] = 1;
    QTest::newRow("de-select all after a populate of two ticked")
        << two << QStringList{u"cmdwepunselall"_s}
        << Sends{{u"chkspringfield"_s, 0}, {u"chksvt40"_s, 0}};
    // The shotgun is clicked first but the Garand goes out first: the row decides, not the order
    // of the clicks.
    QTest::newRow("clicks go out in table order")
        << QList<int>{} << QStringList{u"click:chkshotgun"_s, u"click:chkm1garand"_s}
        << Sends{{u"chkm1garand"_s, 1}, {u"chkshotgun"_s, 1}};
    // Two clicks bring the box back to 0, yet the flag stays up, since it records that the box was
    // touched and is not a comparison with the populated value.
    QTest::newRow("ticked and cleared again still goes, with 0")
        << QList<int>{} << QStringList{u"click:chkbren"_s, u"click:chkbren"_s}
        << Sends{{u"chkbren"_s, 0}};
    QTest::newRow("a greyed box sends 2")
        << QList<int>(WeaponTable::kCount, 1) << QStringList{u"grey:chkg43"_s}
        << Sends{{u"chkg43"_s, 2}};
    QList<int> greyed(WeaponTable::kCount, 1);
    greyed[rowOf(u"chkpps42"_s)] = 2;
    // Going from greyed to ticked is a change from 2 to 1, so this box alone is flagged and sent.
    QTest::newRow("greyed from the server, then select all")
        << greyed << QStringList{u"cmdwepselall"_s} << Sends{{u"chkpps42"_s, 1}};
}

void TestWeapons::sendSendsTheChangedBoxesInTableOrder()
{
    QFETCH(QList<int>, start);
    QFETCH(QStringList, actions);
    QFETCH(Sends, sends);
    WeaponsFixture w;
    QVERIFY(QTest::qWaitForWindowExposed(w.f.tab.get()));
    // Connected first: a new connection forgets what the boxes showed.
    w.connect();
    // An empty `start` leaves the boxes as the new page has them: all clear, no flags.
    if (!start.isEmpty()) {
        w.showAsPopulated(start);
    }
    for (const QString& action : actions) {
        if (action.startsWith(u"click:"_s)) {
            // Drops the six characters of the prefix and leaves the box name; the grey case below
            // drops five.
            w.clickBox(rowOf(action.mid(6)));
        } else if (action.startsWith(u"grey:"_s)) {
            w.box(action.mid(5))->setValue(2);
        } else {
            w.press(action);
        }
    }
    const QList<int> before = w.values();
    // The question is asked even when no box has changed, so one dialog is expected in every row.
    w.f.dialogs.expect(u"Send to Server?"_s);
    w.press(u"cmdwepsetserv"_s);

    w.verifyQuiescent();
    const ScriptedDialogs::Box& question = w.f.dialogs.boxes().constLast();
    QCOMPARE(question.text,
             u"Send weapon settings to server?\rOnly changed values will be sent."_s);
    QCOMPARE(question.icon, DialogService::Icon::Information);
    QCOMPARE(question.buttons, DialogService::Buttons::OkCancel);
    QCOMPARE(w.commands(), WeaponsFixture::weaponCommands(sends));
    QStringList logLines;
    for (const auto& [name, digit] : sends) {
        // Each answered command adds its weapon's own log line, in the order of sending.
        logLines.append(WeaponTable::rows().at(rowOf(name)).logLine);
    }
    QCOMPARE(w.f.outputs.log, logLines);
    // Not quiet: each command is echoed; the busy flag is up, capture is not.
    QCOMPARE(w.f.outputs.pane.count(u">>RCON sent"_s), sends.size());
    for (const WeaponsFixture::Seen& s : w.seen) {
        QVERIFY(s.busy);
        QVERIFY(!s.capture);
    }
    QVERIFY(!w.f.link.exchange().busy());
    // Sending lowers flags but must leave the ticks as the user set them.
    QCOMPARE(w.values(), before);
    QVERIFY(w.raised().isEmpty());

    // A second Send has nothing left to send.
    w.seen.clear();
    w.f.dialogs.expect(u"Send to Server?"_s);
    w.press(u"cmdwepsetserv"_s);
    w.verifyQuiescent();
    QVERIFY(w.seen.isEmpty());
}

void TestWeapons::sendStopsAtACommandWithoutAnswer()
{
    WeaponsFixture w;
    w.connect();
    w.press(u"cmdwepselall"_s);
    // Counts answered commands, so rows 0 to 3 get their reply and row 4 is the first without one.
    w.silentFrom = 4;
    w.f.dialogs.expect(u"Send to Server?"_s);
    // Dialogs are scripted in the order they appear: first the question, then the notice about the
    // missing answer.
    w.f.dialogs.expect(u"No response"_s);
    w.press(u"cmdwepsetserv"_s);
    w.verifyQuiescent();
    // Four answered, the fifth tried five times, nothing after it.
    QList<QByteArray> expected;
    for (int row = 0; row < 4; ++row) {
        expected.append(dvarOf(row).toLatin1() + "\"1\"");
    }
    expected += QList<QByteArray>(5, dvarOf(4).toLatin1() + "\"1\"");
    QCOMPARE(w.commands(), expected);
    QStringList logLines;
    for (int row = 0; row < 4; ++row) {
        logLines.append(WeaponTable::rows().at(row).logLine);
    }
    QCOMPARE(w.f.outputs.log, logLines);
    // A flag is lowered only once its own command was answered, so the flags still up show exactly
    // what is left to send. Lowering them all at the start would lose rows 4 and up.
    QCOMPARE(w.raised(), allRows(4));
    QCOMPARE(w.values(), QList<int>(WeaponTable::kCount, 1));
    QVERIFY(!w.f.link.exchange().busy());

    // The next Send starts with the box that got no answer.
    w.silentFrom.reset();
    w.seen.clear();
    w.f.dialogs.expect(u"Send to Server?"_s);
    w.press(u"cmdwepsetserv"_s);
    w.verifyQuiescent();
    QCOMPARE(w.seen.size(), WeaponTable::kCount - 4);
    QCOMPARE(w.seen.constFirst().command, dvarOf(4).toLatin1() + "\"1\"");
    QVERIFY(w.raised().isEmpty());
}

// The two presets choose what to send differently. Rifles Only sends every row whatever the boxes
// show; No Snipers sends a scoped rifle only if its box is not clear or its flag is up.
void TestWeapons::presetsSendTheirSets_data()
{
    QTest::addColumn<QString>("preset");
    QTest::addColumn<QList<int>>("start");   // as populated; empty: a fresh window
    QTest::addColumn<QStringList>("clicks"); // boxes clicked before the preset
    QTest::addColumn<Sends>("sends");
    QTest::addColumn<QList<int>>("stillRaised");

    const QString rifles = u"cmdriflesonly"_s;
    const QString snipers = u"cmdnosnipers"_s;
    Sends riflesOnly;
    const QList<int> policy = riflesOnlyValues();
    for (int row = 0; row < WeaponTable::kCount; ++row) {
        riflesOnly.append({WeaponTable::rows().at(row).checkBox, policy[row]});
    }
    QTest::newRow("rifles only, fresh window")
        << rifles << QList<int>{} << QStringList{} << riflesOnly << QList<int>{};
    QTest::newRow("rifles only, already showing it")
        << rifles << policy << QStringList{} << riflesOnly << QList<int>{};
    // Flags raised beforehand are lowered with the rest.
    QTest::newRow("rifles only, two boxes clicked")
        << rifles << QList<int>(WeaponTable::kCount, 1)
        << QStringList{u"chkm1a1carbine"_s, u"chksvt40"_s} << riflesOnly << QList<int>{};

    // The order in which No Snipers sends, which is not table order: the scoped Kar98k goes before
    // the scoped Enfield.
    const Sends allFour = {{u"chkspringfield"_s, 0},
                           {u"chknagantsniper"_s, 0},
                           {u"chkkar98ksniper"_s, 0},
                           {u"chkenfieldsniper"_s, 0}};
    // Clear boxes without flags count as already off, so no command leaves, though the summary is
    // still logged.
    QTest::newRow("no snipers, fresh window")
        << snipers << QList<int>{} << QStringList{} << Sends{} << QList<int>{};
    QTest::newRow("no snipers, all four clear since populate")
        << snipers << policy << QStringList{} << Sends{} << QList<int>{};
    QTest::newRow("no snipers, all allowed") << snipers << QList<int>(WeaponTable::kCount, 1)
                                             << QStringList{} << allFour << QList<int>{};
    QTest::newRow("no snipers, scoped kar98k ticked without sending")
        << snipers << QList<int>{} << QStringList{u"chkkar98ksniper"_s}
        << Sends{{u"chkkar98ksniper"_s, 0}} << QList<int>{};
    // The box shows 0 again, but its flag says it was touched since the last populate, so what the
    // server holds is in doubt and the 0 is sent.
    QTest::newRow("no snipers, scoped kar98k ticked and cleared again")
        << snipers << QList<int>{} << QStringList{u"chkkar98ksniper"_s, u"chkkar98ksniper"_s}
        << Sends{{u"chkkar98ksniper"_s, 0}} << QList<int>{};
    QList<int> greyedSniper(WeaponTable::kCount, 0);
    // A greyed box holds 2, which is not clear, so it is switched off like a ticked one.
    greyedSniper[rowOf(u"chkenfieldsniper"_s)] = 2;
    greyedSniper[rowOf(u"chkspringfield"_s)] = 1;
    QTest::newRow("no snipers, springfield ticked and enfield sniper greyed")
        << snipers << greyedSniper << QStringList{}
        << Sends{{u"chkspringfield"_s, 0}, {u"chkenfieldsniper"_s, 0}} << QList<int>{};
    // A change to another box is left for the next Send.
    QTest::newRow("no snipers, another box clicked")
        << snipers << QList<int>{} << QStringList{u"chkthompson"_s} << Sends{}
        << QList<int>{rowOf(u"chkthompson"_s)};
}

void TestWeapons::presetsSendTheirSets()
{
    QFETCH(QString, preset);
    QFETCH(QList<int>, start);
    QFETCH(QStringList, clicks);
    QFETCH(Sends, sends);
    QFETCH(QList<int>, stillRaised);
    const bool riflesOnly = preset == u"cmdriflesonly"_s;
    WeaponsFixture w;
    QVERIFY(QTest::qWaitForWindowExposed(w.f.tab.get()));
    // Connected first: a new connection forgets what the boxes showed. A fresh
    // window's boxes are all clear.
    w.connect();
    w.showAsPopulated(start.isEmpty() ? QList<int>(WeaponTable::kCount, 0) : start);
    for (const QString& name : clicks) {
        w.clickBox(rowOf(name));
    }
    // Taken after the clicks, since No Snipers may change only the four scoped boxes and must keep
    // the rest as they are shown now.
    QList<int> expected = w.values();
    if (riflesOnly) {
        expected = riflesOnlyValues();
    } else {
        for (const QString& name : kScoped) {
            expected[rowOf(name)] = 0;
        }
    }
    w.f.dialogs.expect(riflesOnly ? u"Rifles only?"_s : u"No Snipers"_s);
    w.press(preset);

    w.verifyQuiescent();
    const ScriptedDialogs::Box& question = w.f.dialogs.boxes().constLast();
    QCOMPARE(question.text,
             riflesOnly ? u"Set weapons to rifles only on server?\rScreen will reflect changes"_s
                        : u"Disable snipers on server"_s);
    QCOMPARE(question.icon,
             riflesOnly ? DialogService::Icon::Information : DialogService::Icon::Question);
    QCOMPARE(question.buttons, DialogService::Buttons::OkCancel);
    QCOMPARE(w.commands(), WeaponsFixture::weaponCommands(sends));
    // Only the summary, whether or not anything was sent.
    QCOMPARE(w.f.outputs.log, QStringList{riflesOnly ? u"Server set to rifles only"_s
                                                     : u"No snipers set on server."_s});
    // Equal to the number of commands, so no quiet or extra command slipped in; with nothing to
    // send the count is 0.
    QCOMPARE(w.f.outputs.pane.count(u">>RCON sent"_s), sends.size());
    // One operation on the line, its answers shown rather than captured.
    for (const WeaponsFixture::Seen& s : w.seen) {
        QVERIFY(s.busy);
        QVERIFY(!s.capture);
    }
    QCOMPARE(w.values(), expected);
    // Flags of boxes outside the preset survive it. After Rifles Only none can be left, because
    // every box was sent.
    QCOMPARE(w.raised(), stillRaised);
}

// The presets differ in when they change the boxes. Rifles Only sets each box just before its
// command; No Snipers clears all its boxes before the first command.
void TestWeapons::presetStopsAtACommandWithoutAnswer_data()
{
    QTest::addColumn<QString>("preset");
    QTest::addColumn<int>("silentAt");
    QTest::addColumn<QList<int>>("values");
    QTest::addColumn<QList<int>>("raised");

    // Rifles Only from all allowed, the fourth command unanswered: that box was
    // set and stays raised; those after it were neither set nor sent.
    QList<int> fourth(WeaponTable::kCount, 1);
    // None of the first four rows is one of the three allowed rifles, so each was set to 0. Rows
    // from 4 on still show 1.
    for (int row = 0; row <= 3; ++row) {
        fourth[row] = 0;
    }
    QTest::newRow("rifles only") << u"cmdriflesonly"_s << 3 << fourth << QList<int>{3};
    // No Snipers clears all four first; the second command (Scoped Mosin
    // Nagant) unanswered leaves it and the two not yet sent raised.
    QList<int> cleared(WeaponTable::kCount, 1);
    for (const QString& name : kScoped) {
        cleared[rowOf(name)] = 0;
    }
    QList<int> raised = {rowOf(u"chknagantsniper"_s), rowOf(u"chkenfieldsniper"_s),
                         rowOf(u"chkkar98ksniper"_s)};
    // raised() lists rows in ascending order, while the names above need not be in that order.
    std::sort(raised.begin(), raised.end());
    QTest::newRow("no snipers") << u"cmdnosnipers"_s << 1 << cleared << raised;
}

void TestWeapons::presetStopsAtACommandWithoutAnswer()
{
    QFETCH(QString, preset);
    QFETCH(int, silentAt);
    QFETCH(QList<int>, values);
    QFETCH(QList<int>, raised);
    WeaponsFixture w;
    // Set before connecting here; connect() carries values and lowered flags across.
    w.showAsPopulated(QList<int>(WeaponTable::kCount, 1));
    w.connect();
    w.silentFrom = silentAt;
    w.f.dialogs.expect(preset == u"cmdriflesonly"_s ? u"Rifles only?"_s : u"No Snipers"_s);
    w.f.dialogs.expect(u"No response"_s);
    w.press(preset);
    w.verifyQuiescent();
    // The answered commands plus five tries of the one that failed: 3 + 5 = 8 for Rifles Only and
    // 1 + 5 = 6 for No Snipers.
    QCOMPARE(w.commands().size(), silentAt + 5);
    QCOMPARE(w.values(), values);
    QCOMPARE(w.raised(), raised);
    // The summary line claims the whole set, so a preset that stopped part-way must not write it.
    QVERIFY(w.f.outputs.log.isEmpty());

    // The next Send sends what the preset did not get through.
    w.silentFrom.reset();
    w.seen.clear();
    w.f.dialogs.expect(u"Send to Server?"_s);
    w.press(u"cmdwepsetserv"_s);
    w.verifyQuiescent();
    // One command for Rifles Only and three for No Snipers. The rows that Rifles Only never
    // reached carry no flag, so Send does not finish the preset for them.
    QCOMPARE(w.seen.size(), raised.size());
    QVERIFY(w.raised().isEmpty());
}

void TestWeapons::cancelChangesNothing_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("question");
    QTest::newRow("send") << u"cmdwepsetserv"_s << u"Send to Server?"_s;
    QTest::newRow("rifles only") << u"cmdriflesonly"_s << u"Rifles only?"_s;
    QTest::newRow("no snipers") << u"cmdnosnipers"_s << u"No Snipers"_s;
}

void TestWeapons::cancelChangesNothing()
{
    QFETCH(QString, button);
    QFETCH(QString, question);
    WeaponsFixture w;
    QVERIFY(QTest::qWaitForWindowExposed(w.f.tab.get()));
    w.showAsPopulated(QList<int>(WeaponTable::kCount, 1));
    // Two boxes are cleared by hand so that each of the buttons would have something to send if
    // the question were answered with OK.
    w.clickBox(rowOf(u"chkkar98ksniper"_s));
    w.clickBox(rowOf(u"chkbren"_s));
    const QList<int> values = w.values();
    const QList<int> raised = w.raised();
    QCOMPARE(raised.size(), 2);
    w.connect();
    // The answer is given explicitly here; the other tests leave it out and the operation goes
    // ahead.
    w.f.dialogs.expect(question, DialogService::Answer::Cancel);
    w.press(button);
    w.verifyQuiescent();
    QVERIFY(w.seen.isEmpty());
    QCOMPARE(w.values(), values);
    QCOMPARE(w.raised(), raised);
    QVERIFY(w.f.outputs.log.isEmpty());
}

// Both ways of being without a connection are tried for each button that needs one: never
// connected, and connected once but no longer.
void TestWeapons::notConnectedShowsOneBoxAndChangesNothing_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<bool>("wasConnected");
    for (const QString& name :
         {u"cmdpopwep"_s, u"cmdwepsetserv"_s, u"cmdriflesonly"_s, u"cmdnosnipers"_s}) {
        QTest::addRow("%s, fresh window", qPrintable(name)) << name << false;
        QTest::addRow("%s, after a disconnect", qPrintable(name)) << name << true;
    }
}

void TestWeapons::notConnectedShowsOneBoxAndChangesNothing()
{
    QFETCH(QString, button);
    QFETCH(bool, wasConnected);
    WeaponsFixture w;
    w.press(u"cmdwepselall"_s);
    // One box differs from the others, so a button that set all boxes alike would be noticed.
    w.box(u"chkshotgun"_s)->setValue(0);
    if (wasConnected) {
        w.connect();
        w.f.disconnect();
        QVERIFY(!w.f.state.connected());
    }
    // The baseline is read after the disconnect, so the comparison covers only what the button
    // does.
    const QList<int> values = w.values();
    const QList<int> raised = w.raised();
    // Throws away whatever connecting and disconnecting wrote, so the emptiness checks below
    // concern the button alone.
    w.f.outputs = RecordingOutputs();
    w.f.dialogs.expect(u"Not Connected"_s);
    w.press(button);
    w.verifyQuiescent();
    QCOMPARE(w.f.dialogs.boxes().size(), 1);
    QCOMPARE(w.f.dialogs.boxes().constFirst().text, u"You need to connect to a server first"_s);
    QCOMPARE(w.f.dialogs.boxes().constFirst().icon, DialogService::Icon::Exclamation);
    QVERIFY(w.f.server.received().isEmpty());
    QCOMPARE(w.values(), values);
    QCOMPARE(w.raised(), raised);
    QVERIFY(w.f.outputs.log.isEmpty());
    // The connection is checked before the first progress text goes up, so there is nothing to
    // clear afterwards.
    QVERIFY(w.f.outputs.progress.isEmpty());
    QVERIFY(!w.f.link.exchange().busy());
}

// Runs the whole page against the practice server, whose stored dvars are compared with the boxes
// after each step. The scripted server proves which commands are sent; this one proves that they
// have the intended effect.
void TestWeapons::practiceServerGetsThePolicies()
{
    WeaponsFixture w;
    PracticeOptions options;
    // Server and fixture must share one clock, or the throttle would measure intervals that the
    // client's waiting does not follow.
    options.clock = &w.f.clock;
    options.simulate = false;
    options.throttle = true;
    PracticeServer practice(options);
    // Port 0 lets the system pick a free port, which is then read back for the connection.
    QVERIFY(practice.listen(QHostAddress(QHostAddress::LocalHost), 0));
    w.f.password = u"practice"_s;
    // Goes through the inner fixture, because connect() of the outer one would take the scripted
    // server instead.
    w.f.connectToServer(practice.port());
    int dropped = 0;
    QObject::connect(&practice, &PracticeServer::logged, &practice,
                     [&dropped](const QString& l) { dropped += l.contains(u"dropped"_s) ? 1 : 0; });
    // The server's own values in table order. A dvar it does not have would read as 0.
    const auto onServer = [&practice] {
        QList<int> out;
        for (const WeaponTable::Weapon& weapon : WeaponTable::rows()) {
            out.append(practice.dvars().value(weapon.dvar.toLatin1()).toInt());
        }
        return out;
    };

    // Each rifle differs from its scoped kin, which the server lists first.
    practice.console().run("scr_allow_enfieldsniper\"0\"");
    practice.console().run("scr_allow_nagant 0");
    practice.console().run("scr_allow_kar98ksniper 2");
    practice.console().run("scr_allow_m1carbine\"0\"");
    w.press(u"cmdpopwep"_s);
    QCOMPARE(w.values(), onServer());
    QCOMPARE(w.values()[rowOf(u"chkkar98ksniper"_s)], 2);
    QVERIFY(w.raised().isEmpty());

    w.press(u"cmdwepselall"_s);
    w.f.dialogs.expect(u"Send to Server?"_s);
    w.press(u"cmdwepsetserv"_s);
    QCOMPARE(onServer(), QList<int>(WeaponTable::kCount, 1));
    // Four weapons were not at 1 after the populate: the scoped Enfield, the Nagant and the M1
    // carbine at 0 and the scoped Kar98k at 2. Select all changed just those, so just those were
    // sent.
    QCOMPARE(w.f.outputs.log.size(), 4);
    QVERIFY(w.f.outputs.pane.contains(u"scr_allow_kar98ksniper\"1\""_s));

    w.f.dialogs.expect(u"Rifles only?"_s);
    w.press(u"cmdriflesonly"_s);
    QCOMPARE(onServer(), riflesOnlyValues());
    QCOMPARE(w.values(), riflesOnlyValues());

    // Rifles Only left most weapons off, so everything is allowed again first; otherwise No
    // Snipers would find its boxes clear and send nothing.
    w.press(u"cmdwepselall"_s);
    w.f.dialogs.expect(u"Send to Server?"_s);
    w.press(u"cmdwepsetserv"_s);
    w.f.dialogs.expect(u"No Snipers"_s);
    w.press(u"cmdnosnipers"_s);
    QList<int> noSnipers(WeaponTable::kCount, 1);
    for (const QString& name : kScoped) {
        noSnipers[rowOf(name)] = 0;
    }
    QCOMPARE(onServer(), noSnipers);
    QCOMPARE(w.f.outputs.log.constLast(), u"No snipers set on server."_s);
    // No command arrived too early for the throttle over the whole run, so the page spaced them
    // out itself, including across the change from one operation to the next.
    QCOMPARE(dropped, 0);
    w.verifyQuiescent();
}

// Supplies main() with the application object the widgets need. The moc file is included after it
// because the Q_OBJECT class is declared in this source file and not in a header.
QTEST_MAIN(TestWeapons)
#include "tst_weapons.moc"
