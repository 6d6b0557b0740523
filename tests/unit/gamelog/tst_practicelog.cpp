/*
 * Runs a practice server against a temporary folder and reads the game log it writes back through
 * LogSplitter and LogLineReader, so that writer and reader are held to the same line formats. The
 * server's dvars decide where the log lies and when lines reach the disk. While g_logsync is 0 a
 * test has to flush the log before it reads the file; once it is 1 the file can be read straight
 * after a write.
 */
#include "gamelog/LogLineReader.h"
#include "gamelog/LogSplitter.h"
#include "practice-server/PracticeServer.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QUdpSocket>

namespace {

// A file that cannot be opened gives an empty list, the same as an empty log, and lines for which
// the reader returns nothing are left out. Callers that use first() or last() therefore need at
// least one event.
QList<LogEvent> readAll(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        return {};
    }
    LogSplitter splitter;
    QList<LogEvent> events;
    for (const QByteArray& line : splitter.feed(f.readAll())) {
        if (auto e = LogLineReader::read(line)) {
            events.append(*e);
        }
    }
    return events;
}

int count(const QList<LogEvent>& events, LogEvent::Kind kind)
{
    return static_cast<int>(std::count_if(events.cbegin(), events.cend(),
                                          [kind](const LogEvent& e) { return e.kind == kind; }));
}

} // namespace

// The practice server's game log, read back by the program's reader.
class PracticeLogTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void writesTheGamesFormats()
    {
        QTemporaryDir home;
        PracticeOptions options;
        options.simulate = false;
        options.gameLogFolder = home.path();
        PracticeServer server(options);
        server.dvars().force("g_logsync", "1");
        const QString path = home.filePath(QStringLiteral("main/games_mp.log"));
        QCOMPARE(server.gameLog().filePath(), path);
        // With simulate off the test drives the game itself; 40 steps have to bring at least one
        // kill and one chat line for the checks below.
        for (int i = 0; i < 40; ++i) {
            server.stepSimulation();
        }
        server.gameLog().flush();
        const QList<LogEvent> events = readAll(path);
        // Nothing read as raw: every line is in a known format.
        QCOMPARE(count(events, LogEvent::Kind::Raw), 0);
        QCOMPARE(count(events, LogEvent::Kind::InitGame), 1);
        QCOMPARE(events.first().setting(QStringLiteral("mapname")),
                 QString::fromLatin1(server.dvars().value("mapname")));
        // A lower bound: the log may hold more joins than there are players present now.
        QVERIFY(count(events, LogEvent::Kind::Join) >= server.players().players().size());
        QVERIFY(count(events, LogEvent::Kind::Kill) > 0);
        QVERIFY(count(events, LogEvent::Kind::Say) + count(events, LogEvent::Kind::SayTeam) > 0);
        for (const LogEvent& e : events) {
            if (e.kind == LogEvent::Kind::Kill) {
                QVERIFY(e.means.startsWith(QStringLiteral("MOD_")));
                QVERIFY(!e.player.name.isEmpty() && !e.other.name.isEmpty());
            }
        }
    }

    void honoursTheDvars()
    {
        QTemporaryDir home;
        PracticeOptions options;
        options.simulate = false;
        options.gameLogFolder = home.path();
        PracticeServer server(options);
        const QString path = home.filePath(QStringLiteral("main/games_mp.log"));
        // g_logsync 0 (the stock value): lines wait to be written in a lump.
        server.gameLog().write("say;1;2;X;\x15held");
        // A missing file and an empty one both show that the line is still held back.
        QVERIFY(!QFile::exists(path) || QFile(path).size() == 0);
        server.gameLog().flush();
        // The 0x15 byte written before the text is not part of what the reader returns.
        QCOMPARE(readAll(path).last().text, QStringLiteral("held"));

        // g_log empty: nothing is written.
        server.dvars().force("g_logsync", "1");
        server.dvars().force("g_log", "");
        // Lines are written at once by now, so an unchanged size means that the line was dropped
        // and not merely held back.
        const qint64 before = QFile(path).size();
        server.gameLog().write("say;1;2;X;\x15lost");
        QCOMPARE(QFile(path).size(), before);

        // fs_game moves the log to the mod's folder.
        server.dvars().force("g_log", "games_mp.log");
        server.dvars().force("fs_game", "mods/awe");
        QCOMPARE(server.gameLog().filePath(),
                 home.filePath(QStringLiteral("mods/awe/games_mp.log")));
        // Back to the main folder, so that path names the current log again for the rotation.
        server.dvars().force("fs_game", "");

        // A rotation moves the file aside and starts a new one.
        server.gameLog().rotate();
        QVERIFY(QFile::exists(path + QStringLiteral(".1")));
        server.gameLog().write("J;5;6;New");
        // The "held" line went away with the old file, which leaves the new join alone.
        QCOMPARE(readAll(path).size(), 1);
    }

    void mapChangeIsLogged()
    {
        QTemporaryDir home;
        PracticeOptions options;
        options.simulate = false;
        options.loadSeconds = 0;
        options.throttle = false;
        options.gameLogFolder = home.path();
        PracticeServer server(options);
        server.dvars().force("g_logsync", "1");
        // Port 0 lets the system pick a free port, which server.port() then reports.
        QVERIFY(server.listen(QHostAddress::LocalHost, 0));
        QUdpSocket client;
        const QByteArray rcon = QByteArray(4, '\xff') + "rcon practice map mp_toujane";
        client.writeDatagram(rcon, QHostAddress::LocalHost, server.port());
        QTRY_VERIFY(server.ranCommands().contains("map mp_toujane"));
        const QList<LogEvent> events = readAll(home.filePath(QStringLiteral("main/games_mp.log")));
        QCOMPARE(count(events, LogEvent::Kind::ShutdownGame), 1);
        // One InitGame from the server's start and one from the new map.
        QCOMPARE(count(events, LogEvent::Kind::InitGame), 2);
        // The players are logged again after the second InitGame, so a join comes last.
        QCOMPARE(events.last().kind, LogEvent::Kind::Join);
    }
};

QTEST_GUILESS_MAIN(PracticeLogTest)
#include "tst_practicelog.moc"
