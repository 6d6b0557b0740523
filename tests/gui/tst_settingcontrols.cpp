// The machinery the settings tabs share: tagged controls filled from a
// dvarlist answer and the changed ones sent in their table's order.
#include "common/Clock.h"
#include "common/GameCommand.h"
#include "link/CommandRunner.h"
#include "link/RconLink.h"
#include "state/SharedState.h"
#include "support/OnLine.h"
#include "support/RecordingOutputs.h"
#include "support/ScriptedDialogs.h"
#include "support/UdpResponder.h"
#include "ui/toolkit/SettingControls.h"
#include "ui/toolkit/Tag.h"
#include "ui/toolkit/TaggedCheckBox.h"
#include "ui/toolkit/TaggedTextBox.h"

#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;
using SettingControls::EmptyValue;

namespace {

// The reply as the server sends it: the flag columns, LF line ends, a value
// laid out with runs of blanks.
const QString kReply = u"S      sv_hostname \"^1My   Server\"\n"
                       u" sv_maxclients \"20\"\n"
                       u" scr_killcam \"1\"\n"
                       u" scr_drawfriend \"2\"\n"
                       u" scr_teambalance \"0.6\"\n"
                       u" scr_friendlyfire \"5\"\n"
                       u"\n1375 total dvars\n"_s;

} // namespace

// Feeds SettingControls::populate a fixed reply and drives sendChanged against a local UDP
// responder, checking values, change marks and results. The text() and check() helpers make the
// tagged widgets and keep them in m_widgets, so the bare pointers they return stay good only until
// cleanup() runs. The change mark links the two halves: populate clears it on a control it fills,
// and sendChanged takes it as the sign that a control needs sending.
class TestSettingControls : public QObject
{
    Q_OBJECT

    std::vector<std::unique_ptr<QWidget>> m_widgets;

    // The mark is cleared last because setText raises it whenever the text differs. A test
    // therefore starts with an unchanged box and raises the mark itself where it needs one.
    TaggedTextBox* text(const QString& dvar, const QString& start = QString())
    {
        auto* box = new TaggedTextBox;
        m_widgets.emplace_back(box);
        setTag(box, dvar);
        box->setText(start);
        box->setDataChanged(false);
        return box;
    }
    // Works as text() does: setValue with a start other than 0 raises the mark, so it has to be
    // cleared afterwards.
    TaggedCheckBox* check(const QString& dvar, int start = 0)
    {
        auto* box = new TaggedCheckBox;
        m_widgets.emplace_back(box);
        setTag(box, dvar);
        box->setValue(start);
        box->setDataChanged(false);
        return box;
    }

private Q_SLOTS:
    // Qt Test calls this after every test function and every data row, so no row sees the widgets
    // of the one before.
    void cleanup() { m_widgets.clear(); }

    void textTakesTheValueOrIsLeftWhenNotListed()
    {
        TaggedTextBox* name = text(u"sv_hostname"_s, u"old"_s);
        TaggedTextBox* ping = text(u"sv_maxping"_s, u"200"_s);
        // Both marks are raised by hand so the checks can tell a filled control, whose mark is
        // cleared, from a skipped one, whose mark stays.
        name->setDataChanged(true);
        ping->setDataChanged(true);
        const auto done = SettingControls::populate({SettingControl(name), SettingControl(ping)},
                                                    kReply, EmptyValue::Keep);
        // With Keep, a dvar missing from the reply is no failure: the run is complete although
        // just one of the two controls was filled.
        QVERIFY(done.complete);
        QCOMPARE(done.filled, 1);
        // The ^1 prefix and the run of three blanks must come through as they are; the reply is
        // not trimmed or squeezed inside the quotes.
        QCOMPARE(name->text(), u"^1My   Server"_s);
        QVERIFY(!name->dataChanged());
        // Not in the reply: nothing was read for it, so it stays as typed.
        QCOMPARE(ping->text(), u"200"_s);
        QVERIFY(ping->dataChanged());
        QCOMPARE(done.notSent, QStringList{u"sv_maxping"_s});
    }

