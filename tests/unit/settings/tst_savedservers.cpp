/*
 * Checks how server entries, their passwords and labels, message sets, the user prefix and options
 * survive a trip through an INI file. The usual path saves or loads entries in one list, writes
 * them through an IniFile and a PasswordProtector, then loads the same path into a second list and
 * compares the two. What the tests share is one temporary folder, replaced before each of them, so
 * nothing carries over. Within a test, order matters: a list is loaded before it is changed and
 * written, and a protector opens stored values only with the key they were sealed under. Several
 * tests also compare raw bytes, because a reload alone would not show lines that were lost or
 * rewritten.
 */
#include "settings/IniFile.h"
#include "settings/MessageSetStore.h"
#include "settings/Options.h"
#include "settings/PasswordProtector.h"
#include "settings/SavedServers.h"
#include "settings/UserPrefix.h"

#include "support/TestFiles.h"

#include <QDir>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

// QTest keeps the cells of a data table as meta-type values, so the enum is declared to that
// system before addColumn and QFETCH use it. The macro has to stand at namespace scope, outside
// the class.
Q_DECLARE_METATYPE(SavedServers::SaveOutcome)

class TestSavedServers : public QObject
{
    Q_OBJECT

private:
    // This is a path and no more: until a test copies or writes something there, or a list is
    // written, the file does not exist. Some tests rely on that to start from nothing.
    QString iniPath() const { return m_dir->filePath(u"tallowmere.ini"_s); }
    // Protectors built on this folder within one test share a key, so a value sealed by one can be
    // opened by another. The folder lies beside the INI file, not in it, so the two can be damaged
    // separately.
    QString keyFolder() const { return m_dir->filePath(u"keys"_s); }
    void copyFixture()
    {
        const QString fixture = QFINDTESTDATA("../../data/settings/tallowmere.ini");
        QVERIFY(!fixture.isEmpty());
        QVERIFY(QFile::copy(fixture, iniPath()));
        // QFile::copy carries the permissions of the source over. A fixture from a read-only
        // source tree would give a read-only copy, so owner write access is set for the tests that
        // write.
        QVERIFY(QFile::setPermissions(iniPath(), QFile::ReadOwner | QFile::WriteOwner));
    }
    static SavedServers listOf(const QStringList& servers)
    {
        SavedServers list;
        for (const QString& entry : servers) {
            // The split is at the first colon, as in pick, so an entry comes back from entries()
            // in the form it was given here. An entry without a colon is not a valid argument.
            const qsizetype colon = entry.indexOf(u':');
            const SavedServers::SaveOutcome outcome =
                list.save(entry.left(colon), entry.mid(colon + 1), u"pw-"_s + entry);
            if (outcome != SavedServers::SaveOutcome::Added) {
                // QCOMPARE leaves a function with a plain return, which cannot compile in one that
                // returns a value. A failed setup step therefore ends the whole run.
                qFatal("setup entry %s not added", qPrintable(entry));
            }
        }
        return list;
    }

