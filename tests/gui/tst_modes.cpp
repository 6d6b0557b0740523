// The COD2 Modes tab against a scripted game server: the checks of the limits
// with their boxes and focus, what "Set" sends, the defaults, and the instant
// game-mode switch with and without a connection or an answer.
#include "gui/TabFixture.h"
#include "practice-server/PracticeServer.h"
#include "serverconfig/GameModes.h"
#include "support/GameScript.h"
#include "ui/modes/ModesTab.h"
#include "ui/toolkit/ControlGroup.h"
#include "ui/toolkit/Tag.h"
#include "ui/toolkit/TaggedTextBox.h"

#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>

using namespace Qt::StringLiterals;
using namespace GameModes;

// Checks the game-mode tab against the tables that describe it: its controls, the validation of
// limits, the sending of limits and mode switches, and the reading back of values. Most tests loop
// over frames() and switches() or take a Mode from a data row, which is why Mode is declared as a
// meta type here. As each test starts from a new fixture, an untouched field shows its default.
// Commands are recorded by a script that answers them or stays silent, while request times from
// the fake server show the pauses between them. The last test uses the practice server to see the
// values take effect.
Q_DECLARE_METATYPE(GameModes::Mode)

class TestModes : public QObject
{
    Q_OBJECT

private:
    // Rebuilt for each test, which also puts all fields back to their defaults and lowers their
    // change flags.
    std::unique_ptr<TabFixture<ModesTab>> f;
    GameScript game;

    ModesTab& tab() const { return *f->tab; }
    // Clears the record once connected, so that a test's comparison starts from an empty list.
    void connectToGame()
    {
        f->connectToServer();
        game.commands.clear();
    }
    // Fills the fields in the order of the mode's table: for Deathmatch the score limit is 0 and
    // the time limit 1. The list must not be longer than the table; a shorter one leaves the
    // remaining fields alone. Text set this way counts as a change, which the Populate tests use
    // to raise the flags.
    void type(Mode mode, const QStringList& texts)
    {
        for (int i = 0; i < texts.size(); ++i) {
            tab().limitField(mode, i)->setText(texts.at(i));
        }
    }
    QPushButton* button(const QString& name) const { return f->find<QPushButton>(name); }
    // Turns the time between two requests into the program's clock, which runs Speed times as fast
    // as the server's time stamps. Both indexes must exist, so callers compare the number of
    // commands first.
    qint64 clockGap(int a, int b) const
    {
        const auto& r = f->server.received();
        return (r[b].atMs - r[a].atMs) * static_cast<qint64>(TabFixture<ModesTab>::Speed);
    }
    // Moves the clock forward to a whole second, by more than one second and at most two: 5300
    // gives (5 + 2) * 1000 = 7000. Measurements of pauses then start from the same point within a
    // second.
    void alignClock() { f->clock.setNowMs((f->clock.nowMs() / 1000 + 2) * 1000); }

private Q_SLOTS:
    void init()
    {
        game = GameScript();
        f = std::make_unique<TabFixture<ModesTab>>();
        // The handler looks at the member game each time, so a test can add answers at any moment
        // before the command goes out.
        f->server.setHandler([this](const QByteArray& request) { return game(request); });
    }
    void cleanup()
    {
        // Needs the fixture alive, so it comes before the reset.
        f->verifyQuiescent();
        f.reset();
    }

