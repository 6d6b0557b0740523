// The Server tab against a scripted game server and the practice server: what
// a populate fills and where it stops, the changed fields a send writes back,
// the join password and friendly fire, and what happens without a connection
// or without an answer.
#include "gui/TabFixture.h"
#include "practice-server/PracticeServer.h"
#include "serverconfig/ServerSettings.h"
#include "support/GameScript.h"
#include "ui/server/ServerTab.h"
#include "ui/toolkit/Tag.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include <algorithm>

using namespace Qt::StringLiterals;
using namespace ServerSettings;

namespace {

// A listing that was answered but names no dvar, just the total line. init() gives it to the three
// questions of a populate, so a test scripts the group it cares about and the others still end
// normally. Silence is a different case, scripted with an empty QByteArray.
const QByteArray kNoDvars = "\n1375 total dvars\n";
// The start of the public message that follows a friendly fire change. The test appends the text
// of the option, such as "Friendly Fire now ^2ON", and compares the whole command, so a change to
// the name, the version or the colour codes in the real message shows up as a failure there.
const QString kBroadcast = u"say ^3Tallowmere ^5(1.0)> ^7"_s;

} // namespace

// Each test gets a new tab, a new scripted server and a new script from init(). The usual path is
// connectToGame(), script the answers, set the controls with markEveryField() or edit(), click,
// f->settle(), then compare game.commands, the log, the pane and the changed flags. Boxes must be
// announced to f->dialogs before the click that leads to them.
class TestServer : public QObject
{
    Q_OBJECT

private:
    // Made in init() and destroyed in cleanup(), so no control, connection or box carries over
    // from one test to the next. The server's handler points back into this object, which outlives
    // the fixture.
    std::unique_ptr<TabFixture<ServerTab>> f;
    // Answers requests by their exact command text and keeps the commands in order of arrival,
    // repeats of an unanswered one included. A command with no entry in answers still gets an
    // answer, which is why most sends below need no script; an empty entry means silence.
    GameScript game;
    // ExchangeBusy as each request reached the server.
    QList<bool> busyAtRequest;

    ServerTab& tab() const { return *f->tab; }
    const SettingControl& control(ServerField id) const { return tab().settingControl(id); }
    QPushButton* button(const QString& name) const { return f->find<QPushButton>(name); }

    // The connect itself sends requests. Both records are emptied after it, so that a test can
    // compare game.commands as a whole and check busyAtRequest for its own operation alone.
    void connectToGame()
    {
        f->connectToServer();
        game.commands.clear();
        busyAtRequest.clear();
    }
    // What a control shows, "*" behind it while its changed flag is raised.
    QString shown(ServerField id) const
    {
        const SettingControl& c = control(id);
        // Value and flag in one string, so one comparison covers both: "chkteambal=2*" is a greyed
        // box still flagged, while "chkteambal=2" is a box that was given 2 and had its flag
        // lowered.
        return field(id).control + u'=' + c.value() + (c.changed() ? u"*"_s : QString());
    }
    QString selectedFriendlyFire() const
    {
        // Friendly fire is a group of radio buttons and not one of fields(), so it has no changed
        // flag and needs its own reading. With no button checked the result is "optff=none", which
        // makes a comparison fail with a readable text.
        for (int v = 0; v < kFriendlyFireOptions; ++v) {
            if (tab().optff(v)->isChecked()) {
                return u"optff="_s + QString::number(v);
            }
        }
        return u"optff=none"_s;
    }
    // Every field set by hand (flags raised): texts "old", boxes greyed, and
    // friendly fire on "Shared".
    void markEveryField()
    {
        // Gives the tab a state that differs from what most replies hold, so that a control left
        // alone can be told from one that was filled. "old" is not a number, and 2 is the greyed
        // state of a box.
        for (const Field& fl : fields()) {
            const SettingControl& c = control(fl.id);
            if (fl.kind == FieldKind::Text) {
                qobject_cast<QLineEdit*>(c.widget())->setText(u"old"_s);
            } else {
                qobject_cast<TaggedCheckBox*>(c.widget())->setValue(2);
            }
            // Raised by hand because a widget that already holds the value may report no change:
            // QLineEdit, for one, emits no textChanged when it is set to the same text.
            c.setChanged(true);
        }
        tab().optff(3)->setChecked(true);
    }
    // Edits given as "control=value" (a check box takes its digit).
    void edit(const QStringList& edits)
    {
        for (const QString& e : edits) {
            // The first "=" parts name from value, and later ones stay in the value.
            // "txtmaxclients=" gives an empty value, which clears the field.
            const QString name = e.section(u'=', 0, 0);
            const QString value = e.section(u'=', 1);
            // The kind of control is found by trying the name as a check box first; what is not
            // one must be a line edit. The flags are raised by the controls' own change signals
            // and not here, so an edit to the value already shown is no reliable way to mark a
            // field.
            if (auto* box = tab().findChild<TaggedCheckBox*>(name)) {
                box->setValue(value.toInt());
            } else {
                f->find<QLineEdit>(name)->setText(value);
            }
        }
    }
    // Starts a Send, answers its question and expects the boxes that follow.
    void send(DialogService::Answer answer = DialogService::Answer::Ok,
              const QStringList& boxesAfter = {})
    {
        // The question and the boxes after it are queued before the click, in the order they
        // should appear, because they open while the operation is running. With Answer::Cancel the
        // same helper covers the refused question.
        f->dialogs.expect(u"Send to Server?"_s, answer);
        for (const QString& title : boxesAfter) {
            f->dialogs.expect(title);
        }
        button(u"cmdservsetbasics"_s)->click();
        f->settle();
        // Nothing pending means that each announced box did appear. A failed QCOMPARE leaves just
        // this helper: the test is marked as failed, but its next lines still run.
        QCOMPARE(f->dialogs.pending(), 0);
    }
    qint64 clockGap(int a, int b) const
    {
        // The indexes count the requests the server received, not the entries of game.commands.
        // The arrival times are multiplied by the fixture's Speed, so the gap comes out in
        // milliseconds of f->clock: at a speed of 10, say, 100 ms between arrivals would read as
        // 1000.
        const auto& r = f->server.received();
        return (r[b].atMs - r[a].atMs) * static_cast<qint64>(TabFixture<ServerTab>::Speed);
    }
    // WaitSeconds counts whole seconds of the clock; start on one so that a
    // one-second wait lasts its full second.
    void alignClock() { f->clock.setNowMs((f->clock.nowMs() / 1000 + 2) * 1000); }
    QList<QByteArray> dvarlistsAsked() const
    {
        // Keeps the order and the repeats, so a question tried five times shows up five times.
        // Other commands are left out.
        QList<QByteArray> asked;
        for (const QByteArray& c : game.commands) {
            if (c.startsWith("dvarlist")) {
                asked.append(c);
            }
        }
        return asked;
    }

private Q_SLOTS:
    void init()
    {
        // The script is reset and filled before the handler is installed. The handler reads the
        // member game at the time of each request, so answers that a test inserts or removes later
        // take effect at once.
        game = GameScript();
        game.answers.insert("dvarlist sv_*", kNoDvars);
        game.answers.insert("dvarlist scr_*", kNoDvars);
        game.answers.insert("dvarlist cl_free*", kNoDvars);
        busyAtRequest.clear();
        f = std::make_unique<TabFixture<ServerTab>>();
        f->server.setHandler([this](const QByteArray& request) {
            // Sampled when the request arrives, not when the operation ends. A false in the list
            // means that a command went out while the exchange did not count as busy, when another
            // operation could have started in between.
            busyAtRequest.append(f->link.exchange().busy());
            return game(request);
        });
    }
    void cleanup()
    {
        // Checked while the fixture is still alive, then the fixture goes, and with it the handler
        // that uses game.
        f->verifyQuiescent();
        f.reset();
    }

