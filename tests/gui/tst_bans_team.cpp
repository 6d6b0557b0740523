// Two admins' windows on one team database on PostgreSQL (a real server the
// test starts), both connected to the practice server: a ban one of them adds
// is on the other's list within 2 s and kept by the other's next list read.
#include "gui/AdminWindow.h"

#include "bans/PenaltyStore.h"
#include "support/PostgresServer.h"
#include "ui/bans/BansWindow.h"
#include "ui/bans/TeamPrefsBox.h"

#include <QAction>
#include <QLabel>
#include <QRadioButton>
#include <QSpinBox>
#include <QTreeWidget>

#include <QElapsedTimer>
#include <QLineEdit>
#include <QSqlQuery>

using namespace Qt::StringLiterals;

// Runs two simulated admin windows in one process, sharing a database on a PostgreSQL server that
// lives as long as the test case. A test makes its own database, opens the windows on it through a
// settings text, and waits for the Ready state before it uses them. Where the players matter, a
// practice server on loopback supplies the list, and the windows write what they read to the
// database. Checks then look at the second window, or count rows directly, since the point is what
// crosses over between admins. Database work finishes later than the call that starts it, so most
// results are polled for.
class TestBansTeam : public QObject
{
    Q_OBJECT

    std::unique_ptr<PostgresServer> pg;

    // Builds the settings text that points a window at one database of the test's server. It has
    // the same keys that the preferences test later looks for in tallowmere.ini.
    QString teamSection(const QString& database) const
    {
        // The first arg() fills %1 with the port. The three-argument call then fills %2 to %4 in a
        // single pass, so a percent sign inside one of those values is not taken for a
        // placeholder.
        return u"engine=postgres\r\nhost=127.0.0.1\r\nport=%1\r\ndatabase=%2\r\nuser=%3\r\n"
               u"password=%4\r\nsslmode=disable\r\n"_s.arg(pg->port())
                   .arg(database, QString::fromLatin1(PostgresServer::kUser),
                        QString::fromLatin1(PostgresServer::kPassword));
    }
    // Counts a table's rows through the window's own connection and turns the callback into a
    // plain return value. A failed query, an empty result and a timeout each give -1, which can't
    // be mistaken for a real count.
    static qint64 count(TeamDatabase& db, QObject* context, const QString& table)
    {
        std::optional<qint64> n;
        db.read<qint64>(
            context,
            [table](QSqlDatabase& sql) {
                QSqlQuery q(sql);
                // A table name of the test's own, never input.
                return q.exec(u"SELECT count(*) FROM "_s + table) && q.next()
                           ? q.value(0).toLongLong()
                           : -1;
            },
            [&n](std::optional<qint64> v) { n = v.value_or(-1); });
        // The wait runs the event loop, which lets the callback arrive. n stays empty until then,
        // so a count of 0 is told apart from no answer yet.
        if (!QTest::qWaitFor([&n] { return n.has_value(); }, 5000)) {
            return -1;
        }
        return n.value_or(-1);
    }

private Q_SLOTS:
    void initTestCase()
    {
        REQUIRE_POSTGRES();
        pg = std::make_unique<PostgresServer>();
        QVERIFY2(pg->start(), qPrintable(pg->errorString()));
    }
    // Ends the server after the last test, not at the destruction of the test object. If pg was
    // never made, reset() does nothing.
    void cleanupTestCase() { pg.reset(); }

