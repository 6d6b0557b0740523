// The program against the practice server, in-process on a free loopback port,
// with the game's 500 ms throttle switched on.
#include "gui/WindowFixture.h"
#include "practice-server/PracticeServer.h"
#include "ui/misc/MiscTab.h"
#include "ui/toolkit/PasswordBox.h"
#include "ui/toolkit/Tag.h"

#include <QDir>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTemporaryDir>

using namespace Qt::StringLiterals;

// Runs the main window against a practice server in the same process and checks connecting,
// refusals, a long answer and quick successive commands. Each test gets a fresh window fixture
// first; start() then brings up the server on the fixture's clock, and connectWith() fills in the
// connection fields and clicks the button as a user would. The outcome is read from the button's
// tag, the main pane and the link.
class TestPractice : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<WindowFixture> f;
    std::unique_ptr<PracticeServer> practice;

    // Overwrites clock, simulate and loadSeconds whatever the caller passed, so a test can vary
    // just the other options. Port 0 lets the system pick a free port, which connectWith() reads
    // back from the server; start() must therefore run first.
    void start(PracticeOptions options = {})
    {
        options.clock = &f->clock;
        options.simulate = false;
        options.loadSeconds = 0.2;
        practice = std::make_unique<PracticeServer>(options);
        QVERIFY(practice->listen(QHostAddress(QHostAddress::LocalHost), 0));
    }
    void connectWith(const QString& password)
    {
        f->find<QComboBox>(u"comserver"_s)->setEditText(u"127.0.0.1"_s);
        f->find<QComboBox>(u"comport"_s)->setEditText(QString::number(practice->port()));
        f->find<PasswordBox>(u"txtPWD"_s)->setText(password);
        f->find<QPushButton>(u"cmdconnect"_s)->click();
        f->settle();
    }
    QString connectTag() const { return tagOf(f->find<QPushButton>(u"cmdconnect"_s)); }

private Q_SLOTS:
    void init()
    {
        f = std::make_unique<WindowFixture>();
        f->state().changeOptions([&](Options& o) { o.clearrconnew = false; });
        f->state().changeOptions([&](Options& o) { o.clearmessnew = false; });
    }
    void cleanup()
    {
        // A box that no test announced with expect() fails here, which is why the refusal tests
        // queue theirs before connecting.
        f->verifyNoUnexpectedBoxes();
        f.reset();
        practice.reset();
    }

    void connectReadsModeMapRotationAndFiles()
    {
        start();
        connectWith(u"practice"_s);
        QCOMPARE(connectTag(), u"YES"_s);
        // The expected mode, map and rotation come from the server's own dvars, so changing its
        // defaults doesn't break this test.
        const QString mode = QString::fromLatin1(practice->dvars().value("g_gametype"));
        const QString map = QString::fromLatin1(practice->dvars().value("mapname"));
        QVERIFY(f->pane().contains(u"Server running game mode ["_s + mode + u"] on map ["_s + map +
                                   u']'));
        QCOMPARE(f->window->misc().txtcurmaprot(0)->toPlainText(),
                 QString::fromLatin1(practice->dvars().value("sv_maprotation")));
        QVERIFY(f->window->misc().lstcfgs()->count() > 0);
        QVERIFY(f->window->misc().cmdcfgexec()->isEnabled());
    }

    void refusalsOfBothEngines_data()
    {
        QTest::addColumn<bool>("oldEngine");
        QTest::newRow("game") << false;
        QTest::newRow("older engine") << true;
    }
    void refusalsOfBothEngines()
    {
        QFETCH(bool, oldEngine);
        PracticeOptions options;
        options.oldEngineTexts = oldEngine;
        start(options);
        f->dialogs.expect(u"No connection"_s);
        connectWith(u"wrong"_s);
        QCOMPARE(connectTag(), u"NO"_s);
        QVERIFY(!f->link().isOpen());
    }

    void serverWithoutPasswordRefuses()
    {
        PracticeOptions options;
        // With the password cleared on the server, even a non-empty one from the client must be
        // refused.
        options.password.clear();
        start(options);
        f->dialogs.expect(u"No connection"_s);
        connectWith(u"anything"_s);
        QCOMPARE(connectTag(), u"NO"_s);
    }

    void longAnswerIsCollectedWhole()
    {
        start();
        connectWith(u"practice"_s);
        const auto answer = OnLine::run(f->link(), [this]() -> QCoro::Task<RconLink::Reply> {
            // The flag lives in the coroutine's frame, so it stays raised until the awaited answer
            // is complete.
            const RaisedFlag capture = f->link().capturing();
            co_return co_await f->link().sendinfo(u"dvarlist"_s, true);
        });
        QVERIFY(answer);
        const RconLink::Reply reply = *answer;
        // 20 * 1294 is 25880, so the text must be longer than that; on failure the real size is
        // printed.
        QVERIFY2(reply.text.size() > 20 * 1294, qPrintable(QString::number(reply.text.size())));
        QVERIFY(reply.text.contains(u"total dvars"_s));
        QVERIFY(!reply.cut);
    }

    void commandsInARowAllGetAnswers()
    {
        // The server drops an rcon datagram within 500 ms of the last; none may be lost.
        start();
        connectWith(u"practice"_s);
        for (const QString& cmd : {u"serverinfo"_s, u"status"_s, u"dvarlist g_gametype"_s}) {
            // Two things can go wrong: run() may yield no result, or the reply may count as
            // unanswered. Both fail, naming the command.
            const auto reply =
                OnLine::run(f->link(), [this, cmd] { return f->link().sendinfo(cmd, true); });
            QVERIFY2(reply && reply->answered(), qPrintable(cmd));
        }
    }
};

QTEST_MAIN(TestPractice)
#include "tst_practice.moc"