    void controlsCarryTheirDvarsAndCaptions()
    {
        // Compares the built tab with the tables in ServerSettings row by row, so a new field
        // needs its control, label, tag and tool tip to pass. It runs without a connection.
        for (const Field& fl : fields()) {
            const SettingControl& c = control(fl.id);
            QVERIFY2(c.widget(), qPrintable(fl.control));
            QCOMPARE(c.widget()->objectName(), fl.control);
            QCOMPARE(c.dvar(), fl.dvar);
            QCOMPARE(c.isCheckBox(), fl.kind == FieldKind::Check);
            QCOMPARE(c.value(), fl.startContent);
            // Filling in the start content must not count as an edit; otherwise the first Send
            // would write values the user never touched.
            QVERIFY2(!c.changed(), qPrintable(fl.control));
            // The label's name is the control's with its three-letter prefix exchanged:
            // "txtservername" gives "lblservername" and "chkkillcam" gives "lblkillcam". A field
            // whose control breaks this pattern is not found here.
            auto* label = f->find<QLabel>(u"lbl"_s + fl.control.mid(3));
            QCOMPARE(label->text(), fl.label);
            QCOMPARE(tagOf(label), fl.dvar);
            QCOMPARE(label->buddy(), c.widget());
            QCOMPARE(c.widget()->toolTip(), fl.toolTip);
            QCOMPARE(label->toolTip(), fl.toolTip);
            // The caption belongs to the label, so a box with a text of its own would show it
            // twice.
            if (auto* box = qobject_cast<QAbstractButton*>(c.widget())) {
                QVERIFY(box->text().isEmpty());
            }
        }
        QCOMPARE(control(ServerField::BanTime).value(), u"300"_s);
        for (int v = 0; v < kFriendlyFireOptions; ++v) {
            QCOMPARE(tab().optff(v)->objectName(), friendlyFireControl(v));
            QCOMPARE(tab().optff(v)->text(), friendlyFireCaption(v));
            QCOMPARE(tab().optff(v)->isChecked(), v == kFriendlyFireAtStart);
        }
        QCOMPARE(tab().cmdff()->objectName(), kFriendlyFireButton.toString());
        QCOMPARE(tab().cmdff()->text(), kFriendlyFireButtonCaption.toString());
        QCOMPARE(tagOf(tab().cmdff()), kFriendlyFireDvar.toString());
        QCOMPARE(tagOf(f->find<QLineEdit>(u"txtservername"_s)), u"sv_hostname"_s);
        for (const Button& b : buttons()) {
            QCOMPARE(button(b.control)->text(), b.caption);
            QCOMPARE(button(b.control)->toolTip(), b.toolTip);
        }
        QLineEdit* pass = tab().txtservpass();
        QCOMPARE(pass->objectName(), kPasswordControl.toString());
        QCOMPARE(pass->echoMode(), QLineEdit::Password);
        QCOMPARE(f->find<QLabel>(u"lblservpass"_s)->text(), kPasswordLabel.toString());
        // The labels work their boxes.
        tab().show();
        // The mouse click below needs a window that is on screen. It lands on the label, and the
        // box beside it must change and raise its flag, just as if the box itself had been
        // clicked.
        QVERIFY(QTest::qWaitForWindowExposed(&tab()));
        auto* killcam = qobject_cast<TaggedCheckBox*>(control(ServerField::KillCam).widget());
        QTest::mouseClick(f->find<QLabel>(u"lblkillcam"_s), Qt::LeftButton);
        QCOMPARE(killcam->value(), 1);
        QVERIFY(killcam->dataChanged());
    }

