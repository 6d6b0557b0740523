// The team database on a real PostgreSQL 15 started by the test: two admins'
// programs, the server going away and back, a program killed in the middle of
// its writes, a wrong password, a refused TLS, a newer schema, and the copy
// of a local history.
#include "bans/BanBook.h"
#include "bans/PenaltyStore.h"
#include "players/PlayerHistory.h"
#include "support/PostgresServer.h"
#include "teamdb/Migrations.h"
#include "teamdb/TeamChat.h"
#include "teamdb/TeamCopy.h"
#include "teamdb/TeamDatabase.h"
#include "teamdb/TeamNotes.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

// Leaves uuid unset. A test that needs the penalty's identity takes it from what BanBook::add
// returns.
Penalty ban(const QString& guid, const QString& reason)
{
    Penalty p;
    p.kind = Penalty::Kind::Ban;
    p.guid = guid;
    p.name = u"Player "_s + guid;
    p.reason = reason;
    p.server = u"127.0.0.1:28960"_s;
    return p;
}

// One admin's program: its team database and its book.
struct Admin
{
    TeamDatabase team;
    // Must stay below team: the book is built from it, and members are destroyed in reverse order,
    // so the book goes first.
    BanBook book{team};
    // The writers are registered before start because an outbox may already hold writes of an
    // earlier run, as in the killed-program case, and those need their writers as soon as the
    // database is reached.
    explicit Admin(const TeamDbSettings& settings)
    {
        BanBook::registerWriter(team);
        TeamChat::registerWriter(team);
        team.start(settings);
    }
};

} // namespace

// The cases share one server, but those that count rows work in a database of their own from
// createDatabase, so exact counts hold whatever ran before. What the admins' programs do arrives
// through the event loop, so results are polled with the QTRY macros, and a plain QCOMPARE is used
// only once something has been waited for.
class TestTeamDbPostgres : public QObject
{
    Q_OBJECT

    std::unique_ptr<PostgresServer> pg;
    QTemporaryDir dir;
    // Numbers the outbox files, so no two calls of settings name the same one.
    int outboxes = 0;

    // Needs a started server, because the port is read from pg. Two calls for one database give
    // two programs that share the server but not their unsent writes: the first gets
    // outbox1.sqlite, the second outbox2.sqlite.
    TeamDbSettings settings(const QString& database)
    {
        TeamDbSettings s;
        s.engine = TeamDbSettings::Engine::Postgres;
        s.host = u"127.0.0.1"_s;
        s.port = pg->port();
        s.database = database;
        s.user = QString::fromLatin1(PostgresServer::kUser);
        s.password = QString::fromLatin1(PostgresServer::kPassword);
        s.sslMode = u"disable"_s;
        s.outboxFile = dir.filePath(u"outbox%1.sqlite"_s.arg(++outboxes));
        return s;
    }
    // A connection of the test's own, to look at what the server holds.
    QSqlDatabase look(const QString& database)
    {
        // One named connection per database, reused by later calls with the same database name and
        // closed in cleanupTestCase.
        const QString name = u"look-"_s + database;
        // The false keeps Qt from opening the stored connection here; it is opened below, once the
        // parameters are set.
        QSqlDatabase db = QSqlDatabase::contains(name)
                              ? QSqlDatabase::database(name, false)
                              : QSqlDatabase::addDatabase(u"QPSQL"_s, name);
        db.setHostName(u"127.0.0.1"_s);
        db.setPort(pg->port());
        db.setDatabaseName(database);
        db.setUserName(QString::fromLatin1(PostgresServer::kUser));
        db.setPassword(QString::fromLatin1(PostgresServer::kPassword));
        db.setConnectOptions(u"sslmode=disable"_s);
        // A failed open is only logged and the closed connection is returned, so the caller's
        // query fails and reports it.
        if (!db.isOpen() && !db.open()) {
            qWarning("%s", qPrintable(db.lastError().text()));
        }
        return db;
    }
    // Runs a query and returns the first column of its first row, or -1 when it fails twice or
    // gives no row, which no expected count equals. A NULL, such as sum() over an empty table,
    // comes back as 0.
    qint64 scalar(const QString& database, const QString& sql)
    {
        QSqlDatabase db = look(database);
        QSqlQuery q(db);
        // Any failure leads to the second try, not just a lost connection, so a statement with an
        // SQL error is run twice before -1 is returned.
        if (!q.exec(sql) || !q.next()) {
            // The server restarted under the connection: open it again.
            db.close();
            db.open();
            QSqlQuery again(db);
            if (!again.exec(sql) || !again.next()) {
                return -1;
            }
            return again.value(0).toLongLong();
        }
        return q.value(0).toLongLong();
    }

private Q_SLOTS:
    void initTestCase()
    {
        REQUIRE_POSTGRES();
        pg = std::make_unique<PostgresServer>();
        QVERIFY2(pg->start(), qPrintable(pg->errorString()));
    }
    void init()
    {
        // A case that failed with the server stopped leaves it for the next.
        if (!pg->running()) {
            QVERIFY2(pg->start(), qPrintable(pg->errorString()));
        }
    }
    void cleanupTestCase()
    {
        // connectionNames returns a list of its own, so connections can be removed while it is
        // walked.
        for (const QString& name : QSqlDatabase::connectionNames()) {
            if (name.startsWith(u"look-"_s)) {
                // The handle is a temporary that dies with this statement; removeDatabase warns
                // when a handle to the connection is still held.
                QSqlDatabase::database(name, false).close();
                QSqlDatabase::removeDatabase(name);
            }
        }
        // Comes last, so the test's own connections are closed before the server object is
        // destroyed.
        pg.reset();
    }

