// The line of one server on its own: which operation runs, which waits, what a
// cancel and a disconnect do, and when the boxes an operation left open. The
// bodies are small coroutines that write what they do into a log; their waits
// are the real link's, towards a responder on loopback.
#include "common/Clock.h"
#include "link/Exchange.h"
#include "link/RconLink.h"
#include "support/OnLine.h"
#include "support/ScriptedDialogs.h"
#include "support/UdpResponder.h"

#include <QCoroTask>
#include <QScopeGuard>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Turns short text scripts into operations and has everything that happens written to one log, so
// a row checks the order of events across bodies, boxes and the line itself. init() builds a new
// responder and link, opens the link, and only then hooks the boxes and the end of operations to
// m_log. line() carries out the actions of a row on the link's Exchange, with operation() making
// the bodies, waits until nothing runs or is pending, and compares the whole log. The two name
// functions here give the words the log uses for results.
QString endedName(Exchange::Ended how)
{
    // There is no default case, so a compiler that checks enum switches can point out a new
    // enumerator; the return below serves values outside the enum.
    switch (how) {
    case Exchange::Ended::Finished:
        return u"Finished"_s;
    case Exchange::Ended::Cancelled:
        return u"Cancelled"_s;
    case Exchange::Ended::NotRun:
        return u"NotRun"_s;
    }
    return {};
}

QString askedName(Exchange::Asked asked)
{
    switch (asked) {
    case Exchange::Asked::Ran:
        return u"Ran"_s;
    case Exchange::Asked::Queued:
        return u"Queued"_s;
    case Exchange::Asked::AlreadyAsked:
        return u"AlreadyAsked"_s;
    }
    return {};
}

// Two boxes of the same name are equal in title, text and icon, which the row about the same box
// twice relies on.
BoxText boxNamed(const QString& name)
{
    return BoxText{name, u"Left by an operation: "_s + name, DialogService::Icon::Exclamation};
}

} // namespace

class TestLine : public QObject
{
    Q_OBJECT

private:
    ScriptedDialogs m_dialogs;
    ScaledClock m_clock{20.0};
    // The responder and the link are held by pointer so that a row starts with new ones, while the
    // dialogs and the clock they use are kept and outlive them.
    std::unique_ptr<UdpResponder> m_server;
    std::unique_ptr<RconLink> m_link;
    QStringList m_log;

    // One fake body: "A:wait+box1" starts (logs "A start"), does each part in
    // turn and ends (logs "A end"). Parts: wait (a one-second wait), hold (a
    // thirty-second one, for a cancel), send (a status to the responder),
    // boxN (leaves box "Box N" to open after the operation).
    Exchange::Operation operation(const QString& spec)
    {
        // "A:box1+hold" gives the key A and the parts box1 and hold. "B:" gives no parts, so its
        // body starts and ends without a wait.
        const QString key = spec.section(u':', 0, 0);
        const QStringList parts = spec.section(u':', 1).split(u'+', Qt::SkipEmptyParts);
        RconLink* link = m_link.get();
        // The body reads its captures from the lambda object, not from the coroutine's frame, so
        // that object has to stay alive until the body has ended.
        return Exchange::Operation{
            key, key, [this, link, key, parts]() -> QCoro::Task<void> {
                // A body runs up to its first wait inside the request, which is why "A start"
                // stands before "asked A Ran".
                m_log.append(key + u" start"_s);
                for (const QString& part : parts) {
                    if (part.startsWith(u"box"_s)) {
                        // "box1" becomes the title "Box 1". init() allows just the titles 1 and 2,
                        // so a script with another number needs its title added there.
                        link->exchange().showAfter(boxNamed(u"Box "_s + part.mid(3)));
                    } else if (part == u"send"_s) {
                        const RconLink::Reply reply = co_await link->sendinfo(u"status"_s, true);
                        m_log.append(key + u" got "_s + reply.text.trimmed());
                    } else {
                        // Stays true unless the wait returns normally. It is declared before the
                        // guard, so it still exists when the guard reads it.
                        bool threw = true;
                        // What a body's scopes see when its wait throws: they
                        // unwind, and the cancel goes on to the line.
                        const auto unwound = qScopeGuard([this, key, &threw] {
                            if (threw) {
                                m_log.append(key + u" unwound"_s);
                            }
                        });
                        // Any part that is not a box, send or hold ends up here as a one-second
                        // wait, a misspelt one included.
                        co_await link->WaitSeconds(part == u"hold"_s ? 30 : 1);
                        threw = false;
                    }
                }
                // A cancelled body does not get here: its log has "unwound" and no "end".
                m_log.append(key + u" end"_s);
            }};
    }

private Q_SLOTS:
    void init()
    {
        m_log.clear();
        m_server = std::make_unique<UdpResponder>();
        m_server->setHandler(
            [](const QByteArray&) { return QList<QByteArray>{UdpResponder::print("ok\n")}; });
        m_link = std::make_unique<RconLink>(m_dialogs, m_clock);
        const quint16 port = m_server->port();
        RconLink& link = *m_link;
        const std::optional<QString> error = OnLine::run(
            link, [&link, port] { return link.open(u"127.0.0.1"_s, port); }, u"Open"_s);
        QVERIFY(error.has_value());
        QVERIFY(error->isEmpty());
        // Allowed and not expected, because a row may open none, as when a cancel takes them away.
        for (const QString& title : {u"Box 1"_s, u"Box 2"_s}) {
            m_dialogs.allow(title);
        }
        m_dialogs.setWhileOpen(
            [this](const ScriptedDialogs::Box& box) { m_log.append(u"box "_s + box.title); });
        // Connected after the link was opened, so the end of that operation stays out of the log.
        // With the link as context, the connection goes when the link does.
        connect(&m_link->exchange(), &Exchange::operationEnded, m_link.get(),
                [this](const QString& key, const QString&, Exchange::Ended how) {
                    m_log.append(key + u' ' + endedName(how));
                    // An operation that did not run gets its NotRun line but no "after" marker.
                    if (how == Exchange::Ended::NotRun) {
                        return;
                    }
                    // Marks the next turn of the event loop: what comes after
                    // it in the log did not run inside the operation's end.
                    QMetaObject::invokeMethod(
                        m_link.get(), [this, key] { m_log.append(u"after "_s + key); },
                        Qt::QueuedConnection);
                });
    }
    void cleanup()
    {
        // The link goes before the responder it talks to. The unexpected boxes are copied before
        // the reset, and checked last because a failed check returns at once and would skip the
        // steps above it.
        m_link.reset();
        m_server.reset();
        const QStringList unexpected = m_dialogs.unexpected();
        m_dialogs.setWhileOpen({});
        m_dialogs.reset();
        QVERIFY2(unexpected.isEmpty(), qPrintable(unexpected.join(u'\n')));
    }