    void populateFillsAGroupAndStopsWhereAValueCannotBeTaken_data()
    {
        // question picks the group and reply replaces the answer of that group alone. shown lists
        // the group's controls in the order in which they are filled, and slowBox says whether the
        // populate gives up there. A "*" in shown marks a control that was not written.
        QTest::addColumn<QByteArray>("question");
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QStringList>("shown");
        QTest::addColumn<bool>("slowBox");

        // The lines of the listing are in the order in which the tab fills its controls, friendly
        // fire fourth. %1 and %2 are plain markers that scrWith() replaces with the friendly fire
        // and team balance values.
        const QByteArray scr =
            "A scr_motd \"Hi all\"\nA scr_killcam \"1\"\nA scr_drawfriend \"0\"\n"
            "A scr_friendlyfire \"%1\"\nA scr_teambalance \"%2\"\n"
            "A scr_spectateenemy \"1\"\nA scr_allow_vote \"0\"\n";
        const auto scrWith = [&scr](const char* ff, const char* balance) {
            return QByteArray(scr).replace("%1", ff).replace("%2", balance);
        };
        // Every control of the group gets its value and no "*" is left, though markEveryField()
        // had flagged them all: a value read from the server lowers the flag.
        QTest::newRow("all there") << QByteArray("dvarlist scr_*") << scrWith("1", "1")
                                   << QStringList{u"txtservermotd=Hi all"_s, u"chkkillcam=1"_s,
                                                  u"chkteamicons=0"_s,       u"optff=1"_s,
                                                  u"chkteambal=1"_s,         u"chkspecenemy=1"_s,
                                                  u"chkvoting=0"_s}
                                   << false;
        // There are options 0 to 3, so 5 cannot be taken. What was filled before it stays filled:
        // the MOTD, kill cam and team icons. Friendly fire keeps 3, and the boxes behind it keep
        // "2*" although their values in the reply are good.
        QTest::newRow("friendly fire 5 stops after the MOTD and two boxes")
            << QByteArray("dvarlist scr_*") << scrWith("5", "1")
            << QStringList{u"txtservermotd=Hi all"_s, u"chkkillcam=1"_s,
                           u"chkteamicons=0"_s,       u"optff=3"_s,
                           u"chkteambal=2*"_s,        u"chkspecenemy=2*"_s,
                           u"chkvoting=2*"_s}
            << true;
        // A box takes 0, 1 or 2. Friendly fire comes before team balance and has already moved to
        // 2 when the 3 is met, so the partial result includes it.
        QTest::newRow("a box of 3 stops behind friendly fire")
            << QByteArray("dvarlist scr_*") << scrWith("2", "3")
            << QStringList{u"txtservermotd=Hi all"_s, u"chkkillcam=1"_s,
                           u"chkteamicons=0"_s,       u"optff=2"_s,
                           u"chkteambal=2*"_s,        u"chkspecenemy=2*"_s,
                           u"chkvoting=2*"_s}
            << true;
        // 1.5 is read as 2. The missing "*" is what shows that the box was written, since 2 is
        // also what it held before.
        QTest::newRow("whole-number reading of a box halves to even")
            << QByteArray("dvarlist scr_*") << scrWith("0", "1.5")
            << QStringList{u"txtservermotd=Hi all"_s, u"chkkillcam=1"_s,
                           u"chkteamicons=0"_s,       u"optff=0"_s,
                           u"chkteambal=2"_s,         u"chkspecenemy=1"_s,
                           u"chkvoting=0"_s}
            << false;
        // An empty value is a value: scr_motd "" clears the field and lowers its flag. A dvar that
        // is absent leaves its control as it was, and the populate goes on without a box.
        QTest::newRow("missing boxes and option group keep what they show")
            << QByteArray("dvarlist scr_*") << QByteArray("A scr_motd \"\"\nA scr_killcam \"2\"\n")
            << QStringList{u"txtservermotd="_s, u"chkkillcam=2"_s,  u"chkteamicons=2*"_s,
                           u"optff=3"_s,        u"chkteambal=2*"_s, u"chkspecenemy=2*"_s,
                           u"chkvoting=2*"_s}
            << false;
        // The longer names stand before the right ones in the reply, so a search for part of a
        // name would take "x" for the MOTD and "5" or "0" for the kill cam. The right values are
        // "Hi" and 1.
        QTest::newRow("a mod's longer names are not taken for the tab's")
            << QByteArray("dvarlist scr_*")
            << QByteArray("A scr_motd_line2 \"x\"\nA scr_motd \"Hi\"\nA scr_killcam_time \"5\"\n"
                          "A my_scr_killcam \"0\"\nA scr_killcam \"1\"\n")
            << QStringList{u"txtservermotd=Hi"_s, u"chkkillcam=1"_s,  u"chkteamicons=2*"_s,
                           u"optff=3"_s,          u"chkteambal=2*"_s, u"chkspecenemy=2*"_s,
                           u"chkvoting=2*"_s}
            << false;
        // Nothing was read for them: they keep what they show, flags and all.
        QTest::newRow("missing text fields keep what they show")
            << QByteArray("dvarlist sv_*") << QByteArray("S A sv_maxclients \"24\"\n")
            << QStringList{u"txtservername=old*"_s, u"txtmaxclients=24"_s, u"txtmaxping=old*"_s,
                           u"txtmaxrate=old*"_s, u"txtbantime=old*"_s}
            << false;
        // The runs of blanks are the server's layout: kept as sent.
        QTest::newRow("name with blanks and colours, ban time in the game's case")
            << QByteArray("dvarlist sv_*")
            << QByteArray("S A sv_hostname \"^1Big   ^7Server\"\nA sv_kickBanTime \"600\"\n")
            << QStringList{u"txtservername=^1Big   ^7Server"_s, u"txtmaxclients=old*"_s,
                           u"txtmaxping=old*"_s, u"txtmaxrate=old*"_s, u"txtbantime=600"_s}
            << false;
        // The name is there but its value has no end, which counts as a broken answer and not as a
        // missing field. "Half a na" must not reach the box.
        QTest::newRow("value cut before its closing quote")
            << QByteArray("dvarlist sv_*") << QByteArray("S A sv_hostname \"Half a na")
            << QStringList{u"txtservername=old*"_s, u"txtmaxclients=old*"_s, u"txtmaxping=old*"_s,
                           u"txtmaxrate=old*"_s, u"txtbantime=old*"_s}
            << true;
        // The value must come from the dvar's own line: reading on would give the name the quoted
        // 20 of the next one. The populate stops at the name, so the good sv_maxclients line is
        // not used either.
        QTest::newRow("listing line cut after the name")
            << QByteArray("dvarlist sv_*")
            << QByteArray("S A sv_hostname \nS A sv_maxclients \"20\"\n")
            << QStringList{u"txtservername=old*"_s, u"txtmaxclients=old*"_s, u"txtmaxping=old*"_s,
                           u"txtmaxrate=old*"_s, u"txtbantime=old*"_s}
            << true;
        // This group has one control, and 2 is a valid state for it. The row after it sends a word
        // where a number is needed, so the box keeps its flag and the populate gives up.
        QTest::newRow("free look greyed")
            << QByteArray("dvarlist cl_free*") << QByteArray("A cl_freelook \"2\"\n")
            << QStringList{u"chkfreelook=2"_s} << false;
        QTest::newRow("free look not a number")
            << QByteArray("dvarlist cl_free*") << QByteArray("A cl_freelook \"yes\"\n")
            << QStringList{u"chkfreelook=2*"_s} << true;
    }
    void populateFillsAGroupAndStopsWhereAValueCannotBeTaken()
    {
        QFETCH(QByteArray, question);
        QFETCH(QByteArray, reply);
        QFETCH(QStringList, shown);
        QFETCH(bool, slowBox);
        connectToGame();
        // Every control holds a flagged value before the question goes out, so an unwritten
        // control can be recognised afterwards.
        markEveryField();
        game.answers.insert(question, reply);
        if (slowBox) {
            f->dialogs.expect(u"Slow Server Response"_s);
        }
        button(u"cmdservpop"_s)->click();
        f->settle();

        // The position of the group whose command equals the question. The data rows must spell
        // the command exactly as the table does, or the lookup below would run past the end.
        const qsizetype group = std::find_if(populateGroups().begin(), populateGroups().end(),
                                             [&question](const PopulateGroup& g) {
                                                 return g.command.toLatin1() == question;
                                             }) -
                                populateGroups().begin();
        QStringList seen;
        // A fill without a field stands for the friendly fire option group, which is read from its
        // buttons. this-> is needed because the fetched column named shown hides the method.
        for (const std::optional<ServerField>& fill : populateGroups().at(group).fills) {
            seen.append(fill ? this->shown(*fill) : selectedFriendlyFire());
        }
        QCOMPARE(seen, shown);
        // The groups are asked in order up to the one that failed.
        QList<QByteArray> expected;
        // Without a box all groups are asked. With one, the failing group is the last: for
        // "dvarlist scr_*" at index 1 the expected list is "dvarlist sv_*" and "dvarlist scr_*",
        // and free look is not asked for.
        for (qsizetype g = 0; g < populateGroups().size() && (!slowBox || g <= group); ++g) {
            expected.append(populateGroups().at(g).command.toLatin1());
        }
        QCOMPARE(dvarlistsAsked(), expected);
        if (slowBox) {
            QCOMPARE(f->dialogs.boxes().constLast().text,
                     u"The server is not responding quickly enough\rTry populate again"_s);
            QCOMPARE(f->dialogs.boxes().constLast().icon, DialogService::Icon::Exclamation);
        }
        QVERIFY(!busyAtRequest.contains(false));
        // The progress text appears for the reading and must be gone at the end, including when
        // the populate gave up halfway.
        QCOMPARE(f->outputs.progress.constFirst().first, readingProgress());
        QVERIFY(f->outputs.progressText.isEmpty());
        // Capture on: neither the questions nor their answers reach the pane.
        QVERIFY(f->outputs.pane.isEmpty());
        // The other groups' answers list nothing: at most the one line that
        // says which fields came without a value.
        QVERIFY(f->outputs.log.size() <= 1);
        for (const QString& line : f->outputs.log) {
            QVERIFY2(line.startsWith(u"Server Populate: the server sent no value for "_s),
                     qPrintable(line));
        }
    }

