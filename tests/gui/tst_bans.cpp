// The team's penalties in the window, against the practice server: the ban
// dialog and what the server does, Warn, the Bans window with its filters,
// Lift and a ban added by hand, and the team's bans kept at the next list read.
#include "gui/AdminWindow.h"

#include "bans/BanOperations.h"
#include "practice-server/PracticeServer.h"
#include "ui/bans/BanDialog.h"
#include "ui/bans/BansWindow.h"
#include "ui/events/EventsTab.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QTreeWidget>

using namespace Qt::StringLiterals;

// Drives a team admin's window against a practice server on this machine and checks a penalty at
// both ends: what the server then holds or ran, and what the team's book and the Bans window show.
// Most tests call start(), queue the reason or box answer the coming click will need, click, and
// let a->settle() finish the exchange before looking at results. Where the Bans window is read
// after a filter change, refreshed() stands between the two, since rows() follows a finished read.
// cleanup() runs after each test and data row, so no window or server carries over.
class TestBans : public QObject
{
    Q_OBJECT

    std::unique_ptr<AdminWindow> a;
    std::unique_ptr<PracticeServer> practice;
    QString server;

    // Brings up window, server and list in the order they depend on each other: the server takes
    // its clock from the window, the address needs the bound port, and the team database must be
    // ready before the first list is read. The last check proves that the list arrived, with GUID
    // 815335 on it.
    void start()
    {
        a = std::make_unique<AdminWindow>(u"anna"_s);
        PracticeOptions options;
        options.clock = &a->clock;
        options.simulate = false;
        practice = std::make_unique<PracticeServer>(options);
        // Port 0 lets the system pick a free port, so the real number can only be read back after
        // listen().
        QVERIFY(practice->listen(QHostAddress(QHostAddress::LocalHost), 0));
        server = u"127.0.0.1:"_s + QString::number(practice->port());
        QTRY_COMPARE(a->database().state(), TeamDatabase::State::Ready);
        a->connectTo(practice->port());
        a->populate();
        QVERIFY(a->hasGuid(u"815335"_s));
    }
    // Clicks the button and expects the window to exist as soon as the click returns. The result
    // is a reference, so a missing window has to end the run here instead of being passed on as
    // null.
    BansWindow& openBans() const
    {
        a->find<QPushButton>(u"cmdbans"_s)->click();
        BansWindow* w = a->team().bansWindow();
        if (!w) {
            qFatal("no Bans window");
        }
        return *w;
    }
    // The window's list once the read asked last is shown.
    void refreshed(BansWindow& w) const
    {
        // Counted before the click, so that a read which finishes during the click itself still
        // raises the number.
        const int before = w.readsDone();
        w.cmdbanrefresh_Click();
        // The read of the filters as they are now, not one that was under way.
        QTRY_VERIFY(w.readsDone() > before && !w.reading());
    }

private Q_SLOTS:
    // Qt Test calls this after every test function and data row, passed or failed. The window is
    // tested for null because theDialogWantsAReasonAndSaysWhatTheServerDoes never calls start().
    void cleanup()
    {
        if (a) {
            a->verifyNoUnexpectedBoxes();
        }
        a.reset();
        practice.reset();
    }

    // Follows one ban from the dialog's question to the server's ban list, the player list, the
    // book and the log.
    void banAsksItsReasonAndTheServerBansTheGuid()
    {
        start();
        QVERIFY(a->select(u"815335"_s));
        a->asker.answers.enqueue(u"Cheating (aimbot / wallhack)"_s);
        a->find<QPushButton>(u"cmdplyban"_s)->click();
        a->settle();
        QCOMPARE(a->asker.asked.size(), 1);
        const PenaltyQuestion& q = a->asker.asked.at(0);
        QCOMPARE(q.kind, Penalty::Kind::Ban);
        QCOMPARE(q.guid, u"815335"_s);
        QCOMPARE(q.reasons.first(), BanBook::defaultReasons().first());
        QVERIFY2(PenaltyTexts::serverAction(q).contains(u"bans GUID 815335 for good"_s),
                 qPrintable(PenaltyTexts::serverAction(q)));
        QVERIFY(practice->console().isBanned(815335));
        QVERIFY(!a->hasGuid(u"815335"_s));
        // Lets the queued database writes drain before the stored ban is examined field by field.
        QTRY_COMPARE(a->database().pendingWrites(), 0);
        QCOMPARE(a->book().activeBans().size(), 1);
        const Penalty ban = a->book().activeBans().at(0);
        QCOMPARE(ban.kind, Penalty::Kind::Ban);
        // The book keeps the name with its colour codes; the Bans window shows the same player as
        // AcePilot.
        QCOMPARE(ban.name, u"^1Ace^7Pilot"_s);
        QCOMPARE(ban.ip, u"81.12.34.56"_s);
        QCOMPARE(ban.admin, u"anna"_s);
        QCOMPARE(ban.server, server);
        QCOMPARE(ban.reason, u"Cheating (aimbot / wallhack)"_s);
        QVERIFY(ban.serverHolds);
        QVERIFY(a->logHas(u"Ban kept for [^1Ace^7Pilot]: Cheating"_s));
    }