    void line_data()
    {
        // What is done, in order: "req A:parts" asks for an operation, "try
        // T:parts" tries the line for a timer's, "cancel" ends the running one
        // (the Disconnect), "drop" drops the waiting ones (the connection ended).
        QTest::addColumn<QStringList>("actions");
        // The complete log in order, so an extra line fails a row just as a missing one does.
        QTest::addColumn<QStringList>("log");

        QTest::newRow("ran: started at once, to its first wait")
            << QStringList{u"req A:send"_s}
            << QStringList{u"A start"_s, u"asked A Ran"_s, u"A got ok"_s,
                           u"A end"_s,   u"A Finished"_s,  u"after A"_s};
        // "after A" before "B start" is the proof that B was not started from inside the end of A.
        QTest::newRow("queued: runs after the first ends, from the event loop")
            << QStringList{u"req A:wait"_s, u"req B:send"_s}
            << QStringList{u"A start"_s,    u"asked A Ran"_s, u"asked B Queued"_s, u"A end"_s,
                           u"A Finished"_s, u"after A"_s,     u"B start"_s,        u"B got ok"_s,
                           u"B end"_s,      u"B Finished"_s,  u"after B"_s};
        // Two requests, but one start and one end: the second is turned away, not queued.
        QTest::newRow("already asked: the running one's key")
            << QStringList{u"req A:wait"_s, u"req A:wait"_s}
            << QStringList{u"A start"_s, u"asked A Ran"_s, u"asked A AlreadyAsked"_s,
                           u"A end"_s,   u"A Finished"_s,  u"after A"_s};
        QTest::newRow("already asked: a waiting one's key")
            << QStringList{u"req A:wait"_s, u"req B:"_s, u"req B:"_s}
            << QStringList{
                   u"A start"_s, u"asked A Ran"_s, u"asked B Queued"_s, u"asked B AlreadyAsked"_s,
                   u"A end"_s,   u"A Finished"_s,  u"after A"_s,        u"B start"_s,
                   u"B end"_s,   u"B Finished"_s,  u"after B"_s};
        // Box 1 was already left when the cancel came and box 2 was not reached; neither may show
        // in the log.
        QTest::newRow("cancel: the wait throws, the body unwinds, its boxes go with it")
            << QStringList{u"req A:box1+hold+box2"_s, u"cancel"_s}
            << QStringList{u"A start"_s, u"asked A Ran"_s, u"A unwound"_s, u"A Cancelled"_s,
                           u"after A"_s};
        QTest::newRow("cancel: the one waiting its turn runs after")
            << QStringList{u"req A:hold"_s, u"req B:"_s, u"cancel"_s}
            << QStringList{u"A start"_s,     u"asked A Ran"_s, u"asked B Queued"_s, u"A unwound"_s,
                           u"A Cancelled"_s, u"after A"_s,     u"B start"_s,        u"B end"_s,
                           u"B Finished"_s,  u"after B"_s};
        // The drop comes before the cancel, so nothing is waiting when A ends. The NotRun lines
        // precede "dropped B,C" because they are logged while dropWaiting() is still running.
        QTest::newRow("disconnect: the waiting ones end not run")
            << QStringList{u"req A:hold"_s, u"req B:send"_s, u"req C:"_s, u"drop"_s, u"cancel"_s}
            << QStringList{u"A start"_s,        u"asked A Ran"_s, u"asked B Queued"_s,
                           u"asked C Queued"_s, u"B NotRun"_s,    u"C NotRun"_s,
                           u"dropped B,C"_s,    u"A unwound"_s,   u"A Cancelled"_s,
                           u"after A"_s};
        // A refused try is not kept for later: no "T start" follows once A has finished.
        QTest::newRow("timer: refused while one runs")
            << QStringList{u"req A:wait"_s, u"try T:"_s}
            << QStringList{u"A start"_s, u"asked A Ran"_s, u"tried T refused"_s,
                           u"A end"_s,   u"A Finished"_s,  u"after A"_s};
        QTest::newRow("timer: refused while one waits its turn")
            << QStringList{u"req A:wait"_s, u"req B:"_s, u"try T:"_s}
            << QStringList{u"A start"_s,         u"asked A Ran"_s, u"asked B Queued"_s,
                           u"tried T refused"_s, u"A end"_s,       u"A Finished"_s,
                           u"after A"_s,         u"B start"_s,     u"B end"_s,
                           u"B Finished"_s,      u"after B"_s};
        // Without a wait the whole body runs inside tryRun(), so "T Finished" comes before "tried
        // T ran".
        QTest::newRow("timer: runs on a free line")
            << QStringList{u"try T:"_s}
            << QStringList{u"T start"_s, u"T end"_s, u"T Finished"_s, u"tried T ran"_s,
                           u"after T"_s};
        // B needs its wait here, to be still running when the boxes open between its start and its
        // end.
        QTest::newRow("boxes: shown after the operation, once the next has started")
            << QStringList{u"req A:box1+wait+box2"_s, u"req B:wait"_s}
            << QStringList{u"A start"_s,    u"asked A Ran"_s, u"asked B Queued"_s, u"A end"_s,
                           u"A Finished"_s, u"after A"_s,     u"B start"_s,        u"box Box 1"_s,
                           u"box Box 2"_s,  u"B end"_s,       u"B Finished"_s,     u"after B"_s};
        // Box 1 is left three times, twice by A and once by B as it starts, while the first is
        // still pending; one box opens.
        QTest::newRow("boxes: the same box twice is one")
            << QStringList{u"req A:box1+wait+box1"_s, u"req B:box1+wait"_s}
            << QStringList{u"A start"_s,    u"asked A Ran"_s, u"asked B Queued"_s, u"A end"_s,
                           u"A Finished"_s, u"after A"_s,     u"B start"_s,        u"box Box 1"_s,
                           u"B end"_s,      u"B Finished"_s,  u"after B"_s};
    }
    void line()
    {
        QFETCH(QStringList, actions);
        QFETCH(QStringList, log);
        Exchange& line = m_link->exchange();
        for (const QString& action : actions) {
            // "req A:wait" splits into the verb req and the spec A:wait; "cancel" and "drop" have
            // no space and leave the spec empty.
            const QString verb = action.section(u' ', 0, 0);
            const QString spec = action.section(u' ', 1);
            if (verb == u"req"_s) {
                const QString key = spec.section(u':', 0, 0);
                const Exchange::Asked asked = line.request(operation(spec));
                m_log.append(u"asked "_s + key + u' ' + askedName(asked));
            } else if (verb == u"try"_s) {
                const QString key = spec.section(u':', 0, 0);
                const bool ran = line.tryRun(operation(spec));
                m_log.append(u"tried "_s + key + (ran ? u" ran"_s : u" refused"_s));
            } else if (verb == u"cancel"_s) {
                line.cancelRunning();
            } else if (verb == u"drop"_s) {
                m_log.append(u"dropped "_s + line.dropWaiting().join(u','));
            } else {
                QFAIL(qPrintable(u"no such action: "_s + action));
            }
        }
        // Both conditions are needed, since boxes open only after the operation that left them and
        // may still be due on a free line.
        QTRY_VERIFY_WITH_TIMEOUT(!line.busy() && !line.boxesPending(), 30'000);
        // The last "after" marker.
        QTRY_VERIFY2(m_log.size() >= log.size(), qPrintable(m_log.join(u" | "_s)));
        // The wait above accepts a longer log too, so surplus lines reach this comparison and are
        // printed with the rest.
        QVERIFY2(m_log == log, qPrintable(m_log.join(u" | "_s)));
    }
};

// Runs without a GUI application: the boxes are scripted, and the link needs just an event loop.
QTEST_GUILESS_MAIN(TestLine)
#include "tst_line.moc"
