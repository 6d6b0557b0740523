// Time of the populate's work after its wait: parse a full 64-player "status"
// answer, feed the ping-999 tracker, build the grid rows and sort them. The
// answer is printed the way the game prints it, cut into 1294-byte datagrams
// and collected as the arrival handler does with capture on.
#include "common/Cp1252.h"
#include "players/ColourCodes.h"
#include "players/Player999.h"
#include "players/PlayerGrid.h"
#include "players/QueryReply.h"
#include "players/StatusReply.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QList>
#include <QString>

#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

QString padLeft(const QString& s, int width)
{
    return s.size() >= width ? s : QString(width - s.size(), u' ') + s;
}

QString padDrawn(const QString& s, int width)
{
    const qsizetype drawn = StripColourCodes(s).size();
    return drawn >= width ? s : s + QString(width - drawn, u' ');
}

QString printedStatus(int players)
{
    QString text =
        u"map: mp_toujane\n"
        u"num score ping guid   name            lastmsg address               qport rate\n"
        u"--- ----- ---- ------ --------------- ------- --------------------- ----- -----\n"_s;
    for (int i = 0; i < players; ++i) {
        const QString name =
            (i % 3 == 0 ? u"^1Big ^7Bad ^4Wolf "_s : u"Player"_s) + QString::number(i) + u"^7"_s;
        const QString ping = i % 13 == 0 ? u"999"_s : QString::number(20 + (i * 37) % 300);
        const QString address = u"81.12.%1.%2:%3"_s.arg(i).arg(200 - i).arg(28960 + i);
        text += padLeft(QString::number(i), 3) + u' ' +
                padLeft(QString::number((i * 7) % 40 - 5), 5) + u' ' + padLeft(ping, 4) + u' ' +
                padLeft(QString::number(100000 + i * 4321), 6) + u' ' + padDrawn(name, 16) +
                padLeft(QString::number((i * 11) % 100), 7) + u' ' + address.leftJustified(22) +
                padLeft(QString::number(1000 + i * 300), 5) + u' ' + padLeft(u"25000"_s, 5) + u'\n';
    }
    return text + u'\n';
}

QString capture(const QString& printed, int chunk)
{
    const QByteArray header = QByteArray(4, '\xff') + QByteArrayLiteral("print\n");
    const QString head = Cp1252::decode(header);
    const QByteArray bytes = Cp1252::encode(printed);
    QString buffer;
    for (qsizetype i = 0; i < bytes.size(); i += chunk) {
        QString text = Cp1252::decode(header + bytes.mid(i, chunk));
        text.remove(head);
        while (text.contains(u"  "_s)) {
            text.replace(u"  "_s, u" "_s);
        }
        buffer += text;
    }
    return buffer;
}

QString queryAnswer(int players)
{
    QString text = QString(4, QChar(0xff)) + u"statusResponse\n"_s +
                   u"\\g_gametype\\tdm\\mapname\\mp_toujane\\sv_maxclients\\64\n"_s;
    for (int i = 0; i < players; ++i) {
        text += QString::number(i % 17) + u' ' + QString::number(30 + i) + u" \"^1Player "_s +
                QString::number(i) + u"\"\n"_s;
    }
    return text;
}

} // namespace

int main()
{
    constexpr int players = 64;
    constexpr int rounds = 2000;
    const QString reply = capture(printedStatus(players), 1294);

    qsizetype checksum = 0;
    QElapsedTimer timer;
    timer.start();
    for (int round = 0; round < rounds; ++round) {
        Player999 tracker;
        tracker.clearSeen();
        const StatusReply parsed = parseStatusReply(reply);
        QList<QStringList> rows;
        rows.reserve(parsed.rows.size());
        for (const StatusRow& row : parsed.rows) {
            tracker.Add999(row.cleanName(), row.ping, row.num, true);
            rows.append(PlayerGrid::statusRowCells(row, round % 2 == 0));
        }
        checksum += GridLayout::sortOrder(rows, PlayerGrid::Score, true).size();
        checksum += rows.size() + tracker.upperBound();
    }
    const double statusMs = static_cast<double>(timer.nsecsElapsed()) / 1e6 / rounds;

    const QString answer = queryAnswer(players);
    timer.restart();
    for (int round = 0; round < rounds; ++round) {
        const QueryReply parsed = parseQueryReply(answer);
        QList<QStringList> rows;
        for (const QueryRow& row : parsed.rows) {
            rows.prepend(PlayerGrid::queryRowCells(row, true));
        }
        checksum += GridLayout::sortOrder(rows, PlayerGrid::Score, true).size();
        checksum += rows.size();
    }
    const double queryMs = static_cast<double>(timer.nsecsElapsed()) / 1e6 / rounds;

    if (checksum != qsizetype(rounds) * (players + 6 + players)) {
        std::fprintf(stderr, "unexpected parse result (checksum %lld)\n",
                     static_cast<long long>(checksum));
        return 1;
    }
    std::printf("status parse of %d players: %.4f ms\n", players, statusMs);
    std::printf("getstatus parse of %d players: %.4f ms\n", players, queryMs);
    return statusMs < 5.0 ? 0 : 2;
}
