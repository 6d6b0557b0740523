/*
 * Covers the parts around a server's log that can be tested without a connection. A LogSource is
 * saved and loaded through LogSourceStore, with a PasswordProtector for its password, and is also
 * turned into a URL. The set-up check is given plain strings, while the words and the filter get
 * events parsed by LogLineReader, so a change in the reader can fail those tests too. The store's
 * file and the chat database live in temporary folders.
 */
#include "gamelog/EventText.h"
#include "gamelog/LogLineReader.h"
#include "gamelog/LogSetupCheck.h"
#include "gamelog/LogSourceStore.h"
#include "players/PlayerHistory.h"
#include "settings/PasswordProtector.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

// Where a server's log is kept, what the set-up check makes of the server's
// settings, the words of the Events tab, and the chat kept in the history.
class LogSettingsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void storeKeepsThePasswordProtected()
    {
        // The protector gets a folder apart from the store's file. The same protector serves each
        // store below, so what one wrote the next can read back.
        QTemporaryDir keys;
        QTemporaryDir work;
        PasswordProtector protector(keys.path());
        const QString file = QDir(work.path()).filePath(LogSourceStore::kFileName.toString());
        LogSource s;
        s.protocol = LogSource::Protocol::Sftp;
        s.host = QStringLiteral("files.example.org");
        s.port = 2222;
        s.user = QStringLiteral("cod2");
        s.password = QStringLiteral("hunter2-secret");
        s.path = QStringLiteral("/main/games_mp.log");
        s.hostKeyPin = QStringLiteral("VsVwWFskB0gNcqtSS0k/DXn6qd1N9tC1BGs8FMCZYvM");
        {
            LogSourceStore store(file, protector);
            // No file is there yet; load() takes that as an empty store and not as a failure.
            QVERIFY(store.load());
            QVERIFY(store.save(
                LogSourceStore::key(QStringLiteral("10.0.0.1"), QStringLiteral("28960")), s));
        }
        // The store above has gone out of scope, so this sees what really reached the disk.
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray text = f.readAll();
        // Looks for the first part of the password only, so even a piece of it left readable fails
        // the test.
        QVERIFY(!text.contains("hunter2"));
        // Shows that the password was written in its protected form and not simply left out.
        QVERIFY(text.contains("password=sbx1:"));
        // Takes away read and write for the owner and the current user, which Qt reports as
        // separate flags. Any bit that remains, for example group read, fails the comparison.
        QCOMPARE(f.permissions() & ~(QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                     QFileDevice::ReadUser | QFileDevice::WriteUser),
                 QFileDevice::Permissions());

        {
            LogSourceStore store(file, protector);
            QVERIFY(store.load());
            QCOMPARE(store.pollSeconds(), LogSourceStore::kDefaultPollSeconds);
            // No save() follows. The next store reads 5, so the change reaches the file by itself,
            // and the source saved earlier must still be there afterwards.
            QVERIFY(store.setPollSeconds(5));
        }
        LogSourceStore again(file, protector);
        QVERIFY(again.load());
        QCOMPARE(again.pollSeconds(), 5);
        // This is the text that key() made from the address and the port.
        const auto back = again.find(QStringLiteral("10.0.0.1:28960"));
        QVERIFY(back);
        QCOMPARE(*back, s);
        // The port is part of the key: another server on the same address must not get this
        // source.
        QVERIFY(!again.find(QStringLiteral("10.0.0.1:28961")));
        QVERIFY(again.remove(QStringLiteral("10.0.0.1:28960")));
        QVERIFY(!again.find(QStringLiteral("10.0.0.1:28960")));
    }

    void urls_data()
    {
        QTest::addColumn<int>("protocol");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("url");
        // A path in an FTP URL counts from the login's folder. The leading slash is written as %2F
        // to make it count from the top, as the next row shows by contrast.
        QTest::newRow("ftp from the top") << 0 << "/main/games_mp.log"
                                          << "ftp://h:21/%2Fmain/games_mp.log";
        QTest::newRow("ftp from the login") << 0 << "main/games_mp.log"
                                            << "ftp://h:21/main/games_mp.log";
        // FTPS keeps the ftp scheme and port 21, since the encryption is asked for on an ordinary
        // FTP connection. The blank is escaped, the slashes are not.
        QTest::newRow("ftps blank in a folder") << 1 << "mods/my mod/games_mp.log"
                                                << "ftp://h:21/mods/my%20mod/games_mp.log";
        QTest::newRow("sftp absolute") << 2 << "/home/cod2/main/games_mp.log"
                                       << "sftp://h:22/home/cod2/main/games_mp.log";
        // SFTP paths are absolute in a URL, so a path without a leading slash gets ~ in front to
        // count from the home folder.
        QTest::newRow("sftp from home") << 2 << "main/games_mp.log"
                                        << "sftp://h:22/~/main/games_mp.log";
    }
    void urls()
    {
        QFETCH(int, protocol);
        QFETCH(QString, path);
        QFETCH(QString, url);
        LogSource s;
        s.protocol = LogSource::Protocol(protocol);
        s.host = QStringLiteral("h");
        s.user = QStringLiteral("u");
        s.password = QStringLiteral("never-in-a-url");
        s.path = path;
        // The whole URL is compared, so neither the user nor the password can be in it. No port is
        // set above: 21 and 22 come from the protocol.
        QCOMPARE(s.url(), url);
    }

    void advice_data()
    {
        QTest::addColumn<QString>("log");
        QTest::addColumn<QString>("sync");
        QTest::addColumn<QString>("home");
        QTest::addColumn<QString>("base");
        QTest::addColumn<QString>("game");
        QTest::addColumn<QString>("serverPath");
        QTest::addColumn<QString>("proposed");
        QTest::addColumn<bool>("nothing");
        QTest::addColumn<bool>("buffered");
        // With both folders given, home wins over base, and an empty game means main: /home/cod2 +
        // /main + /games_mp.log. The proposed path is the same without the home folder in front.
        QTest::newRow("stock") << "games_mp.log"
                               << "1"
                               << "/home/cod2"
                               << "/opt/cod2"
                               << ""
                               << "/home/cod2/main/games_mp.log"
                               << "/main/games_mp.log" << false << false;
        // The slash at the end of home must not be doubled in the path. The sync value 0 is what
        // makes the log count as buffered.
        QTest::newRow("mod, buffered") << "games_mp.log"
                                       << "0"
                                       << "/home/cod2/"
                                       << ""
                                       << "mods/awe"
                                       << "/home/cod2/mods/awe/games_mp.log"
                                       << "/mods/awe/games_mp.log" << false << true;
        // With no home folder the base folder takes its place.
        QTest::newRow("no home path") << "server.log"
                                      << "1"
                                      << ""
                                      << "/opt/cod2"
                                      << ""
                                      << "/opt/cod2/main/server.log"
                                      << "/main/server.log" << false << false;
        // An empty log name means that nothing is logged, so no path is worked out even though
        // home is known.
        QTest::newRow("no log") << ""
                                << "1"
                                << "/home/cod2"
                                << ""
                                << ""
                                << ""
                                << "" << true << false;
    }
    void advice()
    {
        QFETCH(QString, log);
        QFETCH(QString, sync);
        QFETCH(QString, home);
        QFETCH(QString, base);
        QFETCH(QString, game);
        QFETCH(QString, serverPath);
        QFETCH(QString, proposed);
        QFETCH(bool, nothing);
        QFETCH(bool, buffered);
        const LogSetupCheck::Advice a = LogSetupCheck::advise({true, log, sync, home, base, game});
        QCOMPARE(a.serverPath, serverPath);
        QCOMPARE(a.proposedPath, proposed);
        QCOMPARE(a.logsNothing, nothing);
        QCOMPARE(a.buffered, buffered);
        // Even the stock row, which logs and does not buffer, must have something to tell.
        QVERIFY(!a.findings.isEmpty());
    }

    void words_data()
    {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("who");
        QTest::addColumn<QString>("detail");
        // The actor is the second player of the line, the killer. The ^7 after the victim's name
        // ends the colour begun by ^4, which would otherwise run on into the weapon.
        QTest::newRow("kill")
            << QByteArray("K;1;1;axis;^4Bravo;2;0;allies;Alpha;kar98k_mp;135;MOD_HEAD_SHOT;head")
            << "Kill"
            << "Alpha"
            << "killed ^4Bravo^7 (kar98k_mp, head)";
        // Both players are the same, so the name is replaced by himself and the hit location is
        // left out.
        QTest::newRow("suicide") << QByteArray("K;1;1;axis;Bravo;1;1;axis;Bravo;frag_grenade_"
                                               "german_mp;200;MOD_GRENADE_SPLASH;none")
                                 << "Kill"
                                 << "Bravo"
                                 << "himself (frag_grenade_german_mp)";
        QTest::newRow("map") << QByteArray("InitGame: \\g_gametype\\sd\\mapname\\mp_toujane\\")
                             << "Map start"
                             << ""
                             << "mp_toujane (sd)";
        QTest::newRow("say") << QByteArray("say;1;3;Zed;\x15hi") << "Say"
                             << "Zed"
                             << "hi";
        // An unknown tag serves as its own kind word, and the detail keeps the whole line.
        QTest::newRow("raw") << QByteArray("Mod;stuff") << "Mod"
                             << ""
                             << "Mod;stuff";
    }
    void words()
    {
        QFETCH(QByteArray, line);
        QFETCH(QString, kind);
        QFETCH(QString, who);
        QFETCH(QString, detail);
        const auto e = LogLineReader::read(line);
        QVERIFY(e);
        QCOMPARE(EventText::kindWord(*e), kind);
        QCOMPARE(EventText::actor(*e).name, who);
        QCOMPARE(EventText::detail(*e), detail);
    }

    void filter()
    {
        const auto say = *LogLineReader::read("say;1;3;^1Zed;\x15hi");
        const auto kill = *LogLineReader::read(
            "K;1;1;axis;Bravo;2;0;allies;Alpha;kar98k_mp;135;MOD_HEAD_SHOT;head");
        const auto damage = *LogLineReader::read(
            "D;1;1;axis;Bravo;2;0;allies;Alpha;kar98k_mp;35;MOD_RIFLE_BULLET;head");
        // An empty filter lists chat and kills but leaves damage out.
        QVERIFY(EventText::listed(say, {}));
        QVERIFY(EventText::listed(kill, {}));
        QVERIFY(!EventText::listed(damage, {}));
        // The first value of the filter limits the list to chat, so the kill drops out while the
        // say below stays.
        QVERIFY(!EventText::listed(kill, {true, {}}));
        QVERIFY(EventText::listed(say, {true, QStringLiteral("zed")}));
        QVERIFY(!EventText::listed(say, {false, QStringLiteral("alpha")}));
        // Bravo is the victim and not the actor, so the search takes in both players, and it
        // ignores case.
        QVERIFY(EventText::listed(kill, {false, QStringLiteral("bRaVo")}));
    }

    void chatKeptAndFound()
    {
        QTemporaryDir dir;
        PlayerHistory history(dir.filePath(QStringLiteral("history.db")));
        QVERIFY(history.open());
        const QDateTime now = QDateTime::currentDateTimeUtc();
        // The newest entry is given last, so the order checked below cannot come from the order of
        // writing alone.
        QVERIFY(history.recordChat({
            {now.addDays(-3), QStringLiteral("1.2.3.4:28960"), QStringLiteral("111"),
             QStringLiteral("^1Zed"), QStringLiteral("old words")},
            {now.addSecs(-60), QStringLiteral("1.2.3.4:28960"), QStringLiteral("111"),
             QStringLiteral("^1Zed"), QStringLiteral("100% sure_thing")},
            {now, QStringLiteral("1.2.3.4:28960"), QStringLiteral("0"), QStringLiteral("Amy"),
             QStringLiteral("hello zed")},
        }));
        // The three arguments are the words, the player and the earliest time; an empty one sets
        // no limit.
        QCOMPARE(history.searchChat({}, {}, {}).size(), 3);
        QCOMPARE(history.searchChat({}, {}, {}).first().name, QStringLiteral("Amy"));
        // Finds Amy's hello zed but not Zed's own lines: the first argument looks at what was
        // said, not at who said it.
        QCOMPARE(history.searchChat(QStringLiteral("zed"), {}, {}).size(), 1);
        // The player can be given by name in any case, with the colour code in the stored name no
        // hindrance, or by GUID as in the next check.
        QCOMPARE(history.searchChat({}, QStringLiteral("ZED"), {}).size(), 2);
        QCOMPARE(history.searchChat({}, QStringLiteral("111"), {}).size(), 2);
        // Of Zed's two entries one is 60 seconds old and one three days old; the limit of one day
        // leaves the first.
        QCOMPARE(history.searchChat({}, QStringLiteral("zed"), now.addDays(-1)).size(), 1);
        // LIKE's wildcards are looked for as typed.
        QCOMPARE(history.searchChat(QStringLiteral("0% s"), {}, {}).size(), 1);
        QCOMPARE(history.searchChat(QStringLiteral("e_t"), {}, {}).size(), 1);
        // As a wildcard a lone % would match all three entries; taken as typed it is found only in
        // 100% sure_thing.
        QCOMPARE(history.searchChat(QStringLiteral("%"), {}, {}).size(), 1);
        // GUID 0 is no GUID.
        QCOMPARE(history.searchChat({}, QStringLiteral("Amy"), {}).first().guid, QString());
        // Chat goes along with the rest of the history.
        QVERIFY(history.forgetAll());
        QCOMPARE(history.searchChat({}, {}, {}).size(), 0);
    }
};

QTEST_GUILESS_MAIN(LogSettingsTest)
#include "tst_logsettings.moc"
