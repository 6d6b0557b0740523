// A flood of datagrams from the server's address and from a stranger: nothing of
// the stranger's gets in, the window keeps handling events, and memory stays
// bounded by what the program holds.
#include "gui/WindowFixture.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTimer>

#include <atomic>
#include <thread>

using namespace Qt::StringLiterals;

#if defined(__SANITIZE_ADDRESS__)
#define TM_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TM_ADDRESS_SANITIZER 1
#endif
#endif
#ifndef TM_ADDRESS_SANITIZER
#define TM_ADDRESS_SANITIZER 0
#endif

namespace {

qint64 residentKb()
{
    QFile status(u"/proc/self/status"_s);
    if (!status.open(QIODevice::ReadOnly)) {
        return 0;
    }
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:")) {
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
        }
    }
    return 0;
}

// Sends `count` datagrams from a fresh socket bound to `from`; every 100th is 64 KiB.
void flood(const QHostAddress& from, quint16 fromPort, quint16 target, int count,
           const QByteArray& marker)
{
    QUdpSocket socket;
    socket.bind(from, fromPort, QAbstractSocket::ShareAddress | QAbstractSocket::ReuseAddressHint);
    const QByteArray header = QByteArray(4, '\xff') + "print\n";
    for (int i = 0; i < count; ++i) {
        QByteArray body = marker + QByteArray::number(i) + '\n';
        if (i % 100 == 0) {
            body += QByteArray(65000 - body.size() - header.size(), 'z');
        } else if (i % 7 == 0) {
            static const char garbage[] = "\x00\x01\xfe garbage \xff\xff\xff\xffprint\n";
            body += QByteArray(garbage, sizeof garbage - 1);
        }
        socket.writeDatagram(header + body, QHostAddress::LocalHost, target);
    }
}

} // namespace

class TestFlood : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void floodFromServerAndStranger()
    {
        WindowFixture f;
        f.openTowardsServer();
        f.dialogs.allow(u"Truncated data"_s);
        const quint16 target = f.link().localPort();
        const quint16 serverPort = f.server.port();
        // The server's own socket must not read the flood's echoes: it sends only.
        const qint64 before = residentKb();

        int ticks = 0;
        QTimer ticker;
        connect(&ticker, &QTimer::timeout, this, [&ticks] { ++ticks; });
        ticker.start(5);

        std::atomic<bool> done{false};
        std::thread senders([&] {
            std::thread stranger(flood, QHostAddress(u"127.0.0.2"_s), serverPort, target, 10'000,
                                 QByteArray("STRANGER "));
            std::thread spoofedPort(flood, QHostAddress(QHostAddress::LocalHost), 0, target, 2'000,
                                    QByteArray("OTHERPORT "));
            stranger.join();
            spoofedPort.join();
            done = true;
        });
        // Meanwhile the real server floods from its own address and port.
        const QByteArray header = QByteArray(4, '\xff') + "print\n";
        for (int i = 0; i < 10'000; ++i) {
            QByteArray body = "SERVER " + QByteArray::number(i) + '\n';
            if (i % 100 == 0) {
                body += QByteArray(65000 - body.size() - header.size(), 's');
            }
            f.server.sendToPeerFrom(header + body, target);
            if (i % 50 == 0) {
                QCoreApplication::processEvents();
            }
        }
        QElapsedTimer wait;
        wait.start();
        while (!done && wait.elapsed() < 30'000) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        }
        senders.join();
        QTest::qWait(300);
        ticker.stop();

        QVERIFY(done);
        // No command waited: the server's datagrams are shown as late answers.
        QVERIFY(!f.pane().contains(u"STRANGER"_s));
        QVERIFY(!f.pane().contains(u"OTHERPORT"_s));
        QVERIFY(f.pane().contains(RconLink::lateNote().trimmed()));
        QVERIFY(f.pane().contains(u"SERVER "_s));
        QVERIFY2(ticks > 10, qPrintable(QString::number(ticks)));

        // Then more from the server than the reply buffer and the pane keep.
        bool burstDone = false;
        connect(&f.link(), &RconLink::outputText, this, [&burstDone](const QString& text) {
            if (text.contains(u"BURST END"_s)) {
                burstDone = true;
            }
        });
        QByteArray chunk = header;
        while (chunk.size() < 8000) {
            chunk += QByteArray(79, 'b') + '\n';
        }
        const qsizetype burst = RconLink::ReplyBufferLimit / 8000 + 100;
        for (qsizetype i = 0; i < burst; ++i) {
            f.server.sendToPeerFrom(chunk, target);
            if (i % 20 == 0) {
                QCoreApplication::processEvents();
            }
        }
        f.server.sendToPeerFrom(header + "BURST END\n", target);
        QTRY_VERIFY_WITH_TIMEOUT(burstDone, 30'000);

        const qsizetype paneChars = f.pane().size();
        const qint64 grownKb = residentKb() - before;
        // At most what the link and the pane may keep: UTF-16 with a string's
        // room to grow, a text document at about 8 bytes a character, and the
        // program's own working room.
        const qint64 boundKb =
            (RconLink::ReplyBufferLimit * 2 * 2 + RconLink::PaneKeepChars * 8) / 1024 + 64 * 1024;
        qInfo("resident memory grew %lld KiB (bound %lld KiB); pane %lld characters", grownKb,
              boundKb, static_cast<long long>(paneChars));
#if !TM_ADDRESS_SANITIZER
        // (AddressSanitizer keeps freed memory in quarantine, so only plain builds measure.)
        QVERIFY2(grownKb < boundKb,
                 qPrintable(u"grew %1 KiB, bound %2 KiB"_s.arg(grownKb).arg(boundKb)));
#endif
        // The pane keeps its newest text; one append may go past until it is trimmed.
        QVERIFY2(paneChars <= RconLink::PaneKeepChars + 2 * RconLink::ReceiveBufferSize,
                 qPrintable(QString::number(paneChars)));

        // And the exchange still works afterwards.
        f.server.setHandler([](const QByteArray&) {
            return QList<QByteArray>{UdpResponder::print("still here\n")};
        });
        const RaisedFlag capture = f.link().capturing();
        const auto reply =
            OnLine::run(f.link(), [&f] { return f.link().sendinfo(u"status"_s, true); });
        QVERIFY(reply);
        QCOMPARE(reply->collapsed(), u"still here\n"_s);
        f.verifyNoUnexpectedBoxes();
    }
};

QTEST_MAIN(TestFlood)
#include "tst_flood.moc"
