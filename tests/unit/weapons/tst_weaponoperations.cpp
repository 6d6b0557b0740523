// The Weapons tab's operations as the line runs them, over boxes in memory and
// against a scripted server on loopback: what each reads, sends and returns.
#include "common/Clock.h"
#include "link/CommandRunner.h"
#include "link/RconLink.h"
#include "state/SharedState.h"
#include "support/OnLine.h"
#include "support/RecordingOutputs.h"
#include "support/ScriptedDialogs.h"
#include "support/UdpResponder.h"
#include "weapons/WeaponBoxes.h"
#include "weapons/WeaponOperations.h"
#include "weapons/WeaponSend.h"
#include "weapons/WeaponTable.h"

#include <QTest>

#include <optional>

using namespace Qt::StringLiterals;

namespace {

// The scripted server compares each request with this text to choose between the switch listing
// and an empty print, and the populate test requires it to be the one command sent.
const QByteArray kListCommand = "dvarlist scr_allow_*";

// The game's answer to the list command: every switch at 1 but `values`, the
// switch `leaveOut` not listed.
QByteArray listAnswer(const QHash<QString, QByteArray>& values = {}, const QString& leaveOut = {})
{
    QByteArray text;
    for (const WeaponTable::Weapon& w : WeaponTable::rows()) {
        if (w.dvar != leaveOut) {
            // The fallback "1" applies only to a switch missing from `values`; one mapped to ""
            // keeps its empty quotes, which is how the "one empty" case is made.
            text += "    A   " + w.dvar.toLatin1() + " \"" + values.value(w.dvar, "1") + "\"\n";
        }
    }
    return text + "\n1375 total dvars\n";
}

QList<int> valuesOf(const WeaponBoxes& boxes)
{
    QList<int> out;
    for (int row = 0; row < WeaponTable::kCount; ++row) {
        out.append(boxes.value(row));
    }
    return out;
}

} // namespace

// Each test drives a WeaponOperations call through OnLine::run against a loopback server whose
// handler reads m_answer and m_silentFrom at request time, so a test can change either after
// init() has opened the link. The results are then checked from three sides: the returned struct,
// the boxes with their flags, and what the server and the recording outputs received.
class TestWeaponOperations : public QObject
{
    Q_OBJECT

    ScriptedDialogs m_dialogs;
    ScaledClock m_clock{50.0};
    RecordingOutputs m_outputs;
    SharedState m_state;
    UdpResponder m_server;
    // Members are constructed in declaration order, so the dialogs and the clock must stand above
    // the link, and the link, state and outputs above the runner built from them.
    RconLink m_link{m_dialogs, m_clock};
    CommandRunner m_runner{m_link, m_state, m_outputs, m_dialogs};
    QByteArray m_answer;
    // Commands from this one on (0 first) get no answer.
    std::optional<int> m_silentFrom;
    // Counts answered requests only, so it is also the number of the next request as long as the
    // server is still answering.
    int m_answered = 0;

    // Includes requests that got no answer, which lets a test see the command at which an
    // operation stopped.
    QList<QByteArray> commandsSent() const
    {
        QList<QByteArray> out;
        for (const UdpResponder::Received& r : m_server.received()) {
            out.append(UdpResponder::command(r.bytes));
        }
        return out;
    }

private Q_SLOTS:
    // Qt Test runs this before each test function and each data row on the same object, so
    // whatever a former row changed has to be put back here.
    void init()
    {
        m_server.clear();
        m_outputs = RecordingOutputs();
        m_answer = listAnswer();
        m_silentFrom.reset();
        m_answered = 0;
        m_server.setHandler([this](const QByteArray& request) -> QList<QByteArray> {
            // Tested before the count goes up: with m_silentFrom at 2, requests 0 and 1 are
            // answered and number 2 is the first left silent.
            if (m_silentFrom && m_answered >= *m_silentFrom) {
                return {};
            }
            ++m_answered;
            if (UdpResponder::command(request) == kListCommand) {
                return {UdpResponder::print(m_answer)};
            }
            // An empty print still counts as an answer; silence is the empty list returned above.
            return {UdpResponder::print(QByteArray())};
        });
        m_link.setPasswordSource([] { return u"secret"_s; });
        const auto opened =
            OnLine::run(m_link, [this] { return m_link.open(u"127.0.0.1"_s, m_server.port()); });
        QVERIFY(opened && opened->isEmpty());
        m_state.setConnected(u"127.0.0.1"_s, QString::number(m_server.port()));
    }
    void cleanup()
    {
        // Checked before the reset, so that a box no test announced fails the row that raised it.
        QVERIFY2(m_dialogs.unexpected().isEmpty(), qPrintable(m_dialogs.unexpected().join(u'\n')));
        m_dialogs.reset();
        m_state.setDisconnected();
        m_link.close();
    }

