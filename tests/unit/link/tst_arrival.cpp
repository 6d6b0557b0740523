// The arrival steps and the send framing of the exchange, on the link alone.
#include "common/Clock.h"
#include "common/RaisedFlag.h"
#include "link/RconLink.h"
#include "support/FakeWireLink.h"
#include "support/OnLine.h"
#include "support/ScriptedDialogs.h"
#include "support/UdpResponder.h"

#include <QTest>
#include <QThread>
#include <QTimer>

#include <functional>
#include <optional>
#include <utility>

using namespace Qt::StringLiterals;

namespace {

// Ten bytes, four of 0xFF and "print" with its line feed, stand before the text of a console
// answer. Sizes checked against the raw datagram have to count them.
const QByteArray kHeader = QByteArray(4, '\xff') + "print\n";

// Boxes of one title stay open the way a modal box does: the test runs its own
// events and checks while one is open. The answers come from the scripted boxes.
class ModalBoxes final : public DialogService
{
public:
    ModalBoxes(ScriptedDialogs& script, QString title) : m_script(script), m_title(std::move(title))
    {}

    // Runs inside msgBox, before the script gives its answer. It may run the event loop, so msgBox
    // can be entered again before the first call has returned.
    std::function<void()> whileOpen;
    int openNow = 0;
    // The highest value openNow has reached; it stays at 1 as long as no second box of the title
    // opens over the first.
    int mostAtOnce = 0;

    Answer msgBox(const QString& text, Buttons buttons, Icon icon, const QString& title) override
    {
        // Boxes of other titles are neither counted nor held open; they go straight to the script.
        if (title == m_title) {
            // The increment comes before the comparison, so a single box counts as 1 and one
            // opened from within whileOpen as 2.
            mostAtOnce = qMax(mostAtOnce, ++openNow);
            if (whileOpen) {
                whileOpen();
            }
            --openNow;
        }
        // The script hears of the box only after whileOpen has returned, so its list of boxes does
        // not show a box that is still open.
        return m_script.msgBox(text, buttons, icon, title);
    }
    QString inputBox(const QString& prompt, const QString& title, const QString& proposed) override
    {
        return m_script.inputBox(prompt, title, proposed);
    }
    QString saveFileName(const QString& title, const QString& extension,
                         const QString& suggested) override
    {
        return m_script.saveFileName(title, extension, suggested);
    }

private:
    // Held by reference: the script has to outlive this object, and its expectations and its
    // record stay in the test's hands.
    ScriptedDialogs& m_script;
    QString m_title;
};

// The commands in the order in which the server received them. Comparing the whole list shows both
// the order and that nothing was sent twice.
QList<QByteArray> commandsOf(const UdpResponder& server)
{
    QList<QByteArray> commands;
    for (const UdpResponder::Received& r : server.received()) {
        commands.append(UdpResponder::command(r.bytes));
    }
    return commands;
}

} // namespace

// Tests feed the link in two ways. takeDatagram hands it a datagram directly, with any sender, and
// the result can be checked on the next line; a datagram sent by the UdpResponder goes through
// real sockets and needs the event loop to run before it is seen. FakeWireLink adds a record of
// what was sent and lets a test choose a send's result.
class TestArrival : public QObject
{
    Q_OBJECT

private:
    // Shared by the tests of the class, which is why cleanup() resets it after each of them.
    ScriptedDialogs m_dialogs;
    // The link's waits follow this scaled clock while QTimer runs in real time, so a delay meant
    // in the link's time goes through toRealMs() first.
    ScaledClock m_clock{20.0};

    // Opening is a coroutine, so it is run as an operation of the link. No value means that the
    // operation did not come to its end; an empty string means that it opened, and any other text
    // is the error.
    static void openTowards(RconLink& link, quint16 port)
    {
        const std::optional<QString> error = OnLine::run(
            link, [&link, port] { return link.open(u"127.0.0.1"_s, port); }, u"Open"_s);
        QVERIFY(error.has_value());
        QVERIFY2(error->isEmpty(), qPrintable(*error));
    }
    // For a server that lives in the test's own thread. A test that moves its server to another
    // thread reads the port beforehand and uses the overload above.
    static void openTowards(RconLink& link, UdpResponder& server)
    {
        openTowards(link, server.port());
    }

private Q_SLOTS:
    void cleanup()
    {
        // Reset first, so that one test's stray box does not fail the next ones too.
        const QStringList unexpected = m_dialogs.unexpected();
        // The list of unexpected boxes has been copied by now, so the reset does not lose what the
        // check below reports.
        m_dialogs.reset();
        QVERIFY2(unexpected.isEmpty(), qPrintable(unexpected.join(u'\n')));
    }

