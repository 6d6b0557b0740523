#include "settings/IniFile.h"
#include "settings/IniPasswords.h"
#include "settings/PasswordProtector.h"

#include "support/TestFiles.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

using namespace Qt::StringLiterals;

namespace {

mode_t modeOf(const QString& path)
{
    struct stat st
    {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0) {
        return 0;
    }
    return st.st_mode & 07777;
}

} // namespace

class TestPasswords : public QObject
{
    Q_OBJECT

private:
    QString iniPath() const { return m_dir->filePath(u"tallowmere.ini"_s); }
    // A key folder below the temporary folder that does not exist yet.
    QString keyFolder(const QString& who = u"me"_s) const
    {
        return m_dir->filePath(u"config/"_s + who + u"/Tallowmere"_s);
    }

    std::unique_ptr<QTemporaryDir> m_dir;
    QTemporaryDir m_otherKeys; // for the data of table tests, made before init()

private Q_SLOTS:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        QVERIFY(m_otherKeys.isValid());
    }

    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
    }

    void roundTripKeepsThePasswordOutOfTheFile_data()
    {
        QTest::addColumn<QString>("password");
        QTest::newRow("plain word") << u"s3cret"_s;
        QTest::newRow("blanks and quotes survive") << u"  \"quoted pass\"  "_s;
        QTest::newRow("equals sign and semicolon") << u"a=b;c"_s;
        QTest::newRow("Windows-1252 letters") << QString::fromUtf8("p\u00E4ss\u20AC");
    }

    void roundTripKeepsThePasswordOutOfTheFile()
    {
        QFETCH(QString, password);
        PasswordProtector protector(keyFolder());
        IniFile ini(iniPath());
        const IniResult written = IniPasswords::write(ini, protector, u"rcon", u"rcon1", password);
        QVERIFY2(written.ok(), qPrintable(written.errorLine()));

        const QByteArray file = fileBytes(iniPath());
        QVERIFY(file.startsWith("[rcon]\r\nrcon1=sbx1:"));
        QVERIFY(!file.contains(password.trimmed().toLatin1()));
        QCOMPARE(IniPasswords::read(IniFile(iniPath()), protector, u"rcon", u"rcon1", 199),
                 password);
        // Read by a second protector on the same key, as at the next start.
        PasswordProtector nextRun(keyFolder());
        QCOMPARE(IniPasswords::read(ini, nextRun, u"rcon", u"rcon1", 199), password);
        QVERIFY(!protector.unreadableSeen());
        QVERIFY(!nextRun.unreadableSeen());
    }

    void everyWriteTakesANewNonce()
    {
        PasswordProtector protector(keyFolder());
        const PasswordProtector::Protected a = protector.protect(u"same");
        const PasswordProtector::Protected b = protector.protect(u"same");
        QVERIFY(a.result.ok() && b.result.ok());
        QVERIFY(a.stored != b.stored);
        QCOMPARE(protector.reveal(a.stored), u"same"_s);
        QCOMPARE(protector.reveal(b.stored), u"same"_s);
    }

    void keyFileIsMadeOnFirstNeedForTheUserOnly()
    {
        PasswordProtector protector(keyFolder());
        QCOMPARE(protector.keyFilePath(), QDir(keyFolder()).filePath(u"rcon-passwords.key"_s));
        // Reading makes nothing.
        QCOMPARE(protector.reveal(u"plain"), u"plain"_s);
        QVERIFY(!QFileInfo::exists(keyFolder()));

        QVERIFY(protector.protect(u"x").result.ok());
        QCOMPARE(modeOf(keyFolder()), mode_t(0700));
        QCOMPARE(modeOf(protector.keyFilePath()), mode_t(0600));
        QCOMPARE(QFileInfo(protector.keyFilePath()).size(), qint64(32));
        // Only the key file is left in the folder, nothing half-made.
        QCOMPARE(QDir(keyFolder()).entryList(QDir::Files | QDir::Hidden),
                 QStringList{u"rcon-passwords.key"_s});
        // The key is made once.
        const QByteArray key = fileBytes(protector.keyFilePath());
        QVERIFY(protector.protect(u"y").result.ok());
        QCOMPARE(fileBytes(protector.keyFilePath()), key);
        // The key never reaches the settings file.
        IniFile ini(iniPath());
        QVERIFY(IniPasswords::write(ini, protector, u"rcon", u"rcon1", u"z").ok());
        QVERIFY(!fileBytes(iniPath()).contains(key));
        QVERIFY(!fileBytes(iniPath()).contains(key.toBase64()));
    }

    void emptyPasswordStaysEmpty()
    {
        PasswordProtector protector(keyFolder());
        IniFile ini(iniPath());
        QVERIFY(IniPasswords::write(ini, protector, u"rcon", u"rcon1", QString()).ok());
        QCOMPARE(fileBytes(iniPath()), "[rcon]\r\nrcon1=\r\n"_ba);
        QCOMPARE(IniPasswords::read(ini, protector, u"rcon", u"rcon1", 199), QString());
        QVERIFY(!QFileInfo::exists(protector.keyFilePath()));
    }

    void plainPasswordIsReadAndWrittenProtected()
    {
        putFile(iniPath(), "[rcon]\r\nrcon1=  oldpass  \r\n");
        PasswordProtector protector(keyFolder());
        IniFile ini(iniPath());
        // Read by the file rules, like any plain value.
        const QString password = IniPasswords::read(ini, protector, u"rcon", u"rcon1", 199);
        QCOMPARE(password, u"oldpass"_s);
        QVERIFY(!protector.unreadableSeen());
        QVERIFY(IniPasswords::write(ini, protector, u"rcon", u"rcon1", password).ok());
        QVERIFY(!fileBytes(iniPath()).contains("oldpass"));
        QCOMPARE(IniPasswords::read(ini, protector, u"rcon", u"rcon1", 199), u"oldpass"_s);
    }

    void limitAppliesToThePassword_data()
    {
        QTest::addColumn<bool>("protect");
        QTest::addColumn<int>("limit");
        QTest::newRow("plain rcon password") << false << 199;
        QTest::newRow("protected rcon password") << true << 199;
        QTest::newRow("plain autoconnectrcon") << false << 19;
        QTest::newRow("protected autoconnectrcon") << true << 19;
    }

    void limitAppliesToThePassword()
    {
        QFETCH(bool, protect);
        QFETCH(int, limit);
        QString password;
        for (int i = 0; i < 250; ++i) {
            password.append(QChar(u'a' + i % 26));
        }
        PasswordProtector protector(keyFolder());
        IniFile ini(iniPath());
        if (protect) {
            QVERIFY(IniPasswords::write(ini, protector, u"s", u"k", password).ok());
        } else {
            putFile(iniPath(), "[s]\nk=" + password.toLatin1() + "\n");
        }
        QCOMPARE(IniPasswords::read(ini, protector, u"s", u"k", limit), password.left(limit));
    }

    void unreadableValuesReadEmptyAndAreToldOnce_data()
    {
        QTest::addColumn<QString>("stored");
        PasswordProtector other(m_otherKeys.path());
        const QString good = other.protect(u"theirs").stored;
        QString flipped = good;
        flipped[flipped.size() - 3] = flipped.at(flipped.size() - 3) == u'A' ? u'B' : u'A';

        QTest::newRow("marker only") << u"sbx1:"_s;
        QTest::newRow("not base64") << u"sbx1:***not base64***"_s;
        QTest::newRow("too short for a box")
            << u"sbx1:"_s + QString::fromLatin1(QByteArray(20, 'x').toBase64());
        QTest::newRow("one character changed") << flipped;
        QTest::newRow("cut short") << good.left(good.size() - 8);
        QTest::newRow("characters outside base64") << u"sbx1:\u00E9\u00E9\u00E9\u00E9"_s;
    }

    void unreadableValuesReadEmptyAndAreToldOnce()
    {
        QFETCH(QString, stored);
        PasswordProtector protector(keyFolder());
        QVERIFY(protector.protect(u"make my key").result.ok());
        int told = 0;
        protector.setUnreadableNotice([&told] { ++told; });

        putFile(iniPath(), "[rcon]\nrcon1=" + stored.toUtf8() + "\nrcon2=" + stored.toUtf8() +
                               "\nrcon3=plain\n");
        IniFile ini(iniPath());
        QCOMPARE(IniPasswords::read(ini, protector, u"rcon", u"rcon1", 199), QString());
        QCOMPARE(IniPasswords::read(ini, protector, u"rcon", u"rcon2", 199), QString());
        QCOMPARE(IniPasswords::read(ini, protector, u"rcon", u"rcon3", 199), u"plain"_s);
        QCOMPARE(told, 1);
        QVERIFY(protector.unreadableSeen());
    }

    void anotherUsersKeyReadsEmpty()
    {
        PasswordProtector theirs(keyFolder(u"other"_s));
        IniFile ini(iniPath());
        QVERIFY(IniPasswords::write(ini, theirs, u"rcon", u"rcon1", u"theirs").ok());

        // With a key of one's own...
        PasswordProtector mine(keyFolder());
        QVERIFY(mine.protect(u"mine").result.ok());
        int told = 0;
        mine.setUnreadableNotice([&told] { ++told; });
        QCOMPARE(IniPasswords::read(ini, mine, u"rcon", u"rcon1", 199), QString());
        QCOMPARE(told, 1);
        // ...and without any key file.
        PasswordProtector none(keyFolder(u"nobody"_s));
        int toldNone = 0;
        none.setUnreadableNotice([&toldNone] { ++toldNone; });
        QCOMPARE(IniPasswords::read(ini, none, u"rcon", u"rcon1", 199), QString());
        QCOMPARE(toldNone, 1);
        QVERIFY(!QFileInfo::exists(none.keyFilePath()));
        // Writing again under one's own key makes it readable again.
        QVERIFY(IniPasswords::write(ini, mine, u"rcon", u"rcon1", u"retyped").ok());
        QCOMPARE(IniPasswords::read(ini, mine, u"rcon", u"rcon1", 199), u"retyped"_s);
        QCOMPARE(told, 1);
    }

    void damagedKeyFileIsNotReplaced()
    {
        PasswordProtector protector(keyFolder());
        const QString stored = protector.protect(u"before").stored;
        putFile(protector.keyFilePath(), "short");
        putFile(iniPath(), "[rcon]\r\nrcon1=" + stored.toLatin1() + "\r\n");
        const QByteArray before = fileBytes(iniPath());

        IniFile ini(iniPath());
        const IniResult result = IniPasswords::write(ini, protector, u"rcon", u"rcon1", u"new");
        QCOMPARE(result.errorNumber(), int(IniResult::KeyFile));
        QVERIFY(result.errorText().contains(u"damaged"_s));
        QCOMPARE(fileBytes(iniPath()), before);
        QCOMPARE(fileBytes(protector.keyFilePath()), "short"_ba);
        QCOMPARE(protector.reveal(stored), QString());
        QVERIFY(protector.unreadableSeen());
    }

    void keyFolderThatCannotBeMade()
    {
        putFile(m_dir->filePath(u"config"_s), "a file where the folder should be");
        PasswordProtector protector(keyFolder());
        IniFile ini(iniPath());
        const IniResult result = IniPasswords::write(ini, protector, u"rcon", u"rcon1", u"pw");
        QCOMPARE(result.errorNumber(), int(IniResult::KeyFile));
        QVERIFY(!QFileInfo::exists(iniPath()));
    }

    void defaultKeyFolderIsTheAppConfigFolder()
    {
        QCOMPARE(PasswordProtector::defaultKeyFolder(),
                 QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation));
    }
};

QTEST_GUILESS_MAIN(TestPasswords)
#include "tst_passwords.moc"
