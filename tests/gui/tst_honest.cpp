// The window against the practice server, one command slow or lost at a time:
// an answer is taken only where it is its own command's, what acts is logged
// as done only once it is seen, and nothing asked for vanishes.
#include "gui/WindowFixture.h"
#include "players/PlayerGrid.h"
#include "practice-server/PracticeServer.h"
#include "ui/main/MainOutputs.h"
#include "ui/messages/MessagesTab.h"
#include "ui/players/PlayersTab.h"
#include "ui/toolkit/FlexGrid.h"
#include "ui/toolkit/PasswordBox.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

using namespace Qt::StringLiterals;

class TestHonest : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<WindowFixture> f;
    std::unique_ptr<PracticeServer> practice;

    void connectToPractice()
    {
        PracticeOptions options;
        options.clock = &f->clock;
        options.simulate = false;
        options.loadSeconds = 0.2;
        practice = std::make_unique<PracticeServer>(options);
        QVERIFY(practice->listen(QHostAddress(QHostAddress::LocalHost), 0));
        f->find<QComboBox>(u"comserver"_s)->setEditText(u"127.0.0.1"_s);
        f->find<QComboBox>(u"comport"_s)->setEditText(QString::number(practice->port()));
        f->find<PasswordBox>(u"txtPWD"_s)->setText(u"practice"_s);
        f->find<QPushButton>(u"cmdconnect"_s)->click();
        f->settle();
        QVERIFY(f->state().connected());
    }
    FlexGrid* grid() const { return f->window->players().msfplayers(); }
    // Populate, then the row of `slot` highlighted.
    void listAndChoose(const QString& slot)
    {
        f->find<QPushButton>(u"cmdplypop"_s)->click();
        f->settle();
        for (int r = 1; r < grid()->gridRows(); ++r) {
            if (grid()->gridText(r, PlayerGrid::Num) == slot) {
                grid()->setGridRow(r);
                return;
            }
        }
        QFAIL(qPrintable(u"slot "_s + slot + u" is not listed"_s));
    }
    QStringList slots() const
    {
        QStringList nums;
        for (int r = 1; r < grid()->gridRows(); ++r) {
            nums.append(grid()->gridText(r, PlayerGrid::Num));
        }
        return nums;
    }
    // The message log, oldest first, without the time stamps.
    QStringList log() const
    {
        auto* outputs = dynamic_cast<MainOutputs*>(&f->outputs());
        QStringList lines;
        const QStringList shown = outputs->messageLines();
        for (auto it = shown.crbegin(); it != shown.crend(); ++it) {
            lines.append(it->section(u' ', 2));
        }
        return lines;
    }
    bool logHas(const QString& part) const
    {
        const QStringList lines = log();
        return std::any_of(lines.cbegin(), lines.cend(),
                           [&part](const QString& line) { return line.contains(part); });
    }
    int ran(const QByteArray& start) const
    {
        const QList<QByteArray>& all = practice->ranCommands();
        return static_cast<int>(
            std::count_if(all.cbegin(), all.cend(),
                          [&start](const QByteArray& c) { return c.startsWith(start); }));
    }

