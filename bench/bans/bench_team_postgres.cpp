// The team database on PostgreSQL at the size of a long-run server farm:
// 100,000 players seen on 1,000,000 lines (ten each), on a real PostgreSQL 15
// started for the run. Times recording a 64-player list read (target 5 ms
// median), a search by part of a name (50 ms), a player's other names (10 ms),
// and how long a penalty written by one program takes to reach another's list
// of bans through LISTEN/NOTIFY (2 s, median and worst of 100). The SQLite
// figures are bench_player_history's.
#include "bans/BanBook.h"
#include "support/PostgresServer.h"
#include "teamdb/Migrations.h"
#include "teamdb/TeamDatabase.h"
#include "teamdb/TeamHistory.h"
#include "teamdb/TeamSightings.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>

using namespace Qt::StringLiterals;

namespace {

// The fill query gives each player ten consecutive lines by dividing the line number by 10, so
// kLines must stay ten times kPlayers. The last line, 999,999, then belongs to player 99,999, and
// the timed parts can pick players modulo kPlayers and still find them.
constexpr int kPlayers = 100000;
constexpr int kLines = 1000000;

struct Figures
{
    double median = 0;
    double worst = 0;
};

// Calls the body once per run with its index and sorts the times. For an even count the median is
// the upper of the two middle values: with 100 runs it is ms[50], the 51st smallest. At least one
// run is needed, since an empty list has no middle or last element.
Figures timed(int runs, const std::function<void(int)>& body)
{
    QList<double> ms;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer t;
        t.start();
        body(i);
        ms.append(static_cast<double>(t.nsecsElapsed()) / 1e6);
    }
    std::sort(ms.begin(), ms.end());
    return {ms.at(ms.size() / 2), ms.last()};
}

// The verdict rests on the median alone; the worst time is only printed. The result goes back to
// the caller so that it can be folded into the exit code.
bool report(const char* what, const Figures& f, double target)
{
    const bool met = f.median <= target;
    std::printf("%-44s median %8.2f ms  worst %8.2f ms  target %6.0f ms  %s\n", what, f.median,
                f.worst, target, met ? "MET" : "NOT MET");
    return met;
}

TeamDbSettings settingsOf(const PostgresServer& pg, const QString& db, const QString& outbox)
{
    TeamDbSettings s;
    s.engine = TeamDbSettings::Engine::Postgres;
    s.host = u"127.0.0.1"_s;
    s.port = pg.port();
    s.database = db;
    s.user = QString::fromLatin1(PostgresServer::kUser);
    s.password = QString::fromLatin1(PostgresServer::kPassword);
    s.sslMode = u"disable"_s;
    s.outboxFile = outbox;
    return s;
}