    void framesFieldsAndButtons()
    {
        for (const Frame& fr : frames()) {
            QStringList captions;
            // Collects the captions of all group boxes, as a frame is recognised by its title and
            // not by an object name.
            for (QGroupBox* g : tab().findChildren<QGroupBox*>()) {
                captions.append(g->title());
            }
            QVERIFY2(captions.contains(fr.caption), qPrintable(fr.caption));
            for (int i = 0; i < fr.fields.size(); ++i) {
                const LimitField& lf = fr.fields.at(i);
                TaggedTextBox* box = tab().limitField(fr.mode, i);
                QCOMPARE(box->objectName(), lf.control);
                QCOMPARE(tagOf(box), lf.dvar);
                QCOMPARE(box->text(), lf.defaultText);
                QCOMPARE(box->toolTip(), lf.toolTip);
                // The label's name is the field's name with its first three characters replaced by
                // lbl.
                auto* label = f->find<QLabel>(u"lbl"_s + lf.control.mid(3));
                QCOMPARE(label->text(), lf.label);
                // The buddy makes the label's underlined letter put the focus in this field.
                QCOMPARE(label->buddy(), box);
                QVERIFY(box->parentWidget() == label->parentWidget());
                QCOMPARE(qobject_cast<QGroupBox*>(box->parentWidget())->title(), fr.caption);
            }
            QCOMPARE(button(fr.setButton)->text(), kSetCaption.toString());
            QCOMPARE(button(fr.defaultsButton)->text(), kDefaultsCaption.toString());
        }
        // The switch buttons share one frame, so they are all compared with the same caption.
        for (const Switch& s : switches()) {
            QCOMPARE(button(s.control)->text(), s.caption);
            QCOMPARE(qobject_cast<QGroupBox*>(button(s.control)->parentWidget())->title(),
                     kSwitchFrameCaption.toString());
        }
    }

