// The runner every tab sends its operations through: the connection check, the
// stop at a command without an answer, the waits and log lines around each one.
#include "common/Clock.h"
#include "link/CommandRunner.h"
#include "link/RconLink.h"
#include "state/SharedState.h"
#include "support/OnLine.h"
#include "support/RecordingOutputs.h"
#include "support/ScriptedDialogs.h"
#include "support/UdpResponder.h"

#include <QTest>

using namespace Qt::StringLiterals;

// Drives one runner through a real link against a responder on loopback, then compares what
// arrived there, what was logged and which boxes opened. The fixture objects live for the whole
// run, so init() empties the recordings, reinstalls the handler and opens the link before a slot,
// and cleanup() checks the boxes and closes it after. Connection is held in two places, m_state
// and the socket of m_link, and the slots break one at a time. A slot names its silent commands
// and expected boxes first, then calls runSteps().
class TestCommandRunner : public QObject
{
    Q_OBJECT

    ScriptedDialogs m_dialogs;
    ScaledClock m_clock{50.0};
    RecordingOutputs m_outputs;
    SharedState m_state;
    UdpResponder m_server;
    // Members are built in the order they are declared, so the dialogs and the clock must stay
    // above the link, and the link, state and outputs above the runner that is handed them.
    RconLink m_link{m_dialogs, m_clock};
    CommandRunner m_runner{m_link, m_state, m_outputs, m_dialogs};
    // Commands the server leaves unanswered.
    QList<QByteArray> m_silentFor;

    // One entry per datagram received, in order of arrival, so a command that was retried shows up
    // once for each attempt.
    QList<QByteArray> commandsSent() const
    {
        QList<QByteArray> out;
        for (const UdpResponder::Received& r : m_server.received()) {
            out.append(UdpResponder::command(r.bytes));
        }
        return out;
    }

    // As an operation of the line, the way every tab runs its steps.
    bool runSteps(QList<CommandStep> steps)
    {
        // The steps can be captured by reference because they live in this frame until the call
        // returns. An operation that yields no value counts as failed.
        return OnLine::run(m_link, [&] { return m_runner.run(steps); }).value_or(false);
    }
    // Names the list type outright, so the call goes to the overload above and not back to this
    // one.
    bool runSteps(CommandStep step) { return runSteps(QList<CommandStep>{std::move(step)}); }

private Q_SLOTS:
    void init()
    {
        m_server.clear();
        m_outputs = RecordingOutputs();
        m_silentFor.clear();
        // The silent list is looked up when a request arrives, so a slot can fill it after init().
        // An empty list sends no reply, while a print without text still counts as an answer.
        m_server.setHandler([this](const QByteArray& request) -> QList<QByteArray> {
            if (m_silentFor.contains(UdpResponder::command(request))) {
                return {};
            }
            return {UdpResponder::print(QByteArray())};
        });
        m_link.setPasswordSource([] { return u"secret"_s; });
        const quint16 port = m_server.port();
        const std::optional<QString> error = OnLine::run(
            m_link, [this, port] { return m_link.open(u"127.0.0.1"_s, port); }, u"Open"_s);
        // The optional says whether the operation gave a result at all, and must be checked before
        // the text in it is read; an empty text means the link opened.
        QVERIFY(error.has_value());
        QVERIFY2(error->isEmpty(), qPrintable(*error));
        // Opening the link does not set this state, and requireConnection() refuses without it.
        m_state.setConnected(u"127.0.0.1"_s, QString::number(m_server.port()));
    }
    void cleanup()
    {
        QVERIFY2(m_dialogs.unexpected().isEmpty(), qPrintable(m_dialogs.unexpected().join(u'\n')));
        m_dialogs.reset();
        m_state.setDisconnected();
        m_link.close();
    }

