// Time of the populate's work after its wait, in the Players tab itself: a full
// 64-player "status" answer printed the way the game prints it, cut into
// 1294-byte datagrams and collected as the link hands an answer to its reader
// (the text as sent, read by the game's layout), then parsed, fed to the ping-999 tracker, added to
// the real grid and sorted. Target: 5 ms. The getstatus answer of the query mode beside it.
#include "common/Clock.h"
#include "common/Cp1252.h"
#include "link/CommandRunner.h"
#include "link/Outputs.h"
#include "link/RconLink.h"
#include "link/ServerConnection.h"
#include "players/ColourCodes.h"
#include "players/PlayerGrid.h"
#include "players/QueryReply.h"
#include "protocol/ReplyText.h"
#include "settings/IniFile.h"
#include "settings/PasswordProtector.h"
#include "state/SharedState.h"
#include "support/QuietDialogs.h"
#include "ui/main/ConnectionRowView.h"
#include "ui/players/PlayersTab.h"
#include "ui/toolkit/FlexGrid.h"
#include "ui/toolkit/TaggedCheckBox.h"

#include <QApplication>
#include <QByteArray>
#include <QComboBox>
#include <QElapsedTimer>
#include <QList>
#include <QString>
#include <QTemporaryDir>

#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

// The header of every rcon answer's datagram.
constexpr QByteArrayView kPrintHeader("\xff\xff\xff\xffprint\n", 10);

// A value already at or over the width comes back whole, so the count handed to QString is above
// zero and an overlong value pushes the rest of its line right: "7" at width 3 gives two spaces
// and "7".
QString padLeft(const QString& s, int width)
{
    return s.size() >= width ? s : QString(width - s.size(), u' ') + s;
}

// Pads by the length without colour codes, since the codes take no room in the printed column.
// "^1Big ^7Bad ^4Wolf 0^7" is 22 characters but draws 14, so it gets two spaces for a width of 16;
// padding by raw length would add none and shift the columns after it.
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
    // Every value comes from i alone, so each run parses the same text.
    for (int i = 0; i < players; ++i) {
        const QString name =
            (i % 3 == 0 ? u"^1Big ^7Bad ^4Wolf "_s : u"Player"_s) + QString::number(i) + u"^7"_s;
        // Players 0, 13, 26, 39 and 52 get ping 999; the formula for the others stays within 20 to
        // 319 and can't add a sixth.
        const QString ping = i % 13 == 0 ? u"999"_s : QString::number(20 + (i * 37) % 300);
        const QString address = u"81.12.%1.%2:%3"_s.arg(i).arg(200 - i).arg(28960 + i);
        // Scores run from -5 to 34 and repeat after 40 players (0 and 40 both have -5), so the
        // sort meets negative numbers and ties. No space is written between name and lastmsg: the
        // longest name draws 15 of its 16 places, which leaves at least one.
        text += padLeft(QString::number(i), 3) + u' ' +
                padLeft(QString::number((i * 7) % 40 - 5), 5) + u' ' + padLeft(ping, 4) + u' ' +
                padLeft(QString::number(100000 + i * 4321), 6) + u' ' + padDrawn(name, 16) +
                padLeft(QString::number((i * 11) % 100), 7) + u' ' + address.leftJustified(22) +
                padLeft(QString::number(1000 + i * 300), 5) + u' ' + padLeft(u"25000"_s, 5) + u'\n';
    }
    return text + u'\n';
}

// The datagrams of the answer as the game sends them.
QList<QByteArray> datagrams(const QString& printed, int chunk)
{
    const QByteArray header = kPrintHeader.toByteArray();
    // Encoded before the cut, so that chunk counts bytes. It counts the text alone: the ten header
    // bytes come on top.
    const QByteArray bytes = Cp1252::encode(printed);
    QList<QByteArray> out;
    for (qsizetype i = 0; i < bytes.size(); i += chunk) {
        // A cut can fall inside a player's line, so the pieces make sense to a parser after they
        // are joined in order. The last piece is shorter, as mid() stops at the end.
        out.append(header + bytes.mid(i, chunk));
    }
    return out;
}

struct NoOutputs final : Outputs
{
    void AddOutputText(const QString&) override {}
    void AddMessageLog(const QString&) override {}
    void ShowProgress(const QString&, ProgressMode) override {}
};