    // Follows one ban from Anna's window to Bert's open list, then through Bert's next list read
    // to the kick, and back to the shared table.
    void aBanByOneAdminIsKeptByTheOthersRefresh()
    {
        const QString database = pg->createDatabase();
        AdminWindow anna(u"anna"_s, teamSection(database));
        AdminWindow bert(u"bert"_s, teamSection(database));
        // The windows open their database in the background, so the state is polled. On failure
        // the state text says why it didn't become Ready.
        QTRY_VERIFY2(anna.database().state() == TeamDatabase::State::Ready,
                     qPrintable(anna.database().stateText()));
        QTRY_VERIFY2(bert.database().state() == TeamDatabase::State::Ready,
                     qPrintable(bert.database().stateText()));
        PracticeOptions options;
        // The practice server holds a pointer to Anna's clock. It is declared after her window and
        // so is destroyed before it, which keeps the pointer valid.
        options.clock = &anna.clock;
        options.simulate = false;
        PracticeServer practice(options);
        // Port 0 lets the system pick a free port. The real number is read from practice.port()
        // once listening has succeeded.
        QVERIFY(practice.listen(QHostAddress(QHostAddress::LocalHost), 0));
        anna.connectTo(practice.port());
        bert.connectTo(practice.port());
        anna.populate();
        bert.populate();
        // The player has to be on Bert's list now, or his absence after the ban would prove
        // nothing.
        QVERIFY(bert.hasGuid(u"402117"_s));
        // Both list reads went to the team's server.
        QTRY_COMPARE(anna.database().pendingWrites(), 0);
        QTRY_COMPARE(bert.database().pendingWrites(), 0);
        // The count runs on the server, so it sees rows written by either window. A -1 from a
        // failed count is below 6 and is simply tried again.
        QTRY_VERIFY(count(anna.database(), this, u"sighting"_s) >= 6);

        // Bert's window is opened while there is no ban yet. The row that shows up in it must
        // therefore come from an update, not from its first fill.
        bert.find<QPushButton>(u"cmdbans"_s)->click();
        BansWindow& bertBans = *bert.team().bansWindow();
        anna.find<QPushButton>(u"cmdbans"_s)->click();
        BansWindow& annaBans = *anna.team().bansWindow();
        annaBans.findChild<QLineEdit*>(u"txtbanaddvalue"_s)->setText(u"402117"_s);
        annaBans.findChild<QComboBox*>(u"cmbbanaddreason"_s)->setEditText(u"Aimbot"_s);
        QElapsedTimer seen;
        // Started before the click, so the two seconds cover Anna's own write as well as the way
        // to Bert.
        seen.start();
        annaBans.findChild<QPushButton*>(u"cmdbanadd"_s)->click();
        QTRY_VERIFY_WITH_TIMEOUT(
            bert.book().activeBans().size() == 1 && bertBans.rows().size() == 1, 2000);
        // The wait above polls at intervals and may notice success a little late. The timer holds
        // the limit in real time.
        QVERIFY2(seen.elapsed() <= 2000, qPrintable(QString::number(seen.elapsed())));
        QCOMPARE(bertBans.rows().at(0).penalty.admin, u"anna"_s);

        // Bert's next list read kicks him, with the reason in the log.
        bert.populate();
        // Checked at once, without polling: the kick has to be done by the time populate()
        // returns.
        QVERIFY(!bert.hasGuid(u"402117"_s));
        QVERIFY(bert.logHas(u"on a team ban by anna: Aimbot"_s));
        QTRY_COMPARE(bert.database().pendingWrites(), 0);
        // The kick is Bert's row, on Anna's list too.
        QTRY_COMPARE(count(anna.database(), this, u"penalty"_s), 2);
        anna.verifyNoUnexpectedBoxes();
        bert.verifyNoUnexpectedBoxes();
    }

    // Only Anna connects to the practice server. Whatever Bert's search finds must have come
    // through the database.
    void oneAdminsListReadsAreInTheOthersSearch()
    {
        const QString database = pg->createDatabase();
        AdminWindow anna(u"anna"_s, teamSection(database));
        AdminWindow bert(u"bert"_s, teamSection(database));
        QTRY_COMPARE(anna.database().state(), TeamDatabase::State::Ready);
        QTRY_COMPARE(bert.database().state(), TeamDatabase::State::Ready);
        PracticeOptions options;
        options.clock = &anna.clock;
        options.simulate = false;
        PracticeServer practice(options);
        QVERIFY(practice.listen(QHostAddress(QHostAddress::LocalHost), 0));
        anna.connectTo(practice.port());
        anna.populate();
        // Bert's search reads the server, so Anna's queued rows have to be written first.
        QTRY_COMPARE(anna.database().pendingWrites(), 0);
        // Bert never read the list: his search finds what Anna's did.
        bert.find<QLineEdit>(u"txthistsearch"_s)->setText(u"acepil"_s);
        bert.find<QPushButton>(u"cmdhistsearch"_s)->click();
        auto* found = bert.find<QTreeWidget>(u"lsthistfound"_s);
        QTRY_COMPARE(found->topLevelItemCount(), 1);
        QCOMPARE(found->topLevelItem(0)->text(1), u"815335"_s);
        // The address of the game server is stored with the sighting. Bert has never connected to
        // it, so this text can only be from Anna's read.
        QCOMPARE(found->topLevelItem(0)->text(3),
                 u"127.0.0.1:"_s + QString::number(practice.port()));
        bert.find<QComboBox>(u"comhistsearch"_s)->setCurrentIndex(2);
        bert.find<QLineEdit>(u"txthistsearch"_s)->setText(u"81.12."_s);
        bert.find<QPushButton>(u"cmdhistsearch"_s)->click();
        QTRY_COMPARE(found->topLevelItemCount(), 1);
        QCOMPARE(found->topLevelItem(0)->text(2), u"81.12.34.56"_s);
    }

