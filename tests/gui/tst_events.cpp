// The Events tab against the practice server, whose game log vsftpd serves on
// 127.0.0.1: the log source set in its dialog, chat shown as it is written,
// filtered, and answered.
#include "gamelog/LogSourceStore.h"
#include "gui/WindowFixture.h"
#include "players/PlayerHistory.h"
#include "practice-server/PracticeServer.h"
#include "settings/PasswordProtector.h"
#include "support/FileServers.h"
#include "ui/events/EventsModel.h"
#include "ui/events/EventsTab.h"
#include "ui/events/LogSourceDialog.h"
#include "ui/toolkit/PasswordBox.h"

#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QSignalSpy>
#include <QTableView>
#include <QTableWidget>
#include <QTemporaryDir>

using namespace Qt::StringLiterals;

// Drives the window's Events tab end to end: a practice game server writes log lines into a folder
// that an FTP server hands out, the tab's tail reads them back, and the tests look at the table,
// the dialogs, the stored files and the commands the game server ran. init() builds the FTP
// server, the window and the game server in that order, since the game server takes the window's
// clock and the FTP server's folder. A test connects the window first, then gives a log source,
// then writes lines and waits with QTRY for the tail to pick them up.
class TestEvents : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<FtpServer> ftp;
    std::unique_ptr<WindowFixture> f;
    std::unique_ptr<PracticeServer> practice;

    // Reaches through f, so it holds only between init() and cleanup().
    EventsTab& tab() const { return f->window->events(); }

    void connectWindow()
    {
        f->find<QComboBox>(u"comserver"_s)->setEditText(u"127.0.0.1"_s);
        f->find<QComboBox>(u"comport"_s)->setEditText(QString::number(practice->port()));
        f->find<PasswordBox>(u"txtPWD"_s)->setText(u"practice"_s);
        f->find<QPushButton>(u"cmdconnect"_s)->click();
        f->settle();
        QVERIFY(f->state().connected());
    }
    // The log source typed into its dialog, as a user does.
    void setSource()
    {
        tab().findChild<QPushButton*>(u"cmdlogsource"_s)->click();
        LogSourceDialog* d = tab().sourceDialog();
        QVERIFY(d && d->isVisible());
        // Index 0 is plain FTP; the tests below pick 1 for FTPS and 2 for SFTP.
        d->findChild<QComboBox*>(u"comlogprotocol"_s)->setCurrentIndex(0);
        d->findChild<QLineEdit*>(u"txtloghost"_s)->setText(u"127.0.0.1"_s);
        d->findChild<QLineEdit*>(u"txtlogport"_s)->setText(QString::number(ftp->port()));
        d->findChild<QLineEdit*>(u"txtloguser"_s)->setText(FtpServer::user());
        d->findChild<QLineEdit*>(u"txtlogpassword"_s)->setText(FtpServer::password());
        // Relative to the folder the FTP login lands in, which is also the practice server's game
        // log folder.
        d->findChild<QLineEdit*>(u"txtlogpath"_s)->setText(u"main/games_mp.log"_s);
        d->findChild<QPushButton*>(u"cmdlogok"_s)->click();
        QVERIFY(!d->isVisible());
        // A tail exists as soon as OK is pressed, even with a wrong password. Whether the login
        // worked shows later, when a written line arrives.
        QVERIFY(tab().tail());
    }
    // What the list shows, as its view reads it from the model.
    QString cellText(int row, int column) const
    {
        // Rows are counted in the view's own model, after filtering, so a row found here can be
        // given straight to selectRow().
        QAbstractItemModel* m = tab().grdevents()->model();
        return m->data(m->index(row, column)).toString();
    }
    int rows() const { return tab().grdevents()->model()->rowCount(); }
    // Matches the whole text and returns the topmost hit, or -1 while the line has not arrived,
    // which is what the QTRY waits poll for. A test should therefore write words that no other row
    // holds.
    int rowWith(const QString& what) const
    {
        for (int r = 0; r < rows(); ++r) {
            if (cellText(r, EventsModel::What) == what) {
                return r;
            }
        }
        return -1;
    }
    // Picks someone a reply can be checked against: active, not a bot, and with a GUID other than
    // 0. The reference points into the practice server's own list, so take a copy before changing
    // that list. With nobody suitable, qFatal ends the whole test program, not just the one test.
    const PracticePlayer& speaker() const
    {
        for (const PracticePlayer& p : practice->players().players()) {
            if (p.state == PracticePlayer::State::Active && p.guid != 0 && !p.bot) {
                return p;
            }
        }
        qFatal("no active player with a guid");
    }