    void populateSaysWhichFieldsTheServerDidNotSend()
    {
        // A value that is missing from a complete answer is neither an error nor a reason to stop.
        // The populate fills what came, keeps the rest with its flags, and names the dvars left
        // out in one log line.
        connectToGame();
        markEveryField();
        // The MOTD's line went missing with its datagram; a mod lacks free look.
        game.answers.insert("dvarlist sv_*",
                            "S     A sv_hostname \"Fresh\"\nS     A sv_maxclients \"20\"\n"
                            "S     A sv_maxPing \"300\"\nS     A sv_maxRate \"25000\"\n"
                            "A sv_kickBanTime \"600\"\n\n1375 total dvars\n");
        // Six of the seven values of this group, without scr_motd. The free look question keeps
        // the empty listing from init(), so cl_freelook is the second name in the log line, in the
        // order of the groups.
        game.answers.insert("dvarlist scr_*",
                            "A scr_killcam \"1\"\nA scr_drawfriend \"0\"\n"
                            "A scr_friendlyfire \"1\"\nA scr_teambalance \"1\"\n"
                            "A scr_spectateenemy \"1\"\nA scr_allow_vote \"0\"\n");
        button(u"cmdservpop"_s)->click();
        f->settle();
        QCOMPARE(shown(ServerField::Name), u"txtservername=Fresh"_s);
        QCOMPARE(shown(ServerField::Motd), u"txtservermotd=old*"_s);
        QCOMPARE(shown(ServerField::FreeLook), u"chkfreelook=2*"_s);
        QCOMPARE(f->outputs.log, QStringList{u"Server Populate: the server sent no value for "
                                             u"scr_motd, cl_freelook; left as shown"_s});
        QVERIFY(f->dialogs.boxes().isEmpty());
    }

    void valueWithBlanksGoesBackAsSent()
    {
        // A clan's layout: three blanks, then two.
        const QByteArray name = "^1[IAF]   ^7Public  Server";
        // Guards the way there and back: a step that trimmed or joined blanks, in reading the
        // listing or in building the command, would change the server's name on a Send that was
        // meant to keep it.
        connectToGame();
        game.answers.insert("dvarlist sv_*", "S     A sv_hostname \"" + name + "\"\n\n1 total\n");
        button(u"cmdservpop"_s)->click();
        f->settle();
        auto* box = f->find<QLineEdit>(u"txtservername"_s);
        QCOMPARE(box->text(), QString::fromLatin1(name));
        // The admin touches the field and leaves it as it was: sent as read.
        box->setFocus();
        // End puts the cursor behind the last character, so the x and the Backspace leave the text
        // as it was read. The flag must be up all the same: it records that the field was edited,
        // not that it differs.
        QTest::keyClick(box, Qt::Key_End);
        QTest::keyClicks(box, u"x"_s);
        QTest::keyClick(box, Qt::Key_Backspace);
        QVERIFY(control(ServerField::Name).changed());
        game.commands.clear();
        send();
        QCOMPARE(game.commands, QList<QByteArray>{"sv_hostname\"" + name + "\""});
    }