    void datagramText_data()
    {
        QTest::addColumn<bool>("capture");
        QTest::addColumn<QByteArray>("datagram");
        // What the pane shows, or with capture on, the reading view.
        QTest::addColumn<QString>("buffer");
        QTest::newRow("normal: CR LF line ends")
            << false << kHeader + "map: mp_toujane\nnum score\n"
            << u"map: mp_toujane\r\nnum score\r\n"_s;
        // Each run of blanks becomes one blank, the run at the start of the line too: two blanks,
        // "0", four blanks, "12" become " 0 12".
        QTest::newRow("capture: spaces collapsed, LF kept")
            << true << kHeader + "  0    12   48 Ace\n"
            << u" 0 12 48 Ace\n"_s;
        // An answer without text is still an answer: it counts as arrived, and the pane is told
        // once, with an empty string.
        QTest::newRow("header only") << false << kHeader << QString();
        // Just the header at the very start is taken off. A second one stays in the text, its 0xFF
        // bytes shown as the character U+00FF.
        QTest::newRow("a header inside the text is text")
            << true << kHeader + "a" + kHeader + "b"
            << u"a"_s + QString(4, QChar(0xFF)) + u"print\nb"_s;
        // A header of another kind is not stripped, so the text shows it whole.
        QTest::newRow("other header stays")
            << true << QByteArray(4, '\xff') + "infoResponse\n\\a\\b\n"
            << QString(4, QChar(0xFF)) + u"infoResponse\n\\a\\b\n"_s;
        // The length is given because the first byte is zero and would end the string. The byte
        // 0x80 becomes the euro sign U+20AC, as in Windows-1252, while 0xE9 keeps its number.
        QTest::newRow("binary bytes one character each")
            << true << kHeader + QByteArray("\x00\x01\xe9\x80", 4)
            << QString(QChar(0)) + QChar(1) + QChar(0xE9) + QChar(0x20AC);
    }
    void datagramText()
    {
        QFETCH(bool, capture);
        QFETCH(QByteArray, datagram);
        QFETCH(QString, buffer);
        UdpResponder server;
        FakeWireLink link(m_dialogs, m_clock);
        openTowards(link, server);
        QStringList shown;
        connect(&link, &RconLink::outputText, this, [&shown](const QString& t) { shown << t; });
        link.setCapture(capture);
        link.expectAnswer();
        // Given to the link directly, without the socket, so everything below can be checked at
        // once and no event loop has to run.
        link.takeDatagram(datagram, QHostAddress::LocalHost, server.port());
        // A reply made by hand from the answer so far, to have collapsed() applied to it without a
        // whole exchange.
        const RconLink::Reply reply{RconLink::Outcome::Answered, link.answerSoFar(), false};
        // The reply keeps bare line feeds; CR LF is made for the pane alone. With capture off the
        // line ends are therefore converted here before the comparison.
        QCOMPARE(capture ? reply.collapsed() : QString(reply.text).replace(u"\n"_s, u"\r\n"_s),
                 buffer);
        QVERIFY(link.answerArrived());
        // While capture is on the pane hears nothing of an answer; otherwise it gets the
        // datagram's text in one piece.
        QCOMPARE(shown, capture ? QStringList() : QStringList{buffer});
    }

    void foreignSenderIsDropped_data()
    {
        QTest::addColumn<bool>("otherPort");
        QTest::newRow("same address, other port") << true;
        QTest::newRow("other address, same port") << false;
    }
    // Address and port both have to be the server's. Each row changes one of them and keeps the
    // other, so a check of just one would let one of the rows through.
    void foreignSenderIsDropped()
    {
        QFETCH(bool, otherPort);
        UdpResponder server;
        FakeWireLink link(m_dialogs, m_clock);
        openTowards(link, server);
        const QHostAddress from =
            otherPort ? QHostAddress(QHostAddress::LocalHost) : QHostAddress(u"127.0.0.2"_s);
        const quint16 port = otherPort ? quint16(server.port() + 1) : server.port();
        link.expectAnswer();
        link.takeDatagram(kHeader + "spoofed", from, port);
        // A dropped datagram leaves no text and does not count as the answer having begun, so a
        // waiting command would go on waiting.
        QVERIFY(link.answerSoFar().isEmpty());
        QVERIFY(!link.answerArrived());
    }

    void headerlessDatagramIsDropped_data()
    {
        QTest::addColumn<QByteArray>("forged");
        // Reads like a line of a real player table, so what it says cannot be the reason for
        // taking it; the missing header has to decide.
        QTest::newRow("a status row without any header") << QByteArray(
            "  3    -2  112 123456 Joe^7                  50 10.0.0.7:28961    4321  5000\n");
        // One 0xFF byte short of the header.
        QTest::newRow("three 0xFF bytes") << QByteArray("\xff\xff\xff") + "print\nforged\n";
        // The header has to be at the first byte; here it begins at the second.
        QTest::newRow("the header further in") << QByteArray("x") + kHeader + "forged\n";
        QTest::newRow("empty datagram") << QByteArray();
    }
    void headerlessDatagramIsDropped()
    {
        QFETCH(QByteArray, forged);
        UdpResponder server;
        FakeWireLink link(m_dialogs, m_clock);
        openTowards(link, server);
        QStringList shown;
        connect(&link, &RconLink::outputText, this, [&shown](const QString& t) { shown << t; });
        // Both from the server's own address and port; the genuine one comes second,
        // so once it is in, the forged one has been read and judged.
        link.expectAnswer();
        // These two go through the real sockets, from the address and port that the link accepts,
        // so the sender check cannot be what drops the first.
        server.sendToPeerFrom(forged, link.localPort());
        server.sendToPeerFrom(kHeader + "real\n", link.localPort());
        QTRY_VERIFY(link.answerArrived());
        // Both were taken off the socket. The forged text is missing below because it was refused,
        // not because it had yet to arrive.
        QCOMPARE(link.datagramsTaken(), quint64(2));
        QCOMPARE(link.answerSoFar(), u"real\n"_s);
        QCOMPARE(shown, QStringList{u"real\r\n"_s});
    }