    void populateFillsUpToTheFirstUnusableValue_data()
    {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<int>("filled");
        QTest::addColumn<int>("brenValue"); // once filled
        const QString bren = u"scr_allow_bren"_s;
        const int brenRow = *WeaponTable::rowOfDvar(bren);
        QTest::newRow("all listed") << listAnswer() << WeaponTable::kCount << 1;
        // Rows fill from 0 upward, so stopping at row brenRow means exactly brenRow rows were
        // filled. The 0 for brenValue is never compared here, since the Bren's row lies past the
        // filled ones.
        QTest::newRow("one not listed") << listAnswer({}, bren) << brenRow << 0;
        QTest::newRow("one empty") << listAnswer({{bren, ""}}) << brenRow << 0;
        QTest::newRow("one no digit") << listAnswer({{bren, "x"}}) << brenRow << 0;
        // 2 is the greyed state of a box and a usable value, so the filling goes on to the end.
        QTest::newRow("a greyed one") << listAnswer({{bren, "2"}}) << WeaponTable::kCount << 2;
    }
    void populateFillsUpToTheFirstUnusableValue()
    {
        QFETCH(QByteArray, answer);
        QFETCH(int, filled);
        QFETCH(int, brenValue);
        m_answer = answer;
        WeaponBoxStates boxes;
        for (int row = 0; row < WeaponTable::kCount; ++row) {
            boxes.setValue(row, 0);
            // Raised by hand on every row, so that a row's lowered flag afterwards shows that
            // populate reached it.
            boxes.setChanged(row, true);
        }
        const auto populated = OnLine::run(m_link, [this, &boxes] {
            return WeaponOperations::populate(m_link, m_outputs, boxes);
        });
        QVERIFY(populated);
        QVERIFY(populated->read);
        QCOMPARE(populated->filled, filled);
        QCOMPARE(populated->complete, filled == WeaponTable::kCount);
        // Filled rows have their flag lowered, while the row that stopped the filling and those
        // after it keep theirs.
        QCOMPARE(WeaponBoxOps::changedRows(boxes).size(), WeaponTable::kCount - filled);
        for (int row = 0; row < filled; ++row) {
            const bool isBren = WeaponTable::rows().at(row).dvar == u"scr_allow_bren"_s;
            QCOMPARE(boxes.value(row), isBren ? brenValue : 1);
        }
        QCOMPARE(commandsSent(), QList<QByteArray>{kListCommand});
        QVERIFY(!m_link.capturingNow());
        QVERIFY(m_outputs.pane.isEmpty());
    }

    void populateWithoutAnAnswerReadsNothing()
    {
        // The list command itself is the first request to go unanswered.
        m_silentFrom = 0;
        m_dialogs.expect(u"No response"_s);
        WeaponBoxStates boxes;
        const auto populated = OnLine::run(m_link, [this, &boxes] {
            return WeaponOperations::populate(m_link, m_outputs, boxes);
        });
        QVERIFY(populated);
        QVERIFY(!populated->read);
        QCOMPARE(populated->filled, 0);
        QVERIFY(!populated->complete);
        QCOMPARE(m_dialogs.boxes().size(), 1);
        QVERIFY(WeaponBoxOps::changedRows(boxes).isEmpty());
    }