// The condition is tested before the clock, so one that already holds returns true without turning
// the event loop. Without WaitForMoreEvents, processEvents comes back as soon as nothing is
// pending, so the condition is tested again at once and little waiting is added to a measured
// time.
bool waitFor(const std::function<bool()>& done, int ms)
{
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > ms) {
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // A machine without PostgreSQL counts as skipped and exits with 0; a server that is installed
    // but does not start exits with 1.
    if (PostgresServer::binaryFolder().isEmpty()) {
        std::printf("PostgreSQL 15 is not installed: nothing measured\n");
        return 0;
    }
    PostgresServer pg;
    if (!pg.start()) {
        std::printf("PostgreSQL did not start: %s\n", qPrintable(pg.errorString()));
        return 1;
    }
    const QString name = pg.createDatabase();
    QTemporaryDir dir;
    bool all = true;
    {
        // The connection, its handle and its queries live in this inner block so that they are
        // gone before removeDatabase below. Qt requires that no handle or query still uses a
        // connection when it is removed.
        QSqlDatabase db = QSqlDatabase::addDatabase(u"QPSQL"_s, u"bench"_s);
        db.setHostName(u"127.0.0.1"_s);
        db.setPort(pg.port());
        db.setDatabaseName(name);
        db.setUserName(QString::fromLatin1(PostgresServer::kUser));
        db.setPassword(QString::fromLatin1(PostgresServer::kPassword));
        db.setConnectOptions(u"sslmode=disable"_s);
        // The migration runs only on an open connection, and it has to end Ready before the fill,
        // which inserts into the sighting table without creating it.
        if (!db.open() || Migrations::migrate(db, Migrations::Engine::Postgres).end !=
                              Migrations::Result::End::Ready) {
            std::printf("cannot prepare the database: %s\n", qPrintable(db.lastError().text()));
            return 1;
        }
        QElapsedTimer build;
        build.start();
        QSqlQuery q(db);
        // Names from syllables picked by a hash of the player and his alias.
        const QString fill =
            u"INSERT INTO sighting(guid, name, plain, ip, server, first_seen, last_seen, seen)"
            u" SELECT (100000 + p * 7)::text, '^' || (x %% 10) || s, s,"
            u"  (1 + p %% 223) || '.' || (p / 223 %% 256) || '.' || ((p * 31 + k / 5) %% 256)"
            u"   || '.' || (1 + k / 5),"
            u"  '192.0.2.' || (1 + k) || ':28960', 1700000000000 + i * 1000,"
            u"  1700000000000 + i * 1000 + 600000, 1 + k"
            u" FROM (SELECT i, p, k, x,"
            u"  substr('kazorimutelobaxiqunevosadifeghul', (x / 10 %% 16)::int * 2 + 1, 2)"
            u"  || substr('kazorimutelobaxiqunevosadifeghul', (x / 160 %% 16)::int * 2 + 1, 2)"
            u"  || substr('kazorimutelobaxiqunevosadifeghul', (x / 2560 %% 16)::int * 2 + 1, 2)"
            u"  || (x / 40960 %% 100) AS s"
            u"  FROM (SELECT i, i / 10 AS p, i %% 10 AS k,"
            u"   ((i / 10)::bigint * 2654435761 + ((i %% 10) %% 3) * 40503) %% 4294967296 AS x"
            u"   FROM generate_series(0, %1) AS i) h) n"_s.arg(kLines - 1);
        QString sql = fill;
        sql.replace(u"%%"_s, u"%"_s);
        // ANALYZE gives the planner statistics for the million new rows; without it the timed
        // queries could be planned on outdated estimates. Its time is part of the build time.
        if (!q.exec(sql) || !q.exec(u"ANALYZE sighting"_s)) {
            std::printf("cannot fill: %s\n", qPrintable(q.lastError().text()));
            return 1;
        }
        std::printf("%d players on %d lines built in %.1f s\n", kPlayers, kLines,
                    static_cast<double>(build.elapsed()) / 1000.0);

        // A 64-player list read, as the outbox writes it.
        const Figures record = timed(100, [&db](int run) {
            QList<TeamSightings::Seen> players;
            for (int p = 0; p < 64; ++p) {
                const int player = (run * 64 + p) * 13 % kPlayers;
                players.append({QString::number(100000 + player * 7), u"^1Bench%1"_s.arg(player),
                                u"bench%1"_s.arg(player), u"10.1.%1.%2"_s.arg(p).arg(run % 200)});
            }
            const QJsonObject payload = TeamSightings::payload(
                u"192.0.2.1:28960"_s, QDateTime::currentDateTimeUtc(), players);
            QString error;
            // One transaction holds the whole list, and its commit falls inside the measured time.
            db.transaction();
            TeamSightings::write(db, payload, &error);
            db.commit();
        });
        all &= report("record a 64-player list", record, 5);
        // Each part is two whole syllables of the fill's alphabet, so it can match at the start of
        // a name or from its second syllable. Twenty runs use each of the five parts four times.
        const QStringList parts = {u"zori"_s, u"mute"_s, u"xiqu"_s, u"dife"_s, u"ghul"_s};
        const Figures search = timed(20, [&db, &parts](int run) {
            TeamHistory::searchName(db, parts.at(run % parts.size()));
        });
        all &= report("search by part of a name", search, 50);
        // The address is rebuilt with the fill's own formula for k from 0 to 4, so guid and
        // address belong to the same player. Run 1 takes player 997: guid 106979 and address
        // 106.4.187.1. The two formulas have to change together.
        const Figures aliases = timed(100, [&db](int run) {
            const int player = run * 997 % kPlayers;
            TeamHistory::aliases(db, QString::number(100000 + player * 7),
                                 u"%1.%2.%3.1"_s.arg(1 + player % 223)
                                     .arg(player / 223 % 256)
                                     .arg(player * 31 % 256));
        });
        all &= report("a player's other names", aliases, 10);
        db.close();
    }
    QSqlDatabase::removeDatabase(u"bench"_s);

    // A penalty from one admin's program on another's list.
    TeamDatabase anna;
    TeamDatabase bert;
    BanBook::registerWriter(anna);
    BanBook::registerWriter(bert);
    BanBook annaBook(anna);
    BanBook bertBook(bert);
    anna.start(settingsOf(pg, name, dir.filePath(u"a.sqlite"_s)));
    bert.start(settingsOf(pg, name, dir.filePath(u"b.sqlite"_s)));
    if (!waitFor(
            [&] {
                return anna.state() == TeamDatabase::State::Ready &&
                       bert.state() == TeamDatabase::State::Ready;
            },
            10000)) {
        std::printf("the two programs did not connect\n");
        return 1;
    }
    bool lost = false;
    // The guids start at 900000, above the fill's highest, 100000 + 99,999 * 7 = 799,993, so no
    // ban falls on a filled player. The time runs from before the add until the uuid is in the
    // other book.
    const Figures seen = timed(100, [&](int run) {
        Penalty p;
        p.kind = Penalty::Kind::Ban;
        p.guid = QString::number(900000 + run);
        p.name = u"Bench"_s;
        p.reason = u"bench"_s;
        const QString uuid = annaBook.add(p).uuid;
        // The deadline is longer than the 2 s target, so a late penalty is still measured instead
        // of being cut off at the target. One that never comes adds about 5,000 ms to the figures
        // and sets lost, which fails the run by itself.
        lost |= !waitFor(
            [&] {
                const QList<Penalty>& bans = bertBook.activeBans();
                return std::any_of(bans.cbegin(), bans.cend(),
                                   [&uuid](const Penalty& b) { return b.uuid == uuid; });
            },
            5000);
    });
    all &= report("a penalty on the other admin's list", seen, 2000);
    // Here the worst time has to meet the target too, unlike the three database timings above,
    // which are judged by their median.
    all &= seen.worst <= 2000 && !lost;
    std::printf("worst penalty on the other's list: %.0f ms (target 2000 ms) %s\n", seen.worst,
                seen.worst <= 2000 && !lost ? "MET" : "NOT MET");
    return all ? 0 : 1;
}
