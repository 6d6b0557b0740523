/*
 * Checks that passwords written to an INI file are stored protected under a key kept in a separate
 * folder, and that they come back unchanged. Most tests take the same path: a PasswordProtector is
 * set on a key folder, IniPasswords writes or reads through it and an IniFile, and the bytes,
 * modes and notices are then compared. The protector makes its key on the first protect() of a
 * password, so tests that need an existing key call protect() first. The remaining tests damage,
 * expose, move or swap the key and check that nothing is overwritten and that the user is told
 * once. The test folder is replaced before each test row, so no state passes from one to the next
 * through it.
 */
#include "settings/IniFile.h"
#include "settings/IniPasswords.h"
#include "settings/PasswordProtector.h"

#include "support/TestFiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

// Gives only the permission bits, including set-id and sticky: a regular file's st_mode of 0100600
// & 07777 gives 0600. It returns 0 when stat() fails, and since stat() follows links, a dangling
// link gives 0 as well.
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
    // The INI file is not made here; tests that need existing contents put them there first.
    QString iniPath() const { return m_dir->filePath(u"tallowmere.ini"_s); }
    // A key folder below the temporary folder that does not exist yet.
    QString keyFolder(const QString& who = u"me"_s) const
    {
        // The path is three levels deep, so a test can also check the folders made above the key
        // folder. A different name in who gives a separate folder and so a separate key, which is
        // how another user is played.
        return m_dir->filePath(u"config/"_s + who + u"/Tallowmere"_s);
    }

    // Assigning a new folder in init() destroys the previous one and removes its contents from
    // disk.
    std::unique_ptr<QTemporaryDir> m_dir;
    QTemporaryDir m_otherKeys; // for the data of table tests, made before init()

