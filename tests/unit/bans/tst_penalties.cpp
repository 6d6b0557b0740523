// Penalty rows on an SQLite team database: written once, never changed, the
// bans in force and their filters, the migrations, and whom a ban names.
#include "bans/BanBook.h"
#include "bans/BanEnforcement.h"
#include "bans/PenaltyStore.h"
#include "teamdb/Migrations.h"
#include "teamdb/TeamDatabase.h"

#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

// A fixed moment: the store is asked about times counted from here, so expected counts don't hang
// on the clock.
const QDateTime T0(QDate(2026, 3, 1), QTime(20, 0), Qt::UTC);

// Builds a penalty dated `minutesAfter` minutes after T0; `seconds` is its duration, 0 for one
// without an end. IP, server, reason and admin are the same each time unless a test changes them,
// and the counts in filters_data() rely on that.
Penalty penalty(Penalty::Kind kind, const QString& guid, const QString& name, int minutesAfter,
                qint64 seconds = 0)
{
    Penalty p;
    // Each call gets its own id, so two penalties with equal fields are two rows, while inserting
    // one object twice is a retry.
    p.uuid = newPenaltyId();
    p.kind = kind;
    p.guid = guid;
    p.name = name;
    p.ip = u"81.12.34.56"_s;
    p.reason = u"Team killing"_s;
    p.durationSeconds = seconds;
    p.server = u"127.0.0.1:28960"_s;
    p.admin = u"anna"_s;
    p.at = T0.addSecs(minutesAfter * 60);
    p.serverHolds = kind == Penalty::Kind::Ban || kind == Penalty::Kind::TempBan;
    return p;
}

// The ping is a plain number, not a state word such as "CNCT" or "ZMBI".
StatusRow row(const QString& num, const QString& guid, const QString& name, const QString& address)
{
    StatusRow r;
    r.num = num;
    r.guid = guid;
    r.name = name;
    r.address = address;
    r.ping = u"50"_s;
    return r;
}

} // namespace

// Tests of the store call freshDatabase() for a migrated file of their own; those of TeamDatabase
// open theirs through its settings. The files share m_dir but not a name, so no test sees the rows
// of another.
class TestPenalties : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // Counts up over the whole run, so neither a connection name nor a file name comes back.
    int m_n = 0;
    QString m_connection;
    QSqlDatabase m_db;

    // Returns the member by reference, so no second handle is left to block cleanup(). Failures
    // end the run with qFatal, as QVERIFY contains a plain return and can't be used in a function
    // that returns a value.
    QSqlDatabase& freshDatabase()
    {
        m_connection = u"penalties-%1"_s.arg(++m_n);
        m_db = QSqlDatabase::addDatabase(u"QSQLITE"_s, m_connection);
        m_db.setDatabaseName(m_dir.filePath(m_connection + u".sqlite"_s));
        if (!m_db.open()) {
            qFatal("cannot open");
        }
        const Migrations::Result r = Migrations::migrate(m_db, Migrations::Engine::Sqlite);
        if (r.end != Migrations::Result::End::Ready) {
            qFatal("%s", qPrintable(r.error));
        }
        return m_db;
    }

