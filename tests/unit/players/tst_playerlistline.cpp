// The line under the player grid: what it holds, from which server, how fresh.
#include "players/PlayerListLine.h"

#include <QTest>

using namespace Qt::StringLiterals;
using PlayerListLine::Read;

// Lets the enum be stored in a QVariant, which the data table's Read column and QFETCH depend on.
Q_DECLARE_METATYPE(PlayerListLine::Read)

class TestPlayerListLine : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void text_data()
    {
        QTest::addColumn<Read>("read");
        QTest::addColumn<int>("players");
        QTest::addColumn<QString>("server");
        QTest::addColumn<int>("refresh");
        QTest::addColumn<QString>("text");
        // With nothing read, the text is a fixed sentence without count, server or time, although
        // the state carries a time here too.
        QTest::newRow("none") << Read::None << 0 << QString() << 0 << u"No player list read yet"_s;
        QTest::newRow("whole, named") << Read::Whole << 12 << u"10.0.0.1:28960"_s << 0
                                      << u"12 players on 10.0.0.1:28960 \u00b7 read 21:14:03"_s;
        // A count of one takes the singular "player".
        QTest::newRow("one player")
            << Read::Whole << 1 << u"h:1"_s << 0 << u"1 player on h:1 \u00b7 read 21:14:03"_s;
        // The additions come in a fixed order after the time: first the note on a partial list,
        // then the refresh interval. An interval of 0 adds nothing, as the other rows show.
        QTest::newRow("in part, refreshing")
            << Read::Incomplete << 3 << u"h:1"_s << 10
            << u"3 players on h:1 \u00b7 read 21:14:03 \u00b7 the list came in part \u00b7 "
               u"refreshing every 10 s"_s;
        // Without an answer the count is left out and the time is given as "asked", not "read".
        QTest::newRow("no answer")
            << Read::NoAnswer << 0 << u"h:1"_s << 0
            << u"No answer to the player list on h:1 \u00b7 asked 21:14:03"_s;
        // An empty server drops the word "on" as well.
        QTest::newRow("no server known")
            << Read::Whole << 2 << QString() << 0 << u"2 players \u00b7 read 21:14:03"_s;
    }
    void text()
    {
        QFETCH(Read, read);
        QFETCH(int, players);
        QFETCH(QString, server);
        QFETCH(int, refresh);
        QFETCH(QString, text);
        PlayerListLine::State state;
        state.read = read;
        state.players = players;
        // The time is passed as finished text, so no clock is involved.
        state.at = u"21:14:03"_s;
        state.refreshSeconds = refresh;
        state.server = server;
        QCOMPARE(PlayerListLine::text(state), text);
    }
};

QTEST_GUILESS_MAIN(TestPlayerListLine)
#include "tst_playerlistline.moc"