    void populateWithoutAnAnswerLeavesTheGroupAsItWas()
    {
        connectToGame();
        markEveryField();
        // The first group is answered and filled before the second falls silent, and those values
        // stay. Only the name is listed, so the maximum of clients keeps its "old" for lack of a
        // value, while the MOTD keeps it for lack of an answer.
        game.answers.insert("dvarlist sv_*", "S A sv_hostname \"Fresh\"\n");
        game.answers.insert("dvarlist scr_*", QByteArray()); // silent
        f->dialogs.expect(u"No response"_s);
        button(u"cmdservpop"_s)->click();
        f->settle();
        QCOMPARE(shown(ServerField::Name), u"txtservername=Fresh"_s);
        QCOMPARE(shown(ServerField::MaxClients), u"txtmaxclients=old*"_s);
        QCOMPARE(shown(ServerField::Motd), u"txtservermotd=old*"_s);
        QCOMPARE(shown(ServerField::KillCam), u"chkkillcam=2*"_s);
        QCOMPARE(shown(ServerField::FreeLook), u"chkfreelook=2*"_s);
        QCOMPARE(selectedFriendlyFire(), u"optff=3"_s);
        // Five tries of the silent question, and nothing behind it.
        QCOMPARE(dvarlistsAsked(),
                 (QList<QByteArray>{"dvarlist sv_*", "dvarlist scr_*", "dvarlist scr_*",
                                    "dvarlist scr_*", "dvarlist scr_*", "dvarlist scr_*"}));
        QVERIFY(f->outputs.progressText.isEmpty());
    }

    void sendWritesTheChangedFieldsInTableOrder_data()
    {
        // The edits are made after a populate that left the texts at "old" and the boxes at 1, so
        // a row must choose other values to raise a flag. commands and log are complete and in
        // order.
        QTest::addColumn<QStringList>("edits");
        QTest::addColumn<QList<QByteArray>>("commands");
        QTest::addColumn<QStringList>("log");

        QTest::newRow("nothing changed") << QStringList{} << QList<QByteArray>{} << QStringList{};
        QTest::newRow("name with blanks in quotes, straight after the dvar")
            << QStringList{u"txtservername=My  Big Server"_s}
            << QList<QByteArray>{"sv_hostname\"My  Big Server\""}
            << QStringList{u"Server name updated."_s};
        // The flag is raised by the first edit and is not lowered by the return to "old". Send
        // does not compare with the value last read.
        QTest::newRow("typed back to what it was is still a change")
            << QStringList{u"txtmaxping=999"_s, u"txtmaxping=old"_s}
            << QList<QByteArray>{"sv_maxping old"} << QStringList{u"Maximum client Ping updated"_s};
        // Not skipped and not sent as a bare dvar: the blank between name and value stays, with
        // nothing behind it.
        QTest::newRow("an emptied field sends the dvar and one blank")
            << QStringList{u"txtmaxclients="_s} << QList<QByteArray>{"sv_maxclients "}
            << QStringList{u"Maximum clients updated"_s};
        // Both characters of the break are dropped and nothing takes their place, hence "niceor".
        // A break left in would split the text sent to the server.
        QTest::newRow("line breaks leave the MOTD: one command")
            << QStringList{u"txtservermotd=Be nice\r\nor else"_s}
            << QList<QByteArray>{"scr_motd\"Be niceor else\""}
            << QStringList{u"Server MOTD updated."_s};
        // The edits begin with the ban time, but the commands follow the order of fields(), where
        // the MOTD is first of these five and the ban time last.
        QTest::newRow("table order, not the order of the edits")
            << QStringList{u"txtbantime=600"_s, u"chkspecenemy=0"_s, u"txtmaxrate=25000"_s,
                           u"chkkillcam=0"_s, u"txtservermotd=Hi"_s}
            << QList<QByteArray>{"scr_motd\"Hi\"", "scr_killcam 0", "sv_maxrate 25000",
                                 "scr_spectateenemy 0", "sv_kickbantime 600"}
            << QStringList{u"Server MOTD updated."_s, u"Kill cam updated"_s,
                           u"Maximum client Rate updated"_s, u"Spectate Enemy updated"_s,
                           u"Temporary ban time updated"_s};
        QTest::newRow("greyed box sends its digit")
            << QStringList{u"chkteamicons=2"_s, u"chkfreelook=0"_s, u"chkteambal=0"_s}
            << QList<QByteArray>{"scr_drawfriend 2", "cl_freelook 0", "scr_teambalance 0"}
            << QStringList{u"Team Icons updated"_s, u"Free Look updated"_s,
                           u"Team Balance updated"_s};
    }
    void sendWritesTheChangedFieldsInTableOrder()
    {
        QFETCH(QStringList, edits);
        QFETCH(QList<QByteArray>, commands);
        QFETCH(QStringList, log);
        connectToGame();
        markEveryField();
        // A populate that fills every field lowers every flag.
        QByteArray sv, scr;
        // Builds listings that name every field. Dvars that begin with sv_ go into one, all others
        // into the second, which also answers the free look question because it contains
        // cl_freelook. Friendly fire is not among the fields and is added by hand.
        for (const Field& fl : fields()) {
            const QByteArray line = "A " + fl.dvar.toLatin1() + " \"" +
                                    (fl.kind == FieldKind::Text ? "old" : "1") + "\"\n";
            (fl.dvar.startsWith(u"sv_"_s) ? sv : scr) += line;
        }
        game.answers.insert("dvarlist sv_*", sv);
        game.answers.insert("dvarlist scr_*", scr + "A scr_friendlyfire \"1\"\n");
        game.answers.insert("dvarlist cl_free*", scr);
        button(u"cmdservpop"_s)->click();
        f->settle();
        for (const Field& fl : fields()) {
            QVERIFY2(!control(fl.id).changed(), qPrintable(fl.control));
        }
        // The commands, the busy record and the pane are emptied before the Send, but the log is
        // not. The comparison of the log therefore also requires that the populate wrote no line,
        // which holds because no value was missing.
        edit(edits);
        game.commands.clear();
        busyAtRequest.clear();
        f->outputs.pane.clear();

        send();
        QCOMPARE(game.commands, commands);
        QCOMPARE(f->outputs.log, log);
        QVERIFY(!busyAtRequest.contains(false));
        // Not quiet: each command's echo in the pane.
        QCOMPARE(f->outputs.pane.count(u">>RCON sent"_s), commands.size());
        for (const Field& fl : fields()) {
            QVERIFY2(!control(fl.id).changed(), qPrintable(fl.control));
        }
        // Once sent, a second Send has nothing to say.
        game.commands.clear();
        // The question is asked even when nothing is flagged, as send() expects it here too. After
        // it no command goes out, because the first Send lowered the flags of what it wrote.
        send();
        QVERIFY(game.commands.isEmpty());
        QCOMPARE(f->outputs.log, log);
    }

