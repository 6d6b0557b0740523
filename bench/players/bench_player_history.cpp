// The player history at the size of a long-run server farm: 100,000 players
// seen 1,000,000 times (ten lines each: three names, two addresses, ten
// servers). Times what the Players tab does with it: recording a 64-player
// list read (target 2 ms), a search by part of a name and by the start of an
// IP address (50 ms), the selected player's other names (10 ms), and reports
// the file's size. The database is built inside SQLite in one statement, so
// the build takes seconds, not minutes; pass a folder to keep it between runs.
#include "players/PlayerHistory.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#ifdef Q_OS_UNIX
#include <unistd.h>
#endif
#include <functional>

using namespace Qt::StringLiterals;

namespace {

constexpr int kPlayers = 100000;
constexpr int kLinesPerPlayer = 10;

// Names from syllables picked by a hash of the player and his alias, so that
// parts of names repeat across players as real nicknames do.
const QString kFill =
    u"WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < %1),"
    u" l AS (SELECT i, i / %2 AS p, (i % %2) % 3 AS a, i % %2 AS k FROM n),"
    u" h AS (SELECT i, p, a, k, (p * 2654435761 + a * 40503) % 4294967296 AS x FROM l)"
    u" INSERT INTO sighting(guid, name, plain, ip, server, first_seen, last_seen, seen)"
    u" SELECT printf('%d', 100000 + p * 7),"
    u"  '^' || (x % 10) || substr('KaZoRiMuTeLoBaXiQuNeVoSaDiFeGhUl', (x / 10 % 16) * 2 + 1, 2)"
    u"   || substr('kazorimutelobaxiqunevosadifeghul', (x / 160 % 16) * 2 + 1, 2)"
    u"   || '^7' || substr('kazorimutelobaxiqunevosadifeghul', (x / 2560 % 16) * 2 + 1, 2)"
    u"   || (x / 40960 % 100),"
    u"  substr('kazorimutelobaxiqunevosadifeghul', (x / 10 % 16) * 2 + 1, 2)"
    u"   || substr('kazorimutelobaxiqunevosadifeghul', (x / 160 % 16) * 2 + 1, 2)"
    u"   || substr('kazorimutelobaxiqunevosadifeghul', (x / 2560 % 16) * 2 + 1, 2)"
    u"   || (x / 40960 % 100),"
    u"  printf('%d.%d.%d.%d', 1 + p % 223, p / 223 % 256, (p * 31 + k / 5) % 256, 1 + k / 5),"
    u"  printf('192.0.2.%d:28960', 1 + k),"
    u"  1700000000000 + i * 1000, 1700000000000 + i * 1000 + 600000, 1 + k"
    u" FROM h"_s;

struct Figures
{
    double median = 0;
    double worst = 0;
};

Figures timed(int repeats, const std::function<void(int)>& work)
{
    QList<double> ms;
    for (int r = 0; r < repeats; ++r) {
        QElapsedTimer t;
        t.start();
        work(r);
        ms.append(double(t.nsecsElapsed()) / 1e6);
    }
    std::sort(ms.begin(), ms.end());
    return {ms.at(ms.size() / 2), ms.last()};
}

void report(const char* what, const Figures& f, double target)
{
    std::printf("%-44s median %7.2f ms  worst %7.2f ms  target %5.0f ms  %s\n", what, f.median,
                f.worst, target, f.median <= target ? "ok" : "OVER");
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QTemporaryDir scratch;
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : scratch.path();
    QDir().mkpath(folder);
    const QString file = QDir(folder).filePath(u"bench-history.sqlite"_s);

    {
        // Makes the tables; the file is then filled as months of list reads
        // would have filled it, and opened again as the next start opens it.
        PlayerHistory empty(file);
        if (!empty.open()) {
            std::fprintf(stderr, "cannot open %s: %s\n", qPrintable(file),
                         qPrintable(empty.problem()));
            return 1;
        }
    }
    if (!QFileInfo::exists(file + u".filled"_s)) {
        QElapsedTimer built;
        built.start();
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(u"QSQLITE"_s, u"fill"_s);
            db.setDatabaseName(file);
            db.open();
            QSqlQuery q(db);
            q.exec(u"PRAGMA journal_mode=WAL"_s);
            q.exec(u"PRAGMA synchronous=OFF"_s);
            db.transaction();
            if (!q.exec(kFill.arg(kPlayers * kLinesPerPlayer - 1).arg(kLinesPerPlayer))) {
                std::fprintf(stderr, "fill: %s\n", qPrintable(q.lastError().text()));
                return 1;
            }
            db.commit();
            // One big write leaves the name index in many pieces, which the
            // next small writes would merge; months of list reads leave it
            // merged as they go.
            q.exec(u"INSERT INTO sighting_name(sighting_name) VALUES ('optimize')"_s);
            q.exec(u"ANALYZE"_s);
            q.exec(u"PRAGMA wal_checkpoint(TRUNCATE)"_s);
            q.finish();
            db.close();
        }
        QSqlDatabase::removeDatabase(u"fill"_s);
        QFile(file + u".filled"_s).open(QIODevice::WriteOnly);
#ifdef Q_OS_UNIX
        // The new file on disk before the timing, not written back during it.
        ::sync();
#endif
        std::printf("built %d lines of %d players in %.1f s\n", kPlayers * kLinesPerPlayer,
                    kPlayers, double(built.elapsed()) / 1000.0);
    }
    PlayerHistory history(file);
    if (!history.open()) {
        std::fprintf(stderr, "cannot open %s: %s\n", qPrintable(file),
                     qPrintable(history.problem()));
        return 1;
    }