    // Two saves start from the same empty note. The second is turned back with both texts joined,
    // and saving again stores the joined text.
    void twoAdminsEditingOneNoteInTheirWindowsLoseNothing()
    {
        const QString database = pg->createDatabase();
        AdminWindow anna(u"anna"_s, teamSection(database));
        AdminWindow bert(u"bert"_s, teamSection(database));
        QTRY_COMPARE(anna.database().state(), TeamDatabase::State::Ready);
        QTRY_COMPARE(bert.database().state(), TeamDatabase::State::Ready);
        PracticeOptions options;
        options.clock = &anna.clock;
        options.simulate = false;
        PracticeServer practice(options);
        QVERIFY(practice.listen(QHostAddress(QHostAddress::LocalHost), 0));
        // Both select the player before either one saves, so both windows start from the same
        // stored note.
        for (AdminWindow* w : {&anna, &bert}) {
            w->connectTo(practice.port());
            w->populate();
            QVERIFY(w->select(u"815335"_s));
        }
        auto* annaNote = anna.find<QLineEdit>(u"txthistnote"_s);
        auto* bertNote = bert.find<QLineEdit>(u"txthistnote"_s);
        // Both opened the empty note; Bert starts typing.
        bertNote->setText(u"camps the roof"_s);
        // QLineEdit::setText clears the modified flag. Setting it by hand makes the text count as
        // typed.
        bertNote->setModified(true);
        annaNote->setText(u"aims at heads only"_s);
        anna.find<QPushButton>(u"cmdhistnote"_s)->click();
        // Anna's save must be complete before Bert's click. Otherwise either one could come first
        // and there might be no conflict.
        QTRY_VERIFY(anna.logHas(u"Player note saved for"_s));
        // Bert's save over the note he opened is refused; he sees Anna's text with his.
        bert.dialogs.expect(u"Note changed"_s);
        bert.find<QPushButton>(u"cmdhistnote"_s)->click();
        QTRY_COMPARE(bert.dialogs.pending(), 0);
        QVERIFY(bert.dialogs.boxes().constLast().text.contains(u"aims at heads only"_s));
        // The refusal has put the joined text in Bert's box, Anna's part first, so his own words
        // are still there.
        QCOMPARE(bertNote->text(), u"aims at heads only / camps the roof"_s);
        // This time he saves over the note he has just been shown, so it goes through without a
        // box.
        bert.find<QPushButton>(u"cmdhistnote"_s)->click();
        QTRY_VERIFY(bert.logHas(u"Player note saved for"_s));
        // Anna's window shows both, told by the server.
        QTRY_COMPARE_WITH_TIMEOUT(annaNote->text(), u"aims at heads only / camps the roof"_s, 2000);
        anna.verifyNoUnexpectedBoxes();
        bert.verifyNoUnexpectedBoxes();
    }

    void aNewerSchemaIsRefusedWithABox()
    {
        const QString database = pg->createDatabase();
        {
            // This window lives only long enough to set up the schema table, which the insert
            // below needs.
            AdminWindow first(u"anna"_s, teamSection(database));
            QTRY_COMPARE(first.database().state(), TeamDatabase::State::Ready);
        }
        {
            // The inner block ends the life of db and q before removeDatabase(). Qt warns that a
            // connection is still in use if such an object remains.
            QSqlDatabase db = QSqlDatabase::addDatabase(u"QPSQL"_s, u"newer"_s);
            db.setHostName(u"127.0.0.1"_s);
            db.setPort(pg->port());
            db.setDatabaseName(database);
            db.setUserName(QString::fromLatin1(PostgresServer::kUser));
            db.setPassword(QString::fromLatin1(PostgresServer::kPassword));
            db.setConnectOptions(u"sslmode=disable"_s);
            QVERIFY(db.open());
            QSqlQuery q(db);
            QVERIFY(q.exec(u"INSERT INTO tallowmere_schema(version) VALUES (999)"_s));
            db.close();
        }
        QSqlDatabase::removeDatabase(u"newer"_s);
        AdminWindow anna(u"anna"_s, teamSection(database));
        // Announced before the event loop runs again, so the box is already expected when the
        // opening finds version 999.
        anna.dialogs.expect(u"Newer team database"_s);
        QTRY_COMPARE(anna.database().state(), TeamDatabase::State::TooNew);
        QTRY_COMPARE(anna.dialogs.pending(), 0);
        const QString text = anna.dialogs.boxes().constLast().text;
        QVERIFY2(text.contains(u"version 999"_s) && text.contains(u"update Tallowmere"_s),
                 qPrintable(text));
        anna.verifyNoUnexpectedBoxes();
    }