    void replyBufferStaysUnderItsBound_data()
    {
        QTest::addColumn<bool>("capture");
        QTest::newRow("captured") << true;
        QTest::newRow("shown") << false;
    }
    // Feeds the link more text than it may keep and checks three things: how much is kept, which
    // part, and that the memory is given back afterwards.
    void replyBufferStaysUnderItsBound()
    {
        QFETCH(bool, capture);
        UdpResponder server;
        FakeWireLink link(m_dialogs, m_clock);
        openTowards(link, server);
        qsizetype shownChars = 0;
        connect(&link, &RconLink::outputText, this,
                [&shownChars](const QString& t) { shownChars += t.size(); });
        link.setCapture(capture);
        link.expectAnswer();
        const QByteArray body(8000, 'd');
        // Each datagram brings 8006 characters, so the division alone gives nearly enough of them,
        // and the 40 extra ones take the total well past the limit.
        const int count = static_cast<int>(RconLink::ReplyBufferLimit / 8000) + 40;
        for (int i = 0; i < count; ++i) {
            // The six-digit number in front tells which datagrams were kept. With the header each
            // one has 10 + 6 + 8000 = 8016 bytes, under the 8192 at which a datagram itself is
            // cut.
            link.takeDatagram(kHeader + QByteArray::number(i).rightJustified(6, '0') + body,
                              QHostAddress::LocalHost, server.port());
        }
        QVERIFY(link.answerArrived());
        // Exactly the limit: the datagram that crosses it is taken in part, not dropped whole.
        QCOMPARE(link.answerSoFar().size(), RconLink::ReplyBufferLimit);
        // The readers look at the start of an answer: that is what is kept.
        QVERIFY(link.answerSoFar().startsWith(u"000000ddd"_s));
        // The pane still hears of everything; keeping it bounded is the window's part.
        QCOMPARE(shownChars, capture ? 0 : qsizetype(count) * 8006);
        // The next command starts from nothing, and its end gives the memory back.
        QVERIFY(OnLine::run(link, [&link] { return link.sendOnce(u"say x"_s, true); }));
        QVERIFY(link.answerSoFar().isEmpty());
        // An empty string can still hold on to its old buffer; a capacity of 0 shows that the
        // buffer is gone.
        QCOMPARE(link.answerSoFar().capacity(), 0);
    }

    void oversizedDatagramKeepsItsFirst8192Bytes()
    {
        UdpResponder server;
        FakeWireLink link(m_dialogs, m_clock);
        openTowards(link, server);
        link.setCapture(true);
        link.expectAnswer();
        m_dialogs.expect(u"Truncated data"_s);
        link.takeDatagram(kHeader + QByteArray(20000, 'x'), QHostAddress::LocalHost, server.port());
        // The 8192 bytes include the header, so 8192 - 10 = 8182 characters of text remain.
        QCOMPARE(link.answerSoFar().size(), 8192 - kHeader.size());
        // The box comes from the event loop, after the arrival steps.
        QVERIFY(m_dialogs.boxes().isEmpty());
        // Waiting runs the event loop, which is what lets the box open.
        QTRY_COMPARE(m_dialogs.boxes().size(), 1);
        QCOMPARE(m_dialogs.boxes().constFirst().icon, DialogService::Icon::Information);
        QCOMPARE(m_dialogs.boxes().constFirst().text,
                 u"Data returned is to large for buffers\r\nTruncated after 8192 bytes\r\n"
                 u"I bet you did dvarlist ;)"_s);
    }

