// The Players tab against the practice server when a datagram of a long
// "status" answer is lost: the list is checked against the public query, read
// once more, and never shows or records a row of two players' fields.
#include "common/Cp1252.h"
#include "gui/TabFixture.h"
#include "players/ColourCodes.h"
#include "players/PlayerGrid.h"
#include "players/StatusReply.h"
#include "practice-server/PracticeServer.h"
#include "ui/players/PlayersTab.h"
#include "ui/toolkit/FlexGrid.h"

#include <QLabel>
#include <QSignalSpy>

using namespace Qt::StringLiterals;

namespace {

constexpr int Players = 64;

// 64 players whose names are all 16 drawn characters or more: the game prints
// them without padding, so a lost datagram can join the start of one row to
// the end of a later one.
QList<PracticePlayer> crowd()
{
    const QList<QByteArray> names = {"Broken Heart",       "[FOO]Alpha",   "J\xf6rg Kr\xe4mer",
                                     "^1Big ^7Bad Wolf",   "Unknown",      "=|ABC|= Stone",
                                     "Caf\xe9 ^3Cr\xe8me", "Private Ryan", "{SWAT}Hammer"};
    QList<PracticePlayer> players;
    for (int i = 0; i < Players; ++i) {
        PracticePlayer p;
        p.slot = i;
        p.name = names.at(i % names.size()) + " of the " + QByteArray::number(i) + "th";
        p.score = (i * 7) % 30;
        p.ping = 30 + (i * 13) % 200;
        p.guid = static_cast<quint32>(200000 + i * 977);
        p.address = "81.12." + QByteArray::number(i) + '.' + QByteArray::number(200 - i) + ':' +
                    QByteArray::number(28960 + i);
        p.qport = 10000 + i * 311;
        p.lastMsg = (i * 50) % 400;
        players.append(p);
    }
    return players;
}

// The cells of a player's own row: slot, guid, name without colours, address.
QString ownRow(const PracticePlayer& p)
{
    return QString::number(p.slot) + u'|' + QString::number(p.guid) + u'|' +
           StripColourCodes(Cp1252::decode(p.name)) + u'|' + QString::fromLatin1(p.address);
}

QString ownRow(const StatusRow& r)
{
    return r.num + u'|' + r.guid + u'|' + r.cleanName() + u'|' + r.address;
}

} // namespace

class TestPlayersLoss : public QObject
{
    Q_OBJECT

    std::unique_ptr<TabFixture<PlayersTab>> f;
    std::unique_ptr<PracticeServer> practice;
    QSet<QString> own;

    PlayersTab& tab() const { return *f->tab; }
    FlexGrid* grid() const { return tab().msfplayers(); }
    QString gridRow(int r) const
    {
        return grid()->gridText(r, PlayerGrid::Num).trimmed() + u'|' +
               grid()->gridText(r, PlayerGrid::Guid).trimmed() + u'|' +
               grid()->gridText(r, PlayerGrid::Player) + u'|' +
               grid()->gridText(r, PlayerGrid::Address).trimmed();
    }
    int statusReads() const { return int(practice->ranCommands().count("status")); }

    // The datagram of the table whose loss leaves a row that reads right
    // with two players' fields, by the layout alone.
    int pieceThatJoinsTwoRows() const
    {
        const QList<QByteArray> pieces = PracticeServer::printDatagrams(
            practice->players().statusTable(practice->dvars().value("mapname")), 1294);
        for (int lost = 1; lost <= pieces.size(); ++lost) {
            QString text;
            for (int i = 0; i < pieces.size(); ++i) {
                if (i + 1 != lost) {
                    text += Cp1252::decode(pieces.at(i).sliced(10));
                }
            }
            for (const StatusRow& row : parseStatusReply(text).rows) {
                if (!own.contains(ownRow(row))) {
                    return lost;
                }
            }
        }
        return 0;
    }

private Q_SLOTS:
    void init()
    {
        f = std::make_unique<TabFixture<PlayersTab>>();
        PracticeOptions options;
        options.clock = &f->clock;
        options.simulate = false;
        practice = std::make_unique<PracticeServer>(options);
        practice->players().clear();
        own.clear();
        for (const PracticePlayer& p : crowd()) {
            QVERIFY(practice->players().add(p));
            own.insert(ownRow(p));
        }
        QVERIFY(practice->listen(QHostAddress(QHostAddress::LocalHost), 0));
        f->password = u"practice"_s;
        f->connectToServer(practice->port());
        tab().chkremcol()->setValue(1);
    }
    void cleanup()
    {
        f.reset();
        practice.reset();
    }

    void lostDatagramNeverShowsAMixedRow_data()
    {
        QTest::addColumn<int>("losses");
        QTest::addColumn<int>("reads");
        QTest::addColumn<bool>("whole");
        QTest::newRow("nothing lost") << 0 << 1 << true;
        // The second look finds the table whole.
        QTest::newRow("one answer loses a datagram") << 1 << 2 << true;
        QTest::newRow("every answer loses it") << -1 << 2 << false;
    }
    void lostDatagramNeverShowsAMixedRow()
    {
        QFETCH(int, losses);
        QFETCH(int, reads);
        QFETCH(bool, whole);
        const int piece = pieceThatJoinsTwoRows();
        QVERIFY2(piece > 0, "no lost datagram joins two rows: the test would show nothing");
        PracticeFaults faults;
        faults.lostStatusPiece = losses == 0 ? 0 : piece;
        faults.lostStatusAnswers = losses;
        practice->setFaults(faults);
        practice->clearRanCommands();
        QSignalSpy recorded(&tab(), &PlayersTab::statusRowsRead);
        if (!whole) {
            f->dialogs.expect(u"Slow Server Response"_s);
        }

        tab().cmdplypop_Click();
        f->settle();

        QCOMPARE(statusReads(), reads);
        QCOMPARE(grid()->gridRows() - 1 == Players, whole);
        QVERIFY(grid()->gridRows() > 1);
        for (int r = 1; r < grid()->gridRows(); ++r) {
            QVERIFY2(own.contains(gridRow(r)), qPrintable(gridRow(r)));
        }
        // What goes to the history is what the grid shows: each row one player's.
        QCOMPARE(recorded.size(), 1);
        const auto rows = recorded.constFirst().constFirst().value<QList<StatusRow>>();
        QCOMPARE(rows.size(), grid()->gridRows() - 1);
        for (const StatusRow& row : rows) {
            QVERIFY2(own.contains(ownRow(row)), qPrintable(ownRow(row)));
        }
        QVERIFY2(tab().lblplayercount()->text().contains(u"came in part"_s) != whole,
                 qPrintable(tab().lblplayercount()->text()));
        f->verifyQuiescent();
    }
};

QTEST_MAIN(TestPlayersLoss)
#include "tst_players_loss.moc"