    void votingSetsBothDvarsASecondApart()
    {
        // One box stands for two dvars, so one edit gives two commands and the same log line
        // twice. The wait between them is a second of the fixture's clock; the limit of 800 ms
        // leaves some room for timing.
        connectToGame();
        edit({u"chkvoting=1"_s});
        alignClock();
        send();
        QCOMPARE(game.commands, (QList<QByteArray>{"scr_allow_vote 1", "g_allowvote 1"}));
        QCOMPARE(f->outputs.log, (QStringList{u"Voting updated"_s, u"Voting updated"_s}));
        QVERIFY2(clockGap(0, 1) >= 800, qPrintable(QString::number(clockGap(0, 1))));
    }

    void cancelSendsNothing()
    {
        connectToGame();
        edit({u"txtservername=New"_s, u"chkkillcam=1"_s});
        // Refusing the question must leave the flags up, so that the edits are still there for the
        // next Send.
        send(DialogService::Answer::Cancel);
        QVERIFY(game.commands.isEmpty());
        QVERIFY(f->outputs.log.isEmpty());
        QVERIFY(control(ServerField::Name).changed());
        QVERIFY(control(ServerField::KillCam).changed());
    }

    void sendStopsAtTheFirstCommandWithoutAnAnswer()
    {
        connectToGame();
        // Three flagged fields, the second of which gets no answer. The name is sent, logged and
        // lowered; the maximum of clients is tried five times; the maximum ping is not tried at
        // all. Flags fall one by one as answers come, not at the end.
        edit({u"txtservername=A"_s, u"txtmaxclients=24"_s, u"txtmaxping=80"_s});
        game.answers.insert("sv_maxclients 24", QByteArray()); // silent
        send(DialogService::Answer::Ok, {u"No response"_s});
        QCOMPARE(game.commands,
                 (QList<QByteArray>{"sv_hostname\"A\"", "sv_maxclients 24", "sv_maxclients 24",
                                    "sv_maxclients 24", "sv_maxclients 24", "sv_maxclients 24"}));
        QCOMPARE(f->outputs.log, QStringList{u"Server name updated."_s});
        QVERIFY(!control(ServerField::Name).changed());
        QVERIFY(control(ServerField::MaxClients).changed());
        QVERIFY(control(ServerField::MaxPing).changed());

        // The next Send tries the rest again.
        game.answers.remove("sv_maxclients 24");
        game.commands.clear();
        send();
        QCOMPARE(game.commands, (QList<QByteArray>{"sv_maxclients 24", "sv_maxping 80"}));
    }

    void refusedValuesAreNotSentAndTheSendGoesOn_data()
    {
        // boxNames is a piece of text the box must contain, and stillChanged lists the controls
        // flagged afterwards, in table order. A quote or a percent sign skips that one field and
        // the Send goes on. The row with the 1100 characters differs: the Send ends there, so the
        // kill cam behind it stays flagged and unsent.
        QTest::addColumn<QStringList>("edits");
        QTest::addColumn<QString>("boxTitle");
        QTest::addColumn<QString>("boxNames");
        QTest::addColumn<QList<QByteArray>>("commands");
        QTest::addColumn<QStringList>("log");
        QTest::addColumn<QStringList>("stillChanged");
        QTest::newRow("double quote in the name")
            << QStringList{u"txtservername=Say \"hi\""_s, u"txtservermotd=Welcome"_s}
            << u"Double quote not allowed"_s << u"\"Server Name\""_s
            << QList<QByteArray>{"scr_motd\"Welcome\""} << QStringList{u"Server MOTD updated."_s}
            << QStringList{u"txtservername"_s};
        QTest::newRow("double quote in the MOTD")
            << QStringList{u"txtservermotd=a\"b"_s, u"chkkillcam=1"_s}
            << u"Double quote not allowed"_s << u"\"Server MOTD\""_s
            << QList<QByteArray>{"scr_killcam 1"} << QStringList{u"Kill cam updated"_s}
            << QStringList{u"txtservermotd"_s};
        // The engine reads "%" as ".": the server would keep "100. fun".
        QTest::newRow("percent sign in the name")
            << QStringList{u"txtservername=100% fun"_s, u"txtservermotd=Welcome"_s}
            << u"Percent sign not allowed"_s << u"\"Server Name\" holds a percent sign (%)"_s
            << QList<QByteArray>{"scr_motd\"Welcome\""} << QStringList{u"Server MOTD updated."_s}
            << QStringList{u"txtservername"_s};
        QTest::newRow("percent sign in the MOTD")
            << QStringList{u"txtservermotd=50%"_s, u"chkkillcam=1"_s}
            << u"Percent sign not allowed"_s << u"\"Server MOTD\""_s
            << QList<QByteArray>{"scr_killcam 1"} << QStringList{u"Kill cam updated"_s}
            << QStringList{u"txtservermotd"_s};
        // The game would not run it and answer nothing, which looks like success.
        QTest::newRow("a MOTD of 1024 bytes or more")
            << QStringList{u"txtservername=A"_s, u"txtservermotd="_s + QString(1100, u'x'),
                           u"chkkillcam=1"_s}
            << u"Command too long"_s << u"1024"_s << QList<QByteArray>{"sv_hostname\"A\""}
            << QStringList{u"Server name updated."_s}
            << QStringList{u"txtservermotd"_s, u"chkkillcam"_s};
    }
    void refusedValuesAreNotSentAndTheSendGoesOn()
    {
        QFETCH(QStringList, edits);
        QFETCH(QString, boxTitle);
        QFETCH(QString, boxNames);
        QFETCH(QList<QByteArray>, commands);
        QFETCH(QStringList, log);
        QFETCH(QStringList, stillChanged);
        connectToGame();
        edit(edits);
        // One box is announced in addition to the question, so a second complaint about the same
        // value would be an unexpected box.
        send(DialogService::Answer::Ok, {boxTitle});
        QVERIFY(f->dialogs.boxes().constLast().text.contains(boxNames));
        QCOMPARE(game.commands, commands);
        QCOMPARE(f->outputs.log, log);
        QStringList changed;
        for (const Field& fl : fields()) {
            if (control(fl.id).changed()) {
                changed.append(fl.control);
            }
        }
        // A refused value keeps its flag, which leaves it ready to be corrected and sent again,
        // while the fields that went out are lowered.
        QCOMPARE(changed, stillChanged);
    }