    // A modal box runs an event loop of its own, from inside the call that opened it. The test
    // opens the box with one oversized datagram, then has datagrams and a whole command go through
    // while it is open, and at the end checks that no second box was opened.
    void datagramsFlowWhileTheTruncatedBoxIsOpen()
    {
        UdpResponder server;
        server.setHandler([](const QByteArray& request) {
            return QList<QByteArray>{
                UdpResponder::print("answer to " + UdpResponder::command(request) + '\n')};
        });
        // Wraps the scripted boxes, so the answer still comes from m_dialogs while the hook below
        // runs first.
        ModalBoxes boxes(m_dialogs, u"Truncated data"_s);
        FakeWireLink link(boxes, m_clock);
        openTowards(link, server);
        link.setCapture(true);
        link.expectAnswer();
        m_dialogs.expect(u"Truncated data"_s);

        // Starts as true, so the check at the end fails if the hook never ran.
        bool readingWhenOpened = true;
        bool flowed = false;
        std::optional<RconLink::Outcome> sentMeanwhile;
        QString itsReply;
        bool held = false;
        boxes.whileOpen = [&] {
            // The hook does its work for the first box alone. Should a second one open, it returns
            // at once instead of sending everything again from within itself.
            if (std::exchange(held, true)) {
                return;
            }
            // A box opened from within the arrival steps would find the link still reading, so
            // this has to be false.
            readingWhenOpened = link.isReading();
            // While the box is open: a plain datagram, a second big one, and a
            // command sent meanwhile (a timer's refresh, say) with its answer.
            server.sendToPeerFrom(kHeader + "while open\n", link.localPort());
            // With its header this one is over 8192 bytes as well, so by itself it would be reason
            // for another box.
            server.sendToPeerFrom(kHeader + QByteArray(9000, 'y'), link.localPort());
            // Waiting here runs the event loop inside msgBox. The y's can only get into the answer
            // so far if datagrams are read while the box is open.
            flowed = QTest::qWaitFor([&] { return link.answerSoFar().contains(u"yyyy"_s); }, 5000);
            // The box does not hold the line: the command runs while it is open.
            link.exchange().request(u"Meanwhile"_s, u"Meanwhile"_s, [&]() -> QCoro::Task<void> {
                const RconLink::Reply reply = co_await link.sendinfo(u"status"_s, true);
                // The results go into variables of the test and are checked at its end; a QVERIFY
                // in here would leave the hook or the coroutine and not the test.
                sentMeanwhile = reply.outcome;
                itsReply = reply.collapsed();
            });
            // Keeps the box open until the command has ended. The result of the wait is not looked
            // at: after a timeout sentMeanwhile is still empty and the check below fails.
            static_cast<void>(QTest::qWaitFor([&] { return sentMeanwhile.has_value(); }, 10'000));
        };
        server.sendToPeerFrom(kHeader + QByteArray(9000, 'x'), link.localPort());
        // The hook runs inside this wait, which cannot look at its condition again until msgBox
        // has returned. That is why the next line can expect no box to be open.
        QTRY_VERIFY(sentMeanwhile.has_value());
        QCOMPARE(boxes.openNow, 0);

        QVERIFY(!readingWhenOpened);
        QVERIFY(flowed);
        QCOMPARE(*sentMeanwhile, RconLink::Outcome::Answered);
        // Nothing of the x's, the y's or "while open" is in it: the command began with an empty
        // answer.
        QCOMPARE(itsReply, u"answer to status\n"_s);
        // A single send: the answer was seen in time, and no copy of the command was needed.
        QCOMPARE(commandsOf(server), QList<QByteArray>{"status"});
        // The big datagram that came while the box was open opened none of its own.
        QCOMPARE(boxes.mostAtOnce, 1);
        QCOMPARE(m_dialogs.boxes().size(), 1);
    }

    void commandAskedDuringAnAnswerGetsItsAnswerOnce_data()
    {
        QTest::addColumn<bool>("fromTimer");
        QTest::newRow("a timer fires while the answer comes in") << true;
        QTest::newRow("the pane's slot sends it as a datagram arrives") << false;
    }
    // A second command is requested while the first one's datagrams are still being handled. It
    // must neither cut the first answer short nor pick up parts of it, and each of the two
    // commands must go out once.
    void commandAskedDuringAnAnswerGetsItsAnswerOnce()
    {
        QFETCH(bool, fromTimer);
        UdpResponder server;
        server.setHandler([](const QByteArray& request) {
            const QByteArray command = UdpResponder::command(request);
            if (command == "dvarlist") {
                // Three datagrams for one command, so there is a moment at which the answer has
                // begun and is not complete.
                return QList<QByteArray>{UdpResponder::print("part 1\n"),
                                         UdpResponder::print("part 2\n"),
                                         UdpResponder::print("part 3\n")};
            }
            return QList<QByteArray>{UdpResponder::print("answer to " + command + '\n')};
        });
        FakeWireLink link(m_dialogs, m_clock);
        openTowards(link, server);

        bool started = false;
        std::optional<RconLink::Outcome> inner;
        QString innerReply;
        // Asked while the answer of the one before comes in: it waits its turn.
        const auto sendInner = [&] {
            link.exchange().request(u"Inner"_s, u"Inner"_s, [&]() -> QCoro::Task<void> {
                const RconLink::Reply reply = co_await link.sendinfo(u"serverinfo"_s, true);
                inner = reply.outcome;
                innerReply = reply.text;
            });
        };
        connect(&link, &RconLink::outputText, this, [&](const QString& text) {
            // The timer row starts at the first part, so its request can fall between two
            // datagrams. The slot row starts at the last part and makes the request from within
            // the signal itself. The flag keeps later texts, the second command's own answer among
            // them, from starting it again.
            if (started || !text.startsWith(fromTimer ? u"part 1"_s : u"part 3"_s)) {
                return;
            }
            started = true;
            if (fromTimer) {
                // A timer of 0 ms fires once control is back in the event loop, after the slot
                // that set it has returned.
                QTimer::singleShot(0, &link, sendInner);
            } else {
                sendInner();
            }
        });
        const std::optional<RconLink::Reply> outerReply =
            OnLine::run(link, [&link] { return link.sendinfo(u"dvarlist"_s, true); });
        QVERIFY(outerReply.has_value());
        const RconLink::Outcome outer = outerReply->outcome;
        // The outer run can return before the second command has had its turn, so its end is
        // waited for separately.
        QTRY_VERIFY(inner.has_value());

        QCOMPARE(*inner, RconLink::Outcome::Answered);
        // The exact text shows that no part of the dvarlist answer went to the second command.
        QCOMPARE(innerReply, u"answer to serverinfo\n"_s);
        QCOMPARE(outer, RconLink::Outcome::Answered);
        QCOMPARE(commandsOf(server), (QList<QByteArray>{"dvarlist", "serverinfo"}));
    }

    void sendsKeepTheThrottleAndAMargin_data()
    {
        QTest::addColumn<bool>("firstIsAnswered");
        QTest::newRow("after an answered command") << true;
        QTest::newRow("after a send of a command that acts") << false;
    }
    // Measures the time between two sends in a row, once after a command whose answer was waited
    // for and once after one sent without a need for its answer. Both have to keep the same least
    // distance.
    void sendsKeepTheThrottleAndAMargin()
    {
        QFETCH(bool, firstIsAnswered);
        // Its own clock, less scaled than the shared one, as the test tells differences of some
        // tens of milliseconds apart.
        ScaledClock clock(2.0);
        UdpResponder server;
        server.setHandler(
            [](const QByteArray&) { return QList<QByteArray>{UdpResponder::print("ok\n")}; });
        FakeWireLink link(m_dialogs, clock);
        openTowards(link, server);
        // The answer comes in the first one-second wait, which then ends at the
        // next whole second, about 550 ms after the send: before the margin is up.
        clock.setNowMs(1'450);
        // Both commands are in one operation, so no change of operations adds to the time between
        // them.
        QVERIFY(OnLine::run(link, [&link, firstIsAnswered]() -> QCoro::Task<void> {
            if (firstIsAnswered) {
                co_await link.sendinfo(u"status"_s, true);
            } else {
                co_await link.sendOnce(u"say one"_s, true);
            }
            co_await link.sendinfo(u"status"_s, true);
        }));
        QCOMPARE(link.sent.size(), 2);
        const qint64 gap = link.sentAtMs.at(1) - link.sentAtMs.at(0);
        // At 1450 the time rounds to second 1, so a wait of one second ends at 2000, which is 550
        // after the send. A second send right then would give a gap of 550 and fail here; the link
        // has to hold it back a little longer.
        QVERIFY2(gap >= 600, qPrintable(QString::number(gap)));
        if (!firstIsAnswered) {
            // Nothing held the second one back but the spacing.
            QVERIFY2(gap < 900, qPrintable(QString::number(gap)));
        }
    }

    void rconDatagramFraming()
    {
        UdpResponder server;
        FakeWireLink link(m_dialogs, m_clock);
        // Blanks around the password show whether it is trimmed on its way.
        link.setPasswordSource([] { return u" pw "_s; });
        openTowards(link, server);
        QVERIFY(OnLine::run(link, [&link] { return link.sendOnce(u"say caf\u00E9"_s, true); }));
        QCOMPARE(link.sent.size(), 1);
        // Two blanks on either side of "pw": one that separates the words and one that belongs to
        // the password, which goes out as it is. The last letter of the command is sent as the
        // single byte 0xE9, not as the two bytes of UTF-8.
        QCOMPARE(link.sent.constFirst(), QByteArray(4, '\xff') + "rcon  pw  say caf\xe9");
    }

    void replyDuringTheSendEndsWithoutWaiting()
    {
        // The peer answers from its own thread, as a real server would.
        QThread peerThread;
        // Made without a parent, because Qt does not move an object that has one to another
        // thread.
        auto* server = new UdpResponder;
        server->setHandler(
            [](const QByteArray&) { return QList<QByteArray>{UdpResponder::print("ok\n")}; });
        // Read before the move; from then on the server belongs to the other thread.
        const quint16 port = server->port();
        server->moveToThread(&peerThread);
        // The server is deleted in its own thread as that thread ends, so the test must not delete
        // it itself.
        connect(&peerThread, &QThread::finished, server, &QObject::deleteLater);
        peerThread.start();

        // An unscaled clock, so that the time measured below is in real milliseconds.
        ScaledClock clock(1.0);
        FakeWireLink link(m_dialogs, clock);
        openTowards(link, port);
        // Holds the link for 100 ms after the datagram has gone, long enough for the peer's reply
        // to be there before any wait for it would begin.
        link.pauseAfterSendMs = 100;
        const qint64 start = clock.nowMs();
        const std::optional<RconLink::Reply> reply =
            OnLine::run(link, [&link] { return link.sendinfo(u"status"_s, true); });
        const qint64 took = clock.nowMs() - start;
        // The thread is stopped before the checks: a failing one returns at once, and destroying a
        // QThread that still runs ends the whole program.
        peerThread.quit();
        peerThread.wait();
        QVERIFY(reply.has_value());
        QVERIFY(reply->answered());
        QCOMPARE(reply->text, u"ok\n"_s);
        // No one-second wait ran: only the pause of the send itself.
        QVERIFY2(took < 500, qPrintable(QString::number(took)));
    }

    void queryFraming()
    {
        UdpResponder server;
        FakeWireLink link(m_dialogs, m_clock);
        openTowards(link, server);
        QVERIFY(link.sendQuery());
        // The query carries a word of 16 hexadecimal digits for its answer to echo.
        const QByteArray sent = link.sent.constFirst();
        QVERIFY(sent.startsWith(QByteArray(4, '\xff') + "getstatus "));
        // Thirteen bytes for the four 0xFF and "getstatus", one for the blank, then the word of 16
        // digits: 30 in all.
        QCOMPARE(sent.size(), 13 + 1 + 16);
        bool hex = false;
        // Sixteen hexadecimal digits are 64 bits and just fit the type; any other character in the
        // word makes hex false.
        sent.mid(14).toULongLong(&hex, 16);
        QVERIFY(hex);
    }

    void noRouteIsToldApart()
    {
        UdpResponder server;
        FakeWireLink link(m_dialogs, m_clock);
        openTowards(link, server);
        // Sets the result that the link gets for its next send.
        link.next = RconLink::SendResult::NoRoute;
        m_dialogs.expect(u"No Route"_s);
        QVERIFY(OnLine::run(link, [&link] { return link.sendinfo(u"status"_s, true); }));
        QVERIFY(link.noRoute());
        // A lost route ends the command at the first send, although sendinfo does send a copy when
        // an answer merely fails to come.
        QCOMPARE(link.sent.size(), 1);
        QCOMPARE(m_dialogs.boxes().constFirst().text,
                 u"No route to server, are you sure your connected to the Internet!"_s);
        QCOMPARE(m_dialogs.boxes().constFirst().icon, DialogService::Icon::Exclamation);
    }

    void otherSendErrorReturnsSilently()
    {
        UdpResponder server;
        FakeWireLink link(m_dialogs, m_clock);
        openTowards(link, server);
        link.next = RconLink::SendResult::Failed;
        const std::optional<RconLink::Reply> reply =
            OnLine::run(link, [&link] { return link.sendOnce(u"status"_s, true); });
        QVERIFY(reply.has_value());
        // Without a box or the noRoute flag, this outcome is how the caller learns that the send
        // failed.
        QCOMPARE(reply->outcome, RconLink::Outcome::SendFailed);
        QCOMPARE(link.sent.size(), 1);
        QVERIFY(!link.noRoute());
        QVERIFY(m_dialogs.boxes().isEmpty());
    }

    // The link is never opened here. The command has to be turned down before anything is sent,
    // with a box that tells the user why.
    void closedSocketRefuses()
    {
        FakeWireLink link(m_dialogs, m_clock);
        m_dialogs.expect(u"Not connected"_s);
        const std::optional<RconLink::Reply> reply =
            OnLine::run(link, [&link] { return link.sendOnce(u"status"_s); });
        QVERIFY(reply.has_value());
        QCOMPARE(reply->outcome, RconLink::Outcome::NotOpen);
        QVERIFY(link.sent.isEmpty());
        QCOMPARE(m_dialogs.boxes().constFirst().text, u"Please connect to a server first!"_s);
    }

    void anotherCommandsLateAnswerIsNotTaken_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QByteArray>("late");
        QTest::addColumn<QByteArray>("own");
        // The table of a status asked twice, its copy's answer late, comes
        // while a kick waits.
        QTest::newRow("kick <- a status table")
            << u"clientkick 4"_s << QByteArray("map: mp_toujane\nnum score ping guid\n")
            << QByteArray("4:Joe^7 EXE_PLAYERKICKED\n");
        // The slot has to match as a whole number: the text "4:" is found in "14:Ann" too, yet
        // that line speaks of slot 14.
        QTest::newRow("kick <- another slot's kick line")
            << u"clientkick 4"_s << QByteArray("14:Ann^7 EXE_PLAYERKICKED\n")
            << QByteArray("4:Joe^7 EXE_PLAYERKICKED\n");
        // The rest of a retried listing comes while the player list is asked for.
        QTest::newRow("status <- listing")
            << u"status"_s
            << QByteArray("S       sv_allowAnonymous \"0\"\n    A   sv_floodProtect \"1\"\n")
            << QByteArray("map: mp_toujane\nnum score ping guid\n");
    }
    // The server answers each request with a datagram that belongs to another command and sends
    // the right one a little later. The link has to pass over the first without ending its wait or
    // starting the reply with it.
    void anotherCommandsLateAnswerIsNotTaken()
    {
        QFETCH(QString, command);
        QFETCH(QByteArray, late);
        QFETCH(QByteArray, own);
        UdpResponder server;
        server.setHandler([&](const QByteArray&) -> QList<QByteArray> {
            // Sent from within the handler, so it arrives before the command's own answer, which
            // the timer sends 150 ms later by the link's clock. The list returned is empty because
            // both are sent by hand.
            server.sendToPeer(kHeader + late);
            QTimer::singleShot(static_cast<int>(m_clock.toRealMs(150)), &server,
                               [&server, own] { server.sendToPeer(kHeader + own); });
            return {};
        });
        RconLink link(m_dialogs, m_clock);
        QString pane;
        connect(&link, &RconLink::outputText, &link, [&pane](const QString& t) { pane += t; });
        openTowards(link, server);
        // Capture stays on for as long as this object lives, here until the end of the test.
        const RaisedFlag capture = link.capturing();
        const std::optional<RconLink::Reply> reply =
            OnLine::run(link, [&link, command] { return link.sendinfo(command, true); });
        QVERIFY(reply.has_value());
        QCOMPARE(reply->outcome, RconLink::Outcome::Answered);
        // An exact comparison, so a reply that held the late text in front of its own would fail.
        QCOMPARE(reply->text, QString::fromLatin1(own));
        // Shown as what it is, even while the answers are captured.
        QVERIFY2(pane.contains(RconLink::lateNote()), qPrintable(pane));
        // The wrong datagram did not make the link ask again.
        QCOMPARE(commandsOf(server).size(), 1);
    }

    // The status query's answer echoes the query's word: an answer with
    // another word (an older query's, a forged one), or without one from a
    // server that echoes, is not taken; nor is a console command's datagram.
    void queryTakesOnlyItsOwnAnswer_data()
    {
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<QString>("arrives");
        QTest::addColumn<bool>("taken");
        QTest::newRow("its own word") << QByteArray() << u"own"_s << true;
        // Well formed, with 16 digits, but not the word that this query carried.
        QTest::newRow("another word") << QByteArray() << u"other"_s << false;
        // A server that has never echoed a word may simply not do so, so its answer is taken
        // without one.
        QTest::newRow("no word, never echoed") << QByteArray() << u"none"_s << true;
        // The first query is answered with its word, from which the link learns that this server
        // echoes. From then on an answer without a word is refused, although the row above takes
        // the very same datagram.
        QTest::newRow("no word from a server that echoes")
            << QByteArray("own") << u"none"_s << false;
        QTest::newRow("a console answer") << QByteArray() << u"print"_s << false;
    }
    void queryTakesOnlyItsOwnAnswer()
    {
        QFETCH(QByteArray, before);
        QFETCH(QString, arrives);
        QFETCH(bool, taken);
        const QByteArray head = QByteArray(4, '\xff') + "statusResponse\n";
        // The handler looks at this when a request arrives, so changing it between two queries
        // changes the next answer.
        QString mode;
        UdpResponder server;
        server.setHandler([&](const QByteArray& request) -> QList<QByteArray> {
            // The request is "getstatus", a blank and the word, so what follows the first blank is
            // the word to echo.
            const QByteArray word = request.mid(request.indexOf(' ') + 1);
            if (mode == u"own"_s) {
                return {head + "\\challenge\\" + word + "\\mapname\\mp_x\n1 2 \"A\"\n"};
            }
            if (mode == u"other"_s) {
                return {head + "\\challenge\\0123456789abcdef\\mapname\\mp_x\n"};
            }
            if (mode == u"none"_s) {
                return {head + "\\mapname\\mp_x\n"};
            }
            return {kHeader + "map: mp_x\n"};
        });
        RconLink link(m_dialogs, m_clock);
        QString pane;
        connect(&link, &RconLink::outputText, &link, [&pane](const QString& t) { pane += t; });
        openTowards(link, server);
        const RaisedFlag capture = link.capturing();
        if (!before.isEmpty()) {
            mode = QString::fromLatin1(before);
            const auto first = OnLine::run(link, [&link] { return link.askStatusNow(1000); });
            // Without this answer the link would not know that the server echoes, and the row
            // would check something else.
            QVERIFY(first && first->answered());
        }
        mode = arrives;
        const auto reply = OnLine::run(link, [&link] { return link.askStatusNow(1000); });
        QVERIFY(reply.has_value());
        QCOMPARE(reply->answered(), taken);
        if (taken) {
            QVERIFY(reply->text.contains(u"mapname\\mp_x"_s));
        } else {
            // What was refused is not lost: the pane shows it with the note for late answers, in
            // spite of the capture.
            QVERIFY2(pane.contains(RconLink::lateNote()), qPrintable(pane));
        }
        // A fresh word for each query.
        const QList<UdpResponder::Received>& sent = server.received();
        // Two requests come from the row that has a query before the one under test; elsewhere
        // there may be nothing to compare.
        if (sent.size() == 2) {
            QVERIFY(sent.at(0).bytes != sent.at(1).bytes);
        }
    }

    void queryAnswerIsNoCommandsAnswer()
    {
        // A query's answer that comes after the query gave up on it, while a
        // console command waits: shown as late, never taken for the command's.
        UdpResponder server;
        // The query's answer goes out at once and the console answer 150 ms later, so the wrong
        // one reaches the waiting command first.
        server.setHandler([&](const QByteArray&) -> QList<QByteArray> {
            server.sendToPeer(QByteArray(4, '\xff') + "statusResponse\n\\mapname\\mp_x\n");
            QTimer::singleShot(static_cast<int>(m_clock.toRealMs(150)), &server,
                               [&server] { server.sendToPeer(kHeader + "sv_hostname x\n"); });
            return {};
        });
        RconLink link(m_dialogs, m_clock);
        QString pane;
        connect(&link, &RconLink::outputText, &link, [&pane](const QString& t) { pane += t; });
        openTowards(link, server);
        const RaisedFlag capture = link.capturing();
        const auto reply = OnLine::run(link, [&link] { return link.sendinfo(u"dvarlist sv_*"_s); });
        QVERIFY(reply && reply->answered());
        // None of the statusResponse text is in the reply, and the command still waited for its
        // own answer.
        QCOMPARE(reply->text, u"sv_hostname x\n"_s);
        QVERIFY2(pane.contains(RconLink::lateNote()), qPrintable(pane));
    }

    void answerInPiecesIsCollectedWholeBeforeTheSendReturns()
    {
        // The pieces of one answer, a little apart: the wait ends only once the
        // answer has gone quiet.
        UdpResponder server;
        server.setHandler([&server, this](const QByteArray&) -> QList<QByteArray> {
            for (int piece = 1; piece <= 3; ++piece) {
                // The pieces leave at 120, 240 and 360 ms of the link's clock. The quiet that ends
                // an answer has to be longer than the 120 ms between them, or the reply would end
                // after the first.
                QTimer::singleShot(
                    static_cast<int>(m_clock.toRealMs(piece * 120)), &server, [&server, piece] {
                        server.sendToPeer(kHeader + "piece " + QByteArray::number(piece) + "\n");
                    });
            }
            return {};
        });
        RconLink link(m_dialogs, m_clock);
        openTowards(link, server);
        const RaisedFlag capture = link.capturing();
        const std::optional<RconLink::Reply> reply =
            OnLine::run(link, [&link] { return link.sendinfo(u"dvarlist scr_*"_s, true); });
        QVERIFY(reply.has_value());
        QCOMPARE(reply->outcome, RconLink::Outcome::Answered);
        QCOMPARE(reply->text, u"piece 1\npiece 2\npiece 3\n"_s);
        // The answer ended because it went quiet, not because a limit cut it off.
        QVERIFY(!reply->cut);
    }

    void commandOfTheGamesLimitIsRefused_data()
    {
        QTest::addColumn<int>("length");
        QTest::addColumn<bool>("sent");
        QTest::newRow("1023 bytes go") << 1023 << true;
        QTest::newRow("1024 bytes are refused") << 1024 << false;
        QTest::newRow("far too long") << 5000 << false;
    }
    // The rows lie on both sides of the limit: 1023 bytes are the longest command that is sent,
    // and 1024 are refused whole instead of being shortened.
    void commandOfTheGamesLimitIsRefused()
    {
        QFETCH(int, length);
        QFETCH(bool, sent);
        UdpResponder server;
        FakeWireLink link(m_dialogs, m_clock);
        openTowards(link, server);
        if (!sent) {
            m_dialogs.expect(u"Command too long"_s);
        }
        // "say " takes four characters, so the x's fill up the command to exactly the length asked
        // for.
        const QString command = u"say "_s + QString(length - 4, u'x');
        const std::optional<RconLink::Reply> reply =
            OnLine::run(link, [&link, command] { return link.sendOnce(command, true); });
        QVERIFY(reply.has_value());
        const RconLink::Outcome outcome = reply->outcome;
        // The responder has no handler, so a command that does go out ends without an answer.
        // TooLong is given before any send, as the count below shows.
        QCOMPARE(outcome, sent ? RconLink::Outcome::NoAnswer : RconLink::Outcome::TooLong);
        QCOMPARE(link.sent.size(), sent ? 1 : 0);
        // The box that was expected has really come; cleanup() looks only for boxes that nobody
        // expected.
        QCOMPARE(m_dialogs.pending(), 0);
    }

    void lineBreaksNeverReachTheWire()
    {
        UdpResponder server;
        FakeWireLink link(m_dialogs, m_clock);
        openTowards(link, server);
        const QString command = u"say one\nquit\r"_s + QChar(0) + u"x"_s;
        QVERIFY(OnLine::run(link, [&link, command] { return link.sendOnce(command, true); }));
        QCOMPARE(link.sent.size(), 1);
        // Line feed, carriage return and the zero character are taken out and nothing is put in
        // their place, so "one", "quit" and "x" run together. The server sees one say, and "quit"
        // cannot become a command of its own.
        QVERIFY(link.sent.constFirst().endsWith("say onequitx"));
    }

    void waitStartsAtTheRoundedSecond_data()
    {
        QTest::addColumn<qint64>("startMs");
        QTest::addColumn<qint64>("endMs");
        // A wait counts from the nearest whole second. From .6 that is :01, so one second more
        // ends it at :02, after 1.4 seconds; from .4 it is :00, and the wait ends at :01, after
        // 0.6 seconds.
        QTest::newRow("12:00:00.6 ends at :02") << qint64(43'200'600) << qint64(43'202'000);
        QTest::newRow("12:00:00.4 ends at :01") << qint64(43'200'400) << qint64(43'201'000);
    }
    void waitStartsAtTheRoundedSecond()
    {
        QFETCH(qint64, startMs);
        QFETCH(qint64, endMs);
        ScaledClock clock(5.0, startMs);
        FakeWireLink link(m_dialogs, clock);
        // Waiting needs no open socket, so no server is set up.
        QVERIFY(OnLine::run(link, [&link] { return link.WaitSeconds(1); }));
        const qint64 now = clock.nowMs();
        // The margin of 400 ms allows for timers that fire late and is still less than a second,
        // so an end at the next whole second would fail.
        QVERIFY2(now >= endMs && now < endMs + 400, qPrintable(QString::number(now)));
    }

    // Shutting down while an operation waits: the wait that is running ends
    // then, not at its deadline, and the ones after it do not start.
    void abandonEndsTheRunningWait()
    {
        FakeWireLink link(m_dialogs, m_clock);
        const qint64 start = m_clock.nowMs();
        // Fires once the event loop runs, so that waits are abandoned with the operation already
        // under way.
        QTimer::singleShot(0, &link, [&link] { link.abandonWaits(); });
        std::optional<Exchange::Ended> how;
        connect(&link.exchange(), &Exchange::operationEnded, this,
                [&how](const QString&, const QString&, Exchange::Ended ended) { how = ended; });
        bool secondStarted = false;
        OnLine::run(link, [&link, &secondStarted]() -> QCoro::Task<void> {
            co_await link.WaitSeconds(60);
            secondStarted = true;
            co_await link.WaitSeconds(60);
        });
        QCOMPARE(how, std::optional(Exchange::Ended::Cancelled));
        // The operation is not resumed after the wait that was given up: the line behind it never
        // runs, and so the second wait does not begin either.
        QVERIFY(!secondStarted);
        // By the link's clock the first wait alone would last about 60 seconds, so less than 10
        // shows that it was broken off.
        QVERIFY2(m_clock.nowMs() - start < 10'000,
                 qPrintable(QString::number(m_clock.nowMs() - start)));
    }
};

// Runs on a QCoreApplication, without a GUI: sockets and timers need an event loop but no window,
// and the boxes are scripted.
QTEST_GUILESS_MAIN(TestArrival)
#include "tst_arrival.moc"