    void sendStopsAtACommandWithoutAnswer()
    {
        WeaponBoxStates boxes;
        const auto selected =
            OnLine::run(m_link, [&boxes] { return WeaponOperations::selectAll(boxes, 1); });
        QVERIFY(selected);
        // New boxes start at 0, so setting all to 1 changes every one of them and raises every
        // flag.
        QCOMPARE(selected->changed, WeaponTable::kCount);
        // The commands for rows 0 and 1 are answered and the one for row 2 is not, which gives
        // sent = 2.
        m_silentFrom = 2;
        m_dialogs.expect(u"No response"_s);
        const auto sent = OnLine::run(
            m_link, [this, &boxes] { return WeaponOperations::sendChanged(m_runner, boxes); });
        QVERIFY(sent);
        QCOMPARE(sent->sent, 2);
        QVERIFY(!sent->complete);
        // The unanswered row 2 keeps its flag along with the rows never sent, so a later send
        // would include it.
        QCOMPARE(WeaponBoxOps::changedRows(boxes).size(), WeaponTable::kCount - 2);
        QCOMPARE(commandsSent().first(3),
                 (QList<QByteArray>{WeaponSend::command(0, 1).toLatin1(),
                                    WeaponSend::command(1, 1).toLatin1(),
                                    WeaponSend::command(2, 1).toLatin1()}));
        // One log line for each answered command; the unanswered one writes none.
        QCOMPARE(m_outputs.log.size(), 2);
    }

    void presetSaysWhetherItWentThrough_data()
    {
        QTest::addColumn<int>("preset");
        QTest::addColumn<bool>("silent");
        QTest::addColumn<QString>("summary");
        const int rifles = int(WeaponPresets::Preset::RiflesOnly);
        const int snipers = int(WeaponPresets::Preset::NoSnipers);
        QTest::newRow("rifles only") << rifles << false << u"Server set to rifles only"_s;
        QTest::newRow("rifles only, unanswered")
            << rifles << true << u"Server set to rifles only"_s;
        QTest::newRow("no snipers") << snipers << false << u"No snipers set on server."_s;
        QTest::newRow("no snipers, unanswered")
            << snipers << true << u"No snipers set on server."_s;
    }
    void presetSaysWhetherItWentThrough()
    {
        QFETCH(int, preset);
        QFETCH(bool, silent);
        QFETCH(QString, summary);
        // As after a populate of all allowed: no flag raised.
        WeaponBoxStates boxes;
        WeaponBoxOps::setAll(boxes, 1);
        for (int row = 0; row < WeaponTable::kCount; ++row) {
            // setAll raises the flag of each box it changes, so the flags are lowered after it.
            boxes.setChanged(row, false);
        }
        if (silent) {
            m_silentFrom = 0;
            m_dialogs.expect(u"No response"_s);
        }
        const auto applied = OnLine::run(m_link, [this, &boxes, preset] {
            return WeaponOperations::applyPreset(m_runner, boxes, WeaponPresets::Preset(preset));
        });
        QVERIFY(applied);
        QCOMPARE(applied->done, !silent);
        // The summary is the same with or without an answer; `done` alone tells the two apart.
        QCOMPARE(applied->summary, summary);
        // The preset writes no log line itself: the tab writes the summary.
        QVERIFY(m_outputs.log.isEmpty());
        if (!silent) {
            QVERIFY(WeaponBoxOps::changedRows(boxes).isEmpty());
            // Starting from all 1, Rifles Only leaves three boxes at 1 and the rest at 0, while No
            // Snipers clears just the four scoped rifles.
            QCOMPARE(valuesOf(boxes).count(0), preset == int(WeaponPresets::Preset::RiflesOnly)
                                                   ? WeaponTable::kCount - 3
                                                   : 4);
        }
    }
};

QTEST_GUILESS_MAIN(TestWeaponOperations)
#include "tst_weaponoperations.moc"
