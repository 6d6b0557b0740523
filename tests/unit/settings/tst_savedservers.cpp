#include "settings/IniFile.h"
#include "settings/MessageSetStore.h"
#include "settings/Options.h"
#include "settings/PasswordProtector.h"
#include "settings/SavedServers.h"
#include "settings/UserPrefix.h"

#include "support/TestFiles.h"

#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

Q_DECLARE_METATYPE(SavedServers::SaveOutcome)

class TestSavedServers : public QObject
{
    Q_OBJECT

private:
    QString iniPath() const { return m_dir->filePath(u"tallowmere.ini"_s); }
    QString keyFolder() const { return m_dir->filePath(u"keys"_s); }
    void copyFixture()
    {
        const QString fixture = QFINDTESTDATA("../../data/settings/tallowmere.ini");
        QVERIFY(!fixture.isEmpty());
        QVERIFY(QFile::copy(fixture, iniPath()));
        QVERIFY(QFile::setPermissions(iniPath(), QFile::ReadOwner | QFile::WriteOwner));
    }
    static SavedServers listOf(const QStringList& servers)
    {
        SavedServers list;
        for (const QString& entry : servers) {
            const qsizetype colon = entry.indexOf(u':');
            const SavedServers::SaveOutcome outcome =
                list.save(entry.left(colon), entry.mid(colon + 1), u"pw-"_s + entry);
            if (outcome != SavedServers::SaveOutcome::Added) {
                qFatal("setup entry %s not added", qPrintable(entry));
            }
        }
        return list;
    }