    // Assigning a new folder destroys the previous QTemporaryDir, which deletes its directory with
    // all files in it.
    std::unique_ptr<QTemporaryDir> m_dir;

private Q_SLOTS:
    // Sends QStandardPaths to its test locations for the whole run, so a default path looked up
    // there does not lead to the user's real settings.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    // QTest calls this before each test function and again before each row of a data table, so
    // rows cannot see one another's files.
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
    }

    // Reads one hand-made file with all four readers, to show that they take their own sections
    // from it without disturbing each other.
    void loadTheWholeFile()
    {
        copyFixture();
        const IniFile ini(iniPath());
        PasswordProtector protector(keyFolder());

        SavedServers servers;
        servers.load(ini, protector);
        // server3 is missing: the list ends before server4.
        QCOMPARE(servers.entries(),
                 (QStringList{u"10.0.0.1:28960"_s, u"Match.Example.org:28961"_s}));
        // The second server has no password, yet it keeps an empty place in the list. Entries and
        // passwords are matched by index, so leaving the place out would shift every later
        // password to the wrong server.
        QCOMPARE(servers.passwords(), (QStringList{u"firstpass"_s, QString()}));
        QCOMPARE(servers.savedServerCount(), 2);

        const QList<MessageSet> sets = MessageSetStore::read(ini);
        QCOMPARE(sets.size(), 2); // set2 has an empty name
        QCOMPARE(sets.at(0),
                 (MessageSet{u"Welcome"_s, {u"Welcome to %SN%"_s, u"Friendly fire is %FF%"_s}}));
        QCOMPARE(sets.at(1), (MessageSet{u"Rules"_s, {u"No camping"_s}}));

        QCOMPARE(UserPrefix::read(ini), u"Admin"_s);

        const Options options = OptionsIni::read(ini, protector);
        QVERIFY(!options.savercon);
        QVERIFY(options.autoqplayer);
        QCOMPARE(options.autoqplayerint, qint16(25));
        QCOMPARE(options.autoconnectserv, u"10.0.0.1"_s);
        // The first password stands in the file as clear text. It is taken as it is and does not
        // count as unreadable.
        QVERIFY(!protector.unreadableSeen());
    }

    // A missing server key ends the list, while a missing port does not. Here server1 has no port1
    // and becomes "a:", then server2 is absent, so neither server3 nor port3 is looked at.
    void loadStopsAtTheFirstGap()
    {
        putFile(iniPath(), "[servers]\nserver1=a\nserver3=c\n[ports]\nport3=3\n");
        PasswordProtector protector(keyFolder());
        SavedServers servers;
        servers.load(IniFile(iniPath()), protector);
        QCOMPARE(servers.entries(), QStringList{u"a:"_s});
        QCOMPARE(servers.passwords(), QStringList{QString()});
        QCOMPARE(servers.savedServerCount(), 1);
    }

    // Each value is cut by itself, before the entry is put together. With 250 characters in each
    // key, 199 of the address, a colon and 199 of the port remain, an entry of 399 characters.
    void loadCutsToTheLimits()
    {
        putFile(iniPath(), "[servers]\nserver1=" + QByteArray(250, 's') +
                               "\n[ports]\nport1=" + QByteArray(250, '1') +
                               "\n[rcon]\nrcon1=" + QByteArray(250, 'r') + "\n");
        PasswordProtector protector(keyFolder());
        SavedServers servers;
        servers.load(IniFile(iniPath()), protector);
        QCOMPARE(servers.entries(), QStringList{QString(199, u's') + u':' + QString(199, u'1')});
        QCOMPARE(servers.passwords(), QStringList{QString(199, u'r')});
    }

    // Rows for save. The first column is the list beforehand, so that each row states by itself
    // what it is compared with.
    void save_data()
    {
        QTest::addColumn<QStringList>("before");
        QTest::addColumn<QString>("server");
        QTest::addColumn<QString>("port");
        QTest::addColumn<QString>("password");
        QTest::addColumn<SavedServers::SaveOutcome>("outcome");
        using O = SavedServers::SaveOutcome;
        const QStringList one{u"10.0.0.12:28960"_s};

        QTest::newRow("new server added")
            << one << u"10.0.0.2"_s << u"28960"_s << u"pw"_s << O::Added;
        QTest::newRow("into an empty list")
            << QStringList() << u"host"_s << u"1"_s << u"pw"_s << O::Added;
        // An entry is its address and port: text that merely occurs in one is
        // another server.
        QTest::newRow("10.0.0.1 is not 10.0.0.12")
            << one << u"10.0.0.1"_s << u"28960"_s << u"pw"_s << O::Added;
        QTest::newRow("10.0.0.12 does not occur in 10.0.0.1")
            << QStringList{u"10.0.0.1:28960"_s} << u"10.0.0.12"_s << u"28960"_s << u"pw"_s
            << O::Added;
        QTest::newRow("same address, other port: a second server on the host")
            << one << u"10.0.0.12"_s << u"28961"_s << u"pw"_s << O::Added;
        // The password differs from the stored one, so this row shows that address and port alone
        // decide whether a server is already listed.
        QTest::newRow("exact duplicate")
            << one << u"10.0.0.12"_s << u"28960"_s << u"other"_s << O::AlreadyListed;
        // The address is compared without regard to letter case, as host names are.
        QTest::newRow("address in another letter case")
            << QStringList{u"Match.Example.org:28960"_s} << u"match.EXAMPLE.org"_s << u"28960"_s
            << u"pw"_s << O::AlreadyListed;
        QTest::newRow("no server") << one << QString() << u"28960"_s << u"pw"_s << O::Incomplete;
        QTest::newRow("no port") << one << u"10.0.0.2"_s << QString() << u"pw"_s << O::Incomplete;
        QTest::newRow("no password")
            << one << u"10.0.0.2"_s << u"28960"_s << QString() << O::Incomplete;
    }

    // An added server goes to the end and raises the count by one. A refused one must leave the
    // entries, the number of passwords and the count as they were, whichever reason was given.
    void save()
    {
        QFETCH(QStringList, before);
        QFETCH(QString, server);
        QFETCH(QString, port);
        QFETCH(QString, password);
        QFETCH(SavedServers::SaveOutcome, outcome);
        SavedServers list = listOf(before);
        QCOMPARE(list.save(server, port, password), outcome);
        if (outcome == SavedServers::SaveOutcome::Added) {
            QCOMPARE(list.entries(), before + QStringList{server + u':' + port});
            QCOMPARE(list.passwords().last(), password);
            QCOMPARE(list.savedServerCount(), before.size() + 1);
        } else {
            QCOMPARE(list.entries(), before);
            QCOMPARE(list.passwords().size(), before.size());
            QCOMPARE(list.savedServerCount(), before.size());
        }
    }

    // Follows the indexes through a removal. "beta" is found at index 1 although it is asked for
    // as "BETA", and "gamma" then moves from index 2 to 1.
    void removeSecondOfThreeThenPick()
    {
        SavedServers list;
        QCOMPARE(list.save(u"alpha", u"28960", u"pa"), SavedServers::SaveOutcome::Added);
        QCOMPARE(list.save(u"beta", u"28961", u"pb"), SavedServers::SaveOutcome::Added);
        QCOMPARE(list.save(u"gamma", u"28962", u"pc"), SavedServers::SaveOutcome::Added);
        QCOMPARE(list.remove(u"BETA", u"28961"), qsizetype(1));
        QCOMPARE(list.entries(), (QStringList{u"alpha:28960"_s, u"gamma:28962"_s}));
        const std::optional<SavedServers::Pick> picked = list.pick(1);
        QVERIFY(picked);
        QCOMPARE(picked->server, u"gamma"_s);
        QCOMPARE(picked->port, u"28962"_s);
        // The password has to move up together with its entry. If the entry list alone were
        // shortened, index 1 would now give "pb", the password of the removed server.
        QCOMPARE(picked->password, u"pc"_s);
        // Removing does not lower the count: the unload blanks the third keys.
        QCOMPARE(list.savedServerCount(), 3);
    }

    // The last column is the index that remove returns, taken before the list shrinks, with -1
    // when nothing matched.
    void remove_data()
    {
        QTest::addColumn<QString>("server");
        QTest::addColumn<QString>("port");
        QTest::addColumn<int>("removed");
        QTest::newRow("exact") << u"10.0.0.1"_s << u"28960"_s << 0;
        QTest::newRow("port of another entry") << u"10.0.0.1"_s << u"28961"_s << -1;
        QTest::newRow("text contained in an entry is not it")
            << u"0.0.1"_s << u"28960"_s << -1; // occurs in 10.0.0.1:28960
        QTest::newRow("second entry") << u"10.0.0.12"_s << u"28960"_s << 1;
        // Both parts are needed to name an entry, so an empty port does not act as a wildcard for
        // all ports of the address.
        QTest::newRow("no port does nothing") << u"10.0.0.1"_s << QString() << -1;
        QTest::newRow("no server does nothing") << QString() << u"28960"_s << -1;
    }

    // The expected lists are copies of the real ones with the same index taken out of both, so a
    // removal that touched just one of the two would be noticed. With -1 both must be unchanged.
    void remove()
    {
        QFETCH(QString, server);
        QFETCH(QString, port);
        QFETCH(int, removed);
        SavedServers list = listOf({u"10.0.0.1:28960"_s, u"10.0.0.12:28960"_s});
        QStringList entries = list.entries();
        QStringList passwords = list.passwords();
        QCOMPARE(list.remove(server, port), qsizetype(removed));
        if (removed >= 0) {
            entries.removeAt(removed);
            passwords.removeAt(removed);
        }
        QCOMPARE(list.entries(), entries);
        QCOMPARE(list.passwords(), passwords);
    }

    // An entry is kept as one string, here "host:28960:extra", and picking it takes it apart
    // again. Cutting at the first colon gives "host" and "28960:extra"; cutting at the last would
    // give "host:28960" and "extra".
    void pickSplitsAtTheFirstColon()
    {
        SavedServers list;
        QCOMPARE(list.save(u"host", u"28960:extra", u"pw"), SavedServers::SaveOutcome::Added);
        const std::optional<SavedServers::Pick> picked = list.pick(0);
        QVERIFY(picked);
        QCOMPARE(picked->server, u"host"_s);
        QCOMPARE(picked->port, u"28960:extra"_s);
        QCOMPARE(picked->password, u"pw"_s);
        // One entry means that 0 is the sole valid index. The index just past the end and a
        // negative one both give an empty optional.
        QVERIFY(!list.pick(1));
        QVERIFY(!list.pick(-1));
    }

    // Plays three program runs, each with a list of its own, so that the file is the one way the
    // servers can pass from one to the next. After the removal b moves to the first slot and c to
    // the second.
    void threeSavedOneRemovedNextLoadReadsTwo()
    {
        PasswordProtector protector(keyFolder());
        IniFile ini(iniPath());
        {
            SavedServers run1;
            run1.load(ini, protector);
            QCOMPARE(run1.save(u"a.example", u"28960", u"pass-a"),
                     SavedServers::SaveOutcome::Added);
            QCOMPARE(run1.save(u"b.example", u"28961", u"pass-b"),
                     SavedServers::SaveOutcome::Added);
            QCOMPARE(run1.save(u"c.example", u"28962", u"pass-c"),
                     SavedServers::SaveOutcome::Added);
            const SavedServers::WriteOutcome written = run1.write(ini, protector);
            QVERIFY2(written.ok(), qPrintable(written.failureText()));
        }
        {
            SavedServers run2;
            run2.load(ini, protector);
            QCOMPARE(run2.size(), 3);
            QCOMPARE(run2.remove(u"a.example", u"28960"), qsizetype(0));
            QVERIFY(run2.write(ini, protector).ok());
        }
        SavedServers run3;
        // A new IniFile on the same path is used here, so the result rests on what reached the
        // disk.
        run3.load(IniFile(iniPath()), protector);
        QCOMPARE(run3.entries(), (QStringList{u"b.example:28961"_s, u"c.example:28962"_s}));
        QCOMPARE(run3.passwords(), (QStringList{u"pass-b"_s, u"pass-c"_s}));
        // The count comes from the load. In the run that removed the server it would still have
        // been three, because it tells the write how many slots it has to blank.
        QCOMPARE(run3.savedServerCount(), 2);
        // Each entry went back as its address and its port, and the third keys are empty.
        QCOMPARE(ini.read(u"servers", u"server1", 199), std::optional<QString>(u"b.example"_s));
        QCOMPARE(ini.read(u"ports", u"port2", 199), std::optional<QString>(u"28962"_s));
        const QByteArray file = fileBytes(iniPath());
        // A slot past the end of the list keeps its keys and loses their values. The next load
        // then stops there, because a blank server key ends the list as a missing one does.
        QVERIFY(file.contains("server3=\r\n"));
        QVERIFY(file.contains("port3=\r\n"));
        QVERIFY(file.contains("rcon3=\r\n"));
        // '-' is no base64 character: these cannot occur in a protected value by chance.
        QVERIFY(!file.contains("pass-b") && !file.contains("pass-c"));
        QVERIFY(!protector.unreadableSeen());
    }

    // A clear autoconnectrcon goes in protected with the list's passwords.
    void listWriteProtectsAClearAutoConnectPassword()
    {
        // The option starts as clear text, which is how a hand-edited file may hold it. No server
        // section exists yet, so the write below has to create those as well.
        putFile(iniPath(), "[options]\r\nautoconnectrcon=hunter2\r\n");
        PasswordProtector protector(keyFolder());
        IniFile ini(iniPath());
        SavedServers servers;
        servers.load(ini, protector);
        QCOMPARE(servers.save(u"new.example", u"28965", u"newpass"),
                 SavedServers::SaveOutcome::Added);
        QVERIFY(servers.write(ini, protector).ok());
        const QByteArray after = fileBytes(iniPath());
        QVERIFY(!after.contains("hunter2"));
        // A stored protected value begins with this marker. Looking for the marker and for the
        // absence of the clear text shows that the value was replaced, not just dropped.
        QVERIFY(after.contains("autoconnectrcon=sbx1:"));
        QCOMPARE(OptionsIni::read(IniFile(iniPath()), protector).autoconnectrcon, u"hunter2"_s);
    }

    // Adds one server to the hand-made file and checks both sides of the write: clear passwords
    // are gone, and foreign lines, comments and blank lines are still in place.
    void unloadKeepsTheRestAndProtectsOldPasswords()
    {
        copyFixture();
        const QByteArray before = fileBytes(iniPath());
        PasswordProtector protector(keyFolder());
        IniFile ini(iniPath());
        SavedServers servers;
        servers.load(ini, protector);
        QCOMPARE(servers.save(u"new.example", u"28965", u"newpass"),
                 SavedServers::SaveOutcome::Added);
        QVERIFY(servers.write(ini, protector).ok());

        const QByteArray after = fileBytes(iniPath());
        QVERIFY(!after.contains("firstpass"));
        QVERIFY(!after.contains("newpass"));
        // Lines the list does not own are all still there, in their order.
        const QList<QByteArray> kept = {"; Tallowmere settings\r\n[servers]\r\n",
                                        "server4=after.a.gap\r\n",
                                        "server3=new.example\r\n\r\n[ports]\r\n",
                                        "[Remoteuser]\r\nuser=Admin\r\n\r\n[set0]\r\n",
                                        "mess3=after the end\r\n",
                                        "; kept for another tool\r\n[window]\r\nleft=120\r\n"};
        qsizetype from = 0;
        for (const QByteArray& piece : kept) {
            const qsizetype at = after.indexOf(piece, from);
            QVERIFY2(at >= 0, piece.constData());
            // The next search starts behind this match, and that is what tests the order.
            // Searching from the start each time would accept the pieces in any sequence.
            from = at + piece.size();
        }
        // The new server3 went after the last key of [servers], and it closes the
        // gap of the hand-made file: the next load reaches the old server4 too.
        SavedServers next;
        next.load(IniFile(iniPath()), protector);
        QCOMPARE(next.entries(), (QStringList{u"10.0.0.1:28960"_s, u"Match.Example.org:28961"_s,
                                              u"new.example:28965"_s, u"after.a.gap:28964"_s}));
        QCOMPARE(next.passwords(),
                 (QStringList{u"firstpass"_s, QString(), u"newpass"_s, u"gappass"_s}));
        // Shows that the password really was in the file as clear text before the write. Without
        // this, its absence afterwards would prove nothing.
        QVERIFY(before.contains("rcon1=firstpass"));
    }

    // A close is one replacement of the file, however many servers there are.
    void closeIsOneReplacement_data()
    {
        QTest::addColumn<int>("servers");
        QTest::addColumn<int>("removeAt"); // -1: none
        QTest::addColumn<bool>("addOne");
        QTest::addColumn<int>("replacements");
        QTest::newRow("three, the second removed") << 3 << 1 << false << 1;
        QTest::newRow("a hundred, one more saved") << 100 << -1 << true << 1;
        QTest::newRow("a hundred, the first removed") << 100 << 0 << false << 1;
        QTest::newRow("the only one removed") << 1 << 0 << false << 1;
        // A load followed by a write with no change must not touch the file at all, hence zero.
        // This also means that a stored password that was not changed is not sealed anew.
        QTest::newRow("a hundred as they were: nothing to write") << 100 << -1 << false << 0;
        QTest::newRow("none ever saved") << 0 << -1 << false << 0;
    }

    // Writes a starting file, loads it, makes at most one change and counts the replacements of
    // the final write. The reload at the end shows that a single replacement carried the whole
    // list.
    void closeIsOneReplacement()
    {
        QFETCH(int, servers);
        QFETCH(int, removeAt);
        QFETCH(bool, addOne);
        QFETCH(int, replacements);
        PasswordProtector protector(keyFolder());
        QStringList entries;
        for (int k = 1; k <= servers; ++k) {
            entries.append(u"10.0.%1.%2:%3"_s.arg(k / 256).arg(k % 256).arg(28960 + k));
        }
        {
            SavedServers first = listOf(entries);
            // The starting file is written through an IniFile of its own. The counter belongs to
            // the object, so this write does not appear in the number checked below.
            IniFile ini(iniPath());
            QVERIFY(first.write(ini, protector).ok());
        }
        IniFile ini(iniPath());
        SavedServers list;
        list.load(ini, protector);
        QCOMPARE(list.entries(), entries);
        if (removeAt >= 0) {
            // The pick is a copy taken before the removal, because remove wants the address and
            // port, not an index. It can be dereferenced directly, since the rows use indexes that
            // lie inside the list.
            const SavedServers::Pick gone = *list.pick(removeAt);
            QCOMPARE(list.remove(gone.server, gone.port), qsizetype(removeAt));
            entries.removeAt(removeAt);
        }
        if (addOne) {
            entries.append(u"new.example:28960"_s);
            // The password follows the same pattern as those from listOf, so the loop at the end
            // can check the new entry like the others.
            QCOMPARE(list.save(u"new.example", u"28960", u"pw-new.example:28960"),
                     SavedServers::SaveOutcome::Added);
        }
        const SavedServers::WriteOutcome outcome = list.write(ini, protector);
        QVERIFY2(outcome.ok(), qPrintable(outcome.failureText()));
        QCOMPARE(ini.replacements(), replacements);

        SavedServers next;
        next.load(IniFile(iniPath()), protector);
        QCOMPARE(next.entries(), entries);
        for (qsizetype i = 0; i < entries.size(); ++i) {
            // Each password is tied to its own entry, so a shift by one slot after removing the
            // first of a hundred servers would fail at the first index.
            QCOMPARE(next.passwords().at(i), u"pw-"_s + entries.at(i));
        }
    }

    // Whatever fails at the close, the file stays as it was, byte for byte, so
    // every server keeps its own password; the box names the key.
    void failedCloseLeavesEveryServerWithItsOwnPassword_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("number");
        using K = SavedServers::KeyKind;
        QTest::newRow("disk full at the replacement") << u"full"_s << int(K::Server) << 1;
        // The number counts slots from one, as the keys do. The second of three servers is removed
        // and a new one is saved, which puts the new one in slot 3.
        QTest::newRow("the new password cannot be protected") << u"key"_s << int(K::Rcon) << 3;
        QTest::newRow("line break in a new address") << u"address"_s << int(K::Server) << 3;
        QTest::newRow("line break in a new port") << u"port"_s << int(K::Port) << 3;
    }

    // Starts from a good file with three servers, then removes one and adds one, so that a
    // half-done write would leave passwords beside the wrong servers. One fault per row then makes
    // the write fail.
    void failedCloseLeavesEveryServerWithItsOwnPassword()
    {
        QFETCH(QString, fault);
        QFETCH(int, kind);
        QFETCH(int, number);
        PasswordProtector protector(keyFolder());
        const QStringList three{u"10.0.0.1:28961"_s, u"10.0.0.2:28962"_s, u"10.0.0.3:28963"_s};
        {
            SavedServers first = listOf(three);
            IniFile ini(iniPath());
            QVERIFY(first.write(ini, protector).ok());
        }
        const QByteArray before = fileBytes(iniPath());

        IniFile ini(iniPath());
        SavedServers list;
        list.load(ini, protector);
        QCOMPARE(list.remove(u"10.0.0.2", u"28962"), qsizetype(1));
        // Written as it is, the line break would end the server1 style line and start a section of
        // its own. The write has to refuse such a value before anything reaches the file.
        const QString address = fault == u"address"_s ? u"10.0.0.9\r\n[evil]"_s : u"10.0.0.9"_s;
        const QString port = fault == u"port"_s ? u"28969\nx=y"_s : u"28969"_s;
        // Saving into the list succeeds even with a line break in the address or port. The text is
        // checked when the list is written, and that is where the failure is expected.
        QCOMPARE(list.save(address, port, u"typed-9"), SavedServers::SaveOutcome::Added);
        if (fault == u"key"_s) {
            // The key is damaged after the load, so the old passwords have already been read and
            // the newly typed one is what needs the key.
            putFile(protector.keyFilePath(), "damaged");
        }
        // Declared outside the block so that it outlives the size limit. The limit has to be gone
        // before the checks below run, or it could affect more than the write under test.
        SavedServers::WriteOutcome outcome;
        {
            std::optional<FileSizeLimit> full;
            if (fault == u"full"_s) {
                full.emplace(16);
            }
            outcome = list.write(ini, protector);
        }
        QVERIFY(!outcome.ok());
        QCOMPARE(int(outcome.failedKind), kind);
        QCOMPARE(outcome.failedNumber, number);
        QVERIFY(outcome.result.errorNumber() != 0);
        QVERIFY(
            outcome.failureText().startsWith(u"Failed to write new server list to INI file ("_s));
        // The counter stays at zero for a failed attempt, so it counts finished replacements.
        QCOMPARE(ini.replacements(), 0);
        QCOMPARE(fileBytes(iniPath()), before);
        // Nothing half-written is left beside it.
        QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files | QDir::Hidden),
                 QStringList{u"tallowmere.ini"_s});

        if (fault == u"key"_s) {
            return; // the key that opens them is gone; the file is what counts
        }
        // Reading the file back gives the three original servers, including the one removed in
        // memory, since neither change was stored.
        SavedServers next;
        next.load(IniFile(iniPath()), protector);
        QCOMPARE(next.entries(), three);
        QCOMPARE(next.passwords(), (QStringList{u"pw-10.0.0.1:28961"_s, u"pw-10.0.0.2:28962"_s,
                                                u"pw-10.0.0.3:28963"_s}));
    }

    // The passwords cannot be opened (no key, another user's key, a key that is
    // not used, a damaged key or value): load and close, preferences saved
    // too, and every protected value is still there byte for byte, so that the
    // right key opens them all again, each with its own server.
    void unreadableKeyCloseKeepsTheStoredValues_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::newRow("no key at all (another home)") << u"none"_s;
        QTest::newRow("another user's key") << u"other"_s;
        QTest::newRow("key file a dangling link") << u"dangling"_s;
        QTest::newRow("key file others can read") << u"readable"_s;
        QTest::newRow("key file damaged") << u"damaged"_s;
        QTest::newRow("stored values damaged") << u"values"_s;
    }

    // Builds a file sealed under a good key, opens it with a bad one or with damaged values, then
    // writes the servers and the options as a closing program would. Every stored value must come
    // through both writes.
    void unreadableKeyCloseKeepsTheStoredValues()
    {
        QFETCH(QString, fault);
        const QString goodFolder = m_dir->filePath(u"good"_s);
        PasswordProtector good(goodFolder);
        const auto sealed = [&good](const QString& password) {
            return good.protect(password).stored.toLatin1();
        };
        QByteArray r1 = sealed(u"pw-1"_s);
        QByteArray r2 = sealed(u"pw-2"_s);
        if (fault == u"values"_s) {
            // The character is swapped for one that is certain to differ: "A" becomes "B" and
            // anything else becomes "A". Position 10 lies behind the five-character marker, so the
            // damage is in the sealed part.
            r1[10] = r1[10] == 'A' ? 'B' : 'A';
            // The second value is cut short instead, so the row covers both an altered and a
            // truncated one. The third stays intact and must still open.
            r2.chop(4);
        }
        // The rcon2 line has blanks round the equals sign, quotes and a trailing blank. Comparing
        // it later shows that the line itself was left alone, not written again in a tidier form.
        const QByteArray rconLines = "[rcon]\r\nrcon1=" + r1 + "\r\nrcon2 = \"" + r2 +
                                     "\" \r\nrcon3=" + sealed(u"pw-3"_s) + "\r\n";
        const QByteArray autoLine = "autoconnectrcon=" + sealed(u"auto"_s) + "\r\n";
        const QByteArray before =
            "[servers]\r\nserver1=10.0.0.1\r\nserver2=10.0.0.2\r\nserver3=10.0.0.3\r\n"
            "[ports]\r\nport1=28961\r\nport2=28962\r\nport3=28963\r\n" +
            rconLines + "[options]\r\nautoconnect=1\r\n" + autoLine;
        putFile(iniPath(), before);

        // Neither of the two folder levels exists yet. The row without a key leaves it so, and the
        // end of the test checks that nothing created them.
        QString folder = m_dir->filePath(u"bad/Tallowmere"_s);
        const QString badKey = folder + u"/rcon-passwords.key"_s;
        if (fault == u"values"_s) {
            folder = goodFolder;
        } else if (fault != u"none"_s) {
            QVERIFY(QDir().mkpath(folder));
            if (fault == u"other"_s) {
                // Protecting any text once gives this folder a working key of its own, one that
                // cannot open the values in the file.
                QVERIFY(PasswordProtector(folder).protect(u"theirs"_s).result.ok());
            } else if (fault == u"dangling"_s) {
                // The link points into a folder that does not exist. It must be treated as a key
                // that cannot be used, not as an invitation to make a new one at its target.
                QVERIFY(QFile::link(m_dir->filePath(u"unmounted/rcon-passwords.key"_s), badKey));
            } else if (fault == u"readable"_s) {
                // This is the right key, byte for byte. The read permission for others is the one
                // reason for it to be refused.
                QVERIFY(QFile::copy(good.keyFilePath(), badKey));
                QVERIFY(QFile::setPermissions(badKey, QFile::ReadOwner | QFile::WriteOwner |
                                                          QFile::ReadOther));
            } else if (fault == u"damaged"_s) {
                putFile(badKey, "short");
            }
        }
        const QByteArray badKeyBefore = fileBytes(badKey);

        {
            PasswordProtector protector(folder);
            // One counter serves both notices. Four protected values are read in total, three for
            // servers and one option, yet the user is to be told once, whichever notice applies.
            int told = 0;
            protector.setUnreadableNotice([&told] { ++told; });
            protector.setKeyRefusedNotice([&told](const QString&) { ++told; });
            IniFile ini(iniPath());
            SavedServers servers;
            servers.load(ini, protector);
            Options options = OptionsIni::read(ini, protector);
            QCOMPARE(told, 1);
            QCOMPARE(servers.entries(),
                     (QStringList{u"10.0.0.1:28961"_s, u"10.0.0.2:28962"_s, u"10.0.0.3:28963"_s}));
            // With damaged values the key itself is good, so the intact third password and the
            // option still open. In the other rows nothing opens, and empty strings stand in for
            // all four.
            if (fault == u"values"_s) {
                QCOMPARE(servers.passwords(), (QStringList{QString(), QString(), u"pw-3"_s}));
                QCOMPARE(options.autoconnectrcon, u"auto"_s);
            } else {
                QCOMPARE(servers.passwords(), (QStringList{QString(), QString(), QString()}));
                QCOMPARE(options.autoconnectrcon, QString());
            }

            // The list holds empty passwords at this point, but writing them would destroy the
            // stored ones. The write has to tell "could not be read" from "is empty" and leave
            // such lines untouched.
            const SavedServers::WriteOutcome closed = servers.write(ini, protector);
            QVERIFY2(closed.ok(), qPrintable(closed.failureText()));
            QCOMPARE(fileBytes(iniPath()), before);
            QCOMPARE(ini.replacements(), 0); // nothing changed, nothing written

            // The preferences saved with every key, the password box left as it came.
            options.autoqplayerint = 25;
            // All keys are passed, including the one for the automatic password, whose value in
            // these options may be empty because it could not be read. Saving it must keep the
            // stored line.
            const QList<OptionKey> all(OptionsIni::keysInOrder().begin(),
                                       OptionsIni::keysInOrder().end());
            const OptionsIni::SaveOutcome saved = OptionsIni::save(ini, protector, options, all);
            QVERIFY2(saved.ok(), qPrintable(saved.result.errorLine()));
            QCOMPARE(ini.replacements(), 1);
        }
        const QByteArray after = fileBytes(iniPath());
        QVERIFY(after.contains(rconLines));
        QVERIFY(after.contains(autoLine));
        QVERIFY(after.contains("autoqplayerint=25\r\n"));
        // Nothing was made or changed where the bad key is.
        QCOMPARE(fileBytes(badKey), badKeyBefore);
        if (fault == u"none"_s) {
            QVERIFY(!QFileInfo::exists(folder));
        }

        // No key can open the two damaged values again, so the check with the right key applies to
        // the other rows alone.
        if (fault == u"values"_s) {
            return;
        }
        // The right key opens them again, each with its own server.
        PasswordProtector back(goodFolder);
        SavedServers again;
        again.load(IniFile(iniPath()), back);
        QCOMPARE(again.passwords(), (QStringList{u"pw-1"_s, u"pw-2"_s, u"pw-3"_s}));
        QCOMPARE(OptionsIni::read(IniFile(iniPath()), back).autoconnectrcon, u"auto"_s);
        QVERIFY(!back.unreadableSeen());
    }

    // Under another user's key: one server removed, one saved with a typed
    // password. Each stored value moves with its server, the typed one goes in
    // under the key at hand.
    void unreadableValuesMoveWithTheirServers()
    {
        // Seals the three passwords in the file. The list below is then loaded with a different
        // key, so it knows these values only in their stored form.
        PasswordProtector mine(m_dir->filePath(u"mine"_s));
        putFile(iniPath(), "[servers]\r\nserver1=a\r\nserver2=b\r\nserver3=c\r\n[ports]\r\n"
                           "port1=1\r\nport2=2\r\nport3=3\r\n[rcon]\r\nrcon1=" +
                               mine.protect(u"pa"_s).stored.toLatin1() +
                               "\r\nrcon2=" + mine.protect(u"pb"_s).stored.toLatin1() +
                               "\r\nrcon3=" + mine.protect(u"pc"_s).stored.toLatin1() + "\r\n");
        PasswordProtector theirs(m_dir->filePath(u"theirs"_s));
        // Gives the second folder its own key before the list is loaded, so the values fail to
        // open because of a wrong key and not because of a missing one.
        QVERIFY(theirs.protect(u"their key"_s).result.ok());
        {
            IniFile ini(iniPath());
            SavedServers list;
            list.load(ini, theirs);
            // Removing the first server moves b and c up one slot each, and d then takes the
            // third. The sealed values for b and c have to be copied to new keys without having
            // been opened.
            QCOMPARE(list.remove(u"a", u"1"), qsizetype(0));
            QCOMPARE(list.save(u"d", u"4", u"typed-d"), SavedServers::SaveOutcome::Added);
            QVERIFY(list.write(ini, theirs).ok());
        }
        SavedServers back;
        back.load(IniFile(iniPath()), mine);
        QCOMPARE(back.entries(), (QStringList{u"b:2"_s, u"c:3"_s, u"d:4"_s}));
        // Under the first key the two old passwords open beside their own servers. The typed one
        // was sealed under the other key and reads as empty.
        QCOMPARE(back.passwords(), (QStringList{u"pb"_s, u"pc"_s, QString()}));
        SavedServers theirView;
        theirView.load(IniFile(iniPath()), theirs);
        // The same file under the second key gives the exact opposite: just the typed password
        // opens.
        QCOMPARE(theirView.passwords(), (QStringList{QString(), QString(), u"typed-d"_s}));
        // The blanked fourth keys end the list.
        QCOMPARE(IniFile(iniPath()).read(u"rcon", u"rcon3", 199).has_value(), true);
    }

    // The texts are compared letter by letter, so a change of wording has to be made here as well.
    void boxTexts()
    {
        QCOMPARE(SavedServers::incompleteTitle(), u"In complete details"_s);
        QCOMPARE(SavedServers::incompleteText(),
                 u"Need a Server, Port and password to be present to save"_s);
    }

    // Shows both ends in one file. The messages of a set stop at the missing mess2, so "gap" is
    // not read, and the sets stop at set1, which has no name, so set2 is not reached. Quotes are
    // taken off, but the blanks inside them stay.
    void messageSetsReadToTheirEnds()
    {
        putFile(iniPath(), "[set0]\nname=" + QByteArray(250, 'n') +
                               "\nmess0=" + QByteArray(250, 'm') +
                               "\nmess1=\"  quoted  \"\nmess3=gap\n"
                               "[set1]\nmess0=no name\n[set2]\nname=unreached\n");
        const QList<MessageSet> sets = MessageSetStore::read(IniFile(iniPath()));
        QCOMPARE(sets.size(), 1);
        QCOMPARE(sets.at(0).name, QString(199, u'n'));
        QCOMPARE(sets.at(0).messages, (QStringList{QString(199, u'm'), u"  quoted  "_s}));
    }

    // Slots without a name are skipped and the rest move up: slots 0, 2 and 3 become set0, set1
    // and set2. Reading the file back therefore gives three sets without a hole.
    void messageSetsWrittenPacked()
    {
        copyFixture();
        IniFile ini(iniPath());
        // Slot 1 was deleted; slot 2 holds a set with more messages than the
        // file's set1 had, slot 3 one without messages.
        const QList<MessageSet> slots = {
            {u"Welcome"_s, {u"Hello"_s}},
            {QString(), {}},
            {u"Rules"_s, {u"No camping"_s, u"No spawn killing"_s, u"Have fun"_s}},
            {u"Empty"_s, {}},
        };
        const MessageSetStore::WriteOutcome outcome = MessageSetStore::write(ini, slots);
        QVERIFY2(outcome.result.ok(), qPrintable(outcome.result.errorLine()));
        QCOMPARE(outcome.setsWritten, 3);

        const QList<MessageSet> read = MessageSetStore::read(IniFile(iniPath()));
        QCOMPARE(read, (QList<MessageSet>{slots.at(0), slots.at(2), slots.at(3)}));
        const QByteArray file = fileBytes(iniPath());
        // The new set has one message where the file had two. The old keys behind it are blanked
        // so that the reader stops there, while mess3, which lay beyond the old end, is left as it
        // was.
        QVERIFY(file.contains("[set0]\r\nname=Welcome\r\nmess0=Hello\r\nmess1=\r\nmess2=\r\n"
                              "mess3=after the end\r\n"));
        QVERIFY(file.contains("[set2]\r\nname=Empty\r\nmess0=\r\n"));
        // The names of all remaining sets up to number nine are blanked, so a set from an earlier,
        // longer list cannot appear again. A key with a blank value reads as nullopt, just like a
        // missing one.
        for (int n = 3; n < 10; ++n) {
            QCOMPARE(ini.read(MessageSetStore::sectionName(n), u"name", 199), std::nullopt);
            QVERIFY(file.contains("[set" + QByteArray::number(n) + "]\r\nname=\r\n") ||
                    file.contains("[set" + QByteArray::number(n) + "]\r\nname=\r\n\r\n"));
        }
        QVERIFY(file.contains("[window]\r\nleft=120\r\n"));
    }

    void messageSetsWriteStopsAtTheFirstFailure()
    {
        // The folder in this path does not exist, so the first set already fails and the number of
        // sets written stays at zero.
        IniFile ini(m_dir->filePath(u"missing/tallowmere.ini"_s));
        const MessageSetStore::WriteOutcome outcome =
            MessageSetStore::write(ini, {{u"A"_s, {u"a"_s}}});
        QVERIFY(!outcome.result.ok());
        QCOMPARE(outcome.setsWritten, 0);
    }

    // A missing file and an empty value both give the default prefix. Writing stores all 60
    // characters, and the cut to 49 happens when the value is read, so the file holds more than
    // the program shows.
    void userPrefix()
    {
        IniFile ini(iniPath());
        QCOMPARE(UserPrefix::read(ini), u"RemoteUser"_s);
        QVERIFY(UserPrefix::write(ini, QString(60, u'p')).ok());
        QCOMPARE(UserPrefix::read(ini), QString(49, u'p'));
        QCOMPARE(fileBytes(iniPath()), "[Remoteuser]\r\nuser=" + QByteArray(60, 'p') + "\r\n");
        QVERIFY(UserPrefix::write(ini, QString()).ok());
        QCOMPARE(UserPrefix::read(ini), u"RemoteUser"_s);
    }

    // The labels of the Servers tab live beside the saved servers in a section of
    // their own; the three lists read and write as they always have.
    void labelsGoThroughTheFileWithTheirServers()
    {
        PasswordProtector protector(keyFolder());
        IniFile ini(iniPath());
        {
            SavedServers run1;
            run1.load(ini, protector);
            QCOMPARE(run1.save(u"a.example", u"28960", u"pass-a"),
                     SavedServers::SaveOutcome::Added);
            QCOMPARE(run1.save(u"b.example", u"28961", u"pass-b"),
                     SavedServers::SaveOutcome::Added);
            QCOMPARE(run1.save(u"c.example", u"28962", u"pass-c"),
                     SavedServers::SaveOutcome::Added);
            // The text brings blanks at both ends, a line break and a letter outside ASCII, the
            // three things that need care in a one-line INI value. The "^1" in the middle must
            // come through unchanged.
            run1.setLabel(1, u"  Caf\u00e9 ^1war\nnight  "_s);
            run1.setLabel(2, u"Public"_s);
            QVERIFY(run1.write(ini, protector).ok());
        }
        {
            SavedServers run2;
            run2.load(IniFile(iniPath()), protector);
            QCOMPARE(run2.label(0), QString());
            // One line, without the blanks around it, in the file's code page.
            QCOMPARE(run2.label(1), u"Caf\u00e9 ^1war night"_s);
            QCOMPARE(run2.label(2), u"Public"_s);
            QCOMPARE(run2.remove(u"a.example", u"28960"), qsizetype(0));
            QVERIFY(run2.write(ini, protector).ok());
        }
        SavedServers run3;
        run3.load(IniFile(iniPath()), protector);
        QCOMPARE(run3.entries(), (QStringList{u"b.example:28961"_s, u"c.example:28962"_s}));
        QCOMPARE(run3.passwords(), (QStringList{u"pass-b"_s, u"pass-c"_s}));
        QCOMPARE(run3.label(0), u"Caf\u00e9 ^1war night"_s);
        QCOMPARE(run3.label(1), u"Public"_s);
        // Two servers are left, so index 2 lies outside the list and gives an empty label, even
        // though a third label key still stands in the file.
        QCOMPARE(run3.label(2), QString());

        const QByteArray file = fileBytes(iniPath());
        QVERIFY(file.contains("[labels]\r\n"));
        // The accented letter is one byte here, as in the Windows and Latin-1 code pages. In UTF-8
        // it would take two.
        QVERIFY(file.contains("label1=Caf\xe9 ^1war night\r\n"));
        // Past the list the label is blanked with the other three keys.
        QVERIFY(file.contains("label3=\r\n"));
        QVERIFY(file.contains("server3=\r\n"));
        // The servers' own keys hold what they always held.
        QCOMPARE(ini.read(u"servers", u"server1", 199), std::optional<QString>(u"b.example"_s));
        QCOMPARE(ini.read(u"ports", u"port2", 199), std::optional<QString>(u"28962"_s));
    }

    // A save at the end, or a new label, writes that entry's keys alone; the
    // file then reads back the list a whole write would have given.
    void oneEntryWrittenAloneReadsAsTheWholeList()
    {
        PasswordProtector protector(keyFolder());
        IniFile ini(iniPath());
        SavedServers list;
        for (const char* host : {"a.example", "b.example", "c.example"}) {
            QCOMPARE(
                list.save(QString::fromLatin1(host), u"28960", u"pass-"_s + QLatin1String(host)),
                SavedServers::SaveOutcome::Added);
        }
        QVERIFY(list.write(ini, protector).ok());
        // One removed and written (its slot blanked), then one saved in its place.
        QCOMPARE(list.remove(u"b.example", u"28960"), qsizetype(1));
        // The removal has to be stored by a whole write, since it moves c from slot 3 to slot 2.
        // Writing one entry alone could not move the others.
        QVERIFY(list.write(ini, protector).ok());
        QCOMPARE(list.save(u"d.example", u"28961", u"pass-d"), SavedServers::SaveOutcome::Added);
        const QByteArray before = fileBytes(iniPath());
        QVERIFY(list.writeEntry(ini, protector, list.size() - 1).ok());
        list.setLabel(0, u"First"_s);
        QVERIFY(list.writeEntry(ini, protector, 0).ok());
        // Outside the list: nothing.
        QVERIFY(list.writeEntry(ini, protector, list.size()).ok());

        SavedServers read;
        read.load(IniFile(iniPath()), protector);
        QCOMPARE(read.entries(), list.entries());
        QCOMPARE(read.passwords(), list.passwords());
        QCOMPARE(read.label(0), u"First"_s);
        QCOMPARE(read.label(2), QString());
        // The other entries' keys were left as they were.
        const QByteArray after = fileBytes(iniPath());
        QVERIFY(before.contains("server2=c.example\r\n"));
        QVERIFY(after.contains("server2=c.example\r\n"));
        QVERIFY(after.contains("server3=d.example\r\n"));
        // The label was set for index 0, so label1 is the one label key expected. A second one
        // would mean that more than the requested entry was written.
        QVERIFY(!after.contains("label2="));
    }

    // A list without labels must not add a section for them, so files of users who do not use
    // labels stay as they were.
    void noLabelNoSection()
    {
        PasswordProtector protector(keyFolder());
        IniFile ini(iniPath());
        SavedServers list;
        QCOMPARE(list.save(u"a.example", u"28960", u"pass-a"), SavedServers::SaveOutcome::Added);
        QVERIFY(list.write(ini, protector).ok());
        QVERIFY(!fileBytes(iniPath()).contains("labels"));
    }

    void clearedLabelsStayCleared()
    {
        // A file that had a label keeps its section current, so a label the
        // user cleared does not come back at the next load.
        PasswordProtector protector(keyFolder());
        IniFile ini(iniPath());
        {
            SavedServers list;
            QCOMPARE(list.save(u"a.example", u"28960", u"p"), SavedServers::SaveOutcome::Added);
            list.setLabel(0, u"Old"_s);
            QVERIFY(list.write(ini, protector).ok());
        }
        {
            SavedServers list;
            list.load(IniFile(iniPath()), protector);
            QCOMPARE(list.label(0), u"Old"_s);
            // The empty label has to be written over the old one. If the write skipped it as "no
            // labels in use", the old text would still be in the file and come back.
            list.setLabel(0, QString());
            QVERIFY(list.write(ini, protector).ok());
        }
        SavedServers list;
        list.load(IniFile(iniPath()), protector);
        QCOMPARE(list.label(0), QString());
        QCOMPARE(list.entries(), QStringList{u"a.example:28960"_s});
    }

    // Setting a label outside the list does nothing and keeps nothing: the label set for index 0
    // while the list was empty must not turn up on the server saved there later.
    void labelOutsideTheListIsIgnored()
    {
        SavedServers list;
        list.setLabel(0, u"x"_s);
        list.setLabel(-1, u"x"_s);
        QCOMPARE(list.label(0), QString());
        QCOMPARE(list.save(u"a", u"1", u"p"), SavedServers::SaveOutcome::Added);
        // The label is cut when it is set, not first when it is read back from a file. The list
        // thus holds the same text before and after a save.
        list.setLabel(0, QString(300, u'L'));
        QCOMPARE(list.label(0).size(), SavedServers::kReadLimit);
    }
};

// Runs the tests with a core application and no GUI, so no display is needed. The moc output is
// included after it because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestSavedServers)
#include "tst_savedservers.moc"
