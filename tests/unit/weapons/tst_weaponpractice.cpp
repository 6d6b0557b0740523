// The weapon operations the way the tab runs them, through the link and the
// command runner, against the practice server on loopback with the game's
// 500 ms throttle on.
#include "common/Clock.h"
#include "common/RaisedFlag.h"
#include "link/CommandRunner.h"
#include "link/RconLink.h"
#include "link/SharedState.h"
#include "practice-server/PracticeServer.h"
#include "support/RecordingOutputs.h"
#include "support/ScriptedDialogs.h"
#include "weapons/WeaponBoxes.h"
#include "weapons/WeaponPresets.h"
#include "weapons/WeaponReading.h"
#include "weapons/WeaponSend.h"
#include "weapons/WeaponTable.h"

#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;

// A command travels from WeaponSend or WeaponPresets through sender() to the runner, the link and
// the server's socket. The tests then compare three places that must agree: the switches held by
// the server, the boxes with their flags, and the recorded output. init() builds a new server,
// link and runner for each test.
class TestWeaponPractice : public QObject
{
    Q_OBJECT

    ScriptedDialogs m_dialogs;
    // Server and link are given the same clock, so the throttle and the link's own timing run at
    // one scale.
    ScaledClock m_clock{50.0};
    RecordingOutputs m_outputs;
    SharedState m_state;
    // The runner refers to the link, so the order of these three matters: members are destroyed
    // from the last to the first, and cleanup() resets them in that same order.
    std::unique_ptr<PracticeServer> m_server;
    std::unique_ptr<RconLink> m_link;
    std::unique_ptr<CommandRunner> m_runner;
    // Counts what went through a sender, answered or not. A populate calls the link directly and
    // is not counted.
    int m_commands = 0;

    WeaponSend::Sender sender()
    {
        // The count goes up before the command runs, so a failed one is included. The result of
        // run() is what tells the caller to go on or to stop. The lambda holds this and is for use
        // within the test only.
        return [this](const CommandStep& step) {
            ++m_commands;
            return m_runner->run(step);
        };
    }
    // Populate as the tab runs it; the values the reply gave.
    QList<int> populate(WeaponBoxes& boxes)
    {
        // Both flags must be up while sendinfo() runs. The two objects lower them again on return,
        // also when no answer came.
        RaisedFlag capture(m_link->CaptureMode);
        RaisedFlag busy(m_state.ExchangeBusy);
        m_link->sendinfo(WeaponReading::kCommand.toString(), true);
        // Without an answer the list is empty, and fill() then leaves values and flags as they
        // were.
        const QList<int> values = WeaponReading::readReply(m_link->ReplyBuffer);
        WeaponReading::fill(boxes, values, m_outputs);
        return values;
    }
    QByteArray serverValue(int row) const
    {
        return m_server->dvars().value(WeaponTable::rows().at(row).dvar.toLatin1());
    }
    QList<int> serverValues() const
    {
        QList<int> out;
        for (int row = 0; row < WeaponTable::kCount; ++row) {
            // Text that is not a number counts as 0 here, the same as a forbidden weapon.
            out.append(serverValue(row).toInt());
        }
        return out;
    }
    void setOnServer(int row, int value)
    {
        // Writes straight into the server's store, so it costs no command, leaves no output and
        // does not meet the throttle.
        m_server->dvars().set(WeaponTable::rows().at(row).dvar.toLatin1(),
                              QByteArray::number(value));
    }

private Q_SLOTS:
    void init()
    {
        PracticeOptions options;
        options.clock = &m_clock;
        options.simulate = false;
        options.throttle = true;
        m_server = std::make_unique<PracticeServer>(options);
        // Port 0 lets the system pick a free port. The server must therefore be listening before
        // port() is read for the link below.
        QVERIFY(m_server->listen(QHostAddress(QHostAddress::LocalHost), 0));
        m_link = std::make_unique<RconLink>(m_dialogs, m_clock);
        connect(m_link.get(), &RconLink::outputText, this,
                [this](const QString& text) { m_outputs.AddOutputText(text); });
        m_runner = std::make_unique<CommandRunner>(*m_link, m_state, m_outputs, m_dialogs);
        m_link->setPasswordSource([] { return u"practice"_s; });
        QVERIFY(m_link->open(u"127.0.0.1"_s, m_server->port()).isEmpty());
        m_state.setConnected(u"127.0.0.1"_s, QString::number(m_server->port()));
        // Drops whatever the setup printed. The object is assigned and not replaced, because the
        // runner was given a reference to it.
        m_outputs = RecordingOutputs();
        m_commands = 0;
    }
    void cleanup()
    {
        // A dialog that nobody announced fails the test here, and one that was announced but never
        // shown fails it on the next line.
        QVERIFY2(m_dialogs.unexpected().isEmpty(), qPrintable(m_dialogs.unexpected().join(u'\n')));
        QCOMPARE(m_dialogs.pending(), 0);
        m_dialogs.reset();
        m_state.setDisconnected();
        m_runner.reset();
        m_link.reset();
        m_server.reset();
    }

    void populateReadsTheServersSwitches()
    {
        // The scoped rifles listed before the rifles, each with another value.
        setOnServer(*WeaponTable::rowOfDvar(u"scr_allow_enfieldsniper"), 0);
        setOnServer(*WeaponTable::rowOfDvar(u"scr_allow_nagant"), 0);
        setOnServer(*WeaponTable::rowOfDvar(u"scr_allow_kar98ksniper"), 2);
        setOnServer(0, 0);
        WeaponBoxStates boxes;
        // A flag raised before the populate must be down after it, as the loop below checks for
        // each row.
        boxes.setChanged(5, true);
        QCOMPARE(populate(boxes), serverValues());
        for (int row = 0; row < WeaponTable::kCount; ++row) {
            QCOMPARE(boxes.value(row), serverValue(row).toInt());
            QVERIFY(!boxes.changed(row));
        }
        // Both flags were raised only inside populate(), so they must be down once it has
        // returned.
        QVERIFY(!m_link->CaptureMode);
        QVERIFY(!m_state.ExchangeBusy);
    }

