// The COD2 other tab against a scripted game server and the practice server:
// the grenade boxes read from the server and sent back as the changed ones.
#include "gui/TabFixture.h"
#include "practice-server/PracticeServer.h"
#include "serverconfig/QuickCommands.h"
#include "support/GameScript.h"
#include "ui/other/OtherTab.h"
#include "ui/toolkit/Tag.h"

#include <QGroupBox>
#include <QLabel>
#include <QPushButton>

using namespace Qt::StringLiterals;
using namespace QuickCommands;

namespace {

// Serves both as the key for the scripted answer and as the exact command expected on the wire, so
// the two can't drift apart. The wildcard also matches dvars that have no box on this tab, so a
// reply may hold more than the two values wanted.
const QByteArray kQuestion = "dvarlist scr_allow_*";

} // namespace

// Each test gets a fresh fixture and script from init(), queues the dialogs it expects, clicks one
// of the two buttons and lets the link settle before comparing. A box's state is its value, 0 to
// 2, plus a changed flag: Populate sets the value and lowers the flag, and Send writes just the
// boxes whose flag is up. Requests reach the script through a handler that also notes whether the
// link was busy. The last test swaps the script for a practice server, so its results come from
// real dvars.
class TestOther : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<TabFixture<OtherTab>> f;
    GameScript game;
    // One entry per request, taken as the request reaches the scripted server, to show that the
    // link counts as busy while the tab's commands are out.
    QList<bool> busyAtRequest;

    OtherTab& tab() const { return *f->tab; }
    QPushButton* button(int index) const
    {
        return f->find<QPushButton>(u"cmdCodOther_"_s + QString::number(index));
    }
    // Connecting has traffic of its own, so both records are emptied afterwards; a test then
    // compares just what the tab sent.
    void connectToGame()
    {
        f->connectToServer();
        game.commands.clear();
        busyAtRequest.clear();
    }
    // Both boxes, "*" behind one whose changed flag is raised.
    QStringList shown() const
    {
        QStringList out;
        for (int i = 0; i < 2; ++i) {
            const TaggedCheckBox* box = tab().chkCodOther(i);
            // A box at 2 with its flag up gives "2*"; the same box after a successful read of 2
            // gives "2".
            out.append(QString::number(box->value()) + (box->dataChanged() ? u"*"_s : QString()));
        }
        return out;
    }
    // The flags are raised by hand so that they are up whatever value the boxes held before, as
    // with setBoxes(1, 0) on new boxes, where the second value is no change.
    void setBoxes(int smoke, int frag)
    {
        tab().chkCodOther(0)->setValue(smoke);
        tab().chkCodOther(1)->setValue(frag);
        tab().chkCodOther(0)->setDataChanged(true);
        tab().chkCodOther(1)->setDataChanged(true);
    }
    // Dialog answers must be queued before the click, in the order the boxes appear. The final
    // check that none is pending proves that each expected box did open.
    void send(DialogService::Answer answer = DialogService::Answer::Ok,
              const QStringList& boxesAfter = {})
    {
        f->dialogs.expect(u"Send to Server?"_s, answer);
        for (const QString& title : boxesAfter) {
            f->dialogs.expect(title);
        }
        button(0)->click();
        f->settle();
        QCOMPARE(f->dialogs.pending(), 0);
    }