    void limitsAreCheckedBeforeAnythingIsSent_data()
    {
        QTest::addColumn<Mode>("mode");
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<QString>("refusal"); // empty: accepted
        QTest::addColumn<int>("focus");       // the field that gets the focus

        const QString range = u"Time limit has to be a number of minutes (0 - 1440)"_s;
        const QString notMinutes = u"Time limit has to be a positive number of minutes"_s;
        const Mode ctf = Mode::CaptureTheFlag;
        // 1440 and 0 are the two ends of the range and both belong to it.
        QTest::newRow("1440 accepted") << ctf << QStringList{u"5"_s, u"1440"_s} << QString() << -1;
        QTest::newRow("0 accepted") << ctf << QStringList{u"5"_s, u"0"_s} << QString() << -1;
        // The value is rounded before the range is checked: 1440.5 counts as 1440 and passes,
        // 1440.6 counts as 1441 and is refused.
        QTest::newRow("1440.5 reads as 1440")
            << ctf << QStringList{u"5"_s, u"1440.5"_s} << QString() << -1;
        QTest::newRow("blanks around a number")
            << Mode::Deathmatch << QStringList{u" 50 "_s, u" 30"_s} << QString() << -1;
        // A score limit just has to be a number; the range from 0 to 1440 is for time limits.
        QTest::newRow("score -5 accepted")
            << Mode::Headquarters << QStringList{u"-5"_s, u"30"_s} << QString() << -1;
        QTest::newRow("1441") << ctf << QStringList{u"5"_s, u"1441"_s} << range << 1;
        QTest::newRow("-1") << Mode::TeamDeathmatch << QStringList{u"5"_s, u"-1"_s} << range << 1;
        QTest::newRow("1440.6 reads as 1441")
            << ctf << QStringList{u"5"_s, u"1440.6"_s} << range << 1;
        // A signed 16-bit number ends at 32767. Such a value has to get the same range box as
        // 1441.
        QTest::newRow("one hundred thousand: beyond 16 bits")
            << Mode::Deathmatch << QStringList{u"5"_s, u"100000"_s} << range << 1;
        // Text that is no number gets a message of its own here, while Search and Destroy answers
        // it with the range box, as a row further down shows.
        QTest::newRow("empty time") << ctf << QStringList{u"5"_s, QString()} << notMinutes << 1;
        QTest::newRow("abc time") << ctf << QStringList{u"5"_s, u"abc"_s} << notMinutes << 1;
        QTest::newRow("empty score") << Mode::Headquarters << QStringList{QString(), u"30"_s}
                                     << u"Score limit has to be a number"_s << 0;
        // Both fields are wrong, but one box appears, for the first of them, and the focus goes
        // there.
        QTest::newRow("score checked first")
            << ctf << QStringList{u"x"_s, u"2000"_s} << u"Score limit has to be a number"_s << 0;
        const Mode sd = Mode::SearchAndDestroy;
        // Fields 0 and 2 are wrong. The checks follow the order of the fields, so the grace period
        // is the one reported.
        QTest::newRow("S&D grace before round limit")
            << sd << QStringList{u"x"_s, u"4"_s, u"y"_s, u"10"_s, u"0"_s}
            << u"Grace period has to be a number of seconds"_s << 0;
        QTest::newRow("S&D round length")
            << sd << QStringList{u"15"_s, u""_s, u"0"_s, u"10"_s, u"0"_s}
            << u"Round length has to be a positive number of minutes"_s << 1;
        // An exponent without digits does not make a number, although the text starts with one.
        QTest::newRow("S&D round limit")
            << sd << QStringList{u"15"_s, u"4"_s, u"1e"_s, u"10"_s, u"0"_s}
            << u"Round limit has to be a number of round wins (0=unlimited)"_s << 2;
        QTest::newRow("S&D score limit")
            << sd << QStringList{u"15"_s, u"4"_s, u"0"_s, u"ten"_s, u"0"_s}
            << u"Score limit has to be a number of round wins"_s << 3;
        QTest::newRow("S&D time limit not a number gets the range box")
            << sd << QStringList{u"15"_s, u"4"_s, u"0"_s, u"10"_s, u"abc"_s} << range << 4;
        QTest::newRow("S&D time limit 1441")
            << sd << QStringList{u"15"_s, u"4"_s, u"0"_s, u"10"_s, u"1441"_s} << range << 4;
    }
    void limitsAreCheckedBeforeAnythingIsSent()
    {
        QFETCH(Mode, mode);
        QFETCH(QStringList, texts);
        QFETCH(QString, refusal);
        QFETCH(int, focus);
        connectToGame();
        // A widget gets the keyboard focus only in an active window, so the tab is shown and
        // activated before the focus can be compared at the end.
        tab().show();
        QApplication::setActiveWindow(&tab());
        QVERIFY(QTest::qWaitForWindowActive(&tab()));
        type(mode, texts);
        // Search and Destroy asks before it sends, and does so after the checks: a refused value
        // brings just the "Invalid value" box, an accepted one just this question.
        if (refusal.isEmpty() && mode == Mode::SearchAndDestroy) {
            f->dialogs.expect(u"Set server"_s);
        }
        if (!refusal.isEmpty()) {
            f->dialogs.expect(u"Invalid value"_s);
        }
        button(frame(mode).setButton)->click();
        f->settle();
        // The accepted rows end in this branch. Blanks are kept too: " 50 " for Deathmatch goes
        // out as "scr_dm_scorelimit  50 ", with two blanks before the number and one after it.
        if (refusal.isEmpty()) {
            QCOMPARE(game.commands.size(), texts.size());
            for (int i = 0; i < texts.size(); ++i) {
                // Sent as typed: 1440.5 goes out as 1440.5.
                QCOMPARE(game.commands.at(i),
                         (frame(mode).fields.at(i).dvar + u' ' + texts.at(i)).toLatin1());
            }
            QCOMPARE(f->outputs.log.size(), texts.size());
            return;
        }
        // Settles that there is a box before the first one is taken from the list.
        QCOMPARE(f->dialogs.boxes().size(), 1);
        const ScriptedDialogs::Box& box = f->dialogs.boxes().constFirst();
        QCOMPARE(box.text, refusal);
        QCOMPARE(box.icon, DialogService::Icon::None);
        QCOMPARE(box.buttons, DialogService::Buttons::Ok);
        QVERIFY(game.commands.isEmpty());
        QVERIFY(f->outputs.log.isEmpty());
        // The focus lands in the field that was refused, so the user can correct it at once.
        QCOMPARE(QApplication::focusWidget(), tab().limitField(mode, focus));
    }