    void notConnectedShowsOneBoxAndSendsNothing()
    {
        // The link stays open here, so the refusal comes from the state alone.
        m_state.setDisconnected();
        m_dialogs.expect(u"Not Connected"_s);
        QVERIFY(!m_runner.requireConnection());
        QCOMPARE(m_dialogs.boxes().constFirst().text, u"You need to connect to a server first"_s);
        QCOMPARE(m_dialogs.boxes().constFirst().icon, DialogService::Icon::Exclamation);
        QVERIFY(m_server.received().isEmpty());
    }

    void stepsRunInOrderWithTheirLogLines()
    {
        QVERIFY(m_runner.requireConnection());
        // The first step has a wait but no log line: two commands go out and one line is logged.
        QVERIFY(runSteps({{.command = u"scr_friendlyfire 2"_s, .quiet = true, .waitBeforeLog = 1},
                          {.command = u"say hello"_s,
                           .quiet = true,
                           .logLine = u"Friendly Fire Reflective"_s}}));
        QCOMPARE(commandsSent(), (QList<QByteArray>{"scr_friendlyfire 2", "say hello"}));
        QCOMPARE(m_outputs.log, QStringList{u"Friendly Fire Reflective"_s});
        // Quiet: no echo lines.
        QVERIFY(!m_outputs.pane.contains(u">>RCON sent"_s));
    }

    void noAnswerStopsTheOperation()
    {
        // The whole command text is matched, so the first step is answered and keeps its line A,
        // and the failure falls on the middle one.
        m_silentFor = {"sv_maxping 80"};
        m_dialogs.expect(u"No response"_s);
        const bool done = runSteps({{.command = u"sv_maxclients 20"_s, .logLine = u"A"_s},
                                    {.command = u"sv_maxping 80"_s, .logLine = u"B"_s},
                                    {.command = u"sv_maxrate 25000"_s, .logLine = u"C"_s}});
        QVERIFY(!done);
        // Five attempts of the silent one, nothing after it, no log line for it.
        QCOMPARE(commandsSent(),
                 (QList<QByteArray>{"sv_maxclients 20", "sv_maxping 80", "sv_maxping 80",
                                    "sv_maxping 80", "sv_maxping 80", "sv_maxping 80"}));
        QCOMPARE(m_outputs.log, QStringList{u"A"_s});
    }

    // Sent once, never again: without its answer the log says the server may
    // or may not have done it, and nothing after it is sent.
    void commandSentOnceWithoutAnswerIsNotCountedDone()
    {
        m_silentFor = {"map_restart"};
        QVERIFY(!runSteps({{.command = u"map_restart"_s,
                            .quiet = true,
                            .fireAndForget = true,
                            .logLine = u"Map Restart"_s},
                           {.command = u"say x"_s, .quiet = true, .logLine = u"X"_s}}));
        QCOMPARE(commandsSent(), QList<QByteArray>{"map_restart"});
        // The text comes from the runner itself, so its wording can change without an edit here.
        // No box is expected, unlike for a retried command.
        QCOMPARE(m_outputs.log, QStringList{CommandRunner::noAnswerLine(u"map_restart"_s)});
    }

    void commandSentOnceCountsDoneWhenAnswered()
    {
        QVERIFY(runSteps({.command = u"map_restart"_s,
                          .quiet = true,
                          .fireAndForget = true,
                          .logLine = u"Map Restart"_s}));
        QCOMPARE(commandsSent(), QList<QByteArray>{"map_restart"});
        QCOMPARE(m_outputs.log, QStringList{u"Map Restart"_s});
    }

    void closedSocketEndsTheOperation()
    {
        // Closes just the socket; the state still says connected, so it is the run that has to
        // notice.
        m_link.close();
        m_dialogs.expect(u"Not connected"_s);
        QVERIFY(!runSteps({{.command = u"map_restart"_s,
                            .quiet = true,
                            .fireAndForget = true,
                            .logLine = u"Map Restart"_s},
                           {.command = u"say x"_s, .quiet = true, .logLine = u"X"_s}}));
        // Not even the no-answer line is logged, unlike for a command that went out and stayed
        // unanswered.
        QVERIFY(m_outputs.log.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestCommandRunner)
#include "tst_commandrunner.moc"