    void aCancelledDialogSendsNothing()
    {
        start();
        QVERIFY(a->select(u"815335"_s));
        // A null string as the answer plays the cancelled dialog. Nothing may change at the
        // server, in the list or in the book.
        a->asker.answers.enqueue(QString());
        a->find<QPushButton>(u"cmdplyban"_s)->click();
        a->settle();
        QVERIFY(!practice->console().isBanned(815335));
        QVERIFY(a->hasGuid(u"815335"_s));
        QVERIFY(a->book().activeBans().isEmpty());
    }

    void tempBanKeepsTheServersKickBanTime()
    {
        start();
        // Set straight on the server's console, so the window has not been told of the value when
        // the dialog opens.
        practice->console().run("sv_kickBanTime 120");
        QVERIFY(a->select(u"123456"_s));
        a->asker.answers.enqueue(u"Team killing"_s);
        a->find<QPushButton>(u"cmdtempban"_s)->click();
        a->settle();
        // -1 means the length was not known when the question was put. The 120 seconds turn up
        // only afterwards, in the stored penalty and in the book's value for this server.
        QCOMPARE(a->asker.asked.at(0).kickBanTime, -1);
        QVERIFY(practice->console().isBanned(123456));
        QCOMPARE(a->book().activeBans().size(), 1);
        QCOMPARE(a->book().activeBans().at(0).kind, Penalty::Kind::TempBan);
        QCOMPARE(a->book().activeBans().at(0).durationSeconds, 120);
        // The next dialog shows the length read.
        QCOMPARE(a->book().kickBanTime(server), 120);
        QVERIFY(PenaltyTexts::serverAction(
                    {Penalty::Kind::TempBan, u"x"_s, u"1"_s, {}, server, 120, {}})
                    .contains(u"for 2 min"_s));
    }

    void aGuidZeroPlayerIsKickedAndTheTeamKeepsHisIp()
    {
        start();
        // Selected by name, because a GUID of zero does not tell one player from another.
        QVERIFY(a->selectName(u"rg Kr"_s));
        const QString ip = u"198.51.100.230"_s;
        a->asker.answers.enqueue(u"Offensive name"_s);
        a->find<QPushButton>(u"cmdplyban"_s)->click();
        a->settle();
        QVERIFY2(PenaltyTexts::serverAction(a->asker.asked.at(0)).contains(u"only kicks him"_s),
                 qPrintable(PenaltyTexts::serverAction(a->asker.asked.at(0))));
        QVERIFY(practice->console().bans().isEmpty());
        QCOMPARE(a->book().activeBans().size(), 1);
        const Penalty ban = a->book().activeBans().at(0);
        // With no usable GUID the team's ban matches on the IP address. serverHolds is false since
        // the server only kicked him and its own ban list stays empty.
        QCOMPARE(ban.match, Penalty::Match::Ip);
        QCOMPARE(ban.ip, ip);
        QVERIFY(!ban.serverHolds);
    }

