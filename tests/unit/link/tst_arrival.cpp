// The arrival steps and the send framing of the exchange, on the link alone.
#include "common/Clock.h"
#include "link/RconLink.h"
#include "support/FakeWireLink.h"
#include "support/ScriptedDialogs.h"
#include "support/UdpResponder.h"

#include <QTest>
#include <QThread>

using namespace Qt::StringLiterals;

namespace {

const QByteArray kHeader = QByteArray(4, '\xff') + "print\n";

} // namespace

class TestArrival : public QObject
{
    Q_OBJECT

private:
    ScriptedDialogs m_dialogs;
    ScaledClock m_clock{20.0};

    void openTowards(FakeWireLink& link, UdpResponder& server)
    {
        QVERIFY(link.open(u"127.0.0.1"_s, server.port()).isEmpty());
    }

private Q_SLOTS:
    void cleanup()
    {
        QVERIFY2(m_dialogs.unexpected().isEmpty(), qPrintable(m_dialogs.unexpected().join(u'\n')));
        m_dialogs.reset();
    }

    void datagramText_data()
    {
        QTest::addColumn<bool>("capture");
        QTest::addColumn<QByteArray>("datagram");
        QTest::addColumn<QString>("buffer");
        QTest::newRow("normal: CR LF line ends")
            << false << kHeader + "map: mp_toujane\nnum score\n"
            << u"map: mp_toujane\r\nnum score\r\n"_s;
        QTest::newRow("capture: spaces collapsed, LF kept")
            << true << kHeader + "  0    12   48 Ace\n"
            << u" 0 12 48 Ace\n"_s;
        QTest::newRow("header only") << false << kHeader << QString();
        QTest::newRow("header removed everywhere")
            << true << kHeader + "a" + kHeader + "b" << u"ab"_s;
        QTest::newRow("other header stays")
            << true << QByteArray(4, '\xff') + "statusResponse\n\\a\\b\n"
            << QString(4, QChar(0xFF)) + u"statusResponse\n\\a\\b\n"_s;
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
        link.CaptureMode = capture;
        link.takeDatagram(datagram, QHostAddress::LocalHost, server.port());
        QCOMPARE(link.ReplyBuffer, buffer);
        QVERIFY(link.ReplyArrived);
        QCOMPARE(shown, capture ? QStringList() : QStringList{buffer});
    }

    void foreignSenderIsDropped_data()
    {
        QTest::addColumn<bool>("otherPort");
        QTest::newRow("same address, other port") << true;
        QTest::newRow("other address, same port") << false;
    }
    void foreignSenderIsDropped()
    {
        QFETCH(bool, otherPort);
        UdpResponder server;
        FakeWireLink link(m_dialogs, m_clock);
        openTowards(link, server);
        const QHostAddress from =
            otherPort ? QHostAddress(QHostAddress::LocalHost) : QHostAddress(u"127.0.0.2"_s);
        const quint16 port = otherPort ? quint16(server.port() + 1) : server.port();
        link.takeDatagram(kHeader + "spoofed", from, port);
        QVERIFY(link.ReplyBuffer.isEmpty());
        QVERIFY(!link.ReplyArrived);
    }

    void oversizedDatagramKeepsItsFirst8192Bytes()
    {
        UdpResponder server;
        FakeWireLink link(m_dialogs, m_clock);
        openTowards(link, server);
        link.CaptureMode = true;
        m_dialogs.expect(u"Truncated data"_s);
        link.takeDatagram(kHeader + QByteArray(20000, 'x'), QHostAddress::LocalHost, server.port());
        QCOMPARE(link.ReplyBuffer.size(), 8192 - kHeader.size());
        QCOMPARE(m_dialogs.boxes().constFirst().icon, DialogService::Icon::Information);
        QCOMPARE(m_dialogs.boxes().constFirst().text,
                 u"Data returned is to large for buffers\r\nTruncated after 8192 bytes\r\n"
                 u"I bet you did dvarlist ;)"_s);
    }

    void rconDatagramFraming()
    {
        UdpResponder server;
        FakeWireLink link(m_dialogs, m_clock);
        link.setPasswordSource([] { return u" pw "_s; });
        openTowards(link, server);
        link.SkipWait = true;
        link.sendinfo(u"say caf\u00E9"_s, true);
        QCOMPARE(link.sent.size(), 1);
        QCOMPARE(link.sent.constFirst(), QByteArray(4, '\xff') + "rcon  pw  say caf\xe9");
    }