    void setSendsEachLimitWithItsLogLine_data()
    {
        QTest::addColumn<Mode>("mode");
        QTest::addColumn<QStringList>("log");
        // One entry fewer than there are log lines, as a gap lies between two neighbouring
        // commands.
        QTest::addColumn<QList<qint64>>("minGaps"); // clock ms between the commands
        // No text is typed in this test, so the numbers in the log lines are the defaults: 5 and
        // 30 for this mode.
        QTest::newRow("CTF") << Mode::CaptureTheFlag
                             << QStringList{u"CTF score limit updated to 5"_s,
                                            u"CTF time limit updated to 30"_s}
                             << QList<qint64>{800};
        QTest::newRow("DM") << Mode::Deathmatch
                            << QStringList{u"DM score limit updated to 50"_s,
                                           u"DM time limit updated to 30"_s}
                            << QList<qint64>{800};
        QTest::newRow("TDM") << Mode::TeamDeathmatch
                             << QStringList{u"TDM score limit updated to 100"_s,
                                            u"TDM time limit updated to 30"_s}
                             << QList<qint64>{800};
        QTest::newRow("HQ") << Mode::Headquarters
                            << QStringList{u"HQ score limit updated to 450"_s,
                                           u"HQ time limit updated to 30"_s}
                            << QList<qint64>{800};
        // Five limits in the order of the fields, and so four gaps.
        QTest::newRow("S&D") << Mode::SearchAndDestroy
                             << QStringList{u"S&D Grace period updated to 15"_s,
                                            u"S&D Round length updated to 4"_s,
                                            u"S&D Round limit updated to 0"_s,
                                            u"S&D Score limit updated to 10"_s,
                                            u"S&D Time limit updated to 0"_s}
                             << QList<qint64>{800, 800, 800, 800};
    }
    void setSendsEachLimitWithItsLogLine()
    {
        QFETCH(Mode, mode);
        QFETCH(QStringList, log);
        QFETCH(QList<qint64>, minGaps);
        connectToGame();
        if (mode == Mode::SearchAndDestroy) {
            f->dialogs.expect(u"Set server"_s);
        }
        // After connecting and right before the click, so that the pauses are measured from a
        // whole second.
        alignClock();
        button(frame(mode).setButton)->click();
        f->settle();
        QCOMPARE(f->outputs.log, log);
        // Also guards the loop below, which reads the requests by index.
        QCOMPARE(game.commands.size(), log.size());
        for (int i = 0; i < minGaps.size(); ++i) {
            QVERIFY2(clockGap(i, i + 1) >= minGaps.at(i), qPrintable(QString::number(i)));
        }
        // Not quiet: every command's echo in the pane.
        QCOMPARE(f->outputs.pane.count(u">>RCON sent"_s), log.size());
        if (mode == Mode::SearchAndDestroy) {
            QCOMPARE(f->dialogs.boxes().constFirst().text, u"Set server with values in display?"_s);
            QCOMPARE(f->dialogs.boxes().constFirst().icon, DialogService::Icon::Information);
        }
    }

    void searchAndDestroyCancelSendsNothing()
    {
        connectToGame();
        // Answering Cancel must stop the whole set, not just its first limit.
        f->dialogs.expect(u"Set server"_s, DialogService::Answer::Cancel);
        button(u"cmdsetsd"_s)->click();
        f->settle();
        QVERIFY(game.commands.isEmpty());
        QVERIFY(f->outputs.log.isEmpty());
    }

    void setStopsAtALimitWithoutAnAnswer()
    {
        connectToGame();
        game.answers.insert("scr_sd_roundlength 4", QByteArray()); // silent
        f->dialogs.expect(u"Set server"_s);
        f->dialogs.expect(u"No response"_s);
        button(u"cmdsetsd"_s)->click();
        f->settle();
        // One command for the grace period, which is answered, and five tries for the round length
        // make six. The three limits after it are not sent.
        QCOMPARE(game.commands.size(), 6);
        QCOMPARE(game.commands.constLast(), QByteArray("scr_sd_roundlength 4"));
        // A limit is logged after its answer, so the one that got through stays in the log
        // although the set was broken off.
        QCOMPARE(f->outputs.log, QStringList{u"S&D Grace period updated to 15"_s});
    }

