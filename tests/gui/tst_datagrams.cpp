// The datagrams of the rcon exchange as the window sends and reads them,
// against a responder on loopback.
#include "gui/WindowFixture.h"

#include <QElapsedTimer>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace {

QList<QByteArray> answer(const QByteArray& text)
{
    return {UdpResponder::print(text)};
}

} // namespace

class TestDatagrams : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<WindowFixture> f;

    // One command as an operation of the window's line, its boxes shown.
    RconLink::Reply send(const QString& command, bool quiet, bool once = false)
    {
        RconLink& link = f->link();
        const std::optional<RconLink::Reply> reply =
            OnLine::run(link, [&link, command, quiet, once] {
                return once ? link.sendOnce(command, quiet) : link.sendinfo(command, quiet);
            });
        if (!reply) {
            QTest::qFail("the operation did not finish", __FILE__, __LINE__);
            return {};
        }
        return *reply;
    }

private Q_SLOTS:
    void init()
    {
        f = std::make_unique<WindowFixture>();
        f->openTowardsServer();
    }
    void cleanup()
    {
        f->verifyNoUnexpectedBoxes();
        f.reset();
    }

    // The echo of the command stands above its answer, as in a console.
    void sentLineThenTheThreeDatagramAnswerAsOneText()
    {
        f->server.setHandler([](const QByteArray&) {
            return QList<QByteArray>{UdpResponder::print("line one\nline t"),
                                     UdpResponder::print("wo\nline three"),
                                     UdpResponder::print("\n")};
        });
        const RconLink::Reply reply = send(u"serverinfo"_s, false);
        QCOMPARE(reply.text, u"line one\nline two\nline three\n"_s);
        const QStringList lines = f->pane().split(u'\n');
        QVERIFY2(lines.at(0).startsWith(u">>RCON sent ["_s), qPrintable(lines.at(0)));
        QVERIFY(lines.at(0).endsWith(u"] "_s + QChar(24) + u"serverinfo"_s + QChar(24)));
        QCOMPARE(lines.mid(1, 3), (QStringList{u"line one"_s, u"line two"_s, u"line three"_s}));
        QCOMPARE(f->pane().count(u">>RCON sent"_s), 1);
    }

    // "sec" may be the start of the password cut off by the end of a datagram,
    // so the pane holds it back; once nothing more has come it shows after all.
    void heldEndOfAnAnswerShowsWhenNoMoreComes()
    {
        f->server.setHandler([](const QByteArray&) { return answer("word sec"); });
        QCOMPARE(send(u"status"_s, true).text, u"word sec"_s);
        QTRY_COMPARE(f->pane(), u"word sec"_s);
    }

    void quietModeLeavesOutTheSentLine()
    {
        f->server.setHandler([](const QByteArray&) { return answer("x\n"); });
        send(u"status"_s, true);
        QVERIFY(!f->pane().contains(u">>RCON sent"_s));
        QCOMPARE(f->pane(), u"x\n"_s);
    }

    void captureModeCollectsWithoutShowing()
    {
        f->server.setHandler([](const QByteArray&) { return answer("  0  12   48 Ace\n"); });
        const RconLink::Reply reply = [this] {
            const RaisedFlag capture = f->link().capturing();
            return send(u"status"_s, true);
        }();
        QCOMPARE(reply.collapsed(), u" 0 12 48 Ace\n"_s);
        // The text itself keeps the blanks the server sent.
        QCOMPARE(reply.text, u"  0  12   48 Ace\n"_s);
        QVERIFY(f->pane().isEmpty());
    }

    void headerOnlyDatagramStillCounts()
    {
        f->server.setHandler([](const QByteArray&) { return answer(QByteArray()); });
        const RconLink::Reply reply = send(u"say hi"_s, true);
        QVERIFY(reply.answered());
        QVERIFY(reply.text.isEmpty());
        QCOMPARE(f->server.received().size(), 1);
    }

    void foreignSenderNeverReachesTheBuffer()
    {
        QUdpSocket stranger;
        QVERIFY(stranger.bind(QHostAddress::LocalHost, 0));
        const quint16 target = f->link().localPort();
        f->server.setHandler([&](const QByteArray&) {
            stranger.writeDatagram(UdpResponder::print("spoofed\n"), QHostAddress::LocalHost,
                                   target);
            return QList<QByteArray>{};
        });
        QTimer::singleShot(200, &f->server,
                           [&] { f->server.sendToPeer(UdpResponder::print("real\n")); });
        const RaisedFlag capture = f->link().capturing();
        const RconLink::Reply reply = send(u"status"_s, true);
        QVERIFY(reply.answered());
        QCOMPARE(reply.collapsed(), u"real\n"_s);
    }

    void silentServerGetsFiveDatagramsAndOneBox()
    {
        f->dialogs.expect(u"No response"_s);
        const RconLink::Reply reply = send(u"status"_s, false);
        QCOMPARE(f->server.received().size(), 5);
        for (int i = 1; i < 5; ++i) {
            QCOMPARE(f->server.received()[i].bytes, f->server.received()[0].bytes);
            const qint64 gap = f->clockGap(i - 1, i);
            QVERIFY2(gap > 2400 && gap < 3700, qPrintable(QString::number(gap)));
        }
        QCOMPARE(f->dialogs.boxes().size(), 1);
        const ScriptedDialogs::Box box = f->dialogs.boxes().constFirst();
        QCOMPARE(box.text,
                 u"No response from server in 15 seconds\r\nCould be server loading map! or \r\n"
                 u"Fragmented UDP packets which routers do not pass on\r\nTry again..."_s);
        QCOMPARE(box.icon, DialogService::Icon::Exclamation);
        QVERIFY(!reply.answered());
        QVERIFY(reply.text.isEmpty());
    }

    // A command that acts is never sent twice: a map load goes once, and an
    // answer that does not come within the load limit is told as unknown.
    void mapLoadIsSentOnceAndAwaitedToItsLimit()
    {
        f->dialogs.expect(u"No response"_s);
        const qint64 start = f->clock.nowMs();
        const RconLink::Reply reply = send(u"map mp_toujane"_s, true);
        const qint64 took = f->clock.nowMs() - start;
        QVERIFY2(took >= RconLink::LoadLimitMs && took < RconLink::LoadLimitMs + 2000,
                 qPrintable(QString::number(took)));
        QCOMPARE(reply.outcome, RconLink::Outcome::NoAnswer);
        QCOMPARE(f->server.received().size(), 1);
        QCOMPARE(f->dialogs.boxes().constFirst().text,
                 RconLink::didNotAnswer(u"map mp_toujane"_s, true));
    }

    void typedFormIsSentOnceWithoutABox()
    {
        const qint64 start = f->clock.nowMs();
        const RconLink::Reply reply = send(u"status"_s, true, true);
        QVERIFY(f->clock.nowMs() - start >= RconLink::OnceWaitMs);
        QCOMPARE(reply.outcome, RconLink::Outcome::NoAnswer);
        QCOMPARE(f->server.received().size(), 1);
        QVERIFY(f->dialogs.boxes().isEmpty());
    }

    void passwordIsReadAtEachAttempt()
    {
        auto* pwd = f->find<QLineEdit>(u"txtPWD"_s);
        int seen = 0;
        f->server.setHandler([&](const QByteArray& request) {
            ++seen;
            if (seen == 1) {
                QTimer::singleShot(10, pwd, [pwd] { pwd->setText(u"changed"_s); });
                return QList<QByteArray>{};
            }
            return UdpResponder::password(request) == "changed" ? answer("ok\n")
                                                                : QList<QByteArray>{};
        });
        const RconLink::Reply reply = send(u"status"_s, true);
        QCOMPARE(f->server.received().size(), 2);
        QCOMPARE(UdpResponder::password(f->server.received()[0].bytes), QByteArray("secret"));
        QCOMPARE(UdpResponder::password(f->server.received()[1].bytes), QByteArray("changed"));
        QVERIFY(reply.answered());
    }

    void lateAnswerToAnEarlierAttemptCounts()
    {
        int seen = 0;
        f->server.setHandler([&](const QByteArray&) {
            if (++seen == 1) {
                // Answer the first attempt only after the second one is on its way.
                QTimer::singleShot(static_cast<int>(3500 / WindowFixture::Speed), &f->server,
                                   [this] { f->server.sendToPeer(UdpResponder::print("late\n")); });
            }
            return QList<QByteArray>{};
        });
        const RconLink::Reply reply = send(u"status"_s, true);
        QVERIFY(reply.answered());
        QCOMPARE(f->server.received().size(), 2);
        QCOMPARE(reply.text, u"late\n"_s);
    }

    void oversizedDatagramIsCutAndTold()
    {
        f->server.setHandler([](const QByteArray&) { return answer(QByteArray(30000, 'y')); });
        f->dialogs.expect(u"Truncated data"_s);
        const RaisedFlag capture = f->link().capturing();
        const RconLink::Reply reply = send(u"dvarlist"_s, true);
        QCOMPARE(reply.text.size(), 8192 - 10);
        QCOMPARE(f->dialogs.titles(), QStringList{u"Truncated data"_s});
    }

    // Commands go out at the pacing interval, not one a second: an answer that
    // comes during a wait ends it, and the next command only keeps the spacing.
    void answerEndsTheWaitAtOnce()
    {
        f->server.setHandler([](const QByteArray&) { return answer("ok\n"); });
        const qint64 start = f->clock.nowMs();
        for (int i = 0; i < 4; ++i) {
            QVERIFY(send(u"status"_s, true).answered());
        }
        const qint64 took = f->clock.nowMs() - start;
        QVERIFY2(took < 3 * RconLink::SendSpacingMs + RconLink::ReplySettleMs + 400,
                 qPrintable(QString::number(took)));
        for (int i = 1; i < 4; ++i) {
            const qint64 gap = f->clockGap(i - 1, i);
            QVERIFY2(gap >= RconLink::SendSpacingMs - 40, qPrintable(QString::number(gap)));
        }
    }

    void rconDatagramsStayHalfASecondApart()
    {
        f->server.setHandler([](const QByteArray&) { return answer("ok\n"); });
        send(u"status"_s, true);
        send(u"serverinfo"_s, true);
        send(u"say x"_s, true, true);
        QTRY_COMPARE(f->server.received().size(), 3);
        for (int i = 1; i < 3; ++i) {
            const qint64 gap = f->clockGap(i - 1, i);
            QVERIFY2(gap >= 450, qPrintable(QString::number(gap)));
        }
    }

    void timersRunDuringAWait()
    {
        bool ticked = false;
        QTimer::singleShot(20, f->window.get(), [&ticked] { ticked = true; });
        f->dialogs.expect(u"No response"_s);
        send(u"status"_s, true);
        QVERIFY(ticked);
    }
};

QTEST_MAIN(TestDatagrams)
#include "tst_datagrams.moc"