    void replyDuringThePumpEndsWithoutWaiting()
    {
        // The peer answers from its own thread, as a real server would.
        QThread peerThread;
        auto* server = new UdpResponder;
        server->setHandler(
            [](const QByteArray&) { return QList<QByteArray>{UdpResponder::print("ok\n")}; });
        const quint16 port = server->port();
        server->moveToThread(&peerThread);
        connect(&peerThread, &QThread::finished, server, &QObject::deleteLater);
        peerThread.start();

        ScaledClock clock(1.0);
        FakeWireLink link(m_dialogs, clock);
        QVERIFY(link.open(u"127.0.0.1"_s, port).isEmpty());
        link.pauseAfterSendMs = 100;
        const qint64 start = clock.nowMs();
        link.sendinfo(u"status"_s, true);
        const qint64 took = clock.nowMs() - start;
        peerThread.quit();
        peerThread.wait();
        QVERIFY(link.ReplyArrived);
        QCOMPARE(link.ReplyBuffer, u"ok\r\n"_s);
        // No one-second wait ran: only the pause of the send itself.
        QVERIFY2(took < 500, qPrintable(QString::number(took)));
    }

    void queryFraming()
    {
        UdpResponder server;
        FakeWireLink link(m_dialogs, m_clock);
        openTowards(link, server);
        QVERIFY(link.sendQuery());
        QCOMPARE(link.sent.constFirst(), QByteArray(4, '\xff') + "getstatus");
        QCOMPARE(link.sent.constFirst().size(), 13);
    }

    void noRouteIsToldApart()
    {
        UdpResponder server;
        FakeWireLink link(m_dialogs, m_clock);
        openTowards(link, server);
        link.next = RconLink::SendResult::NoRoute;
        m_dialogs.expect(u"No Route"_s);
        link.sendinfo(u"status"_s, true);
        QVERIFY(link.NoRoute);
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
        link.SkipWait = true;
        QCOMPARE(link.sendinfo(u"status"_s, true), RconLink::Outcome::SendFailed);
        QCOMPARE(link.sent.size(), 1);
        QVERIFY(!link.NoRoute);
        QVERIFY(!link.ReplyArrived);
        // The flag was for that send alone, refused or not.
        QVERIFY(!link.SkipWait);
        QVERIFY(m_dialogs.boxes().isEmpty());
    }

    void closedSocketRefusesAndLowersSkipWait()
    {
        FakeWireLink link(m_dialogs, m_clock);
        link.SkipWait = true;
        m_dialogs.expect(u"Not connected"_s);
        QCOMPARE(link.sendinfo(u"status"_s), RconLink::Outcome::NotOpen);
        QVERIFY(link.SendFailed);
        QVERIFY(!link.SkipWait);
        QVERIFY(link.sent.isEmpty());
        QCOMPARE(m_dialogs.boxes().constFirst().text, u"Please connect to a server first!"_s);
    }

    void commandOfTheGamesLimitIsRefused_data()
    {
        QTest::addColumn<int>("length");
        QTest::addColumn<bool>("sent");
        QTest::newRow("1023 bytes go") << 1023 << true;
        QTest::newRow("1024 bytes are refused") << 1024 << false;
        QTest::newRow("far too long") << 5000 << false;
    }
    void commandOfTheGamesLimitIsRefused()
    {
        QFETCH(int, length);
        QFETCH(bool, sent);
        UdpResponder server;
        FakeWireLink link(m_dialogs, m_clock);
        openTowards(link, server);
        link.SkipWait = true;
        if (!sent) {
            m_dialogs.expect(u"Command too long"_s);
        }
        const RconLink::Outcome outcome =
            link.sendinfo(u"say "_s + QString(length - 4, u'x'), true);
        QCOMPARE(outcome, sent ? RconLink::Outcome::FireAndForget : RconLink::Outcome::TooLong);
        QCOMPARE(link.sent.size(), sent ? 1 : 0);
        QVERIFY(!link.SkipWait);
        QCOMPARE(m_dialogs.pending(), 0);
    }

    void lineBreaksNeverReachTheWire()
    {
        UdpResponder server;
        FakeWireLink link(m_dialogs, m_clock);
        openTowards(link, server);
        link.SkipWait = true;
        link.sendinfo(u"say one\nquit\r"_s + QChar(0) + u"x"_s, true);
        QCOMPARE(link.sent.size(), 1);
        QVERIFY(link.sent.constFirst().endsWith("say onequitx"));
    }

    void waitStartsAtTheRoundedSecond_data()
    {
        QTest::addColumn<qint64>("startMs");
        QTest::addColumn<qint64>("endMs");
        QTest::newRow("12:00:00.6 ends at :02") << qint64(43'200'600) << qint64(43'202'000);
        QTest::newRow("12:00:00.4 ends at :01") << qint64(43'200'400) << qint64(43'201'000);
    }
    void waitStartsAtTheRoundedSecond()
    {
        QFETCH(qint64, startMs);
        QFETCH(qint64, endMs);
        ScaledClock clock(5.0, startMs);
        FakeWireLink link(m_dialogs, clock);
        link.WaitSeconds(1);
        const qint64 now = clock.nowMs();
        QVERIFY2(now >= endMs && now < endMs + 400, qPrintable(QString::number(now)));
    }
};

QTEST_GUILESS_MAIN(TestArrival)
#include "tst_arrival.moc"