    void defaultsPutTheStockValuesBackAndSendNothing()
    {
        // Connected on purpose: a command sent by mistake would reach the server and show up in
        // the check at the end.
        connectToGame();
        for (const Frame& fr : frames()) {
            QStringList typed;
            for (int i = 0; i < fr.fields.size(); ++i) {
                // Gives 70, 71 and so on. None of these is a default, so a button that did nothing
                // would be noticed.
                typed.append(u"7"_s + QString::number(i));
            }
            type(fr.mode, typed);
            // No settling afterwards: the values have to be back as soon as the click returns.
            button(fr.defaultsButton)->click();
            for (int i = 0; i < fr.fields.size(); ++i) {
                QCOMPARE(tab().limitField(fr.mode, i)->text(), defaults(fr.mode).at(i));
            }
        }
        QVERIFY(f->server.received().isEmpty());
        QVERIFY(f->outputs.log.isEmpty());
    }

    void instantSwitch_data()
    {
        // The position of the button in its group, which is also the number that cmdcod_Click
        // takes.
        QTest::addColumn<int>("index");
        QTest::addColumn<QByteArray>("type");
        QTest::addColumn<QString>("log");
        QTest::newRow("S&D") << 0 << QByteArray("sd") << u"Mode changed to SD"_s;
        QTest::newRow("CTF") << 1 << QByteArray("ctf") << u"Mode changed to CTF"_s;
        QTest::newRow("TDM") << 2 << QByteArray("tdm") << u"Mode changed to TDM"_s;
        QTest::newRow("DM") << 3 << QByteArray("dm") << u"Mode changed to DM"_s;
        // The log line does not follow from the type here: hq is written out as HeadQuarters.
        QTest::newRow("HQ") << 4 << QByteArray("hq") << u"Mode changed to HeadQuarters"_s;
    }
    void instantSwitch()
    {
        QFETCH(int, index);
        QFETCH(QByteArray, type);
        QFETCH(QString, log);
        connectToGame();
        // The latched type (TDM) is sent once and needs no answer; the restart
        // counts as done when the load's answer comes.
        const bool tdm = index == 2;
        if (tdm) {
            // With the server silent and no box expected, the test passes only if the switch goes
            // on to the restart without waiting for this answer.
            game.answers.insert("set g_gametype tdm", QByteArray());
        }
        alignClock();
        button(groupMemberName(u"cmdcod"_s, index))->click();
        f->settle();
        // The order matters: the type is latched, so the restart has to follow it for the new mode
        // to be played.
        QCOMPARE(game.commands, (QList<QByteArray>{"set g_gametype " + type, "map_restart"}));
        QCOMPARE(f->outputs.log, QStringList{log});
        // TDM is left out, because without an answer there is no moment from which the second
        // could be counted.
        if (!tdm) {
            // One second after the answer to the game type.
            QVERIFY2(clockGap(0, 1) >= 800, qPrintable(QString::number(clockGap(0, 1))));
        }
        QVERIFY(f->outputs.pane.isEmpty());
    }

    void instantSwitchStopsWithoutAnAnswer()
    {
        connectToGame();
        game.answers.insert("set g_gametype dm", QByteArray());
        f->dialogs.expect(u"No response"_s);
        // Button 3 is DM, whose type needs an answer, unlike TDM.
        tab().cmdcod_Click(3);
        f->settle();
        // Five tries of the type and no map_restart: the running game is not interrupted when the
        // type may not have arrived.
        QCOMPARE(game.commands, QList<QByteArray>(5, "set g_gametype dm"));
        QVERIFY(f->outputs.log.isEmpty());
    }

    void buttonNumberWithoutAButtonDoesNothing()
    {
        connectToGame();
        // The valid numbers are 0 to 4, so 5 and -1 lie just outside at either end. As the tab is
        // connected, the silence cannot come from a refusal for want of a connection.
        tab().cmdcod_Click(5);
        f->settle();
        tab().cmdcod_Click(-1);
        f->settle();
        QVERIFY(f->server.received().isEmpty());
        QVERIFY(f->dialogs.boxes().isEmpty());
    }