    // A full server: 48 regulars the history knows and 16 newcomers each time
    // (new ones at every run of the benchmark too). The first reads after the
    // build, while the file's pages come in, are not timed.
    const QDateTime now = QDateTime::currentDateTimeUtc();
    const int newcomers = kPlayers + int(now.toSecsSinceEpoch() % 100000) * 2000;
    const auto listRead = [&](int r) {
        QList<SeenPlayer> list;
        for (int p = 0; p < 64; ++p) {
            const int player = p < 48 ? (r * 997 + p * 1543) % kPlayers : newcomers + r * 16 + p;
            const QString guid = QString::number(100000 + player * 7);
            list.append({guid, u"^1New^7Name"_s + QString::number(player),
                         u"10.%1.%2.1"_s.arg(player % 256).arg(player / 256 % 256)});
        }
        history.record(u"192.0.2.1:28960"_s, list, now.addSecs(r));
    };
    for (int r = 0; r < 5; ++r) {
        listRead(1000 + r);
    }
    const Figures record = timed(100, listRead);
    report("record a 64-player list read", record, 2);

    const QStringList parts{u"zoritel"_s, u"MuTe"_s, u"^1gh^7ul"_s, u"quxi5"_s, u"zzzz"_s};
    const Figures name = timed(int(parts.size()) * 4, [&](int r) {
        history.search(PlayerHistory::SearchBy::Name, parts.at(r % parts.size()));
    });
    report("search by part of a name (3+ letters)", name, 50);
    const Figures shortName =
        timed(10, [&](int) { history.search(PlayerHistory::SearchBy::Name, u"ka"_s); });
    report("search by two letters in many names", shortName, 50);
    // No name holds it, so every line is read: the slowest search there is.
    const Figures rareName =
        timed(4, [&](int) { history.search(PlayerHistory::SearchBy::Name, u"zq"_s); });
    std::printf("%-44s median %7.2f ms  worst %7.2f ms  (no target)\n",
                "search by two letters in no name", rareName.median, rareName.worst);

    const QStringList prefixes{u"1"_s, u"17."_s, u"45.12"_s, u"100.200.3"_s, u"250."_s};
    const Figures ip = timed(int(prefixes.size()) * 4, [&](int r) {
        history.search(PlayerHistory::SearchBy::Ip, prefixes.at(r % prefixes.size()));
    });
    report("search by the start of an IP", ip, 50);
    const Figures guid = timed(20, [&](int r) {
        history.search(PlayerHistory::SearchBy::Guid, QString::number(1 + r % 9));
    });
    report("search by the start of a GUID", guid, 50);

    const Figures aliases = timed(200, [&](int r) {
        const int player = (r * 7919) % kPlayers;
        const QList<HistoryRow> rows = history.aliases(
            QString::number(100000 + player * 7),
            u"%1.%2.%3.1"_s.arg(1 + player % 223).arg(player / 223 % 256).arg(player * 31 % 256));
        if (rows.isEmpty()) {
            std::fprintf(stderr, "no lines for player %d\n", player);
        }
    });
    report("the selected player's other names", aliases, 10);

    const qint64 bytes = QFileInfo(file).size() + QFileInfo(file + u"-wal"_s).size();
    std::printf("file size: %.1f MB (%lld bytes) for %lld lines\n", double(bytes) / 1e6,
                static_cast<long long>(bytes), static_cast<long long>(history.rowCount()));
    return 0;
}