    void listedEmptyIsAValue()
    {
        TaggedTextBox* motd = text(u"scr_motd"_s, u"old"_s);
        motd->setDataChanged(true);
        const auto done = SettingControls::populate(
            {SettingControl(motd)}, u"S      A scr_motd \"\"\n"_s, EmptyValue::Keep);
        QVERIFY(done.complete);
        // A dvar listed as "" replaces "old" with nothing and counts as read, unlike one that is
        // not listed at all.
        QCOMPARE(motd->text(), QString());
        QVERIFY(!motd->dataChanged());
        QVERIFY(done.notSent.isEmpty());
    }

    void notSentLineNamesTheDvars()
    {
        // With no names there is no line, so a caller can tell from the empty string that there is
        // nothing to report.
        QCOMPARE(SettingControls::notSentLine(u"Server Populate"_s, {}), QString());
        QCOMPARE(
            SettingControls::notSentLine(u"Server Populate"_s, {u"sv_maxping"_s, u"scr_motd"_s}),
            u"Server Populate: the server sent no value for sv_maxping, scr_motd; left as "
            u"shown"_s);
    }

    void checkBoxRules_data()
    {
        QTest::addColumn<QString>("dvar");
        QTest::addColumn<int>("empty");
        QTest::addColumn<bool>("complete");
        QTest::addColumn<int>("value");
        QTest::addColumn<bool>("changed");
        // The enum travels through the data table as an int, and checkBoxRules() casts it back.
        const int keep = int(EmptyValue::Keep);
        const int fail = int(EmptyValue::Fail);
        const int zero = int(EmptyValue::Zero);
        QTest::newRow("ticked") << u"scr_killcam"_s << keep << true << 1 << false;
        QTest::newRow("greyed 2") << u"scr_drawfriend"_s << keep << true << 2 << false;
        // 0.6 goes to 1; cutting off the fraction would give 0.
        QTest::newRow("fraction to the nearest")
            << u"scr_teambalance"_s << keep << true << 1 << false;
        // A box holds 0, 1 or 2, so 5 cannot be taken even with Keep: the run fails, and the box
        // keeps its value and its mark.
        QTest::newRow("5 is no box value") << u"scr_friendlyfire"_s << keep << false << 1 << true;
        QTest::newRow("absent, kept") << u"cl_freelook"_s << keep << true << 1 << true;
        QTest::newRow("absent, fails") << u"cl_freelook"_s << fail << false << 1 << true;
        // Zero is for a value listed empty; one not listed is left as it is.
        QTest::newRow("absent, kept where empty counts as 0")
            << u"cl_freelook"_s << zero << true << 1 << true;
    }
    void checkBoxRules()
    {
        QFETCH(QString, dvar);
        QFETCH(int, empty);
        QFETCH(bool, complete);
        QFETCH(int, value);
        QFETCH(bool, changed);
        // The box starts at 1, which most rows also expect at the end. The raised mark is what
        // shows whether that 1 was read or merely left.
        TaggedCheckBox* box = check(dvar, 1);
        box->setDataChanged(true);
        const auto done =
            SettingControls::populate({SettingControl(box)}, kReply, EmptyValue(empty));
        QCOMPARE(done.complete, complete);
        QCOMPARE(box->value(), value);
        QCOMPARE(box->dataChanged(), changed);
    }

    void stopsAtTheFirstValueThatCannotBeTaken()
    {
        TaggedCheckBox* killcam = check(u"scr_killcam"_s);
        TaggedCheckBox* ff = check(u"scr_friendlyfire"_s);
        TaggedCheckBox* balance = check(u"scr_teambalance"_s);
        QList<int> seen;
        // The callback gets the index of a control as populate comes to it, before it is known
        // whether the value can be taken.
        const auto done = SettingControls::populate(
            {SettingControl(killcam), SettingControl(ff), SettingControl(balance)}, kReply,
            EmptyValue::Fail, [&seen](int i) { seen.append(i); });
        QVERIFY(!done.complete);
        QCOMPARE(done.filled, 1);
        QCOMPARE(killcam->value(), 1);
        // Its 0.6 would have ticked the box, so 0 shows that the run ended at scr_friendlyfire and
        // did not skip past it.
        QCOMPARE(balance->value(), 0);
        QCOMPARE(seen, (QList<int>{0, 1}));
    }

    void missingClosingQuoteFails()
    {
        TaggedTextBox* motd = text(u"scr_motd"_s, u"kept"_s);
        const auto done = SettingControls::populate({SettingControl(motd)},
                                                    u" scr_motd \"cut short"_s, EmptyValue::Keep);
        QVERIFY(!done.complete);
        QCOMPARE(motd->text(), u"kept"_s);
    }