private Q_SLOTS:
    void init()
    {
        // Skipping in init() skips the test about to run, so without vsftpd none of them runs.
        if (FtpServer::binaryPath().isEmpty()) {
            QSKIP("vsftpd is not installed (Debian package vsftpd)");
        }
        ftp = std::make_unique<FtpServer>();
        QVERIFY2(ftp->start(), qPrintable(ftp->errorString()));
        f = std::make_unique<WindowFixture>();
        f->state().changeOptions([&](Options& o) { o.clearrconnew = false; });
        // Short pauses let a new line show well within the five seconds QTRY waits by default.
        // They are set before a source is given, so the tail starts with them.
        LogTail::Options fast;
        fast.pollMs = 50;
        fast.firstPauseMs = 50;
        tab().setTailOptions(fast);
        PracticeOptions options;
        options.clock = &f->clock;
        options.simulate = false;
        options.loadSeconds = 0.2;
        // The game server writes its log where the FTP server reads, so both work on one
        // main/games_mp.log.
        options.gameLogFolder = ftp->root();
        practice = std::make_unique<PracticeServer>(options);
        // setUpCheck() forces this back to 0 to see the dialog offer the change.
        practice->dvars().force("g_logsync", "1");
        practice->gameLog().flush();
        // Port 0 lets the system choose a free port; the tests ask practice->port() for it.
        QVERIFY(practice->listen(QHostAddress(QHostAddress::LocalHost), 0));
    }
    void cleanup()
    {
        // f is still null when init() stopped early, at the skip or because the FTP server did not
        // start.
        if (f) {
            f->verifyNoUnexpectedBoxes();
        }
        f.reset();
        practice.reset();
        // Goes after the practice server, whose log folder lies under the FTP server's root.
        ftp.reset();
    }

    // A chat line written on the server shows in the tab; a private message
    // to its speaker goes to his slot, a say to everyone.
    void replyToChat()
    {
        connectWindow();
        setSource();
        // The password is kept protected, never in the clear.
        QFile stored(f->filePath(LogSourceStore::kFileName.toString()));
        QVERIFY(stored.open(QIODevice::ReadOnly));
        const QByteArray text = stored.readAll();
        QVERIFY(!text.contains(FtpServer::password().toLatin1()));
        QVERIFY(text.contains("password=sbx1:"));
        QCOMPARE(stored.permissions() & (QFileDevice::ReadOther | QFileDevice::ReadGroup), 0);

        const PracticePlayer& p = speaker();
        practice->gameLog().say(p, "!help please");
        QTRY_VERIFY(rowWith(u"!help please"_s) >= 0);
        // Looked up again because QTRY_VERIFY yields no value.
        const int row = rowWith(u"!help please"_s);
        QCOMPARE(cellText(row, 1), u"Say"_s);
        QCOMPARE(cellText(row, 2), QString::number(p.slot));
        QCOMPARE(cellText(row, 3), QString::fromLatin1(p.name));
        QVERIFY(!f->pane().contains(FtpServer::password()));

        // Tell goes to the speaker of the selected row, so the selection comes before the click.
        tab().grdevents()->selectRow(row);
        tab().txtreply()->setText(u"what do you need?"_s);
        // Connecting has already run commands; clearing them lets the comparison below name the
        // full list.
        practice->clearRanCommands();
        tab().cmdreplytell()->click();
        f->settle();
        // The slot was checked with a status read first.
        QCOMPARE(practice->ranCommands(),
                 (QList<QByteArray>{"status",
                                    "tell " + QByteArray::number(p.slot) + " what do you need?"}));
        QVERIFY(tab().txtreply()->text().isEmpty());

        tab().txtreply()->setText(u"server restarts soon"_s);
        tab().cmdreplysay()->click();
        f->settle();
        // The list still holds the status and tell from before, so just its last entry is
        // compared.
        QCOMPARE(practice->ranCommands().constLast(), QByteArray("say server restarts soon"));
    }

    // The speaker left and his slot went to another player: nothing is sent.
    void replyToALeaver()
    {
        connectWindow();
        setSource();
        // A copy, so p keeps the old GUID and name when the list entry is overwritten below.
        const PracticePlayer p = speaker();
        practice->gameLog().say(p, "bye");
        QTRY_VERIFY(rowWith(u"bye"_s) >= 0);
        PracticePlayer* now = practice->players().find(p.slot);
        QVERIFY(now);
        // The slot stays the same while GUID and name change, so the slot number alone cannot tell
        // the tab that the speaker is gone.
        now->guid = 4242;
        now->name = "Stranger";
        tab().grdevents()->selectRow(rowWith(u"bye"_s));
        tab().txtreply()->setText(u"see you"_s);
        practice->clearRanCommands();
        // Announced before the click, since the box opens while the click is being handled.
        f->dialogs.expect(u"Player changed"_s);
        tab().cmdreplytell()->click();
        f->settle();
        // The status read took place and no tell followed it.
        QCOMPARE(practice->ranCommands(), QList<QByteArray>{"status"});
    }

    void filters()
    {
        connectWindow();
        setSource();
        const PracticePlayer& p = speaker();
        practice->gameLog().say(p, "first");
        practice->gameLog().write(
            "  K;1;1;axis;Victim;2;2;allies;Killer;kar98k_mp;135;MOD_HEAD_SHOT;head");
        // Written last, so once it shows, the two lines before it have been read as well and the
        // row count can be taken.
        practice->gameLog().say(p, "last", true);
        QTRY_VERIFY(rowWith(u"last"_s) >= 0);
        const int all = rows();
        tab().chkchatonly()->setChecked(true);
        QVERIFY(rows() < all);
        for (int r = 0; r < rows(); ++r) {
            const QString kind = cellText(r, 1);
            QVERIFY2(kind == u"Say" || kind == u"Team say" || kind == u"Tell", qPrintable(kind));
        }
        tab().chkchatonly()->setChecked(false);
        // Lower case on purpose: the filter finds "Killer" whatever the case. The chat rows drop
        // out, leaving the kill, whose player column names the killer rather than the victim.
        tab().txteventplayer()->setText(u"killer"_s);
        QCOMPARE(rows(), 1);
        QCOMPARE(cellText(0, 1), u"Kill"_s);
        QCOMPARE(cellText(0, 3), u"Killer"_s);
        tab().txteventplayer()->clear();
        // Filters hide rows without dropping them, so clearing the box brings the full count back.
        QCOMPARE(rows(), all);
    }

    // Over SFTP the host key is shown at first use and asked about once;
    // trusted, it is kept with the source and the log is read.
    void sftpHostKeyAskedOnceAndKept()
    {
        if (SftpServer::binaryPath().isEmpty()) {
            QSKIP("sshd is not installed (Debian package openssh-server)");
        }
        SftpServer sftp;
        QVERIFY2(sftp.start(), qPrintable(sftp.errorString()));
        connectWindow();
        tab().findChild<QPushButton*>(u"cmdlogsource"_s)->click();
        LogSourceDialog* d = tab().sourceDialog();
        d->findChild<QComboBox*>(u"comlogprotocol"_s)->setCurrentIndex(2);
        d->findChild<QLineEdit*>(u"txtloghost"_s)->setText(u"127.0.0.1"_s);
        d->findChild<QLineEdit*>(u"txtlogport"_s)->setText(QString::number(sftp.port()));
        d->findChild<QLineEdit*>(u"txtloguser"_s)->setText(SftpServer::user());
        // The login uses a key file here, with no password typed.
        d->findChild<QLineEdit*>(u"txtlogkeyfile"_s)->setText(sftp.userKeyFile());
        // SFTP is given the full path on disk, to the same file the FTP tests name relative to
        // their login folder.
        d->findChild<QLineEdit*>(u"txtlogpath"_s)->setText(ftp->filePath(u"main/games_mp.log"_s));
        QString asked;
        f->dialogs.expect(u"Trust Host Key"_s, DialogService::Answer::Yes);
        f->dialogs.setWhileOpen([&](const ScriptedDialogs::Box& box) { asked = box.text; });
        d->findChild<QPushButton*>(u"cmdlogok"_s)->click();
        QTRY_VERIFY(!asked.isEmpty());
        // The handler writes into the local variable asked, so it is removed before that goes out
        // of scope.
        f->dialogs.setWhileOpen({});
        QVERIFY2(asked.contains(u"SHA256:"_s + sftp.hostKeyPin()), qPrintable(asked));
        // A second store, using the window's key folder, reads the file from disk, which proves
        // the pin was saved and not just held in memory.
        PasswordProtector protector(f->keys.path());
        LogSourceStore again(f->filePath(LogSourceStore::kFileName.toString()), protector);
        QVERIFY(again.load());
        // Sources are filed under the game server's address and port, not the log host's. The pin
        // is stored without the "SHA256:" that the question shows before it.
        QCOMPARE(again.find(LogSourceStore::key(u"127.0.0.1"_s, QString::number(practice->port())))
                     ->hostKeyPin,
                 sftp.hostKeyPin());
        practice->gameLog().say(speaker(), "over sftp");
        QTRY_VERIFY(rowWith(u"over sftp"_s) >= 0);
    }

    // Joins give their GUIDs to the player history between list reads, and
    // chat is kept there per player, found by its words.
    void historyKeepsJoinsAndChat()
    {
        QTemporaryDir dir;
        PlayerHistory history(dir.filePath(u"history.sqlite"_s));
        QVERIFY(history.open());
        // Set before connecting, so the history is in place when the first log line is read.
        tab().setHistory(&history);
        connectWindow();
        setSource();
        // He is never added to the practice server's players, so his GUID can reach the history
        // through the log alone.
        PracticePlayer newcomer;
        newcomer.slot = 9;
        newcomer.guid = 918273;
        newcomer.name = "^3New^7comer";
        practice->gameLog().join(newcomer);
        practice->gameLog().say(newcomer, "is anyone here?");
        // The chat line was written after the join, so once it shows, the join has been read too.
        QTRY_VERIFY(rowWith(u"is anyone here?"_s) >= 0);
        const QList<HistoryRow> seen = history.search(PlayerHistory::SearchBy::Guid, u"918273"_s);
        QCOMPARE(seen.size(), 1);
        QCOMPARE(seen[0].name, u"^3New^7comer"_s);
        QCOMPARE(seen[0].server, u"127.0.0.1:"_s + QString::number(practice->port()));
        // The name is kept with its colour codes, yet "newcomer" finds "^3New^7comer": the search
        // disregards codes and case.
        const QList<ChatLine> said = history.searchChat(u"anyone"_s, u"newcomer"_s, {});
        QCOMPARE(said.size(), 1);
        QCOMPARE(said[0].guid, u"918273"_s);
        // The tab's search shows it.
        tab().findChild<QLineEdit*>(u"txtchattext"_s)->setText(u"anyone"_s);
        tab().cmdchatsearch_Click();
        auto* found = tab().findChild<QTableWidget*>(u"grdchathistory"_s);
        QCOMPARE(found->rowCount(), 1);
        QCOMPARE(found->item(0, 3)->text(), u"is anyone here?"_s);
        // history is a local variable, so the tab must let go of it before the test returns.
        tab().setHistory(nullptr);
    }

    // An FTPS certificate the system does not trust is shown with its key and
    // asked about once; trusted, its key is pinned and the log is read.
    void ftpsCertificateAskedOnceAndPinned()
    {
        connectWindow();
        tab().findChild<QPushButton*>(u"cmdlogsource"_s)->click();
        LogSourceDialog* d = tab().sourceDialog();
        d->findChild<QComboBox*>(u"comlogprotocol"_s)->setCurrentIndex(1);
        d->findChild<QLineEdit*>(u"txtloghost"_s)->setText(u"127.0.0.1"_s);
        // The same server and port as for plain FTP; the protocol index is what differs.
        d->findChild<QLineEdit*>(u"txtlogport"_s)->setText(QString::number(ftp->port()));
        d->findChild<QLineEdit*>(u"txtloguser"_s)->setText(FtpServer::user());
        d->findChild<QLineEdit*>(u"txtlogpassword"_s)->setText(FtpServer::password());
        d->findChild<QLineEdit*>(u"txtlogpath"_s)->setText(u"main/games_mp.log"_s);
        QString asked;
        f->dialogs.expect(u"Trust Certificate"_s, DialogService::Answer::Yes);
        f->dialogs.setWhileOpen([&](const ScriptedDialogs::Box& box) { asked = box.text; });
        d->findChild<QPushButton*>(u"cmdlogok"_s)->click();
        QTRY_VERIFY(!asked.isEmpty());
        f->dialogs.setWhileOpen({});
        QVERIFY2(asked.contains(ftp->certificatePin()), qPrintable(asked));
        // Read back from disk through a second store, as in the SFTP test.
        PasswordProtector protector(f->keys.path());
        LogSourceStore again(f->filePath(LogSourceStore::kFileName.toString()), protector);
        QVERIFY(again.load());
        QCOMPARE(again.find(LogSourceStore::key(u"127.0.0.1"_s, QString::number(practice->port())))
                     ->certificatePin,
                 ftp->certificatePin());
        practice->gameLog().say(speaker(), "over tls");
        QTRY_VERIFY(rowWith(u"over tls"_s) >= 0);
    }

    // A wrong password is said once, in words, in the tab and in the message
    // log, however often the tail tries again; the password itself nowhere.
    void failureSaidOnce()
    {
        connectWindow();
        tab().findChild<QPushButton*>(u"cmdlogsource"_s)->click();
        LogSourceDialog* d = tab().sourceDialog();
        d->findChild<QLineEdit*>(u"txtloghost"_s)->setText(u"127.0.0.1"_s);
        d->findChild<QLineEdit*>(u"txtlogport"_s)->setText(QString::number(ftp->port()));
        d->findChild<QLineEdit*>(u"txtloguser"_s)->setText(FtpServer::user());
        d->findChild<QLineEdit*>(u"txtlogpassword"_s)->setText(u"wrong-password-here"_s);
        d->findChild<QLineEdit*>(u"txtlogpath"_s)->setText(u"main/games_mp.log"_s);
        d->findChild<QPushButton*>(u"cmdlogok"_s)->click();
        QTRY_VERIFY(tab().lbllogsource()->text().contains(u"refused the login"_s));
        // Reads the list afresh at each call, so QTRY_COMPARE sees lines added while it waits.
        const auto logLines = [this] {
            auto* log = f->find<QListWidget>(u"lstmessages"_s);
            QStringList lines;
            for (int i = 0; i < log->count(); ++i) {
                lines.append(log->item(i)->text());
            }
            return lines;
        };
        QTRY_COMPARE(logLines().filter(u"refused the login"_s).size(), 1);
        // Three more tries, each after a longer pause, still one line.
        QSignalSpy tries(tab().tail(), &LogTail::retrying);
        // vsftpd holds a failed login a second before it answers.
        QTRY_VERIFY_WITH_TIMEOUT(tries.size() >= 3, 20000);
        // The signal's first argument is the pause, which must grow strictly from one try to the
        // next.
        QVERIFY(tries[2].at(0).toInt() > tries[1].at(0).toInt());
        QVERIFY(tries[1].at(0).toInt() > tries[0].at(0).toInt());
        QCOMPARE(logLines().filter(u"refused the login"_s).size(), 1);
        QVERIFY(!logLines().join(u'\n').contains(u"wrong-password-here"_s));
        QVERIFY(!tab().lbllogsource()->text().contains(u"wrong-password-here"_s));
    }

    // The check reads the server's log settings and offers g_logsync 1.
    void setUpCheck()
    {
        // Overrides the 1 from init() before the dialog reads the setting.
        practice->dvars().force("g_logsync", "0");
        connectWindow();
        tab().findChild<QPushButton*>(u"cmdlogsource"_s)->click();
        LogSourceDialog* d = tab().sourceDialog();
        // Emptied first, so the path found in the box afterwards must come from the check.
        d->findChild<QLineEdit*>(u"txtlogpath"_s)->clear();
        d->findChild<QPushButton*>(u"cmdlogcheck"_s)->click();
        f->settle();
        const QString said = d->findChild<QLabel*>(u"lbllogcheck"_s)->text();
        QVERIFY2(said.contains(u"/home/cod2/main/games_mp.log"_s), qPrintable(said));
        QVERIFY2(said.contains(u"g_logsync is 0"_s), qPrintable(said));
        // The server's folder is cut off for the file login: /home/cod2/main/games_mp.log becomes
        // /main/games_mp.log.
        QCOMPARE(d->findChild<QLineEdit*>(u"txtlogpath"_s)->text(), u"/main/games_mp.log"_s);
        auto* sync = d->findChild<QPushButton*>(u"cmdlogsync"_s);
        QVERIFY(sync->isEnabled());
        sync->click();
        f->settle();
        // Asked of the server itself, so the click is shown to have changed the setting there and
        // not just the button.
        QCOMPARE(practice->dvars().value("g_logsync"), QByteArray("1"));
        QVERIFY(!sync->isEnabled());
        // Closed without OK, as this test needs no running tail.
        d->close();
    }
};

QTEST_MAIN(TestEvents)
#include "tst_events.moc"