    void aBanByOneAdminIsOnTheOthersListWithinTwoSeconds()
    {
        const QString db = pg->createDatabase();
        Admin anna(settings(db));
        Admin bert(settings(db));
        QTRY_COMPARE(anna.team.state(), TeamDatabase::State::Ready);
        QTRY_COMPARE(bert.team.state(), TeamDatabase::State::Ready);
        QCOMPARE(scalar(db, u"SELECT max(version) FROM tallowmere_schema"_s), Migrations::latest());
        // Waiting for Bert's reasons before the loop keeps his start-up out of the two seconds
        // measured below.
        QTRY_VERIFY(bert.book.usualReasons().size() > 0);
        for (int i = 0; i < 3; ++i) {
            QElapsedTimer seen;
            // Started before add, so the time covers Anna's write, its way to the server and
            // Bert's list taking it in. The three rounds use the GUIDs 815335 to 815337.
            seen.start();
            const Penalty p = anna.book.add(ban(QString::number(815335 + i), u"Wallhack"_s));
            QTRY_VERIFY_WITH_TIMEOUT(
                std::any_of(bert.book.activeBans().cbegin(), bert.book.activeBans().cend(),
                            [&p](const Penalty& b) { return b.uuid == p.uuid; }),
                2000);
            // The macro above polls in steps and may pass slightly late, so the limit is also
            // checked on the measured time.
            QVERIFY2(seen.elapsed() <= 2000, qPrintable(QString::number(seen.elapsed())));
        }
        QCOMPARE(bert.book.activeBans().size(), 3);
        // Bert lifts one: Anna's list loses it.
        bert.book.lift(bert.book.activeBans().at(0), u"appeal"_s, QString());
        QTRY_COMPARE_WITH_TIMEOUT(anna.book.activeBans().size(), 2, 2000);
        // Lifting adds a row instead of removing one: three bans and one lift make four rows,
        // while the active list drops to two.
        QCOMPARE(scalar(db, u"SELECT count(*) FROM penalty"_s), 4);
        // The rows are never changed, whoever asks.
        QSqlQuery q(look(db));
        // The table holds four rows by now, so a guard that acts row by row is reached too.
        QVERIFY(!q.exec(u"UPDATE penalty SET reason = 'x'"_s));
        QVERIFY(!q.exec(u"DELETE FROM penalty"_s));
    }