private Q_SLOTS:
    // Runs after each test and each data row. Qt wants no handle left when a connection is
    // removed, so m_db is closed and then emptied first. After a test that made no database the
    // old name is still here, and removing an unknown name does nothing.
    void cleanup()
    {
        m_db.close();
        m_db = QSqlDatabase();
        if (!m_connection.isEmpty()) {
            QSqlDatabase::removeDatabase(m_connection);
        }
    }

    void aRowIsWrittenOnceAndNeverChanged()
    {
        QSqlDatabase& db = freshDatabase();
        const Penalty ban = penalty(Penalty::Kind::Ban, u"815335"_s, u"^1Ace^7Pilot"_s, 0);
        QVERIFY(PenaltyStore::insert(db, ban));
        // The same write again (a retry) is kept once.
        QVERIFY(PenaltyStore::insert(db, ban));
        // Both inserts reported success, yet there is one row: a repeated uuid is no error, so a
        // write can be sent again when its outcome is unknown.
        QCOMPARE(PenaltyStore::count(db), 1);
        const QList<PenaltyRow> rows = PenaltyStore::list(db, {}, T0);
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows.at(0).penalty, ban);
        // The database refuses to change or remove it, whoever asks.
        QSqlQuery q(db);
        // Raw SQL goes round PenaltyStore, so the refusal has to come from the schema that the
        // migrations made.
        QVERIFY(!q.exec(u"UPDATE penalty SET reason = 'nothing'"_s));
        QVERIFY(!q.exec(u"DELETE FROM penalty"_s));
        QCOMPARE(PenaltyStore::list(db, {}, T0).at(0).penalty.reason, u"Team killing"_s);
    }

    void anUnbanIsARowOfItsOwnNamingTheBan()
    {
        QSqlDatabase& db = freshDatabase();
        const Penalty ban = penalty(Penalty::Kind::Ban, u"815335"_s, u"Ace"_s, 0);
        QVERIFY(PenaltyStore::insert(db, ban));
        QCOMPARE(PenaltyStore::activeBans(db, T0.addDays(1)).size(), 1);
        Penalty unban = penalty(Penalty::Kind::Unban, ban.guid, ban.name, 5);
        // The uuid ties the unban to its ban.
        unban.lifts = ban.uuid;
        unban.admin = u"bert"_s;
        QVERIFY(PenaltyStore::insert(db, unban));
        QCOMPARE(PenaltyStore::count(db), 2);
        // Asked for the same moment as before the unban, so only the new row can have taken the
        // count from 1 to 0.
        QVERIFY(PenaltyStore::activeBans(db, T0.addDays(1)).isEmpty());
        const QList<PenaltyRow> rows = PenaltyStore::list(db, {}, T0.addDays(1));
        // Two rows are stored but one is listed: the unban shows as `lifted` and `liftedBy` on its
        // ban, whose own fields stay as written.
        QCOMPARE(rows.size(), 1);
        QVERIFY(rows.at(0).lifted);
        QCOMPARE(rows.at(0).liftedBy, u"bert"_s);
        QCOMPARE(rows.at(0).penalty, ban);
    }

    void aTempBanEndsAfterItsDuration()
    {
        QSqlDatabase& db = freshDatabase();
        const Penalty temp = penalty(Penalty::Kind::TempBan, u"402117"_s, u"Bob"_s, 0, 300);
        QVERIFY(PenaltyStore::insert(db, temp));
        QCOMPARE(temp.end(), T0.addSecs(300));
        // The end is exclusive: with 300 seconds the ban holds at second 299 and is over at second
        // 300.
        QCOMPARE(PenaltyStore::activeBans(db, T0.addSecs(299)).size(), 1);
        QVERIFY(PenaltyStore::activeBans(db, T0.addSecs(300)).isEmpty());
        PenaltyFilter past;
        past.when = PenaltyFilter::When::Past;
        // The past filter mirrors this: the ban is in it at second 301 and not yet at second 1.
        QCOMPARE(PenaltyStore::list(db, past, T0.addSecs(301)).size(), 1);
        QCOMPARE(PenaltyStore::list(db, past, T0.addSecs(1)).size(), 0);
        // Run out by now: it holds nobody at a list read.
        const StatusRow bob = row(u"2"_s, u"402117"_s, u"Bob"_s, u"1.2.3.4:5"_s);
        // matches() only asks whom the ban names, so it still says yes; hits() is where an ended
        // ban drops out.
        QVERIFY(BanEnforcement::matches(temp, bob, temp.server));
        QVERIFY(BanEnforcement::hits({temp}, {bob}, temp.server).isEmpty());
    }

    // The expected counts belong to the four rows filters() inserts: a ban on "^1Ace^7Pilot" at
    // minute 0, a kick of Bob at 10, a warning to "ace" at 20 and a one-hour ban on Carl at 30. A
    // change to one of those rows means counting again here.
    void filters_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("value");
        QTest::addColumn<int>("expected");
        // Finds "^1Ace^7Pilot" and "ace".
        QTest::newRow("name part, colours and case ignored") << "player"
                                                             << "ACE" << 2;
        QTest::newRow("GUID start") << "player"
                                    << "4021" << 1;
        // All four rows carry the IP that penalty() sets.
        QTest::newRow("IP start") << "player"
                                  << "81.12" << 4;
        // As an SQL LIKE wildcard "%" would find all four rows; 0 shows that it is searched for as
        // a character.
        QTest::newRow("wildcard is literal") << "player"
                                             << "%" << 0;
        QTest::newRow("server") << "server"
                                << "10.0.0.1:28960" << 1;
        QTest::newRow("admin") << "admin"
                               << "bert" << 1;
        QTest::newRow("kind") << "kind"
                              << "warning" << 1;
        // The value is in minutes after T0: from 15 on there are the rows at 20 and 30.
        QTest::newRow("from") << "from"
                              << "15" << 2;
        // At minute 40 the ban without an end and Carl's, which runs to minute 90, are in force.
        QTest::newRow("active") << "when"
                                << "active" << 2;
        // The kick and the warning: they have nothing to run out and count as past at once.
        QTest::newRow("past") << "when"
                              << "past" << 2;
    }
    void filters()
    {
        QFETCH(QString, field);
        QFETCH(QString, value);
        QFETCH(int, expected);
        QSqlDatabase& db = freshDatabase();
        Penalty a = penalty(Penalty::Kind::Ban, u"815335"_s, u"^1Ace^7Pilot"_s, 0);
        Penalty b = penalty(Penalty::Kind::Kick, u"402117"_s, u"Bob"_s, 10);
        Penalty c = penalty(Penalty::Kind::Warning, u"815335"_s, u"ace"_s, 20);
        c.admin = u"bert"_s;
        Penalty d = penalty(Penalty::Kind::TempBan, u"111"_s, u"Carl"_s, 30, 3600);
        d.server = u"10.0.0.1:28960"_s;
        for (const Penalty& p : {a, b, c, d}) {
            QVERIFY(PenaltyStore::insert(db, p));
        }
        // Just the one field named by the data row is set; the others keep their defaults and must
        // not narrow the list.
        PenaltyFilter filter;
        if (field == u"player"_s) {
            filter.player = value;
        } else if (field == u"server"_s) {
            filter.server = value;
        } else if (field == u"admin"_s) {
            filter.admin = value;
        } else if (field == u"kind"_s) {
            filter.kind = PenaltyKind::fromKey(value);
        } else if (field == u"from"_s) {
            filter.from = T0.addSecs(value.toInt() * 60);
        } else if (field == u"when"_s) {
            filter.when =
                value == u"active"_s ? PenaltyFilter::When::Active : PenaltyFilter::When::Past;
        }
        // Minute 40 lies after the last row (30) and before Carl's ban ends (90), so active and
        // past each have two rows.
        QCOMPARE(PenaltyStore::list(db, filter, T0.addSecs(40 * 60)).size(), expected);
    }

    void usualReasonsComeFirst()
    {
        QSqlDatabase& db = freshDatabase();
        for (int i = 0; i < 3; ++i) {
            Penalty p = penalty(Penalty::Kind::Kick, u"1"_s, u"x"_s, i);
            p.reason = u"Camping on the roof"_s;
            QVERIFY(PenaltyStore::insert(db, p));
        }
        const QStringList reasons = PenaltyStore::usualReasons(db, BanBook::defaultReasons());
        QCOMPARE(reasons.first(), u"Camping on the roof"_s);
        // One more than the defaults: the reason used three times is listed once, and the defaults
        // are still there after it.
        QCOMPARE(reasons.size(), BanBook::defaultReasons().size() + 1);
    }

    void aNewerSchemaIsLeftAlone()
    {
        QSqlDatabase& db = freshDatabase();
        QSqlQuery q(db);
        // One past the newest known version stands for a database that a later program has
        // migrated.
        QVERIFY(q.exec(
            u"INSERT INTO tallowmere_schema(version) VALUES (%1)"_s.arg(Migrations::latest() + 1)));
        const Migrations::Result r = Migrations::migrate(db, Migrations::Engine::Sqlite);
        QCOMPARE(r.end, Migrations::Result::End::TooNew);
        // The result carries the version that was found, which tooNewText() needs for its message.
        QCOMPARE(r.found, Migrations::latest() + 1);
        QVERIFY(Migrations::tooNewText(r.found, u"x"_s).contains(u"newer Tallowmere"_s));
    }

    void migratingTwiceChangesNothing()
    {
        QSqlDatabase& db = freshDatabase();
        QCOMPARE(Migrations::version(db), Migrations::latest());
        QCOMPARE(Migrations::migrate(db, Migrations::Engine::Sqlite).end,
                 Migrations::Result::End::Ready);
        QSqlQuery q(db);
        QVERIFY(q.exec(u"SELECT count(*) FROM tallowmere_schema"_s) && q.next());
        // The table holds one row per migration, so a second run that repeated a step would show
        // up as a higher count.
        QCOMPARE(q.value(0).toInt(), Migrations::latest());
    }

    // Each row is one player on a status list, held against a ban on guid 815335, name "^1ace" and
    // IP 81.12.34.56. `match` says which of the three the ban goes by, and the other columns are
    // mostly chosen so that a single thing decides.
    void whomABanNames_data()
    {
        QTest::addColumn<QString>("match");
        QTest::addColumn<QString>("banServer");
        QTest::addColumn<QString>("guid");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("hit");
        const QString here = u"127.0.0.1:28960"_s;
        QTest::newRow("guid") << "guid" << here << "815335"
                              << "Other"
                              << "9.9.9.9:1" << true;
        // The name is the banned one, but a ban that goes by guid doesn't fall back on it.
        QTest::newRow("guid 0 is nobody") << "guid" << here << "0"
                                          << "Ace"
                                          << "9.9.9.9:1" << false;
        // The guid is the banned one, so the server alone makes this a miss.
        QTest::newRow("other server") << "guid"
                                      << "10.0.0.1:1"
                                      << "815335"
                                      << "Ace"
                                      << "9.9.9.9:1" << false;
        QTest::newRow("every server") << "guid"
                                      << ""
                                      << "815335"
                                      << "Ace"
                                      << "9.9.9.9:1" << true;
        // Guid and name differ, leaving the IP to decide; the port after it is not compared.
        QTest::newRow("ip") << "ip" << here << "0"
                            << "Other"
                            << "81.12.34.56:28960" << true;
        QTest::newRow("other ip") << "ip" << here << "0"
                                  << "Other"
                                  << "81.12.34.57:28960" << false;
        // Differs from the next row only in its address: a bot is not hit by a name ban, even
        // under the banned name.
        QTest::newRow("name without colours") << "name" << here << "0"
                                              << "^2ACE"
                                              << "bot" << false;
        // "^2ACE" and "^1ace" are both "ace" once colours and case are dropped.
        QTest::newRow("name") << "name" << here << "0"
                              << "^2ACE"
                              << "1.2.3.4:5" << true;
        // "Acer" begins with the banned name, but the whole name has to be equal.
        QTest::newRow("part of a name") << "name" << here << "0"
                                        << "Acer"
                                        << "1.2.3.4:5" << false;
    }
    void whomABanNames()
    {
        QFETCH(QString, match);
        QFETCH(QString, banServer);
        QFETCH(QString, guid);
        QFETCH(QString, name);
        QFETCH(QString, address);
        QFETCH(bool, hit);
        Penalty ban = penalty(Penalty::Kind::Ban, u"815335"_s, u"^1ace"_s, 0);
        ban.match = PenaltyMatch::fromKey(match);
        ban.server = banServer;
        const StatusRow r = row(u"3"_s, guid, name, address);
        // Both must agree: the ban has no duration, so hits() has no ended ban to leave out and
        // returns it exactly when matches() is true.
        QCOMPARE(BanEnforcement::matches(ban, r, u"127.0.0.1:28960"_s), hit);
        QCOMPARE(BanEnforcement::hits({ban}, {r}, u"127.0.0.1:28960"_s).size(), hit ? 1 : 0);
    }

    void aPlantedLinkIsNotWrittenThrough()
    {
        const QString target = m_dir.filePath(u"elsewhere.sqlite"_s);
        const QString link = m_dir.filePath(u"linked.sqlite"_s);
        // The link points at a file that doesn't exist. Opening the database through it would
        // create that file, which the last check would notice.
        QVERIFY(QFile::link(target, link));
        TeamDatabase team;
        TeamDbSettings settings;
        settings.sqliteFile = link;
        team.start(settings);
        // The state is polled with the event loop running, as the outcome of start() may come
        // after it returns.
        QTRY_COMPARE(team.state(), TeamDatabase::State::Failed);
        QVERIFY(team.stateText().contains(u"symbolic link"_s));
        QVERIFY(!QFile::exists(target));
    }

    void theBookWritesOffTheWindowThread()
    {
        TeamDatabase team;
        BanBook::registerWriter(team);
        BanBook book(team);
        // A name of blanks only counts as none, and the book falls back on the system's user.
        book.setAdmin(u"  "_s);
        QCOMPARE(book.admin(), BanBook::systemUser());
        book.setAdmin(u"anna"_s);
        TeamDbSettings settings;
        settings.sqliteFile = m_dir.filePath(u"book.sqlite"_s);
        QSignalSpy ready(&team, &TeamDatabase::stateChanged);
        team.start(settings);
        QTRY_COMPARE(team.state(), TeamDatabase::State::Ready);
        Penalty ban = penalty(Penalty::Kind::Ban, u"815335"_s, u"Ace"_s, 0);
        // With id, admin and time cleared, add() has to fill them in; what it returns is the
        // penalty as written, used for the comparisons below.
        ban.uuid.clear();
        ban.admin.clear();
        ban.at = QDateTime();
        const Penalty written = book.add(ban);
        QVERIFY(!written.uuid.isEmpty());
        QCOMPARE(written.admin, u"anna"_s);
        // Checked without waiting: the book lists its own ban as soon as add() returns. The wait
        // for the write itself comes next.
        QCOMPARE(book.activeBans().size(), 1);
        QTRY_COMPARE(team.pendingWrites(), 0);
        // Empty until the callback delivers a count, so "no answer yet" can't be taken for 0 rows.
        std::optional<qint64> count;
        team.read<qint64>(
            this, [](QSqlDatabase& db) { return PenaltyStore::count(db); },
            [&count](std::optional<qint64> n) { count = n; });
        QTRY_VERIFY(count.has_value());
        QCOMPARE(*count, 1);
        // Another window's book reads it back.
        BanBook other(team);
        other.reload();
        QTRY_COMPARE(other.activeBans().size(), 1);
        // The whole penalty is compared, so the id, admin and time that add() filled in must
        // survive the way through the database.
        QCOMPARE(other.activeBans().at(0), written);
        book.lift(written, u"appeal"_s, written.server);
        QCOMPARE(book.activeBans().size(), 0);
        // No second reload() here: the lift reaches the other book through the TeamDatabase they
        // share, only later, hence the polling.
        QTRY_COMPARE(other.activeBans().size(), 0);
    }
};

// Needs no display, but still gives the event loop that the QTRY checks and the callbacks depend
// on.
QTEST_GUILESS_MAIN(TestPenalties)
#include "tst_penalties.moc"