    void joinPassword_data()
    {
        // An empty box column means that no box is expected. In the rows with a box nothing is
        // sent or logged, because the text is checked before the first command.
        QTest::addColumn<QString>("buttonName");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("box");
        QTest::addColumn<QList<QByteArray>>("commands");
        QTest::addColumn<QStringList>("log");
        // The password has a blank between the dvar and the opening quote, unlike the server name
        // and the MOTD. The restart follows in the same operation but adds no log line of its own.
        QTest::newRow("set, then a map restart")
            << u"cmdservsetpass"_s << u"clan war"_s << QString()
            << QList<QByteArray>{"g_password \"clan war\"", "map_restart"}
            << QStringList{u"Server password added"_s};
        QTest::newRow("set without a password")
            << u"cmdservsetpass"_s << QString() << u"No password given"_s << QList<QByteArray>{}
            << QStringList{};
        QTest::newRow("set with a double quote")
            << u"cmdservsetpass"_s << u"a\"b"_s << u"Double quote not allowed"_s
            << QList<QByteArray>{} << QStringList{};
        QTest::newRow("set with a percent sign")
            << u"cmdservsetpass"_s << u"100%"_s << u"Percent sign not allowed"_s
            << QList<QByteArray>{} << QStringList{};
        // The command always carries an empty value; what is typed in the box is neither sent nor
        // cleared, so the same password can be set again later.
        QTest::newRow("remove keeps the text")
            << u"cmdservrempass"_s << u"clan war"_s << QString()
            << QList<QByteArray>{"g_password \"\""} << QStringList{u"Server password Removed"_s};
    }
    void joinPassword()
    {
        QFETCH(QString, buttonName);
        QFETCH(QString, typed);
        QFETCH(QString, box);
        QFETCH(QList<QByteArray>, commands);
        QFETCH(QStringList, log);
        connectToGame();
        // The map restart goes out once and counts as done when the load's
        // (empty) answer comes.
        tab().txtservpass()->setText(typed);
        if (!box.isEmpty()) {
            f->dialogs.expect(box);
        }
        alignClock();
        button(buttonName)->click();
        f->settle();
        QCOMPARE(game.commands, commands);
        QCOMPARE(f->outputs.log, log);
        QCOMPARE(tab().txtservpass()->text(), typed);
        // Two commands occur just in the row that sets a password. The restart must wait almost
        // three seconds of the fixture's clock after the password, hence the start on a whole
        // second above.
        if (commands.size() == 2) {
            QVERIFY2(clockGap(0, 1) >= 2800, qPrintable(QString::number(clockGap(0, 1))));
        }
        // Quiet: the password never reaches the pane.
        QVERIFY(f->outputs.pane.isEmpty());
        // Each went out while its operation held the line.
        QVERIFY(!busyAtRequest.contains(false));
    }

    void friendlyFireOfTheSelectedOption_data()
    {
        QTest::addColumn<int>("option"); // -1: as at start
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("log");
        // -1 leaves the buttons alone, so the row also fixes which option a new tab starts with:
        // its value goes out as 2.
        QTest::newRow("at start: reflective")
            << -1 << u"2"_s << u"Friendly Fire now ^2Reflective"_s << u"Friendly Fire Reflective"_s;
        QTest::newRow("off") << 0 << u"0"_s << u"Friendly Fire now ^2OFF"_s
                             << u"Friendly Fire OFF"_s;
        QTest::newRow("on") << 1 << u"1"_s << u"Friendly Fire now ^2ON"_s << u"Friendly Fire ON"_s;
        QTest::newRow("shared") << 3 << u"3"_s << u"Friendly Fire now ^2Shared"_s
                                << u"Friendly Fire Shared"_s;
    }
    void friendlyFireOfTheSelectedOption()
    {
        QFETCH(int, option);
        QFETCH(QString, value);
        QFETCH(QString, text);
        QFETCH(QString, log);
        connectToGame();
        if (option >= 0) {
            tab().optff(option)->setChecked(true);
        }
        alignClock();
        tab().cmdff()->click();
        f->settle();
        // The dvar goes first and the message to the players second, at least 800 ms later. For
        // "on" that is "scr_friendlyfire 1" and then the broadcast. The change is logged once, and
        // both commands stay out of the pane.
        QCOMPARE(game.commands, (QList<QByteArray>{"scr_friendlyfire " + value.toLatin1(),
                                                   (kBroadcast + text).toLatin1()}));
        QVERIFY2(clockGap(0, 1) >= 800, qPrintable(QString::number(clockGap(0, 1))));
        QCOMPARE(f->outputs.log, QStringList{log});
        QVERIFY(f->outputs.pane.isEmpty());
    }

