// Records list reads into the history file named on the command line until it
// is killed: the test of a kill -9 in the middle of a write.
#include "players/PlayerHistory.h"

#include <QCoreApplication>
#include <QDateTime>

#include <cstdio>

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    if (argc < 2) {
        return 2;
    }
    PlayerHistory history(QString::fromLocal8Bit(argv[1]));
    if (!history.open()) {
        return 1;
    }
    const QDateTime start = QDateTime::currentDateTimeUtc();
    for (qint64 read = 0;; ++read) {
        QList<SeenPlayer> list;
        for (int p = 0; p < 64; ++p) {
            const QString n = QString::number((read * 64 + p) % 5000);
            list.append({n, QStringLiteral("^2Player ") + n, QStringLiteral("10.1.") + n});
        }
        if (!history.record(QStringLiteral("127.0.0.1:28960"), list, start.addSecs(read))) {
            return 1;
        }
        if (read < 3) {
            std::puts("recorded");
            std::fflush(stdout);
        }
    }
}