struct NoRow final : ConnectionRowView
{
    QString serverText() const override { return QStringLiteral("127.0.0.1"); }
    QString portText() const override { return QStringLiteral("28960"); }
};

QString queryAnswer(int players)
{
    // Built as decoded text, with the four 0xff bytes already characters, so the query timing has
    // no datagrams to join or decode.
    QString text = QString(4, QChar(0xff)) + u"statusResponse\n"_s +
                   u"\\g_gametype\\tdm\\mapname\\mp_toujane\\sv_maxclients\\64\n"_s;
    for (int i = 0; i < players; ++i) {
        text += QString::number(i % 17) + u' ' + QString::number(30 + i) + u" \"^1Player "_s +
                QString::number(i) + u"\"\n"_s;
    }
    return text;
}

} // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    constexpr int players = 64;
    constexpr int rounds = 500;
    const QList<QByteArray> answer = datagrams(printedStatus(players), 1294);

    QuietDialogs dialogs;
    SteadyClock clock;
    NoOutputs outputs;
    NoRow row;
    SharedState state;
    state.changeOptions([&](Options& o) { o.autokick999 = true; });
    RconLink link(dialogs, clock);
    CommandRunner runner(link, state, outputs, dialogs);
    ServerConnection connection(link, state, outputs);
    QTemporaryDir work;
    IniFile ini(work.filePath(u"tallowmere.ini"_s));
    PasswordProtector protector(work.path());
    // Declared last and so destroyed first, while the objects handed to it and its work folder
    // still exist.
    PlayersTab tab(PlayersTab::Services{.link = link,
                                        .state = state,
                                        .outputs = outputs,
                                        .dialogs = dialogs,
                                        .clock = clock,
                                        .connection = connection,
                                        .row = row,
                                        .workDir = work.path()});
    tab.complayersort()->setCurrentIndex(4); // Score
    FlexGrid* grid = tab.msfplayers();

    qsizetype checksum = 0;
    QElapsedTimer timer;
    timer.start();
    for (int round = 0; round < rounds; ++round) {
        // Switches between 0 and 1 each round, inside the timed part, so the average covers both
        // settings.
        tab.chkremcol()->setValue(round % 2);
        // What the arrival steps hand the populate, datagram by datagram: the
        // text as sent, each datagram without its "print" header.
        QString reply;
        for (const QByteArray& datagram : answer) {
            // Checked before the header is cut off, because sliced() needs a datagram at least
            // that long.
            if (ReplyText::hasPacketHeader(datagram)) {
                reply += Cp1252::decode(QByteArrayView(datagram).sliced(kPrintHeader.size()));
            }
        }
        grid->cutToHeader();
        tab.fillFromStatus(reply);
        tab.complayersort_Click();
        // Less one for the header row, which cutToHeader() leaves in place.
        checksum += grid->gridRows() - 1;
    }
    // The mean of all rounds, not a median: 2,000,000,000 ns over 500 rounds is 4 ms.
    const double statusMs = static_cast<double>(timer.nsecsElapsed()) / 1e6 / rounds;

    const QString query = queryAnswer(players);
    timer.restart();
    for (int round = 0; round < rounds; ++round) {
        const QueryReply parsed = parseQueryReply(query);
        // Without this the rows would pile up from round to round, on top of those left by the
        // status loop, and the checksum would be too high.
        grid->cutToHeader();
        for (const QueryRow& r : parsed.rows) {
            grid->addGridRow(PlayerGrid::queryRowText(r, true), 1);
        }
        tab.complayersort_Click();
        checksum += grid->gridRows() - 1;
    }
    const double queryMs = static_cast<double>(timer.nsecsElapsed()) / 1e6 / rounds;

    // Both loops must add 64 rows a round, 64,000 in all. A wrong total ends the run before any
    // time is printed, as a parse that loses players would look fast.
    if (checksum != qsizetype(rounds) * (players + players)) {
        std::fprintf(stderr, "unexpected parse result (checksum %lld)\n",
                     static_cast<long long>(checksum));
        return 1;
    }
    std::printf("status answer of %d players collected, parsed, filled and sorted in the grid: "
                "%.3f ms (target 5 ms)\n",
                players, statusMs);
    std::printf("getstatus answer of %d players parsed, filled and sorted: %.3f ms\n", players,
                queryMs);
    // Exit code 2 means too slow, against 1 for a wrong row count. The getstatus time has no
    // target and doesn't affect the result.
    return statusMs < 5.0 ? 0 : 2;
}