private Q_SLOTS:
    void initTestCase()
    {
        // Points QStandardPaths at test locations, so the test of the default folders does not
        // work with the user's real configuration paths.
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
        // Plain values lose their outer blanks when read, as the "oldpass" test shows, so this row
        // proves that a protected value keeps them.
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
        // Pins the exact layout on disk: section line, CRLF, then the key with the "sbx1:" marker
        // directly after the equals sign. Changing the marker would make values already stored
        // look like plain passwords.
        QVERIFY(file.startsWith("[rcon]\r\nrcon1=sbx1:"));
        // Trimmed so that the search would still find the password if it had been written without
        // its outer blanks.
        QVERIFY(!file.contains(password.trimmed().toLatin1()));
        // Reads through a new IniFile on the same path, while the later read uses the object that
        // wrote. The limit of 199 is longer than each password in the table, so nothing is cut.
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
        // The same password under the same key must give two different texts, so equal passwords
        // cannot be recognised in the file. Both must still open, so stored values must never be
        // compared to find out whether the passwords are equal.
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
        // A value without the marker is handed back without needing a key, so not even the folder
        // appears. Only protect() below makes folder and key.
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
        // A second protect() must use the existing key again; a new one would make the passwords
        // stored earlier unreadable.
        QVERIFY(protector.protect(u"y").result.ok());
        QCOMPARE(fileBytes(protector.keyFilePath()), key);
        // The key never reaches the settings file.
        IniFile ini(iniPath());
        QVERIFY(IniPasswords::write(ini, protector, u"rcon", u"rcon1", u"z").ok());
        QVERIFY(!fileBytes(iniPath()).contains(key));
        // The settings file is text, so the key is looked for in its base64 form as well as in raw
        // bytes.
        QVERIFY(!fileBytes(iniPath()).contains(key.toBase64()));
    }

    void emptyPasswordStaysEmpty()
    {
        PasswordProtector protector(keyFolder());
        IniFile ini(iniPath());
        QVERIFY(IniPasswords::write(ini, protector, u"rcon", u"rcon1", QString()).ok());
        // An empty password is written as a bare "rcon1=" without the marker. Nothing has to be
        // protected, so no key file is made either.
        QCOMPARE(fileBytes(iniPath()), "[rcon]\r\nrcon1=\r\n"_ba);
        QCOMPARE(IniPasswords::read(ini, protector, u"rcon", u"rcon1", 199), QString());
        QVERIFY(!QFileInfo::exists(protector.keyFilePath()));
    }

    void plainPasswordIsReadAndWrittenProtected()
    {
        // The blanks around the value are dropped on reading, giving "oldpass". Reading accepts
        // the plain form; it is the write that follows which turns it into a protected one.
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

    // The limit counts characters of the opened password, not of the stored text. Cutting the
    // stored text at 199 or 19 would damage a protected value instead of shortening the password.
    void limitAppliesToThePassword()
    {
        QFETCH(bool, protect);
        QFETCH(int, limit);
        QString password;
        for (int i = 0; i < 250; ++i) {
            // 250 characters exceed both limits, and the running alphabet shows where the cut
            // falls: with limit 19 the result is "abcdefghijklmnopqrs", with 199 it ends in "q"
            // (198 % 26 = 16).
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
        // QtTest calls a data function before init() runs for its rows, so m_dir cannot be used
        // here and the key goes into m_otherKeys.
        PasswordProtector other(m_otherKeys.path());
        const QString good = other.protect(u"theirs").stored;
        QString flipped = good;
        // Puts in "A", or "B" if an "A" is already there, so the text really changes. Base64 ends
        // in at most two padding characters, so the third from the end is a data character.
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
        // Makes a key first, so that the reads below do not fail merely for want of a key file.
        QVERIFY(protector.protect(u"make my key").result.ok());
        int told = 0;
        protector.setUnreadableNotice([&told] { ++told; });

        // Two unreadable values show that the notice comes once per protector and not once per
        // value; the plain third one shows that reading goes on normally after a failure.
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
        // Two key folders stand for two users who share one settings file.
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
        // Failing to read must not make a key as a side effect.
        QVERIFY(!QFileInfo::exists(none.keyFilePath()));
        // Writing again under one's own key makes it readable again.
        QVERIFY(IniPasswords::write(ini, mine, u"rcon", u"rcon1", u"retyped").ok());
        QCOMPARE(IniPasswords::read(ini, mine, u"rcon", u"rcon1", 199), u"retyped"_s);
        // The count stays at 1: a password that opens raises no further notice.
        QCOMPARE(told, 1);
    }

    void damagedKeyFileIsNotReplaced()
    {
        PasswordProtector protector(keyFolder());
        const QString stored = protector.protect(u"before").stored;
        // Five bytes instead of the 32 of a good key. This protector has already used the good
        // key, so the checks below also need it to read the file again; with a remembered key the
        // write would succeed.
        putFile(protector.keyFilePath(), "short");
        putFile(iniPath(), "[rcon]\r\nrcon1=" + stored.toLatin1() + "\r\n");
        const QByteArray before = fileBytes(iniPath());

        IniFile ini(iniPath());
        const IniResult result = IniPasswords::write(ini, protector, u"rcon", u"rcon1", u"new");
        QCOMPARE(result.errorNumber(), int(IniResult::KeyFile));
        QVERIFY(result.errorText().contains(u"damaged"_s));
        // The write has to fail before it touches the settings file. The damaged key file stays
        // too, since putting a new key in its place would finally lose the passwords sealed with
        // the old one.
        QCOMPARE(fileBytes(iniPath()), before);
        QCOMPARE(fileBytes(protector.keyFilePath()), "short"_ba);
        QCOMPARE(protector.reveal(stored), QString());
        QVERIFY(protector.unreadableSeen());
    }

    void keyFolderThatCannotBeMade()
    {
        // A plain file named "config" blocks the path config/me/Tallowmere, so the folder cannot
        // be made. The write then fails with KeyFile and does not even create the INI file.
        putFile(m_dir->filePath(u"config"_s), "a file where the folder should be");
        PasswordProtector protector(keyFolder());
        IniFile ini(iniPath());
        const IniResult result = IniPasswords::write(ini, protector, u"rcon", u"rcon1", u"pw");
        QCOMPARE(result.errorNumber(), int(IniResult::KeyFile));
        QVERIFY(!QFileInfo::exists(iniPath()));
    }

    void defaultKeyFolderIsTallowmereInTheConfigFolder()
    {
        // The names the program sets at start; with them, earlier versions
        // kept the key one folder deeper (AppConfigLocation).
        const QString app = QCoreApplication::applicationName();
        const QString organisation = QCoreApplication::organizationName();
        QCoreApplication::setApplicationName(u"Tallowmere"_s);
        QCoreApplication::setOrganizationName(u"Tallowmere"_s);
        const QString config =
            QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
        const QString appConfig =
            QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
        const QString folder = PasswordProtector::defaultKeyFolder();
        const QString former = PasswordProtector::formerDefaultKeyFolder();
        // The names belong to the whole process and are put back before the first check, because a
        // failing QCOMPARE leaves the function at once and would pass the changed names on to
        // later tests.
        QCoreApplication::setApplicationName(app);
        QCoreApplication::setOrganizationName(organisation);
        QCOMPARE(folder, config + u"/Tallowmere"_s);
        QCOMPARE(former, appConfig);
        // AppConfigLocation appends both organisation and application name, here "Tallowmere"
        // twice, which is why the former folder lies inside the present one.
        QCOMPARE(former, folder + u"/Tallowmere"_s);
        QCOMPARE(PasswordProtector(folder).keyFilePath(), folder + u"/rcon-passwords.key"_s);
    }

    // What others could do to the key; every case is refused for reading and
    // for writing, told once, and leaves the key and the stored value alone.
    void keyOthersCouldReachIsNotUsed_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("told"); // a piece of the notice
        QTest::newRow("key file readable by the group") << u"file 0640"_s << u"chmod 600"_s;
        QTest::newRow("key file readable by everyone") << u"file 0604"_s << u"chmod 600"_s;
        QTest::newRow("key file writable by the group") << u"file 0620"_s << u"chmod 600"_s;
        QTest::newRow("key file writable by everyone") << u"file 0602"_s << u"chmod 600"_s;
        QTest::newRow("key file a link to a good key") << u"link"_s << u"symbolic link"_s;
        QTest::newRow("key file a dangling link") << u"dangling"_s << u"symbolic link"_s;
        // For the folder it is write permission that counts: whoever can write there can swap the
        // key file. 0703 gives it to everyone, while a folder with 0755 is accepted in a later
        // test.
        QTest::newRow("folder writable by the group") << u"folder 0770"_s << u"chmod 700"_s;
        QTest::newRow("folder writable by everyone") << u"folder 0703"_s << u"chmod 700"_s;
        QTest::newRow("key file of another user") << u"owner file"_s << u"another user"_s;
        QTest::newRow("folder of another user") << u"owner folder"_s << u"another user"_s;
    }

    // Seals a password with a good key, spoils one thing named by the fault text, then tries to
    // read and write with a new protector. Afterwards it compares modes, folder listing and key
    // bytes with those taken before.
    void keyOthersCouldReachIsNotUsed()
    {
        QFETCH(QString, fault);
        QFETCH(QString, told);
        // Changing a file's owner needs root, so these rows are skipped for ordinary users.
        if (fault.startsWith(u"owner"_s) && geteuid() != 0) {
            QSKIP("only root can give a file to another user");
        }
        const QString folder = keyFolder();
        QString stored;
        {
            PasswordProtector maker(folder);
            stored = maker.protect(u"kept"_s).stored;
            QVERIFY(!stored.isEmpty());
        }
        const QString key = QDir(folder).filePath(u"rcon-passwords.key"_s);
        const QString elsewhere = m_dir->filePath(u"elsewhere.key"_s);
        const QByteArray keyBytes = fileBytes(key);
        const QByteArray keyName = QFile::encodeName(key);
        const QByteArray folderName = QFile::encodeName(folder);
        if (fault.startsWith(u"file "_s)) {
            // The mode follows the word in the fault text and is read as octal: "file 0640"
            // without its first five characters is "0640".
            QVERIFY(::chmod(keyName.constData(), fault.sliced(5).toUInt(nullptr, 8)) == 0);
        } else if (fault.startsWith(u"folder "_s)) {
            QVERIFY(::chmod(folderName.constData(), fault.sliced(7).toUInt(nullptr, 8)) == 0);
        } else if (fault == u"link"_s) {
            // The link leads to the unchanged good key, so it is refused for being a link and not
            // for what it contains.
            QVERIFY(QFile::rename(key, elsewhere));
            QVERIFY(QFile::link(elsewhere, key));
        } else if (fault == u"dangling"_s) {
            // With the target missing, a careless protect() would create a new key through the
            // link at the other path; the checks at the end look for that file.
            QVERIFY(QFile::remove(key));
            QVERIFY(QFile::link(elsewhere, key));
        } else if (fault == u"owner file"_s) {
            QVERIFY(::chown(keyName.constData(), 65534, 65534) == 0);
        } else if (fault == u"owner folder"_s) {
            QVERIFY(::chown(folderName.constData(), 65534, 65534) == 0);
        }
        // Taken after the fault was set, so the later comparison shows whether the protector
        // "repaired" a mode by itself. For the dangling link both readings are 0.
        const mode_t folderMode = modeOf(folder);
        const mode_t keyMode = modeOf(key);

        PasswordProtector protector(folder);
        int unreadable = 0;
        QStringList refusals;
        protector.setUnreadableNotice([&unreadable] { ++unreadable; });
        protector.setKeyRefusedNotice([&refusals](const QString& text) { refusals.append(text); });

        // Four attempts in a row, three to read and one to write, must lead to a single notice.
        // reveal() answers a failure with an empty string, tryReveal() with nullopt, which can be
        // told apart from an empty password.
        QCOMPARE(protector.reveal(stored), QString());
        QCOMPARE(protector.tryReveal(stored), std::nullopt);
        const PasswordProtector::Protected sealed = protector.protect(u"new"_s);
        QCOMPARE(sealed.result.errorNumber(), int(IniResult::KeyFile));
        QVERIFY(sealed.stored.isEmpty());
        QCOMPARE(protector.reveal(stored), QString());

        // Told once, with what to fix; the refusal stands in for the other notice.
        QCOMPARE(refusals.size(), 1);
        QCOMPARE(unreadable, 0);
        QVERIFY(protector.unreadableSeen());
        QCOMPARE(protector.keyRefusedText(), refusals.first());
        QVERIFY2(refusals.first().contains(told), qPrintable(refusals.first()));
        // The notice must name the item to mend: the folder for faults that contain "folder", the
        // key file for the others.
        QVERIFY(refusals.first().contains(
            QDir::toNativeSeparators(fault.contains(u"folder"_s) ? folder : key)));
        QVERIFY(sealed.result.errorText().contains(u"not used"_s));
        QCOMPARE(PasswordProtector::keyRefusedTitle(), u"Password key not used"_s);

        // Nothing was made, replaced or written through the link.
        QCOMPARE(modeOf(folder), folderMode);
        QCOMPARE(modeOf(key), keyMode);
        // QDir::System is needed because QDir leaves a dangling link out of the listing without
        // it.
        QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System),
                 QStringList{u"rcon-passwords.key"_s});
        if (fault == u"dangling"_s) {
            QVERIFY(!QFileInfo::exists(elsewhere));
            QVERIFY(QFileInfo(key).isSymLink());
        } else {
            QCOMPARE(fileBytes(fault == u"link"_s ? elsewhere : key), keyBytes);
        }
    }

    // With no handler for refused keys set, the general notice is used so that the user still
    // hears of it, once for two attempts. The reason remains available from keyRefusedText().
    void keyRefusalFallsBackToTheUnreadableNotice()
    {
        PasswordProtector maker(keyFolder());
        const QString stored = maker.protect(u"x"_s).stored;
        QVERIFY(::chmod(QFile::encodeName(maker.keyFilePath()).constData(), 0644) == 0);
        PasswordProtector protector(keyFolder());
        int told = 0;
        protector.setUnreadableNotice([&told] { ++told; });
        QCOMPARE(protector.reveal(stored), QString());
        QCOMPARE(protector.reveal(stored), QString());
        QCOMPARE(told, 1);
        QVERIFY(!protector.keyRefusedText().isEmpty());
    }

    void keyFileThatIsNoFileIsNotReplaced_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("a folder") << u"folder"_s;
        QTest::newRow("a pipe, which must not block the read") << u"fifo"_s;
        QTest::newRow("too long") << u"long"_s;
        QTest::newRow("empty") << u"empty"_s;
    }

    void keyFileThatIsNoFileIsNotReplaced()
    {
        QFETCH(QString, kind);
        QVERIFY(QDir().mkpath(keyFolder()));
        // mkpath() follows the umask, which might leave the folder writable by the group. The
        // fixed mode makes sure that the key file, not its folder, is what fails.
        QVERIFY(::chmod(QFile::encodeName(keyFolder()).constData(), 0700) == 0);
        PasswordProtector protector(keyFolder());
        const QByteArray key = QFile::encodeName(protector.keyFilePath());
        if (kind == u"folder"_s) {
            QVERIFY(::mkdir(key.constData(), 0700) == 0);
        } else if (kind == u"fifo"_s) {
            // Opening a pipe for reading normally waits for a writer, and none ever comes here, so
            // a plain open would hang the test.
            QVERIFY(::mkfifo(key.constData(), 0600) == 0);
        } else {
            // 33 bytes is one more than a key has, so reading only the first 32 and accepting them
            // would be caught here. Mode 0600 rules out a refusal over permissions.
            putFile(protector.keyFilePath(),
                    kind == u"long"_s ? QByteArray(33, 'k') : QByteArray());
            QVERIFY(::chmod(key.constData(), 0600) == 0);
        }
        const PasswordProtector::Protected sealed = protector.protect(u"pw"_s);
        QCOMPARE(sealed.result.errorNumber(), int(IniResult::KeyFile));
        // Eighty "A" characters are well-formed base64 for 60 bytes, so the failure does not come
        // from the encoding.
        QCOMPARE(protector.reveal(u"sbx1:"_s + QString(80, u'A')), QString());
        QVERIFY(protector.unreadableSeen());
        // A key file of the wrong kind or size counts as unreadable, not as refused; the refusal
        // text is kept for links, owners and permissions.
        QVERIFY(protector.keyRefusedText().isEmpty());
        QCOMPARE(
            QDir(keyFolder()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System),
            QStringList{u"rcon-passwords.key"_s});
    }

    void keyFolderIsMadeForTheOwnerWhateverTheUmask_data()
    {
        QTest::addColumn<int>("mask");
        QTest::newRow("umask 000") << 0;
        QTest::newRow("umask 022") << 022;
        QTest::newRow("umask 077") << 077;
        // This mask also takes write permission from the owner: 0700 & ~0277 is 0500, a folder in
        // which no key could be made. The mode therefore cannot be left to mkdir() alone.
        QTest::newRow("umask 277") << 0277;
    }

    void keyFolderIsMadeForTheOwnerWhateverTheUmask()
    {
        QFETCH(int, mask);
        // The umask holds for the whole process. It is put back right after protect(), before the
        // first check, since a failing check returns early and would leave it changed.
        const mode_t old = ::umask(static_cast<mode_t>(mask));
        PasswordProtector protector(keyFolder());
        const PasswordProtector::Protected sealed = protector.protect(u"pw"_s);
        ::umask(old);
        QVERIFY2(sealed.result.ok(), qPrintable(sealed.result.errorLine()));
        QCOMPARE(modeOf(keyFolder()), mode_t(0700));
        QCOMPARE(modeOf(protector.keyFilePath()), mode_t(0600));
        QCOMPARE(protector.reveal(sealed.stored), u"pw"_s);
        // The folders made above it are the owner's alone too.
        QCOMPARE(modeOf(m_dir->filePath(u"config/me"_s)), mode_t(0700));
        QCOMPARE(modeOf(m_dir->filePath(u"config"_s)), mode_t(0700));
    }

    void existingFolderOfTheOwnerIsUsedAsItIs()
    {
        QVERIFY(QDir().mkpath(keyFolder()));
        // Others may list this folder but not write to it. It is accepted, and its mode is left at
        // 0755 instead of being tightened to 0700.
        QVERIFY(::chmod(QFile::encodeName(keyFolder()).constData(), 0755) == 0);
        PasswordProtector protector(keyFolder());
        const PasswordProtector::Protected sealed = protector.protect(u"pw"_s);
        QVERIFY(sealed.result.ok());
        QCOMPARE(modeOf(keyFolder()), mode_t(0755));
        QCOMPARE(protector.reveal(sealed.stored), u"pw"_s);
        QVERIFY(protector.keyRefusedText().isEmpty());
    }

    // Earlier versions kept the key one folder deeper; it is still read, and
    // moved to its place.
    void keyInTheFormerFolderIsMoved_data()
    {
        QTest::addColumn<bool>("keyInNewPlace");
        QTest::addColumn<bool>("otherFileInFormer");
        QTest::addColumn<bool>("formerRefused");
        QTest::newRow("moved, former folder removed") << false << false << false;
        QTest::newRow("moved, former folder kept for its other file") << false << true << false;
        QTest::newRow("a key in the new place wins") << true << false << false;
        QTest::newRow("a former key others can read is not moved") << false << false << true;
    }

    void keyInTheFormerFolderIsMoved()
    {
        QFETCH(bool, keyInNewPlace);
        QFETCH(bool, otherFileInFormer);
        QFETCH(bool, formerRefused);
        const QString folder = keyFolder();
        // The former folder lies inside the new one, so making the old key also makes the new
        // folder. The key must therefore be looked for by its file and not by whether the folder
        // exists.
        const QString former = folder + u"/Tallowmere"_s;
        PasswordProtector old(former);
        const QString stored = old.protect(u"from before"_s).stored;
        const QByteArray oldKey = fileBytes(old.keyFilePath());
        QString newStored;
        if (keyInNewPlace) {
            PasswordProtector other(folder);
            newStored = other.protect(u"made here"_s).stored;
        }
        if (otherFileInFormer) {
            putFile(former + u"/notes.txt"_s, "kept");
        }
        if (formerRefused) {
            QVERIFY(::chmod(QFile::encodeName(old.keyFilePath()).constData(), 0644) == 0);
        }

        // The second argument names the place to look when the new folder has no key. The move
        // happens on first use, here in reveal(), not by a separate call.
        PasswordProtector protector(folder, former);
        QString refusal;
        protector.setKeyRefusedNotice([&refusal](const QString& text) { refusal = text; });
        if (formerRefused) {
            QCOMPARE(protector.reveal(stored), QString());
            QVERIFY(refusal.contains(QDir::toNativeSeparators(old.keyFilePath())));
            QCOMPARE(fileBytes(old.keyFilePath()), oldKey);
            // Neither moved nor replaced: a new key in the new place would win from then on, and
            // the old passwords would stay unreadable even after the mode was mended.
            QVERIFY(!QFileInfo::exists(protector.keyFilePath()));
            return;
        }
        if (keyInNewPlace) {
            QCOMPARE(protector.reveal(newStored), u"made here"_s);
            // The former key is not tried as a second choice once the new place has one, so the
            // older password reads empty. The old key file is left where it is.
            QCOMPARE(protector.reveal(stored), QString());
            QCOMPARE(fileBytes(old.keyFilePath()), oldKey);
            return;
        }
        QCOMPARE(protector.reveal(stored), u"from before"_s);
        QCOMPARE(fileBytes(protector.keyFilePath()), oldKey);
        QCOMPARE(modeOf(protector.keyFilePath()), mode_t(0600));
        QVERIFY(!QFileInfo::exists(old.keyFilePath()));
        // The former folder goes only when the move leaves it empty; with notes.txt in it, it
        // stays.
        QCOMPARE(QFileInfo::exists(former), otherFileInFormer);
        // From now on the key is read where it is, by anyone.
        PasswordProtector next(folder);
        QCOMPARE(next.reveal(stored), u"from before"_s);
        QVERIFY(refusal.isEmpty());
    }

    // tryReveal() is the silent counterpart of reveal(): a failure calls no notice, does not set
    // unreadableSeen() and makes no key folder.
    void tryRevealTellsNobody()
    {
        PasswordProtector protector(keyFolder());
        int told = 0;
        protector.setUnreadableNotice([&told] { ++told; });
        QCOMPARE(protector.tryReveal(u"sbx1:damaged"_s), std::nullopt);
        QCOMPARE(protector.tryReveal(u"plain"_s), std::optional<QString>(u"plain"_s));
        QCOMPARE(told, 0);
        QVERIFY(!protector.unreadableSeen());
        QVERIFY(!QFileInfo::exists(keyFolder()));
    }

    // A stored value that cannot be opened is never replaced by an empty
    // password; a new password, or the one it opens to, is stored as it should.
    void storedFormKeepsWhatCannotBeOpened_data()
    {
        QTest::addColumn<QString>("current"); // "theirs": protected under another key
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("expect"); // "current", "new" or "empty"
        QTest::newRow("unreadable, nothing typed: kept")
            << u"theirs"_s << QString() << u"current"_s;
        QTest::newRow("unreadable, a new password typed") << u"theirs"_s << u"typed"_s << u"new"_s;
        // Sealing again would give a different text because of the new nonce, so an equal text
        // proves that the stored value was passed through untouched.
        QTest::newRow("readable, same password: kept as it is")
            << u"mine:same"_s << u"same"_s << u"current"_s;
        QTest::newRow("readable, other password") << u"mine:same"_s << u"other"_s << u"new"_s;
        QTest::newRow("readable, emptied") << u"mine:same"_s << QString() << u"empty"_s;
        QTest::newRow("plain, same password: protected now") << u"same"_s << u"same"_s << u"new"_s;
        QTest::newRow("absent, nothing typed") << QString() << QString() << u"empty"_s;
    }

    void storedFormKeepsWhatCannotBeOpened()
    {
        QFETCH(QString, current);
        QFETCH(QString, password);
        QFETCH(QString, expect);
        PasswordProtector protector(keyFolder());
        QVERIFY(protector.protect(u"make the key"_s).result.ok());
        if (current == u"theirs"_s) {
            current = PasswordProtector(keyFolder(u"other"_s)).protect(u"theirs"_s).stored;
        } else if (current.startsWith(u"mine:"_s)) {
            // Turns the table's shorthand into a real value: "mine:same" becomes "same" sealed
            // under this protector's key. Text without a shorthand, such as the plain "same", is
            // used as it stands.
            current = protector.protect(current.sliced(5)).stored;
        }
        int told = 0;
        protector.setUnreadableNotice([&told] { ++told; });
        const PasswordProtector::Protected form =
            IniPasswords::storedForm(protector, current, password);
        QVERIFY(form.result.ok());
        if (expect == u"current"_s) {
            QCOMPARE(form.stored, current);
        } else if (expect == u"empty"_s) {
            QCOMPARE(form.stored, QString());
        } else {
            QVERIFY(PasswordProtector::isProtected(form.stored));
            QVERIFY(form.stored != current);
            QCOMPARE(protector.reveal(form.stored), password);
        }
        // Comparing with the old value means trying to open it, yet saving must not raise the
        // notice, not even for the unreadable rows.
        QCOMPARE(told, 0);
    }

    void writeOverAnUnreadableValueKeepsItUnlessTyped()
    {
        const QString theirs = PasswordProtector(keyFolder(u"other"_s)).protect(u"theirs"_s).stored;
        // The blanks around the equals sign and at the end differ from what write() produces, so
        // the byte comparison below shows that the line was not rewritten at all.
        const QByteArray file = "[options]\r\nautoconnectrcon = " + theirs.toLatin1() + " \r\n";
        putFile(iniPath(), file);
        PasswordProtector protector(keyFolder());
        IniFile ini(iniPath());
        QCOMPARE(IniPasswords::read(ini, protector, u"options", u"autoconnectrcon", 19), QString());
        QVERIFY(
            IniPasswords::write(ini, protector, u"options", u"autoconnectrcon", QString()).ok());
        QCOMPARE(fileBytes(iniPath()), file);
        // Keeping the old value needs no key, so none is made; the write of "typed" that follows
        // is the first to need one.
        QVERIFY(!QFileInfo::exists(protector.keyFilePath()));
        QVERIFY(IniPasswords::write(ini, protector, u"options", u"autoconnectrcon", u"typed").ok());
        QCOMPARE(IniPasswords::read(ini, protector, u"options", u"autoconnectrcon", 19),
                 u"typed"_s);
    }
};

// Runs the tests with a QCoreApplication and so without a display. The moc file is included below
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestPasswords)
#include "tst_passwords.moc"