    void warnSendsThePlayerTheReasonAndKeepsAWarning()
    {
        start();
        QVERIFY(a->select(u"402117"_s));
        a->asker.answers.enqueue(u"Spawn killing"_s);
        a->find<QPushButton>(u"cmdplywarn"_s)->click();
        a->settle();
        QCOMPARE(a->asker.asked.at(0).kind, Penalty::Kind::Warning);
        QVERIFY(!practice->console().chat().isEmpty());
        const QByteArray said = practice->console().chat().constLast();
        // The 1 in "(to 1)" is the player's slot, so the warning went to him alone and not to the
        // whole server.
        QVERIFY2(said.startsWith("(to 1) console: ^1Warning^7 Big Bad Wolf: Spawn killing"),
                 said.constData());
        QVERIFY(a->hasGuid(u"402117"_s));
        BansWindow& w = openBans();
        w.findChild<QComboBox*>(u"cmbbanwhen"_s)->setCurrentIndex(2);
        refreshed(w);
        QCOMPARE(w.rows().size(), 1);
        QCOMPARE(w.rows().at(0).penalty.kind, Penalty::Kind::Warning);
        QCOMPARE(w.rows().at(0).penalty.reason, u"Spawn killing"_s);
    }

    // Builds one ban and one kick, then narrows the list one filter at a time. The filters add up,
    // so each is cleared before the next is tried.
    void theBansWindowFiltersAndLifts()
    {
        start();
        QVERIFY(a->select(u"815335"_s));
        a->asker.answers.enqueue(u"Wallhack"_s);
        a->find<QPushButton>(u"cmdplyban"_s)->click();
        a->settle();
        QVERIFY(a->select(u"402117"_s));
        a->find<QPushButton>(u"cmdplykick"_s)->click();
        a->settle();
        BansWindow& w = openBans();
        QTRY_COMPARE(w.rows().size(), 1);
        QCOMPARE(w.lstbans()->topLevelItem(0)->text(2), u"AcePilot"_s);
        QVERIFY(w.lstbans()->topLevelItem(0)->text(9).startsWith(u"Active"_s));
        // All: the kick too; by player; by kind; by admin.
        auto* when = w.findChild<QComboBox*>(u"cmbbanwhen"_s);
        when->setCurrentIndex(2);
        refreshed(w);
        QCOMPARE(w.rows().size(), 2);
        // Lower case on purpose: the player is listed as Wolf and must still be found.
        w.findChild<QLineEdit*>(u"txtbanplayer"_s)->setText(u"wolf"_s);
        refreshed(w);
        QCOMPARE(w.rows().size(), 1);
        QCOMPARE(w.rows().at(0).penalty.kind, Penalty::Kind::Kick);
        w.findChild<QLineEdit*>(u"txtbanplayer"_s)->clear();
        w.findChild<QComboBox*>(u"cmbbankind"_s)->setCurrentIndex(2);
        refreshed(w);
        QCOMPARE(w.rows().size(), 1);
        QCOMPARE(w.rows().at(0).penalty.kind, Penalty::Kind::Ban);
        auto* admin = w.findChild<QComboBox*>(u"cmbbanadmin"_s);
        QCOMPARE(admin->findText(u"anna"_s), 1);
        // Back to any kind and the first period choice, which leaves just the ban in force as the
        // row to lift.
        w.findChild<QComboBox*>(u"cmbbankind"_s)->setCurrentIndex(0);
        when->setCurrentIndex(0);
        refreshed(w);
        QCOMPARE(w.rows().size(), 1);

        // Lift: the unban row, and the server's unbanUser by name.
        w.lstbans()->setCurrentItem(w.lstbans()->topLevelItem(0));
        // The answer has to be scripted before the click, because the confirmation box takes it
        // while the click is being handled.
        a->dialogs.expect(u"Lift ban"_s, DialogService::Answer::Ok);
        w.cmdbanlift_Click();
        QVERIFY(a->dialogs.boxes().constLast().text.contains(u"unbanUser \"^1Ace^7Pilot\""_s));
        QVERIFY(a->dialogs.boxes().constLast().text.contains(u"unbans by name"_s));
        a->settle();
        QVERIFY(!practice->console().isBanned(815335));
        QVERIFY(a->logHas(u"Sent unbanUser for [^1Ace^7Pilot]"_s));
        QVERIFY(a->book().activeBans().isEmpty());
        refreshed(w);
        QVERIFY(w.rows().isEmpty());
        when->setCurrentIndex(1);
        refreshed(w);
        // Still two rows, the kick and the ban: lifting marks the ban's row and records who did
        // it, and neither deletes the row nor adds a third.
        QCOMPARE(w.rows().size(), 2);
        const auto lifted = std::find_if(w.rows().cbegin(), w.rows().cend(),
                                         [](const PenaltyRow& r) { return r.lifted; });
        QVERIFY(lifted != w.rows().cend());
        QCOMPARE(lifted->liftedBy, u"anna"_s);
    }