private Q_SLOTS:
    void init()
    {
        game = GameScript();
        busyAtRequest.clear();
        f = std::make_unique<TabFixture<OtherTab>>();
        f->server.setHandler([this](const QByteArray& request) {
            busyAtRequest.append(f->link.exchange().busy());
            return game(request);
        });
    }
    // The quiescence check needs the live fixture, so it comes before the reset.
    void cleanup()
    {
        f->verifyQuiescent();
        f.reset();
    }

    void boxesAreNamedByTheirLabels()
    {
        auto* frame = f->find<QGroupBox>(u"frmwep_5"_s);
        QCOMPARE(frame->title(), kOtherFrameCaption.toString());
        for (int i = 0; i < grenadeBoxes().size(); ++i) {
            const GrenadeBox& g = grenadeBoxes().at(i);
            TaggedCheckBox* box = tab().chkCodOther(i);
            QCOMPARE(box->objectName(), g.control);
            QCOMPARE(tagOf(box), g.dvar);
            // No leftover caption of its own.
            QVERIFY(box->text().isEmpty());
            auto* label = f->find<QLabel>(u"lblCodOther_"_s + QString::number(i));
            QCOMPARE(label->text(), g.label);
            QCOMPARE(label->buddy(), box);
            QCOMPARE(box->value(), 0);
            QVERIFY(!box->dataChanged());
        }
        QCOMPARE(button(0)->objectName(), kOtherSendButton.toString());
        QCOMPARE(button(0)->text(), kOtherSendCaption.toString());
        QCOMPARE(button(1)->objectName(), kOtherPopulateButton.toString());
        QCOMPARE(button(1)->text(), kOtherPopulateCaption.toString());
        tab().show();
        QVERIFY(QTest::qWaitForWindowExposed(&tab()));
        // A click on the label must act on its box: box 1 goes from 0 to 1 with its flag raised,
        // while box 0 stays as it was.
        QTest::mouseClick(f->find<QLabel>(u"lblCodOther_1"_s), Qt::LeftButton);
        QCOMPARE(shown(), (QStringList{u"0"_s, u"1*"_s}));
    }

    // Every row starts from both boxes at "2*", so a star left in the result means the box was not
    // touched. Results are listed smoke first, although most replies name frag first.
    void populateReadsTheBoxes_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QStringList>("shown");
        QTest::addColumn<QString>("log");
        const QString notSent = u"Grenades Populate: the server sent no value for "_s;
        QTest::newRow("both")
            << QByteArray("A scr_allow_fraggrenades \"0\"\nA scr_allow_smokegrenades \"1\"\n")
            << QStringList{u"1"_s, u"0"_s} << QString();
        // Not listed is not read: the box keeps what it shows, and the log says so.
        QTest::newRow("frag missing is left as shown")
            << QByteArray("A scr_allow_smokegrenades \"2\"\n") << QStringList{u"2"_s, u"2*"_s}
            << notSent + u"scr_allow_fraggrenades; left as shown"_s;
        // An empty value counts as read, unlike a missing dvar: the box goes to 0, its flag drops
        // and nothing is logged.
        QTest::newRow("empty value reads clear")
            << QByteArray("A scr_allow_fraggrenades \"1\"\nA scr_allow_smokegrenades \"\"\n")
            << QStringList{u"0"_s, u"1"_s} << QString();
        // The name must match whole: taking the "_limit" line for the frag dvar would give 9 in
        // place of 1.
        QTest::newRow("longer names first")
            << QByteArray("A scr_allow_fraggrenades_limit \"9\"\nA scr_allow_smokegrenades "
                          "\"0\"\nA scr_allow_fraggrenades \"1\"\n")
            << QStringList{u"0"_s, u"1"_s} << QString();
        QTest::newRow("nothing listed")
            << QByteArray("\n1375 total dvars\n") << QStringList{u"2*"_s, u"2*"_s}
            << notSent + u"scr_allow_smokegrenades, scr_allow_fraggrenades; left as shown"_s;
        QTest::newRow("bad smoke ends before anything, without a word")
            << QByteArray("A scr_allow_fraggrenades \"1\"\nA scr_allow_smokegrenades \"5\"\n")
            << QStringList{u"2*"_s, u"2*"_s} << QString();
        // Smoke is handled before frag whatever the order of the reply, so its 1 is already in
        // place when "on" ends the read.
        QTest::newRow("bad frag keeps the smoke box")
            << QByteArray("A scr_allow_fraggrenades \"on\"\nA scr_allow_smokegrenades \"1\"\n")
            << QStringList{u"1"_s, u"2*"_s} << QString();
        // Without its closing quote the smoke value is not usable, and the read ends there: frag
        // is missing too, yet no log line names it.
        QTest::newRow("cut before the quote") << QByteArray("A scr_allow_smokegrenades \"1")
                                              << QStringList{u"2*"_s, u"2*"_s} << QString();
    }
    void populateReadsTheBoxes()
    {
        QFETCH(QByteArray, reply);
        QFETCH(QStringList, shown);
        QFETCH(QString, log);
        connectToGame();
        setBoxes(2, 2);
        game.answers.insert(kQuestion, reply);
        button(1)->click();
        f->settle();
        // The fetched column hides the method of the same name, hence this->.
        QCOMPARE(this->shown(), shown);
        QCOMPARE(game.commands, QList<QByteArray>{kQuestion});
        QCOMPARE(busyAtRequest, QList<bool>{true});
        QCOMPARE(f->outputs.progress.constFirst().first, grenadeReadingProgress());
        QVERIFY(f->outputs.pane.isEmpty());
        QCOMPARE(f->outputs.log, log.isEmpty() ? QStringList{} : QStringList{log});
    }

    void populateWithoutAnAnswerKeepsTheBoxes()
    {
        connectToGame();
        setBoxes(1, 2);
        // An empty scripted answer leads to the No response box, and the boxes keep both values
        // and flags.
        game.answers.insert(kQuestion, QByteArray());
        f->dialogs.expect(u"No response"_s);
        button(1)->click();
        f->settle();
        QCOMPARE(shown(), (QStringList{u"1*"_s, u"2*"_s}));
    }

    void sendWritesTheChangedBoxes_data()
    {
        QTest::addColumn<int>("smoke"); // -1: left as populated
        QTest::addColumn<int>("frag");
        QTest::addColumn<QList<QByteArray>>("commands");
        QTest::addColumn<QStringList>("log");
        // Send still asks its question with nothing changed, since send() requires that dialog to
        // be used up; no command follows.
        QTest::newRow("nothing changed after populate")
            << -1 << -1 << QList<QByteArray>{} << QStringList{};
        // The commands are compared byte for byte: there is no space between the dvar name and the
        // quoted value.
        QTest::newRow("smoke") << 0 << -1 << QList<QByteArray>{"scr_allow_smokegrenades\"0\""}
                               << QStringList{u"Smoke Grenades updated."_s};
        QTest::newRow("both, frag greyed")
            << 0 << 2
            << QList<QByteArray>{"scr_allow_smokegrenades\"0\"", "scr_allow_fraggrenades\"2\""}
            << QStringList{u"Smoke Grenades updated."_s, u"Frag Grenades updated."_s};
    }
    void sendWritesTheChangedBoxes()
    {
        QFETCH(int, smoke);
        QFETCH(int, frag);
        QFETCH(QList<QByteArray>, commands);
        QFETCH(QStringList, log);
        connectToGame();
        // Both boxes are read as 1, so the 0 and 2 set below are real changes, and setValue()
        // alone must raise the flag.
        game.answers.insert(kQuestion, "A scr_allow_fraggrenades \"1\"\n"
                                       "A scr_allow_smokegrenades \"1\"\n");
        button(1)->click();
        f->settle();
        if (smoke >= 0) {
            tab().chkCodOther(0)->setValue(smoke);
        }
        if (frag >= 0) {
            tab().chkCodOther(1)->setValue(frag);
        }
        // Drops the Populate question, leaving just what Send produces.
        game.commands.clear();
        busyAtRequest.clear();
        send();
        QCOMPARE(game.commands, commands);
        QCOMPARE(f->outputs.log, log);
        QVERIFY(!busyAtRequest.contains(false));
        QCOMPARE(f->outputs.pane.count(u">>RCON sent"_s), commands.size());
        // A sent box counts as unchanged again, so a second Send would not repeat it.
        QVERIFY(!tab().chkCodOther(0)->dataChanged());
        QVERIFY(!tab().chkCodOther(1)->dataChanged());
    }

    void sendCancelledOrUnanswered()
    {
        connectToGame();
        setBoxes(1, 0);
        send(DialogService::Answer::Cancel);
        QVERIFY(game.commands.isEmpty());

        // Cancel left the flags up, so the same boxes go out on the second try without being set
        // again.
        game.answers.insert("scr_allow_smokegrenades\"1\"", QByteArray());
        send(DialogService::Answer::Ok, {u"No response"_s});
        // The unanswered smoke command is sent five times in all, and the frag command never
        // follows. With no write confirmed, both flags stay up and nothing is logged.
        QCOMPARE(game.commands, QList<QByteArray>(5, "scr_allow_smokegrenades\"1\""));
        QVERIFY(f->outputs.log.isEmpty());
        QCOMPARE(shown(), (QStringList{u"1*"_s, u"0*"_s}));
    }

    void everyOperationNeedsAConnection_data()
    {
        QTest::addColumn<int>("index");
        QTest::newRow("send") << 0;
        QTest::newRow("populate") << 1;
    }
    void everyOperationNeedsAConnection()
    {
        QFETCH(int, index);
        setBoxes(1, 2);
        f->dialogs.expect(u"Not Connected"_s);
        button(index)->click();
        f->settle();
        // The connection check comes before the send question: Not Connected is the sole dialog,
        // and nothing reaches the server.
        QCOMPARE(f->dialogs.titles(), QStringList{u"Not Connected"_s});
        QVERIFY(f->server.received().isEmpty());
        QVERIFY(f->outputs.log.isEmpty());
        QVERIFY(f->outputs.progress.isEmpty());
        QCOMPARE(shown(), (QStringList{u"1*"_s, u"2*"_s}));
    }

    void practiceServerRoundTrip()
    {
        PracticeOptions options;
        // The server shares the fixture's clock, so both sides measure time alike.
        options.clock = &f->clock;
        options.simulate = false;
        options.throttle = false;
        PracticeServer practice(options);
        // Port 0 lets the system pick a free port, which is read back for the connect below. The
        // password has to be in place before that connect.
        QVERIFY(practice.listen(QHostAddress(QHostAddress::LocalHost), 0));
        f->password = QString::fromLatin1(practice.password());
        f->connectToServer(practice.port());
        // Smoke is set to 0 here, while the 1 expected for frag is the practice server's own
        // starting value.
        practice.console().run("scr_allow_smokegrenades 0");
        // The question lists the weapons and the vote switch too.
        button(1)->click();
        f->settle();
        QCOMPARE(shown(), (QStringList{u"0"_s, u"1"_s}));
        // Frag goes from 1 to 0 and is the one box with its flag up, so the log holds a single
        // line; smoke stays at the 0 set on the console.
        tab().chkCodOther(1)->setValue(0);
        send();
        QCOMPARE(practice.dvars().value("scr_allow_fraggrenades"), QByteArray("0"));
        QCOMPARE(practice.dvars().value("scr_allow_smokegrenades"), QByteArray("0"));
        QCOMPARE(f->outputs.log, QStringList{u"Frag Grenades updated."_s});
    }
};

QTEST_MAIN(TestOther)
#include "tst_other.moc"