    void friendlyFireWithoutAnAnswerBroadcastsNothing()
    {
        connectToGame();
        // 2 is the option selected at start, so no button has to be set. After five tries without
        // an answer there must be no broadcast, since the players would be told of a change that
        // nobody confirmed.
        game.answers.insert("scr_friendlyfire 2", QByteArray());
        f->dialogs.expect(u"No response"_s);
        tab().cmdff()->click();
        f->settle();
        QCOMPARE(game.commands, QList<QByteArray>(5, "scr_friendlyfire 2"));
        QVERIFY(f->outputs.log.isEmpty());
    }

    // Nothing is sent, logged, lowered or changed; one box says why.
    void everyOperationNeedsAConnection_data()
    {
        QTest::addColumn<QString>("buttonName");
        for (const QString& name : {u"cmdservpop"_s, u"cmdservsetbasics"_s, u"cmdservsetpass"_s,
                                    u"cmdservrempass"_s, u"cmdff"_s}) {
            QTest::newRow(qPrintable(name)) << name;
        }
    }
    void everyOperationNeedsAConnection()
    {
        QFETCH(QString, buttonName);
        // There is no connect in this test. The fields are flagged and a password is typed, so an
        // empty form cannot be the reason that nothing is sent.
        markEveryField();
        tab().txtservpass()->setText(u"pw"_s);
        f->dialogs.expect(u"Not Connected"_s);
        button(buttonName)->click();
        f->settle();
        // One box in all, so the check for a connection comes before the "Send to Server?"
        // question.
        QCOMPARE(f->dialogs.boxes().size(), 1);
        QCOMPARE(f->dialogs.boxes().constFirst().text, u"You need to connect to a server first"_s);
        QCOMPARE(f->dialogs.boxes().constFirst().icon, DialogService::Icon::Exclamation);
        QVERIFY(f->server.received().isEmpty());
        QVERIFY(f->outputs.log.isEmpty());
        QVERIFY(f->outputs.progress.isEmpty());
        for (const Field& fl : fields()) {
            QCOMPARE(shown(fl.id),
                     fl.control + (fl.kind == FieldKind::Text ? u"=old*"_s : u"=2*"_s));
        }
        QCOMPARE(selectedFriendlyFire(), u"optff=3"_s);
    }

    // Every field sent to the practice server and read back from it.
    void sendThenPopulateAgainstThePracticeServer()
    {
        PracticeOptions options;
        // The practice server runs on the fixture's clock, the same one that times the link, so
        // waits on both sides pass at the same speed.
        options.clock = &f->clock;
        options.simulate = false;
        // The link keeps the game's spacing itself; the bench measures it with
        // the throttle on.
        options.throttle = false;
        PracticeServer practice(options);
        // Port 0 lets the system pick a free port, which is read back for the connect. The
        // password must be set in the fixture before that connect, as the practice server has its
        // own.
        QVERIFY(practice.listen(QHostAddress(QHostAddress::LocalHost), 0));
        f->password = QString::fromLatin1(practice.password());
        f->connectToServer(practice.port());
        // Set on the server directly and not through the tab. A new tab starts on option 2, so
        // finding 3 after the populate proves that it was read.
        practice.console().run("scr_friendlyfire 3");

        button(u"cmdservpop"_s)->click();
        f->settle();
        for (const Field& fl : fields()) {
            QCOMPARE(control(fl.id).value(),
                     QString::fromLatin1(practice.dvars().value(fl.dvar.toLatin1())));
            QVERIFY(!control(fl.id).changed());
        }
        QCOMPARE(selectedFriendlyFire(), u"optff=3"_s);
        QCOMPARE(control(ServerField::Name).value(), u"^2Practice ^7Server"_s);

        // Edits all the fields, because the expected log below has a line for each. Every value
        // must differ from the one just read, or its flag would stay down and its line would be
        // missing.
        edit({u"txtservername=^1Test ^7Box"_s, u"txtservermotd=Be nice"_s, u"chkkillcam=0"_s,
              u"chkteamicons=2"_s, u"chkvoting=0"_s, u"txtmaxclients=24"_s, u"txtmaxping=250"_s,
              u"txtmaxrate=20000"_s, u"chkfreelook=0"_s, u"chkteambal=1"_s, u"chkspecenemy=1"_s,
              u"txtbantime=600"_s});
        send();
        QStringList expectedLog;
        for (const Field& fl : fields()) {
            expectedLog.append(fl.logLine);
        }
        // Voting writes two dvars and logs twice, but has one row in the table. The second line is
        // put next to the first; a field added to the table before it would shift this position.
        expectedLog.insert(5, u"Voting updated"_s);
        QCOMPARE(f->outputs.log, expectedLog);
        QCOMPARE(practice.dvars().value("g_allowvote"), QByteArray("0"));
        // The game's own answer to a latched dvar reaches the pane.
        QVERIFY(f->outputs.pane.contains(u"sv_maxclients will be changed upon restarting."_s));

        // Overwrites the controls, so that the values compared below must come from the second
        // populate and not from the edits above.
        markEveryField();
        button(u"cmdservpop"_s)->click();
        f->settle();
        // The maximum of clients was sent as 24 but is still listed as 20, so it has an expected
        // value of its own. The others must match what the server now holds.
        for (const Field& fl : fields()) {
            // The server keeps the old limit until the next map.
            const QString expected =
                fl.id == ServerField::MaxClients
                    ? u"20"_s
                    : QString::fromLatin1(practice.dvars().value(fl.dvar.toLatin1()));
            QCOMPARE(control(fl.id).value(), expected);
            QVERIFY(!control(fl.id).changed());
        }
        // Fixed texts besides the comparison with the server's own values: that one would also
        // pass if the Send had changed nothing.
        QCOMPARE(control(ServerField::Motd).value(), u"Be nice"_s);
        QCOMPARE(control(ServerField::BanTime).value(), u"600"_s);
    }
};

// Supplies main() with a QApplication and runs the private slots, with init() and cleanup() around
// each data row. The class is declared in a .cpp file, so the generated moc code has to be
// included after it.
QTEST_MAIN(TestServer)
#include "tst_server.moc"