    // Starts on the default database, moves to PostgreSQL through the preferences, first with a
    // wrong password and then with the right one, and ends with the copy of the history.
    void thePreferencesMoveTheTeamToPostgresWithThePasswordSealed()
    {
        const QString database = pg->createDatabase();
        AdminWindow anna(u"anna"_s);
        QTRY_COMPARE(anna.database().state(), TeamDatabase::State::Ready);
        QVERIFY(!anna.database().isPostgres());
        anna.dialogs.allow(u"Save Changes"_s, DialogService::Answer::Ok);
        anna.dialogs.allow(u"Saved"_s, DialogService::Answer::Ok);
        anna.find<QAction>(u"mpref"_s)->trigger();
        TeamPrefsBox* box = anna.team().preferencesBox();
        QVERIFY(box);
        // The strictest certificate check is what the box offers by default. The test has to
        // choose "disable" itself further down.
        QCOMPARE(box->findChild<QComboBox*>(u"cmbteamssl"_s)->currentText(), u"verify-full"_s);
        box->findChild<QLineEdit*>(u"txtteamadmin"_s)->setText(u"Anna the Admin"_s);
        box->findChild<QRadioButton*>(u"optteampg"_s)->setChecked(true);
        box->findChild<QLineEdit*>(u"txtteamhost"_s)->setText(u"127.0.0.1"_s);
        box->findChild<QSpinBox*>(u"txtteamport"_s)->setValue(pg->port());
        box->findChild<QLineEdit*>(u"txtteamdb"_s)->setText(database);
        box->findChild<QLineEdit*>(u"txtteamuser"_s)
            ->setText(QString::fromLatin1(PostgresServer::kUser));
        box->findChild<QLineEdit*>(u"txtteampass"_s)->setText(u"not the password"_s);
        box->findChild<QComboBox*>(u"cmbteamssl"_s)->setCurrentText(u"disable"_s);
        anna.find<QPushButton>(u"cmdsave"_s)->click();
        // The wrong password gives a state of its own, and the label names the password as the
        // cause. The other fields stay filled, so only the password is typed again.
        QTRY_COMPARE(anna.database().state(), TeamDatabase::State::Refused);
        QVERIFY(box->findChild<QLabel*>(u"lblteamstate"_s)->text().contains(u"password"_s));
        box->findChild<QLineEdit*>(u"txtteampass"_s)
            ->setText(QString::fromLatin1(PostgresServer::kPassword));
        anna.find<QPushButton>(u"cmdsave"_s)->click();
        QTRY_VERIFY2(anna.database().state() == TeamDatabase::State::Ready,
                     qPrintable(anna.database().stateText()));
        QVERIFY(anna.database().isPostgres());
        QCOMPARE(anna.book().admin(), u"Anna the Admin"_s);
        // The password is kept sealed, never in the clear.
        QFile ini(QDir(anna.work.path()).filePath(u"tallowmere.ini"_s));
        QVERIFY(ini.open(QIODevice::ReadOnly));
        const QByteArray text = ini.readAll();
        QVERIFY(!text.contains(PostgresServer::kPassword));
        // The stored value starts with a "sbx1:" mark. Together with the check above, this shows
        // that a password was written, but not as typed.
        QVERIFY(text.contains("password=sbx1:"));
        QVERIFY(text.contains("engine=postgres"));
        anna.dialogs.allow(u"Copy history"_s, DialogService::Answer::Ok);
        box->cmdteamcopy_Click();
        QTRY_VERIFY(box->findChild<QLabel*>(u"lblteamstate"_s)->text().startsWith(u"Copied"_s));
        anna.verifyNoUnexpectedBoxes();
    }
};

QTEST_MAIN(TestBansTeam)
#include "tst_bans_team.moc"