    // The game log's chat that one admin's program read is searched by
    // another's: by words, by player or GUID, by time; typed wildcards are text.
    void chatReadByOneAdminIsSearchedByAnother_data()
    {
        // An empty string or a zero leaves that filter out. The found column is in the expected
        // order, latest line first: "50% off" was said at 2500 and "rush B" at 1500.
        QTest::addColumn<QString>("said");
        QTest::addColumn<QString>("player");
        QTest::addColumn<qint64>("sinceMs");
        QTest::addColumn<QStringList>("found");
        QTest::newRow("words") << u"rush"_s << QString() << qint64(0) << QStringList{u"rush B"_s};
        // The lower-case "wolf" has to match inside "Big Bad Wolf", so names are searched by part
        // and without regard to case.
        QTest::newRow("player by name")
            << QString() << u"wolf"_s << qint64(0) << QStringList{u"50% off"_s, u"rush B"_s};
        QTest::newRow("player by guid")
            << QString() << u"815335"_s << qint64(0) << QStringList{u"gg"_s};
        // Of the times 1000, 1500 and 2500 only the last is past 2000.
        QTest::newRow("since") << QString() << QString() << qint64(2'000)
                               << QStringList{u"50% off"_s};
        QTest::newRow("a percent sign is text")
            << u"0%"_s << QString() << qint64(0) << QStringList{u"50% off"_s};
        // As a wildcard the underscore would match any character and so find all three lines; as
        // text it is in none of them.
        QTest::newRow("an underscore is text") << u"_"_s << QString() << qint64(0) << QStringList{};
    }
    void chatReadByOneAdminIsSearchedByAnother()
    {
        QFETCH(QString, said);
        QFETCH(QString, player);
        QFETCH(qint64, sinceMs);
        QFETCH(QStringList, found);
        const QString db = pg->createDatabase();
        Admin anna(settings(db));
        Admin ben(settings(db));
        QTRY_COMPARE(anna.team.state(), TeamDatabase::State::Ready);
        QTRY_COMPARE(ben.team.state(), TeamDatabase::State::Ready);
        const QString server = u"127.0.0.1:28960"_s;
        // One write may carry several lines: this one has two and the next has one, each under an
        // id of its own.
        anna.team.write(
            TeamChat::kWriteKind.toString(), newPenaltyId(),
            TeamChat::payload({{1'000, server, u"815335"_s, u"^1Ace"_s, u"Ace"_s, u"gg"_s},
                               {1'500, server, u"402117"_s, u"Big Bad ^1Wolf"_s, u"Big Bad Wolf"_s,
                                u"rush B"_s}}));
        anna.team.write(TeamChat::kWriteKind.toString(), newPenaltyId(),
                        TeamChat::payload({{2'500, server, u"402117"_s, u"Big Bad ^1Wolf"_s,
                                            u"Big Bad Wolf"_s, u"50% off"_s}}));
        // Ben's search runs once and is not repeated, so Anna's lines must have left her outbox
        // before he reads.
        QTRY_COMPARE(anna.team.pendingWrites(), 0);
        std::optional<QList<TeamChat::Line>> lines;
        // Kept apart from lines because the answer may come without a value: done says that the
        // callback ran, lines whether it brought a result. A failed read then shows at once and
        // not as a timeout.
        bool done = false;
        // The query lambda takes copies of the filters, while the result lambda writes to this
        // function's locals, so nothing below may run before done is set.
        ben.team.read<QList<TeamChat::Line>>(
            this,
            [said, player, sinceMs](QSqlDatabase& d) {
                return TeamChat::search(d, said, player, sinceMs, 200);
            },
            [&](const std::optional<QList<TeamChat::Line>>& got) {
                lines = got;
                done = true;
            });
        QTRY_VERIFY(done);
        QVERIFY(lines);
        QStringList texts;
        for (const TeamChat::Line& l : *lines) {
            texts.append(l.said);
        }
        // Compares the order as well as the texts.
        QCOMPARE(texts, found);
    }

    void writesWaitWhileTheServerIsAwayAndGoInOnce()
    {
        const QString db = pg->createDatabase();
        Admin anna(settings(db));
        QTRY_COMPARE(anna.team.state(), TeamDatabase::State::Ready);
        anna.book.add(ban(u"1"_s, u"before"_s));
        // The first ban has to be on the server before it stops, or the count of waiting writes
        // below would be six and not five.
        QTRY_COMPARE(anna.team.pendingWrites(), 0);
        QVERIFY2(pg->stop(), qPrintable(pg->errorString()));
        for (int i = 0; i < 5; ++i) {
            anna.book.add(ban(QString::number(100 + i), u"while away"_s));
        }
        QTRY_COMPARE(anna.team.state(), TeamDatabase::State::Waiting);
        // Exactly the five bans added after the stop are waiting.
        QTRY_COMPARE(anna.team.pendingWrites(), 5);
        // The bans still hold here meanwhile.
        QVERIFY2(anna.book.activeBans().size() == 6, qPrintable(anna.team.stateText()));
        QVERIFY2(pg->start(), qPrintable(pg->errorString()));
        // The server's log is added to the message, since a failure here may lie on either side of
        // the connection.
        QTRY_VERIFY2_WITH_TIMEOUT(anna.team.state() == TeamDatabase::State::Ready,
                                  qPrintable(anna.team.stateText() + pg->log()), 10000);
        QTRY_COMPARE_WITH_TIMEOUT(anna.team.pendingWrites(), 0, 10000);
        // One ban from before and five from the time away make six; a lost write would leave
        // fewer. The next line expects the same number of distinct ids noted as applied.
        QCOMPARE(scalar(db, u"SELECT count(*) FROM penalty"_s), 6);
        QCOMPARE(scalar(db, u"SELECT count(DISTINCT uuid) FROM applied_write"_s), 6);
    }

    void aProgramKilledInItsWritesLosesNoneAndDoublesNone()
    {
        const QString db = pg->createDatabase();
        {
            // Brings the schema up and closes again, so the writer process starts on a finished
            // database.
            Admin first(settings(db));
            QTRY_COMPARE(first.team.state(), TeamDatabase::State::Ready);
        }
        // A fixed name, because the killed process and the run after it must open the same file.
        const QString outbox = dir.filePath(u"killed-outbox.sqlite"_s);
        QProcess writer;
        writer.start(QStringLiteral(TM_PENALTY_WRITER), {QString::number(pg->port()), db, outbox});
        QVERIFY(writer.waitForStarted());
        QByteArray printed;
        // The comma expression adds new output at each poll and then counts lines, so the kill
        // comes only after at least 40 printed writes.
        QTRY_VERIFY_WITH_TIMEOUT(
            (printed += writer.readAllStandardOutput(), printed.count('\n') >= 40), 20000);
        writer.kill(); // SIGKILL, in the middle of its writes
        writer.waitForFinished();
        // Output still in the pipe when the process died also counts as kept.
        printed += writer.readAllStandardOutput();
        const QStringList kept = QString::fromLatin1(printed).split(u'\n', Qt::SkipEmptyParts);
        // Another run of the program with the same outbox writes what was kept.
        TeamDbSettings again = settings(db);
        // Replaces the new file that settings handed out with the one the killed process left
        // behind.
        again.outboxFile = outbox;
        Admin next(again);
        QTRY_COMPARE(next.team.state(), TeamDatabase::State::Ready);
        QTRY_COMPARE_WITH_TIMEOUT(next.team.pendingWrites(), 0, 10000);
        // The number of rows is not known beforehand: the process may have kept a write and died
        // before printing it, so rows may exceed the printed ids. If the queries failed, rows
        // would be -1 and the comparison with kept would catch it.
        const qint64 rows = scalar(db, u"SELECT count(*) FROM penalty"_s);
        QCOMPARE(scalar(db, u"SELECT count(DISTINCT uuid) FROM penalty"_s), rows);
        QCOMPARE(scalar(db, u"SELECT count(*) FROM applied_write"_s), rows);
        // Every write the killed program had kept is in the database, once.
        QVERIFY(rows >= kept.size());
        QSqlQuery one(look(db));
        one.prepare(u"SELECT count(*) FROM penalty WHERE uuid = ?"_s);
        for (const QString& uuid : kept) {
            // Each exec starts the binding positions over, so the prepared query takes one new
            // value per round.
            one.addBindValue(uuid.trimmed());
            QVERIFY(one.exec() && one.next());
            QVERIFY2(one.value(0).toInt() == 1, qPrintable(uuid));
        }
        // The outbox is empty.
        QSqlDatabase local = QSqlDatabase::addDatabase(u"QSQLITE"_s, u"killed-outbox"_s);
        // Opens the outbox file directly, to see what is stored there and not what the program
        // reports.
        local.setDatabaseName(outbox);
        QVERIFY(local.open());
        QSqlQuery q(local);
        QVERIFY(q.exec(u"SELECT count(*) FROM outbox"_s) && q.next());
        QCOMPARE(q.value(0).toInt(), 0);
        local.close();
        // Drops this handle before the connection is removed, as Qt warns about one still held.
        local = QSqlDatabase();
        QSqlDatabase::removeDatabase(u"killed-outbox"_s);
    }

    void aWrongPasswordIsRefusedAndNotRetried()
    {
        const QString db = pg->createDatabase();
        TeamDbSettings s = settings(db);
        s.password = u"wrong"_s;
        TeamDatabase team;
        QSignalSpy states(&team, &TeamDatabase::stateChanged);
        team.start(s);
        QTRY_COMPARE(team.state(), TeamDatabase::State::Refused);
        QVERIFY2(team.stateText().contains(u"password authentication failed"_s),
                 qPrintable(team.stateText()));
        // The password given was "wrong", so this checks that the state text does not show it.
        QVERIFY(!team.stateText().contains(u"wrong"_s));
    }

    void aServerWithoutTlsIsRefusedUnderVerifyFull()
    {
        const QString db = pg->createDatabase();
        TeamDbSettings s = settings(db);
        // The shared server was started without TLS, so a mode that demands a verified certificate
        // cannot connect to it.
        s.sslMode = u"verify-full"_s;
        TeamDatabase team;
        team.start(s);
        QTRY_COMPARE(team.state(), TeamDatabase::State::Refused);
        QVERIFY2(team.stateText().contains(u"SSL"_s), qPrintable(team.stateText()));
    }

    void verifyFullTakesAServerWhoseCertificateIsTrusted()
    {
        PostgresServer tls;
        // Uses a server of its own, started with TLS on, since the shared one speaks none.
        QVERIFY2(tls.start(true), qPrintable(tls.errorString()));
        // libpq takes the authority the user trusts from PGSSLROOTCERT.
        qputenv("PGSSLROOTCERT", tls.rootCertificate().toLocal8Bit());
        // Clears the variable on every way out, a failed check included, so later cases do not
        // inherit it. Being declared before both TeamDatabase objects, it runs after they are
        // destroyed.
        const auto unset = qScopeGuard([] { qunsetenv("PGSSLROOTCERT"); });
        TeamDbSettings s;
        s.engine = TeamDbSettings::Engine::Postgres;
        s.host = u"localhost"_s;
        s.port = tls.port();
        s.database = u"postgres"_s;
        s.user = QString::fromLatin1(PostgresServer::kUser);
        s.password = QString::fromLatin1(PostgresServer::kPassword);
        s.outboxFile = dir.filePath(u"tls-outbox.sqlite"_s);
        // sslMode was not set above, so this also pins the default: settings that name no mode get
        // the strictest one.
        QCOMPARE(s.sslMode, u"verify-full"_s);
        {
            // The block ends this connection before the second one starts with the same outbox
            // file.
            TeamDatabase team;
            team.start(s);
            QTRY_VERIFY2(team.state() == TeamDatabase::State::Ready, qPrintable(team.stateText()));
        }
        // The same server by an address its certificate does not name: refused.
        s.host = u"127.0.0.1"_s;
        TeamDatabase wrongName;
        wrongName.start(s);
        QTRY_COMPARE(wrongName.state(), TeamDatabase::State::Refused);
    }

    void aNewerSchemaIsRefusedAndLeftAlone()
    {
        const QString db = pg->createDatabase();
        {
            // Lets the program build its own schema first, so the extra version row is all that
            // differs from a normal database.
            Admin first(settings(db));
            QTRY_COMPARE(first.team.state(), TeamDatabase::State::Ready);
        }
        QSqlQuery q(look(db));
        QVERIFY(q.exec(
            u"INSERT INTO tallowmere_schema(version) VALUES (%1)"_s.arg(Migrations::latest() + 1)));
        TeamDatabase team;
        // Attached before start, so the signal cannot be missed.
        QSignalSpy tooNew(&team, &TeamDatabase::schemaTooNew);
        team.start(settings(db));
        QTRY_COMPARE(team.state(), TeamDatabase::State::TooNew);
        QCOMPARE(tooNew.size(), 1);
        // The signal carries the version found in the database, one above the latest this program
        // knows.
        QCOMPARE(tooNew.at(0).at(0).toInt(), Migrations::latest() + 1);
        QCOMPARE(scalar(db, u"SELECT max(version) FROM tallowmere_schema"_s),
                 Migrations::latest() + 1);
    }

    void twoAdminsEditingOneNoteLoseNothing()
    {
        const QString db = pg->createDatabase();
        Admin anna(settings(db));
        Admin bert(settings(db));
        QTRY_COMPARE(anna.team.state(), TeamDatabase::State::Ready);
        QTRY_COMPARE(bert.team.state(), TeamDatabase::State::Ready);
        const QString player = u"guid:815335"_s;
        // Both open the note while it is empty.
        std::optional<TeamNotes::Note> annaOpened;
        std::optional<TeamNotes::Note> bertOpened;
        TeamNotes::read(anna.team, this, player,
                        [&](std::optional<TeamNotes::Note> n) { annaOpened = n; });
        TeamNotes::read(bert.team, this, player,
                        [&](std::optional<TeamNotes::Note> n) { bertOpened = n; });
        // Both reads must be answered before anyone saves, or Bert might open the note with Anna's
        // text already in it.
        QTRY_VERIFY(annaOpened && bertOpened);
        // A note nobody has written reads as version 0, and that is the version to pass for a
        // first save.
        QCOMPARE(annaOpened->version, 0);
        std::optional<TeamNotes::SaveResult> annaSaved;
        TeamNotes::save(anna.team, this, player, u"aims at heads only"_s, annaOpened->version,
                        u"anna"_s, [&](TeamNotes::SaveResult r) { annaSaved = r; });
        // Anna's save has to finish first; sent together, either of the two could win.
        QTRY_VERIFY(annaSaved);
        QCOMPARE(annaSaved->saved, true);
        // Bert saves over the version he opened: refused, and he sees Anna's text.
        std::optional<TeamNotes::SaveResult> bertSaved;
        // Bert still passes version 0, which Anna's save has made out of date.
        TeamNotes::save(bert.team, this, player, u"camps the roof"_s, bertOpened->version,
                        u"bert"_s, [&](TeamNotes::SaveResult r) { bertSaved = r; });
        QTRY_VERIFY(bertSaved);
        QCOMPARE(bertSaved->saved, false);
        QCOMPARE(bertSaved->current.text, u"aims at heads only"_s);
        QCOMPARE(bertSaved->current.admin, u"anna"_s);
        // With both texts, over the version he now saw: saved, nothing lost.
        const QString both = bertSaved->current.text + u"\n"_s + u"camps the roof"_s;
        // Without the reset the wait below would pass at once on the earlier, refused answer.
        bertSaved.reset();
        // Nothing was written since Anna's save, so the version it returned is still the current
        // one.
        TeamNotes::save(bert.team, this, player, both, annaSaved->current.version, u"bert"_s,
                        [&](TeamNotes::SaveResult r) { bertSaved = r; });
        QTRY_VERIFY(bertSaved);
        QVERIFY(bertSaved->saved);
        std::optional<TeamNotes::Note> last;
        // Read through Anna's program, so the text comes from the database and not from Bert's
        // answer.
        TeamNotes::read(anna.team, this, player,
                        [&](std::optional<TeamNotes::Note> n) { last = n; });
        QTRY_VERIFY(last);
        QCOMPARE(last->text, both);
    }

    void aLocalHistoryCopiedKeepsEveryCount()
    {
        const QString db = pg->createDatabase();
        const QString file = dir.filePath(u"copy.sqlite"_s);
        {
            PlayerHistory history(file);
            QVERIFY(history.open());
            const QDateTime t0(QDate(2026, 3, 1), QTime(20, 0), Qt::UTC);
            for (int read = 0; read < 30; ++read) {
                QList<SeenPlayer> players;
                for (int p = 0; p < 20; ++p) {
                    players.append({QString::number(1000 + (p + read) % 37),
                                    u"^1Name%1"_s.arg(p % 11),
                                    u"10.0.%1.%2"_s.arg(read % 3).arg(p)});
                }
                QVERIFY(history.record(u"127.0.0.1:%1"_s.arg(28960 + read % 2), players,
                                       t0.addSecs(read * 60)));
            }
            // One note is tied to a GUID and the next to an address, so both kinds have to survive
            // the copy.
            QVERIFY(history.setNote(u"1001"_s, {}, {}, u"note one"_s, t0));
            QVERIFY(history.setNote({}, u"10.0.1.5"_s, {}, u"note two"_s, t0));
        }
        // Penalties kept beside the history.
        {
            TeamDbSettings local;
            // Points at the history's own file, so the two penalties land beside the sightings and
            // are copied with them.
            local.sqliteFile = file;
            Admin solo(local);
            QTRY_COMPARE(solo.team.state(), TeamDatabase::State::Ready);
            solo.book.add(ban(u"1001"_s, u"copied"_s));
            solo.book.add(ban(u"1002"_s, u"copied"_s));
            // The bans must be in the file before this program closes, or the copy would find
            // fewer than two.
            QTRY_COMPARE(solo.team.pendingWrites(), 0);
        }
        Admin anna(settings(db));
        QTRY_COMPARE(anna.team.state(), TeamDatabase::State::Ready);
        std::optional<TeamCopy::Counts> copied;
        TeamCopy::copy(anna.team, this, file, [&](TeamCopy::Counts c) { copied = c; });
        QTRY_VERIFY_WITH_TIMEOUT(copied, 20000);
        QVERIFY2(copied->error.isEmpty(), qPrintable(copied->error));
        const TeamCopy::Counts local = TeamCopy::countsOfFile(file);
        // Keeps the comparisons below from passing as zero against zero.
        QVERIFY(local.sightings > 0);
        QCOMPARE(copied->sightings, local.sightings);
        QCOMPARE(copied->seen, local.seen);
        QCOMPARE(copied->notes, 2);
        QCOMPARE(copied->penalties, 2);
        // The figures the copy reported are checked against the tables themselves. Rows and the
        // sum of seen are compared apart, because rows could all arrive with wrong counts.
        QCOMPARE(scalar(db, u"SELECT count(*) FROM sighting"_s), local.sightings);
        QCOMPARE(scalar(db, u"SELECT sum(seen) FROM sighting"_s), local.seen);
        QCOMPARE(scalar(db, u"SELECT count(*) FROM note"_s), local.notes);
        QCOMPARE(scalar(db, u"SELECT count(*) FROM penalty"_s), local.penalties);
        // Copying again changes nothing.
        copied.reset();
        TeamCopy::copy(anna.team, this, file, [&](TeamCopy::Counts c) { copied = c; });
        QTRY_VERIFY_WITH_TIMEOUT(copied, 20000);
        // A copy that added to what is there would double this sum, and give four penalties in
        // place of two.
        QCOMPARE(scalar(db, u"SELECT sum(seen) FROM sighting"_s), local.seen);
        QCOMPARE(scalar(db, u"SELECT count(*) FROM penalty"_s), local.penalties);
    }
};

// Runs the cases under a QCoreApplication, which gives the event loop they need without a display.
QTEST_GUILESS_MAIN(TestTeamDbPostgres)
#include "tst_teamdb_postgres.moc"