private Q_SLOTS:
    void init()
    {
        f = std::make_unique<WindowFixture>();
        f->state().changeOptions([&](Options& o) { o.clearrconnew = false; });
        f->state().changeOptions([&](Options& o) { o.clearmessnew = false; });
        f->dialogs.allow(u"Slow Server Response"_s);
    }
    void cleanup()
    {
        f->verifyNoUnexpectedBoxes();
        f.reset();
        practice.reset();
    }

    // The slot check's "status" answered past its 3 s and asked again; the
    // kick after it lost on the way: the copy's table, come during the kick's
    // wait, is not the kick's answer. Nothing says he was kicked; his row stays.
    void lateTableIsNotTheAnswerOfALostKick()
    {
        connectToPractice();
        listAndChoose(u"2"_s);
        const QStringList before = slots();
        practice->setAnswerDelay("status", 3050);
        practice->swallowNext("clientkick");
        f->dialogs.allow(u"No response"_s);
        f->find<QPushButton>(u"cmdplykick"_s)->click();
        f->settle();
        QCOMPARE(ran("clientkick"), 0);
        QVERIFY(f->dialogs.titles().contains(u"No response"_s));
        QVERIFY2(!logHas(u"Kicked"_s) && !logHas(u"answered the kick"_s),
                 qPrintable(log().join(u'\n')));
        QCOMPARE(slots(), before);
        QVERIFY(practice->players().find(2));
        // The copy's table came, and was shown as late.
        QTRY_VERIFY_WITH_TIMEOUT(f->pane().contains(RconLink::lateNote().trimmed()), 10'000);
    }

    // Get Status answered late, then a one-off message lost on the way: the
    // table is not the message's answer, and the log never says it went out.
    void lateTableIsNotTheAnswerOfALostMessage()
    {
        connectToPractice();
        practice->setAnswerDelay("status", 3050);
        practice->swallowNext("say");
        f->dialogs.expectInput(u"stale one"_s);
        f->find<QPushButton>(u"cmdstatus"_s)->click();
        f->window->messages().cmdmessage_Click();
        f->settle();
        QCOMPARE(ran("say"), 0);
        QVERIFY2(!logHas(u"Message to server"_s), qPrintable(log().join(u'\n')));
        QVERIFY2(logHas(u"may or may not have done it"_s), qPrintable(log().join(u'\n')));
    }

    // A kick the server answers with its kick line is said done once the
    // next list shows the player gone; till then the log says not yet seen.
    void kickIsDoneOnceTheListShowsIt_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QByteArray>("command");
        QTest::addColumn<QString>("done");
        QTest::newRow("kick") << u"cmdplykick"_s << QByteArray("clientkick 2")
                              << u"Player Kicked >"_s;
        QTest::newRow("ban") << u"cmdplyban"_s << QByteArray("banclient 2")
                             << u"Player banned and kicked ["_s;
        QTest::newRow("temp ban") << u"cmdtempban"_s << QByteArray("tempbanclient 2")
                                  << u"Player temporary banned and kicked ["_s;
    }
    void kickIsDoneOnceTheListShowsIt()
    {
        QFETCH(QString, button);
        QFETCH(QByteArray, command);
        QFETCH(QString, done);
        connectToPractice();
        listAndChoose(u"2"_s);
        // A slow answer to the kick: it is still the kick's.
        practice->setAnswerDelay(command, 2000);
        f->find<QPushButton>(button)->click();
        f->settle();
        QCOMPARE(ran(command), 1);
        QVERIFY2(log().constLast().contains(u"not yet seen"_s), qPrintable(log().join(u'\n')));
        QVERIFY(!logHas(done));
        f->find<QPushButton>(u"cmdplypop"_s)->click();
        f->settle();
        QVERIFY2(log().constLast().startsWith(done), qPrintable(log().join(u'\n')));
        QVERIFY(!slots().contains(u"2"_s) ||
                practice->players().find(2)->state == PracticePlayer::State::Zombie);
    }
    // A kick of the player now in a slot, asked for while the kick of the one
    // who held it before waits its turn, is another request: it waits its
    // turn too. The first finds the slot changed hands and sends nothing; the
    // second kicks the player clicked.
    void kickOfTheSlotsNewHolderWaitsItsTurn()
    {
        connectToPractice();
        listAndChoose(u"2"_s);
        const QString before = grid()->gridText(grid()->gridRow(), PlayerGrid::Player);
        // A slow Get Status holds the line; a refill and a kick of slot 2 as
        // listed wait behind it, and the server gives slot 2 to someone else.
        practice->setAnswerDelay("status", 1500);
        f->find<QPushButton>(u"cmdstatus"_s)->click();
        f->find<QPushButton>(u"cmdplypop"_s)->click();
        f->find<QPushButton>(u"cmdplykick"_s)->click();
        QCOMPARE(f->link().exchange().waiting().size(), 2);
        PracticePlayer* two = practice->players().find(2);
        QVERIFY(two);
        two->name = "Medic!";
        two->guid = 310558;
        f->dialogs.expect(u"Player changed"_s);
        // The refill shows Medic! in slot 2 while the first kick waits.
        int medic = -1;
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                for (int r = 1; r < grid()->gridRows(); ++r) {
                    if (grid()->gridText(r, PlayerGrid::Player).contains(u"Medic!"_s)) {
                        medic = r;
                        return true;
                    }
                }
                return false;
            }(),
            10'000);
        QCOMPARE(grid()->gridText(medic, PlayerGrid::Num), u"2"_s);
        QVERIFY(f->link().exchange().holds(u"player-0-2-227901-"_s + before));
        grid()->setGridRow(medic);
        f->find<QPushButton>(u"cmdplykick"_s)->click();
        QVERIFY(f->link().exchange().holds(u"player-0-2-310558-Medic!^7"_s));
        f->settle();
        QCOMPARE(f->dialogs.pending(), 0);
        QCOMPARE(ran("clientkick 2"), 1);
        QVERIFY2(logHas(u"answered the kick of >Medic!"_s), qPrintable(log().join(u'\n')));
    }
    // A Server Send of other values, asked while the first waits, is another
    // request: both go out, in order, and the server ends with the second.
    void otherValuesAreAnotherSend()
    {
        connectToPractice();
        f->find<QPushButton>(u"cmdservpop"_s)->click();
        f->settle();
        practice->setAnswerDelay("sv_maxclients", 1000);
        f->dialogs.allow(u"Send to Server?"_s);
        auto* maxClients = f->find<QLineEdit>(u"txtmaxclients"_s);
        maxClients->setText(u"18"_s);
        f->find<QPushButton>(u"cmdservsetbasics"_s)->click();
        maxClients->setText(u"20"_s);
        f->find<QPushButton>(u"cmdservsetbasics"_s)->click();
        QCOMPARE(f->link().exchange().waiting().size(), 1);
        f->settle();
        QCOMPARE(ran("sv_maxclients 18"), 1);
        QCOMPARE(ran("sv_maxclients 20"), 1);
        QCOMPARE(practice->dvars().value("sv_maxclients"), QByteArray("20"));
        // The same values again are the same request: it runs once, and says so.
        maxClients->setText(u"16"_s);
        f->find<QPushButton>(u"cmdservsetbasics"_s)->click();
        f->find<QPushButton>(u"cmdservsetbasics"_s)->click();
        QCOMPARE(f->link().exchange().waiting().size(), 0);
        f->settle();
        QCOMPARE(ran("sv_maxclients 16"), 1);
    }
};

QTEST_MAIN(TestHonest)
#include "tst_honest.moc"