    void everyOperationNeedsAConnection_data()
    {
        QTest::addColumn<QString>("buttonName");
        // Rows are made from the tables, so a frame or switch added there is covered without a
        // change here.
        for (const Frame& fr : frames()) {
            QTest::newRow(qPrintable(fr.setButton)) << fr.setButton;
        }
        for (const Switch& s : switches()) {
            QTest::newRow(qPrintable(s.control)) << s.control;
        }
        QTest::newRow("cmdmodespop") << kPopulateButton.toString();
    }
    void everyOperationNeedsAConnection()
    {
        QFETCH(QString, buttonName);
        f->dialogs.expect(u"Not Connected"_s);
        // A real click works in this tab, as these buttons stay enabled without a connection and
        // answer with the box.
        button(buttonName)->click();
        f->settle();
        QCOMPARE(f->dialogs.titles(), QStringList{u"Not Connected"_s});
        QVERIFY(f->server.received().isEmpty());
        QVERIFY(f->outputs.log.isEmpty());
    }

    // The socket gone under a connected state: the game type meant to go out
    // without waiting is refused, and the flag does not stay for a later command.
    void refusedSendLeavesTheNextItsTries()
    {
        // Sets the state alone and opens no socket, so the tab's own check passes and the refusal
        // comes from the link further down. Its box is spelt "Not connected", with a small c.
        f->state.setConnected(u"127.0.0.1"_s, QString::number(f->server.port()));
        f->dialogs.expect(u"Not connected"_s);
        // Button 2 is TDM, the switch that sends its type without waiting for an answer.
        tab().cmdcod_Click(2);
        f->settle();
        QVERIFY(f->outputs.log.isEmpty());
        f->connectToServer();
        game.answers.insert("status", QByteArray());
        f->dialogs.expect(u"No response"_s);
        // A later command still gets its five tries.
        QVERIFY(OnLine::run(f->link, [this] { return f->link.sendinfo(u"status"_s, true); }));
        // A leftover flag would let this command go out once. Five entries show that it was waited
        // for and tried again.
        QCOMPARE(game.commands, QList<QByteArray>(5, "status"));
    }

    // The one read of every limit: the values as the server sent them (blanks
    // kept, a longer name that starts with the same one not taken for it), the
    // flags lowered; what the answer does not list keeps its text and flag and
    // is named in the log.
    void populateFillsWhatTheServerListsAndNamesTheRest()
    {
        connectToGame();
        // The longer name stands before scr_sd_timelimit, so a match on the beginning of a name
        // would pick 99 and not 20. The two scr_hq_ limits are absent on purpose, and the grace
        // period is listed with an empty value.
        game.answers.insert("dvarlist scr_*", "       A scr_sd_timelimit_extra \"99\"\n"
                                              "       A scr_sd_timelimit \"20\"\n"
                                              "       A scr_sd_scorelimit \"7\"\n"
                                              "       A scr_sd_roundlimit \"0\"\n"
                                              "       A scr_sd_roundlength \"2.5\"\n"
                                              "       A scr_sd_graceperiod \"\"\n"
                                              "       A scr_ctf_timelimit \" 45 \"\n"
                                              "       A scr_ctf_scorelimit \"3\"\n"
                                              "       A scr_dm_timelimit \"15\"\n"
                                              "       A scr_dm_scorelimit \"60\"\n"
                                              "       A scr_tdm_timelimit \"20\"\n"
                                              "       A scr_tdm_scorelimit \"150\"\n"
                                              "\n1375 total dvars\n");
        // Differs from the defaults 450 and 30, so the checks below can tell text that was kept
        // from text that was put back. It also raises the change flags.
        type(Mode::Headquarters, {u"7"_s, u"8"_s});
        button(kPopulateButton.toString())->click();
        f->settle();
        QCOMPARE(game.commands, QList<QByteArray>{"dvarlist scr_*"});
        // Texts in the order of the fields, not of the listing. The first is empty because an
        // empty value was listed: it replaces the default 15, whereas a name that is missing
        // changes nothing.
        const QList<QPair<Mode, QStringList>> shown = {
            {Mode::SearchAndDestroy, {QString(), u"2.5"_s, u"0"_s, u"7"_s, u"20"_s}},
            {Mode::CaptureTheFlag, {u"3"_s, u" 45 "_s}},
            {Mode::Deathmatch, {u"60"_s, u"15"_s}},
            {Mode::TeamDeathmatch, {u"150"_s, u"20"_s}},
        };
        for (const auto& [mode, texts] : shown) {
            for (int i = 0; i < texts.size(); ++i) {
                QCOMPARE(tab().limitField(mode, i)->text(), texts.at(i));
                QVERIFY(!tab().limitField(mode, i)->dataChanged());
            }
        }
        QCOMPARE(tab().limitField(Mode::Headquarters, 0)->text(), u"7"_s);
        QCOMPARE(tab().limitField(Mode::Headquarters, 1)->text(), u"8"_s);
        // The flag stays up because this field still holds text that did not come from the server.
        QVERIFY(tab().limitField(Mode::Headquarters, 0)->dataChanged());
        // Both missing names share one log line, in the order of the fields.
        QCOMPARE(f->outputs.log,
                 QStringList{u"Modes Populate: the server sent no value for scr_hq_scorelimit, "
                             u"scr_hq_timelimit; left as shown"_s});
        // Read quietly: nothing of the listing in the pane.
        QVERIFY(f->outputs.pane.isEmpty());
    }