    std::unique_ptr<QTemporaryDir> m_dir;

private Q_SLOTS:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
    }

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
        QVERIFY(!protector.unreadableSeen());
    }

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
        QTest::newRow("10.0.0.1 occurs in 10.0.0.12")
            << one << u"10.0.0.1"_s << u"28960"_s << u"pw"_s << O::AlreadyListed;
        QTest::newRow("10.0.0.12 does not occur in 10.0.0.1")
            << QStringList{u"10.0.0.1:28960"_s} << u"10.0.0.12"_s << u"28960"_s << u"pw"_s
            << O::Added;
        QTest::newRow("same address, other port")
            << one << u"10.0.0.12"_s << u"28961"_s << u"pw"_s << O::AlreadyListed;
        QTest::newRow("other letter case")
            << QStringList{u"Match.Example.org:28960"_s} << u"match.EXAMPLE.org"_s << u"1"_s
            << u"pw"_s << O::AlreadyListed;
        QTest::newRow("no server") << one << QString() << u"28960"_s << u"pw"_s << O::Incomplete;
        QTest::newRow("no port") << one << u"10.0.0.2"_s << QString() << u"pw"_s << O::Incomplete;
        QTest::newRow("no password")
            << one << u"10.0.0.2"_s << u"28960"_s << QString() << O::Incomplete;
    }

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
        QCOMPARE(picked->password, u"pc"_s);
        // Removing does not lower the count: the unload blanks the third keys.
        QCOMPARE(list.savedServerCount(), 3);
    }

    void remove_data()
    {
        QTest::addColumn<QString>("server");
        QTest::addColumn<QString>("port");
        QTest::addColumn<int>("removed");
        QTest::newRow("exact") << u"10.0.0.1"_s << u"28960"_s << 0;
        QTest::newRow("port of another entry") << u"10.0.0.1"_s << u"28961"_s << -1;
        QTest::newRow("first entry containing the text")
            << u"0.0.1"_s << u"28960"_s << 0; // contained in 10.0.0.1:28960
        QTest::newRow("second entry") << u"10.0.0.12"_s << u"28960"_s << 1;
        QTest::newRow("no port does nothing") << u"10.0.0.1"_s << QString() << -1;
        QTest::newRow("no server does nothing") << QString() << u"28960"_s << -1;
    }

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

    void pickSplitsAtTheFirstColon()
    {
        SavedServers list;
        QCOMPARE(list.save(u"host", u"28960:extra", u"pw"), SavedServers::SaveOutcome::Added);
        const std::optional<SavedServers::Pick> picked = list.pick(0);
        QVERIFY(picked);
        QCOMPARE(picked->server, u"host"_s);
        QCOMPARE(picked->port, u"28960:extra"_s);
        QCOMPARE(picked->password, u"pw"_s);
        QVERIFY(!list.pick(1));
        QVERIFY(!list.pick(-1));
    }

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
        run3.load(IniFile(iniPath()), protector);
        QCOMPARE(run3.entries(), (QStringList{u"b.example:28961"_s, u"c.example:28962"_s}));
        QCOMPARE(run3.passwords(), (QStringList{u"pass-b"_s, u"pass-c"_s}));
        QCOMPARE(run3.savedServerCount(), 2);
        // Each entry went back as its address and its port, and the third keys are empty.
        QCOMPARE(ini.read(u"servers", u"server1", 199), std::optional<QString>(u"b.example"_s));
        QCOMPARE(ini.read(u"ports", u"port2", 199), std::optional<QString>(u"28962"_s));
        const QByteArray file = fileBytes(iniPath());
        QVERIFY(file.contains("server3=\r\n"));
        QVERIFY(file.contains("port3=\r\n"));
        QVERIFY(file.contains("rcon3=\r\n"));
        // '-' is no base64 character: these cannot occur in a protected value by chance.
        QVERIFY(!file.contains("pass-b") && !file.contains("pass-c"));
        QVERIFY(!protector.unreadableSeen());
    }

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
        QVERIFY(before.contains("rcon1=firstpass"));
    }

    void failedWriteNamesTheKeyAndStops_data()
    {
        QTest::addColumn<int>("kind");
        QTest::newRow("Server") << int(SavedServers::KeyKind::Server);
        QTest::newRow("Port") << int(SavedServers::KeyKind::Port);
        QTest::newRow("Rcon") << int(SavedServers::KeyKind::Rcon);
    }

    void failedWriteNamesTheKeyAndStops()
    {
        QFETCH(int, kind);
        const auto expectedKind = static_cast<SavedServers::KeyKind>(kind);
        SavedServers list = listOf({u"host:28960"_s, u"second:28961"_s});
        PasswordProtector protector(keyFolder());
        QString path = iniPath();
        std::optional<FileSizeLimit> limit;
        switch (expectedKind) {
        case SavedServers::KeyKind::Server:
            path = m_dir->filePath(u"missing/tallowmere.ini"_s);
            break;
        case SavedServers::KeyKind::Port:
            // server1 is rewritten with its own value, the same size; port1 would grow the file.
            putFile(path, "[servers]\r\nserver1=host\r\n");
            limit.emplace(static_cast<rlim_t>(fileBytes(path).size()));
            break;
        case SavedServers::KeyKind::Rcon:
            QVERIFY(QDir().mkpath(keyFolder()));
            putFile(protector.keyFilePath(), "damaged");
            break;
        }
        IniFile ini(path);
        const SavedServers::WriteOutcome outcome = list.write(ini, protector);
        limit.reset();

        QVERIFY(!outcome.ok());
        QCOMPARE(int(outcome.failedKind), kind);
        QCOMPARE(outcome.failedNumber, 1);
        const QString kindName = QString::fromLatin1(QTest::currentDataTag());
        const QStringList lines = outcome.failureText().split(u'\n');
        QCOMPARE(lines.size(), 2);
        QCOMPARE(lines.at(0),
                 u"Failed to write new server list to INI file ("_s + kindName + u")"_s);
        QCOMPARE(lines.at(1), outcome.result.errorLine());
        QVERIFY(outcome.result.errorNumber() != 0);
        // Nothing after the failed key was written.
        QCOMPARE(IniFile(path).read(u"servers", u"server2", 199), std::nullopt);
        QCOMPARE(SavedServers::writeFailTitle(), u"INI Write Fail"_s);
    }

    void boxTexts()
    {
        QCOMPARE(SavedServers::incompleteTitle(), u"In complete details"_s);
        QCOMPARE(SavedServers::incompleteText(),
                 u"Need a Server, Port and password to be present to save"_s);
    }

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
        QVERIFY(file.contains("[set0]\r\nname=Welcome\r\nmess0=Hello\r\nmess1=\r\nmess2=\r\n"
                              "mess3=after the end\r\n"));
        QVERIFY(file.contains("[set2]\r\nname=Empty\r\nmess0=\r\n"));
        for (int n = 3; n < 10; ++n) {
            QCOMPARE(ini.read(MessageSetStore::sectionName(n), u"name", 199), std::nullopt);
            QVERIFY(file.contains("[set" + QByteArray::number(n) + "]\r\nname=\r\n") ||
                    file.contains("[set" + QByteArray::number(n) + "]\r\nname=\r\n\r\n"));
        }
        QVERIFY(file.contains("[window]\r\nleft=120\r\n"));
    }

    void messageSetsWriteStopsAtTheFirstFailure()
    {
        IniFile ini(m_dir->filePath(u"missing/tallowmere.ini"_s));
        const MessageSetStore::WriteOutcome outcome =
            MessageSetStore::write(ini, {{u"A"_s, {u"a"_s}}});
        QVERIFY(!outcome.result.ok());
        QCOMPARE(outcome.setsWritten, 0);
    }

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
};

QTEST_GUILESS_MAIN(TestSavedServers)
#include "tst_savedservers.moc"