    void sendsTheChangedOnesInOrderUntilOneGetsNoAnswer()
    {
        ScriptedDialogs dialogs;
        // The clock runs fifty times as fast as the wall, which keeps the wait for a missing
        // answer short.
        ScaledClock clock(50.0);
        SharedState state;
        RecordingOutputs outputs;
        UdpResponder server;
        QList<QByteArray> silent;
        // Commands in `silent` get no datagram and all others an empty print. The list is captured
        // by reference so the test can change it between the two sends.
        server.setHandler([&silent](const QByteArray& request) -> QList<QByteArray> {
            if (silent.contains(UdpResponder::command(request))) {
                return {};
            }
            return {UdpResponder::print(QByteArray())};
        });
        RconLink link(dialogs, clock);
        link.setPasswordSource([] { return u"secret"_s; });
        const auto opened =
            OnLine::run(link, [&] { return link.open(u"127.0.0.1"_s, server.port()); });
        QVERIFY(opened && opened->isEmpty());
        state.setConnected(u"127.0.0.1"_s, QString::number(server.port()));
        CommandRunner runner(link, state, outputs, dialogs);

        TaggedTextBox* name = text(u"sv_hostname"_s);
        // Left untouched after check() cleared its mark, so neither send may include it.
        TaggedCheckBox* killcam = check(u"scr_killcam"_s);
        TaggedTextBox* clients = text(u"sv_maxclients"_s, u"20"_s);
        TaggedTextBox* ping = text(u"sv_maxping"_s);
        name->setText(u"A B"_s);
        // Typed back to what it was: still a change.
        clients->setText(u"21"_s);
        clients->setText(u"20"_s);
        ping->setText(u"80"_s);
        const QList<SettingControl> controls{SettingControl(name), SettingControl(killcam),
                                             SettingControl(clients), SettingControl(ping)};
        // One step for each control. The name is quoted because "A B" holds a blank; the others go
        // out as in "sv_maxclients 20". The dvar as log line lets the log show which commands were
        // answered.
        const auto steps = [](int, const SettingControl& c) {
            const auto form = c.dvar() == u"sv_hostname"_s ? GameCommand::Form::Quoted
                                                           : GameCommand::Form::Spaced;
            return QList<CommandStep>{
                {.command = GameCommand::build(form, c.dvar(), c.value()), .logLine = c.dvar()}};
        };

        silent = {"sv_maxclients 20"};
        dialogs.expect(u"No response"_s);
        const auto ranFirst = OnLine::run(
            link, [&] { return SettingControls::sendChanged(controls, link, runner, steps); });
        QVERIFY(ranFirst);
        const SettingControls::Sent first = *ranFirst;
        QVERIFY(!first.complete);
        // The name is answered, killcam is skipped and sv_maxclients gets silence, which ends the
        // run before sv_maxping is tried.
        QCOMPARE(first.sent, 1);
        QCOMPARE(outputs.log, QStringList{u"sv_hostname"_s});
        QVERIFY(!name->dataChanged());
        QVERIFY(clients->dataChanged());
        QVERIFY(ping->dataChanged());

        // The next Send tries the rest again.
        silent.clear();
        // Forgets the first send's requests, so the list compared below holds the second send
        // alone.
        server.clear();
        const auto ranSecond = OnLine::run(
            link, [&] { return SettingControls::sendChanged(controls, link, runner, steps); });
        QVERIFY(ranSecond);
        const SettingControls::Sent second = *ranSecond;
        QVERIFY(second.complete);
        // The name lost its mark when it was answered, so just sv_maxclients and sv_maxping are
        // left.
        QCOMPARE(second.sent, 2);
        QList<QByteArray> sent;
        for (const UdpResponder::Received& r : server.received()) {
            sent.append(UdpResponder::command(r.bytes));
        }
        QCOMPARE(sent, (QList<QByteArray>{"sv_maxclients 20", "sv_maxping 80"}));
        QVERIFY(!clients->dataChanged());
        QVERIFY(dialogs.unexpected().isEmpty());
    }
};

QTEST_MAIN(TestSettingControls)
#include "tst_settingcontrols.moc"