    void populateWithoutAnAnswerLeavesTheFields()
    {
        connectToGame();
        game.answers.insert("dvarlist scr_*", QByteArray());
        type(Mode::Deathmatch, {u"11"_s, u"12"_s});
        f->dialogs.expect(u"No response"_s);
        button(kPopulateButton.toString())->click();
        f->settle();
        // Reading is tried five times as well, as the same command can be repeated without
        // changing the server.
        QCOMPARE(game.commands, QList<QByteArray>(5, "dvarlist scr_*"));
        QCOMPARE(tab().limitField(Mode::Deathmatch, 0)->text(), u"11"_s);
        // Neither the text nor the flag is touched until an answer has come, so what was typed
        // still counts as a change.
        QVERIFY(tab().limitField(Mode::Deathmatch, 1)->dataChanged());
        QVERIFY(f->outputs.log.isEmpty());
    }

    void switchReachesThePracticeServer()
    {
        PracticeOptions options;
        options.clock = &f->clock;
        options.simulate = false;
        options.throttle = false;
        // Gives the map load a length, so the switch has to cope with a restart that takes time.
        options.loadSeconds = 1.0;
        PracticeServer practice(options);
        QVERIFY(practice.listen(QHostAddress(QHostAddress::LocalHost), 0));
        // The practice server has its own password, which has to be in the fixture before it
        // connects.
        f->password = QString::fromLatin1(practice.password());
        f->connectToServer(practice.port());
        // Starts the server in another mode, so that tdm further down must come from the switch.
        // The type is latched and needs the restart after it.
        practice.console().run("set g_gametype dm");
        practice.console().run("map_restart");
        // Created after the restart that prepares the server, so that the count is about the one
        // the button causes.
        QSignalSpy loads(&practice, &PracticeServer::mapLoaded);
        tab().cmdcod_Click(2);
        f->settle();
        QCOMPARE(loads.count(), 1);
        QCOMPARE(practice.dvars().value("g_gametype"), QByteArray("tdm"));
        QCOMPARE(f->outputs.log, QStringList{u"Mode changed to TDM"_s});
        // Differs from the defaults 450 and 30, so the values found on the server must be the
        // typed ones. This mode sends without asking first, so no box is expected.
        type(Mode::Headquarters, {u"300"_s, u"25"_s});
        tab().setLimits(Mode::Headquarters);
        f->settle();
        QCOMPARE(practice.dvars().value("scr_hq_scorelimit"), QByteArray("300"));
        QCOMPARE(practice.dvars().value("scr_hq_timelimit"), QByteArray("25"));
    }
};

// Q_OBJECT is used in a source file here, so the moc output has to be included once the class is
// complete.
QTEST_MAIN(TestModes)
#include "tst_modes.moc"