    // The number picks the entry of the "add by" box: 0 GUID, 1 IP, 2 name. The values all point
    // at the same player, so one check on GUID 402117 serves every row.
    void aBanAddedByHandIsKeptAtTheNextListRead_data()
    {
        QTest::addColumn<int>("by");
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("askFirst");
        QTest::newRow("guid") << 0 << "402117" << false;
        QTest::newRow("ip") << 1 << "192.168.100.200" << false;
        QTest::newRow("name") << 2 << "Big Bad ^1Wolf" << false;
        QTest::newRow("asked first") << 0 << "402117" << true;
    }
    void aBanAddedByHandIsKeptAtTheNextListRead()
    {
        QFETCH(int, by);
        QFETCH(QString, value);
        QFETCH(bool, askFirst);
        start();
        // Changes one option in a copy and starts the team again with it, before the ban is added.
        TeamOptions options = a->team().options();
        options.askBeforeKick = askFirst;
        a->team().start(options);
        BansWindow& w = openBans();
        w.findChild<QComboBox*>(u"cmbbanaddby"_s)->setCurrentIndex(by);
        w.findChild<QLineEdit*>(u"txtbanaddvalue"_s)->setText(value);
        w.findChild<QComboBox*>(u"cmbbanaddreason"_s)->setEditText(u"Known cheater"_s);
        w.findChild<QPushButton*>(u"cmdbanadd"_s)->click();
        QCOMPARE(a->book().activeBans().size(), 1);
        // A ban added by hand carries no server address, unlike one given through the player list.
        QVERIFY(a->book().activeBans().at(0).server.isEmpty());
        QTRY_COMPARE(w.rows().size(), 1);
        if (askFirst) {
            a->dialogs.expect(u"Team ban"_s, DialogService::Answer::Yes);
        }
        // No kick button is pressed: reading the list is what finds the banned player and removes
        // him.
        a->populate();
        QVERIFY(!a->hasGuid(u"402117"_s));
        QVERIFY(a->logHas(u"on a team ban by anna: Known cheater"_s));
        QCOMPARE(a->dialogs.titles().contains(u"Team ban"_s), askFirst);
        // The kick is a row of its own, with the ban's reason.
        auto* when = w.findChild<QComboBox*>(u"cmbbanwhen"_s);
        when->setCurrentIndex(1);
        refreshed(w);
        // This period choice leaves out the ban, which is still in force, and shows the kick. A
        // lifted ban does appear under it, as theBansWindowFiltersAndLifts shows.
        QCOMPARE(w.rows().size(), 1);
        QCOMPARE(w.rows().at(0).penalty.kind, Penalty::Kind::Kick);
        QCOMPARE(w.rows().at(0).penalty.reason, u"Team ban: Known cheater"_s);
    }