    void populateWithoutAnAnswerChangesNoBox()
    {
        m_server->setFaults({.silent = true});
        // The dialog has to be announced before the command goes out, or it would count as
        // unexpected in cleanup().
        m_dialogs.expect(u"No response"_s);
        WeaponBoxStates boxes;
        // The boxes start at 0, so this raises every flag. Finding all of them still raised and
        // the value still 1 shows that the failed populate touched neither.
        WeaponBoxOps::setAll(boxes, 1);
        QVERIFY(populate(boxes).isEmpty());
        QCOMPARE(WeaponBoxOps::changedRows(boxes).size(), WeaponTable::kCount);
        QCOMPARE(boxes.value(0), 1);
    }

    void selectAllAndSendAppliesEveryBox()
    {
        for (int row = 0; row < WeaponTable::kCount; ++row) {
            setOnServer(row, 0);
        }
        WeaponBoxStates boxes;
        // Brings every box to 0 with its flag down, so that ticking them all changes each one. A
        // box already at 1 would keep its flag down and not be sent.
        QCOMPARE(populate(boxes), QList<int>(WeaponTable::kCount, 0));
        WeaponBoxOps::setAll(boxes, 1);
        QVERIFY(m_runner->requireConnection());
        QVERIFY(WeaponSend::sendChanged(boxes, sender()));
        QCOMPARE(m_commands, WeaponTable::kCount);
        QCOMPARE(serverValues(), QList<int>(WeaponTable::kCount, 1));
        QStringList logLines;
        for (const WeaponTable::Weapon& w : WeaponTable::rows()) {
            logLines.append(w.logLine);
        }
        // The lines are compared as a list, which also proves that the commands went out in table
        // order.
        QCOMPARE(m_outputs.log, logLines);
        // Not quiet: each command is echoed in the pane, the populate's was not.
        QCOMPARE(m_outputs.pane.count(u">>RCON sent"_s), WeaponTable::kCount);
        QVERIFY(m_outputs.pane.contains(u"scr_allow_svt40\"1\""_s));
        QVERIFY(WeaponBoxOps::changedRows(boxes).isEmpty());
    }

    void riflesOnlyAppliesThePolicy()
    {
        // These boxes are at 0 with no flag raised, yet one command per row is expected: this
        // preset sends a row whether or not its box changes.
        WeaponBoxStates boxes;
        QVERIFY(m_runner->requireConnection());
        const WeaponPresets::Plan plan = WeaponPresets::plan(WeaponPresets::Preset::RiflesOnly);
        QVERIFY(WeaponPresets::run(plan, boxes, sender()));
        QCOMPARE(m_commands, WeaponTable::kCount);
        QList<int> expected(WeaponTable::kCount, 0);
        for (const char* rifle : {"scr_allow_nagant", "scr_allow_enfield", "scr_allow_kar98k"}) {
            expected[*WeaponTable::rowOfDvar(QString::fromLatin1(rifle))] = 1;
        }
        QCOMPARE(serverValues(), expected);
        // The preset writes no per-weapon lines; its summary is the tab's to write.
        QVERIFY(m_outputs.log.isEmpty());
    }

    void presetStopsWhenTheServerFallsSilent()
    {
        // Every box at 1 with its flag down, as after a populate from a server that allows
        // everything. setAll() raises the flags, so they are lowered afterwards.
        WeaponBoxStates boxes = [] {
            WeaponBoxStates b;
            WeaponBoxOps::setAll(b, 1);
            for (int row = 0; row < WeaponTable::kCount; ++row) {
                b.setChanged(row, false);
            }
            return b;
        }();
        m_dialogs.expect(u"No response"_s);
        const WeaponSend::Sender send = [this](const CommandStep& step) {
            // The fifth command belongs to row 4. The server goes silent before that command is
            // run, so rows 0 to 3 are answered and applied, while row 4 stays at 1 on the server.
            if (++m_commands == 5) {
                m_server->setFaults({.silent = true});
            }
            return m_runner->run(step);
        };
        const WeaponPresets::Plan plan = WeaponPresets::plan(WeaponPresets::Preset::RiflesOnly);
        QVERIFY(!WeaponPresets::run(plan, boxes, send));
        QCOMPARE(m_commands, 5);
        QList<int> onServer(WeaponTable::kCount, 1);
        for (int row = 0; row < 4; ++row) {
            onServer[row] = 0;
        }
        QCOMPARE(serverValues(), onServer);
        // The unanswered box shows the policy and waits for the next Send.
        QCOMPARE(boxes.value(4), 0);
        // Only row 4 is raised: the rows before it were answered, and those after it were never
        // reached.
        QCOMPARE(WeaponBoxOps::changedRows(boxes), QList<int>{4});

        m_server->setFaults({});
        // Row 4 is the only one flagged, so this sends a single command. It goes through
        // WeaponSend, which is why the log now holds that weapon's line after a preset that wrote
        // none.
        QVERIFY(WeaponSend::sendChanged(boxes, sender()));
        QCOMPARE(serverValue(4), QByteArray("0"));
        QCOMPARE(m_outputs.log, QStringList{WeaponTable::rows().at(4).logLine});
    }
};

QTEST_GUILESS_MAIN(TestWeaponPractice)
#include "tst_weaponpractice.moc"
