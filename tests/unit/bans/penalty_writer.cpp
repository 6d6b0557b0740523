// Writes penalties to a team database on PostgreSQL until it is killed: the
// copy the tests kill -9 in the middle of its writes. Each uuid is printed
// once its write is kept in the outbox.
#include "bans/BanBook.h"
#include "teamdb/TeamDatabase.h"

#include <QCoreApplication>
#include <QTimer>

#include <cstdio>

using namespace Qt::StringLiterals;

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 4) {
        return 2;
    }
    TeamDatabase team;
    BanBook::registerWriter(team);
    BanBook book(team);
    TeamDbSettings settings;
    settings.engine = TeamDbSettings::Engine::Postgres;
    settings.host = u"127.0.0.1"_s;
    settings.port = args.at(1).toInt();
    settings.database = args.at(2);
    settings.user = u"tallowmere"_s;
    settings.password = u"team-secret"_s;
    settings.sslMode = u"disable"_s;
    settings.outboxFile = args.at(3);
    team.start(settings);
    int n = 0;
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, [&] {
        Penalty p;
        p.kind = Penalty::Kind::Kick;
        p.guid = QString::number(100000 + n);
        p.name = u"player%1"_s.arg(n++);
        p.reason = u"written before the kill"_s;
        p.server = u"127.0.0.1:28960"_s;
        const Penalty kept = book.add(p);
        team.drain();
        std::printf("%s\n", qPrintable(kept.uuid));
        std::fflush(stdout);
    });
    tick.start(2);
    return app.exec();
}