    // A join line of the game log: the banned player is kicked before any
    // list is read, after the same look at his slot as every kick.
    void aJoinLineOfABannedPlayerIsKickedAtOnce()
    {
        start();
        BansWindow& w = openBans();
        w.findChild<QComboBox*>(u"cmbbanaddby"_s)->setCurrentIndex(0);
        w.findChild<QLineEdit*>(u"txtbanaddvalue"_s)->setText(u"402117"_s);
        w.findChild<QComboBox*>(u"cmbbanaddreason"_s)->setEditText(u"Known cheater"_s);
        w.findChild<QPushButton*>(u"cmdbanadd"_s)->click();
        QTRY_COMPARE(a->book().activeBans().size(), 1);
        auto* events = a->window->findChild<EventsTab*>();
        QVERIFY(events);
        // Marks where the server's command record stands, so that mid(before) holds just what ran
        // after the join lines.
        const qsizetype before = practice->ranCommands().size();
        LogEvent joined;
        joined.kind = LogEvent::Kind::Join;
        joined.tag = u"J"_s;
        joined.player = {u"402117"_s, 1, QString(), u"Big Bad ^1Wolf"_s};
        // A player without a ban, in slot 0, goes in ahead of the banned one in slot 1. clientkick
        // takes the slot, so the two commands tell them apart.
        LogEvent other = joined;
        other.player = {u"815335"_s, 0, QString(), u"AcePilot"_s};
        events->addEvents({other, joined});
        a->settle();
        const QList<QByteArray> ran = practice->ranCommands().mid(before);
        QVERIFY2(ran.contains("clientkick 1"), ran.join(", ").constData());
        QVERIFY(!ran.contains("clientkick 0"));
        QVERIFY(a->logHas(u"on a team ban by anna: Known cheater"_s));
        QVERIFY(!a->hasGuid(u"402117"_s));
        QVERIFY(a->hasGuid(u"815335"_s));
    }
    // Each row breaks one rule: GUID zero, a GUID with letters, an IP of three parts, a name that
    // is nothing but a colour code, and a blank reason beside a good GUID.
    void aBanByHandNeedsAValueAndAReason_data()
    {
        QTest::addColumn<int>("by");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("reason");
        QTest::newRow("guid 0") << 0 << "0"
                                << "x";
        QTest::newRow("guid letters") << 0 << "12ab"
                                      << "x";
        QTest::newRow("ip") << 1 << "1.2.3"
                            << "x";
        QTest::newRow("name") << 2 << "^1"
                              << "x";
        QTest::newRow("reason") << 0 << "815335"
                                << " ";
    }
    void aBanByHandNeedsAValueAndAReason()
    {
        QFETCH(int, by);
        QFETCH(QString, value);
        QFETCH(QString, reason);
        start();
        BansWindow& w = openBans();
        w.findChild<QComboBox*>(u"cmbbanaddby"_s)->setCurrentIndex(by);
        w.findChild<QLineEdit*>(u"txtbanaddvalue"_s)->setText(value);
        w.findChild<QComboBox*>(u"cmbbanaddreason"_s)->setEditText(reason);
        a->dialogs.expect(u"Add ban"_s);
        w.cmdbanadd_Click();
        // Nothing pending means the scripted "Add ban" box did come up; the empty book shows the
        // entry was refused.
        QCOMPARE(a->dialogs.pending(), 0);
        QVERIFY(a->book().activeBans().isEmpty());
    }

    void theDialogWantsAReasonAndSaysWhatTheServerDoes()
    {
        // Needs neither window nor server: the question is filled in by hand, with -1 for a kick
        // ban time not yet read.
        const PenaltyQuestion q{Penalty::Kind::Ban, u"^1Ace"_s, u"815335"_s,
                                u"1.2.3.4"_s,       u"s"_s,     -1,
                                {u"Team killing"_s}};
        BanDialog dialog(q);
        QCOMPARE(dialog.windowTitle(), u"Ban player"_s);
        QVERIFY(dialog.lblbanaction()->text().contains(u"bans GUID 815335"_s));
        QVERIFY(!dialog.okButton()->isEnabled());
        dialog.cmbbanreason()->setCurrentIndex(0);
        QVERIFY(dialog.okButton()->isEnabled());
        QCOMPARE(dialog.reason(), u"Team killing"_s);
        // Outer spaces go and inner runs shrink to one, so "  my   own  " is kept as "my own".
        dialog.cmbbanreason()->setEditText(u"  my   own  "_s);
        QCOMPARE(dialog.reason(), u"my own"_s);
        // Quotes and the line break are dropped from the name, so it stays one quoted argument on
        // one line: a "b", a break and c become a bc.
        QCOMPARE(BanOperations::unbanCommand(u"a \"b\"\nc"_s), u"unbanUser \"a bc\""_s);
        // The value is read from the server's printed reply, and the colour code ^7 behind the
        // digits must not become part of the number.
        QCOMPARE(
            BanOperations::kickBanTimeIn(u"\"sv_kickBanTime\" is:\"300^7\" default:\"300^7\""_s),
            300);
    }
};

QTEST_MAIN(TestBans)
#include "tst_bans.moc"
