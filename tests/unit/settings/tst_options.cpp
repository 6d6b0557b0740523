/*
 * Checks how option values travel between the Options structure and the [options] section, with
 * the password passing through a PasswordProtector on the way. Read tests put one line into a file
 * and compare the structure with defaults elsewhere; write tests look at the resulting lines and
 * read them back, once with a second protector on the same key folder. Further tests make either
 * the key file or the disk fail during a save, and check which keys are reported as not saved. The
 * key table in OptionsIni ties names to enum values, and both helpers at the top depend on it or
 * on its enum.
 */
#include "settings/IniFile.h"
#include "settings/Options.h"
#include "settings/PasswordProtector.h"

#include "support/TestFiles.h"

#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// The member of `o` for `key`, as a variant, so that one table covers every form.
QVariant memberOf(const Options& o, OptionKey key)
{
    // There is no default branch, so a compiler can warn when a new key lacks its case.
    // historyrecord and historydays have no case here; historyKeys checks them directly.
    switch (key) {
    case OptionKey::savercon:
        return o.savercon;
    case OptionKey::savemessages:
        return o.savemessages;
    case OptionKey::clearrconnew:
        return o.clearrconnew;
    case OptionKey::clearmessnew:
        return o.clearmessnew;
    case OptionKey::removeid:
        return o.removeid;
    case OptionKey::usequery:
        return o.usequery;
    case OptionKey::autoqplayer:
        return o.autoqplayer;
    case OptionKey::autoqplayerint:
        // Widened from 16 bits so that the variant holds an int, as the expected values in the
        // tables do.
        return int(o.autoqplayerint);
    case OptionKey::autokick999:
        return o.autokick999;
    case OptionKey::autokick999int:
        return int(o.autokick999int);
    case OptionKey::autoconnect:
        return o.autoconnect;
    case OptionKey::autoconnectserv:
        return o.autoconnectserv;
    case OptionKey::autoconnectport:
        return o.autoconnectport;
    case OptionKey::autoconnectrcon:
        return o.autoconnectrcon;
    case OptionKey::automessage:
        return o.automessage;
    case OptionKey::messageset:
        return int(o.messageset);
    case OptionKey::messagetime:
        return int(o.messagetime);
    }
    return {};
}

// Searches the table for the exact name, letter case included. A misspelt name in a test row ends
// the whole run through qFatal instead of checking the wrong option.
OptionKey keyNamed(const QString& name)
{
    for (const OptionEntry& s : OptionsIni::table()) {
        if (s.name == name) {
            return s.key;
        }
    }
    qFatal("no option %s", qPrintable(name));
}

} // namespace

class TestOptions : public QObject
{
    Q_OBJECT

private:
    QString iniPath() const { return m_dir->filePath(u"tallowmere.ini"_s); }
    // Separate from the ini file, and used by several protectors in one test: those that share
    // this folder share its key.
    QString keyFolder() const { return m_dir->filePath(u"keys"_s); }

    std::unique_ptr<QTemporaryDir> m_dir;

private Q_SLOTS:
    // Runs once before the first test and turns standard locations to test folders, so the
    // settings of whoever runs the tests are not touched.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
    }

    void defaultsWhenNothingIsThere()
    {
        PasswordProtector protector(keyFolder());
        const Options read = OptionsIni::read(IniFile(iniPath()), protector);
        QCOMPARE(read, Options{});
        // The comparison with Options{} would still pass if a default in the structure were
        // changed. Spelling out the values here makes such a change fail.
        QVERIFY(read.savercon && read.savemessages && read.clearrconnew && read.clearmessnew &&
                read.removeid);
        QVERIFY(!read.usequery && !read.autoqplayer && !read.autokick999 && !read.autoconnect &&
                !read.automessage);
        QCOMPARE(read.autoqplayerint, qint16(10));
        QCOMPARE(read.autokick999int, qint16(3));
        QCOMPARE(read.messageset, qint16(1));
        QCOMPARE(read.messagetime, qint16(3));
    }

    void readOne_data()
    {
        QTest::addColumn<QByteArray>("line"); // in [options]; empty: key missing
        QTest::addColumn<QString>("key");
        QTest::addColumn<QVariant>("value");

        QTest::newRow("number") << "autoqplayerint=25"_ba << u"autoqplayerint"_s << QVariant(25);
        // Digits are read up to the first other character, so 7x gives 7.
        QTest::newRow("leading digits of 7x")
            << "autoqplayerint=7x"_ba << u"autoqplayerint"_s << QVariant(7);
        QTest::newRow("missing number takes default")
            << QByteArray() << u"autoqplayerint"_s << QVariant(10);
        QTest::newRow("empty number takes default")
            << "autokick999int="_ba << u"autokick999int"_s << QVariant(3);
        // Text without a leading digit gives 0, while an empty value counts as missing and gives
        // the default; the two must not be mixed up.
        QTest::newRow("no digits gives 0") << "messageset=x1"_ba << u"messageset"_s << QVariant(0);
        QTest::newRow("sign is no digit") << "messagetime=-4"_ba << u"messagetime"_s << QVariant(0);
        QTest::newRow("blanks around a number")
            << "messagetime=  5  "_ba << u"messagetime"_s << QVariant(5);
        QTest::newRow("leading zeros") << "messagetime=007"_ba << u"messagetime"_s << QVariant(7);
        QTest::newRow("largest 16-bit number")
            << "autoqplayerint=32767"_ba << u"autoqplayerint"_s << QVariant(32767);
        // The number is held at the largest qint16 and neither wraps round nor falls back to the
        // default.
        QTest::newRow("too large for 16 bits is held at 32767")
            << "autoqplayerint=99999999999999999999"_ba << u"autoqplayerint"_s << QVariant(32767);
        QTest::newRow("flag 0 is off") << "savercon=0"_ba << u"savercon"_s << QVariant(false);
        QTest::newRow("flag no is on") << "savercon=no"_ba << u"savercon"_s << QVariant(true);
        // Only the first character of a flag decides: 01 begins with 0 and is off, while `no`
        // above does not and is on.
        QTest::newRow("flag 01 is off") << "savercon=01"_ba << u"savercon"_s << QVariant(false);
        QTest::newRow("empty flag takes default")
            << "savercon="_ba << u"savercon"_s << QVariant(true);
        QTest::newRow("quoted flag") << "savercon=\"0\""_ba << u"savercon"_s << QVariant(false);
        QTest::newRow("flag 1 is on") << "usequery=1"_ba << u"usequery"_s << QVariant(true);
        QTest::newRow("missing flag takes default off")
            << QByteArray() << u"usequery"_s << QVariant(false);
        QTest::newRow("key in other letter case")
            << "SaveRcon=0"_ba << u"savercon"_s << QVariant(false);
        QTest::newRow("server of 40 characters reads 29")
            << "autoconnectserv=" + QByteArray(40, 'h') << u"autoconnectserv"_s
            << QVariant(QString(29, u'h'));
        // The limit counts characters and knows nothing of port numbers: 289601234 becomes 289601,
        // which is kept as text though no port can be that high.
        QTest::newRow("port cut to 6")
            << "autoconnectport=289601234"_ba << u"autoconnectport"_s << QVariant(u"289601"_s);
        QTest::newRow("plain rcon password cut to 19")
            << "autoconnectrcon=" + QByteArray(25, 'p') << u"autoconnectrcon"_s
            << QVariant(QString(19, u'p'));
        QTest::newRow("missing text is empty")
            << QByteArray() << u"autoconnectserv"_s << QVariant(QString());
    }

    void readOne()
    {
        QFETCH(QByteArray, line);
        QFETCH(QString, key);
        QFETCH(QVariant, value);
        // The header is spelt with a capital here and in small letters by the writers, so every
        // row also depends on section names matching without case. For an empty `line` the section
        // holds just a blank line.
        putFile(iniPath(), "[Options]\r\n" + line + "\r\n");
        PasswordProtector protector(keyFolder());
        const Options read = OptionsIni::read(IniFile(iniPath()), protector);
        QCOMPARE(memberOf(read, keyNamed(key)), value);
        // The other keys keep their defaults.
        for (const OptionEntry& s : OptionsIni::table()) {
            if (s.name != key) {
                // Catches a value that lands in the wrong member, which the check of the one key
                // could miss.
                QCOMPARE(memberOf(read, s.key), memberOf(Options{}, s.key));
            }
        }
    }

    void writeEveryKeyAndReadBack()
    {
        // Each flag and number here differs from its default, so a key that is skipped in writing
        // or reading shows up in the comparison.
        Options saved;
        saved.savercon = false;
        saved.savemessages = false;
        saved.clearrconnew = false;
        saved.clearmessnew = false;
        saved.removeid = false;
        saved.usequery = true;
        saved.autoqplayer = true;
        saved.autoqplayerint = 25;
        saved.autokick999 = true;
        saved.autokick999int = 5;
        saved.autoconnect = true;
        saved.autoconnectserv = u"192.168.0.20"_s;
        saved.autoconnectport = u"28962"_s;
        saved.autoconnectrcon = u"hunter2"_s;
        saved.automessage = true;
        saved.messageset = 2;
        saved.messagetime = 10;

        putFile(iniPath(), "; by hand\r\n[options]\r\nunknown=kept\r\n");
        PasswordProtector protector(keyFolder());
        IniFile ini(iniPath());
        for (OptionKey key : OptionsIni::keysInOrder()) {
            const IniResult r = OptionsIni::write(ini, protector, saved, key);
            QVERIFY2(r.ok(), qPrintable(r.errorLine()));
        }
        // A second protector on the same folder stands for the next start of the program: it must
        // open what the first one sealed, using only what lies on disk.
        PasswordProtector nextRun(keyFolder());
        QCOMPARE(OptionsIni::read(IniFile(iniPath()), nextRun), saved);

        const QList<QByteArray> lines = fileBytes(iniPath()).split('\n');
        QCOMPARE(lines.size(), 21); // comment, header, unknown, 17 keys, after the last line end
        QCOMPARE(lines.at(0), "; by hand\r"_ba);
        QCOMPARE(lines.at(2), "unknown=kept\r"_ba);
        QCOMPARE(lines.at(3), "savercon=0\r"_ba);
        QCOMPARE(lines.at(4), "savemessages=0\r"_ba);
        QCOMPARE(lines.at(10), "autoqplayerint=25\r"_ba);
        QCOMPARE(lines.at(14), "autoconnectserv=192.168.0.20\r"_ba);
        QVERIFY(lines.at(16).startsWith("autoconnectrcon=sbx1:"));
        QVERIFY(!fileBytes(iniPath()).contains("hunter2"));
        QCOMPARE(lines.at(19), "messagetime=10\r"_ba);

        // Writing the defaults back changes the lines in place.
        for (OptionKey key : OptionsIni::keysInOrder()) {
            QVERIFY(OptionsIni::write(ini, protector, Options{}, key).ok());
        }
        QCOMPARE(OptionsIni::read(ini, protector), Options{});
        const QList<QByteArray> again = fileBytes(iniPath()).split('\n');
        QCOMPARE(again.size(), 21);
        QCOMPARE(again.at(3), "savercon=1\r"_ba);
        // An empty password is stored as an empty value and not in protected form, so the line
        // shows that none is set.
        QCOMPARE(again.at(16), "autoconnectrcon=\r"_ba);
    }

    // A Save of several keys is one replacement; what cannot go in is named.
    void saveOfSeveralKeys_data()
    {
        QTest::addColumn<QString>("fault"); // none, key, full
        QTest::addColumn<QStringList>("notSaved");
        QTest::newRow("all saved") << u"none"_s << QStringList();
        // One option that fails does not hold back the rest, so the user loses only the password
        // and is told which key it was.
        QTest::newRow("the password cannot be protected: only it is left out")
            << u"key"_s << QStringList{u"autoconnectrcon"_s};
        QTest::newRow("the file cannot be replaced: none saved")
            << u"full"_s
            << QStringList{u"savercon"_s, u"autoqplayer"_s, u"autoqplayerint"_s,
                           u"autoconnectrcon"_s, u"messagetime"_s};
    }

    void saveOfSeveralKeys()
    {
        QFETCH(QString, fault);
        QFETCH(QStringList, notSaved);
        const QByteArray before = "[options]\r\nsavercon=1\r\n";
        putFile(iniPath(), before);
        PasswordProtector protector(keyFolder());
        if (fault == u"key"_s) {
            // The first use makes the key file, which has to exist before its permissions can be
            // changed below.
            QVERIFY(protector.protect(u"make the key"_s).result.ok());
            // Adding read permission for the group is enough for the protector to refuse the key;
            // the save then reports IniResult::KeyFile.
            QVERIFY(QFile::setPermissions(protector.keyFilePath(),
                                          QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup));
        }
        Options options;
        options.savercon = false;
        options.autoqplayer = true;
        options.autoqplayerint = 25;
        options.autoconnectrcon = u"hunter2"_s;
        options.messagetime = 7;
        const QList<OptionKey> keys = {OptionKey::savercon, OptionKey::autoqplayer,
                                       OptionKey::autoqplayerint, OptionKey::autoconnectrcon,
                                       OptionKey::messagetime};
        IniFile ini(iniPath());
        OptionsIni::SaveOutcome outcome;
        {
            // The optional lets the limit exist in one row only, and the block ends it before the
            // file is examined.
            std::optional<FileSizeLimit> full;
            if (fault == u"full"_s) {
                // The old file has 23 bytes. Any added line goes past that, so the replacement
                // fails as a whole.
                full.emplace(static_cast<rlim_t>(before.size()));
            }
            outcome = OptionsIni::save(ini, protector, options, keys);
        }
        QStringList names;
        for (const OptionKey key : outcome.notSaved) {
            names.append(OptionsIni::entry(key).name.toString());
        }
        QCOMPARE(names, notSaved);
        QCOMPARE(outcome.ok(), notSaved.isEmpty());
        // The two lists together are as long as the request, so no key may drop out without being
        // reported.
        QCOMPARE(outcome.saved.size() + outcome.notSaved.size(), keys.size());
        // The result is a failure even when only the password was left out and the file was
        // replaced; callers must look at notSaved to learn what did get in.
        QCOMPARE(outcome.result.ok(), fault == u"none"_s);
        if (fault == u"full"_s) {
            QCOMPARE(fileBytes(iniPath()), before);
            QCOMPARE(ini.replacements(), 0);
            return;
        }
        // Holds for the row with the refused key as well: the remaining four keys still go in with
        // one rewrite.
        QCOMPARE(ini.replacements(), 1);
        if (fault == u"key"_s) {
            QCOMPARE(outcome.result.errorNumber(), int(IniResult::KeyFile));
        }
        const QByteArray after = fileBytes(iniPath());
        QVERIFY(
            after.startsWith("[options]\r\nsavercon=0\r\nautoqplayer=1\r\nautoqplayerint=25\r\n"));
        QVERIFY(after.endsWith("messagetime=7\r\n"));
        QVERIFY(!after.contains("hunter2"));
        // With the key refused there must be no such line at all, neither in clear nor in
        // protected form.
        QCOMPARE(after.contains("autoconnectrcon=sbx1:"), fault == u"none"_s);
        if (fault == u"none"_s) {
            QCOMPARE(OptionsIni::read(IniFile(iniPath()), protector).autoconnectrcon, u"hunter2"_s);
        }
    }

    // A clear autoconnectrcon (typed into the file by hand) is put in
    // protected form by the next save of any option, as the [rcon] entries
    // are at each write of the server list; a protected one is left as it is.
    void clearPasswordIsProtectedAtTheNextSave_data()
    {
        QTest::addColumn<bool>("protectedBefore");
        QTest::newRow("clear") << false;
        QTest::newRow("already protected") << true;
    }

    void clearPasswordIsProtectedAtTheNextSave()
    {
        QFETCH(bool, protectedBefore);
        PasswordProtector protector(keyFolder());
        QByteArray stored = "hunter2";
        if (protectedBefore) {
            // Sealed beforehand with the same protector, so the stored text is one that the later
            // save can recognise and read.
            const PasswordProtector::Protected sealed = protector.protect(u"hunter2"_s);
            QVERIFY(sealed.result.ok());
            stored = sealed.stored.toLatin1();
        }
        putFile(iniPath(), "[options]\r\nsavercon=1\r\nautoconnectrcon=" + stored + "\r\n");
        IniFile ini(iniPath());
        // The password member stays at its default here. The save concerns savercon alone, so the
        // password must be taken from the file; writing the member instead would erase it.
        Options options;
        options.savercon = false;
        QVERIFY(OptionsIni::write(ini, protector, options, OptionKey::savercon).ok());
        const QByteArray after = fileBytes(iniPath());
        QVERIFY(after.contains("savercon=0\r\n"));
        QVERIFY(!after.contains("hunter2"));
        QVERIFY(after.contains("autoconnectrcon=sbx1:"));
        if (protectedBefore) {
            // The exact stored text must return, which shows that a protected password is not
            // sealed a second time.
            QVERIFY(after.contains("autoconnectrcon=" + stored + "\r\n"));
        }
        QCOMPARE(OptionsIni::read(IniFile(iniPath()), protector).autoconnectrcon, u"hunter2"_s);
    }

    void historyKeys_data()
    {
        QTest::addColumn<QByteArray>("lines");
        QTest::addColumn<bool>("record");
        QTest::addColumn<int>("days");
        QTest::newRow("absent") << ""_ba << true << 180;
        QTest::newRow("off, 30 days") << "historyrecord=0\r\nhistorydays=30\r\n"_ba << false << 30;
        QTest::newRow("no days at all") << "historydays=0\r\n"_ba << true << 180;
        // A number of days out of range gives the default of 180 and is not moved to the nearest
        // bound, unlike autoqplayerint, which is held at its maximum. Zero days and plain text are
        // treated the same way.
        QTest::newRow("past ten years") << "historydays=4000\r\n"_ba << true << 180;
        QTest::newRow("not a number") << "historydays=soon\r\n"_ba << true << 180;
    }
    void historyKeys()
    {
        QFETCH(QByteArray, lines);
        QFETCH(bool, record);
        QFETCH(int, days);
        // A further key, set against its default, shows that the history keys and the ordinary
        // ones are read from the same section.
        putFile(iniPath(), "[options]\r\nsavercon=0\r\n" + lines);
        PasswordProtector protector(keyFolder());
        IniFile ini(iniPath());
        Options read = OptionsIni::read(ini, protector);
        QCOMPARE(read.historyrecord, record);
        QCOMPARE(int(read.historydays), days);
        QVERIFY(!read.savercon);

        read.historyrecord = !record;
        read.historydays = 7;
        // One call stores both history values. The comparison below covers the whole structure, so
        // savercon must still be off afterwards.
        QVERIFY(OptionsIni::writeHistory(ini, read).ok());
        const Options again = OptionsIni::read(ini, protector);
        QCOMPARE(again, read);
    }

    // There is no file at the start, so the first call creates it with its header and the next two
    // add their lines below in the order of the calls.
    void singleWriters()
    {
        IniFile ini(iniPath());
        QVERIFY(OptionsIni::writeFlag(ini, u"savercon", false).ok());
        QVERIFY(OptionsIni::writeNumber(ini, u"messageset", 4).ok());
        QVERIFY(OptionsIni::writeText(ini, u"autoconnectport", u"28960").ok());
        QCOMPARE(fileBytes(iniPath()),
                 "[options]\r\nsavercon=0\r\nmessageset=4\r\nautoconnectport=28960\r\n"_ba);
    }

    void saveOrderIsTheKeyTable()
    {
        const QStringList expected = {
            u"savercon"_s,        u"savemessages"_s,    u"clearrconnew"_s, u"clearmessnew"_s,
            u"removeid"_s,        u"usequery"_s,        u"autoqplayer"_s,  u"autoqplayerint"_s,
            u"autokick999"_s,     u"autokick999int"_s,  u"autoconnect"_s,  u"autoconnectserv"_s,
            u"autoconnectport"_s, u"autoconnectrcon"_s, u"automessage"_s,  u"messageset"_s,
            u"messagetime"_s};
        QStringList names;
        for (OptionKey key : OptionsIni::keysInOrder()) {
            // Looks the entry up by key and compares the key it carries, so a table whose rows no
            // longer match the enum is noticed.
            QCOMPARE(OptionsIni::entry(key).key, key);
            names.append(OptionsIni::entry(key).name.toString());
        }
        QCOMPARE(names, expected);
    }

    void checkMessageNumbers_data()
    {
        QTest::addColumn<QString>("set");
        QTest::addColumn<QString>("interval");
        QTest::addColumn<QString>("problem"); // empty: accepted

        const QString setProblem = u"Message Set must be a whole number"_s;
        const QString intervalProblem =
            u"Message Interval must be a whole number of minutes from 1 to 10"_s;
        QTest::newRow("defaults") << u"1"_s << u"3"_s << QString();
        // Blanks around a number are allowed. The row also covers two edges: 0 is a valid set,
        // though not a valid interval, and 10 is the longest interval.
        QTest::newRow("two digits and blanks") << u" 0"_s << u"10 "_s << QString();
        QTest::newRow("empty set") << QString() << u"3"_s << setProblem;
        QTest::newRow("letters in set") << u"a"_s << u"3"_s << setProblem;
        // Typed input is judged more strictly than the file: readOne takes 7 from 7x, while here
        // it is refused.
        QTest::newRow("7x set") << u"7x"_s << u"3"_s << setProblem;
        QTest::newRow("negative set") << u"-1"_s << u"3"_s << setProblem;
        QTest::newRow("empty interval") << u"1"_s << QString() << intervalProblem;
        QTest::newRow("fraction") << u"1"_s << u"2.5"_s << intervalProblem;
        QTest::newRow("zero minutes") << u"1"_s << u"0"_s << intervalProblem;
        QTest::newRow("eleven minutes") << u"1"_s << u"11"_s << intervalProblem;
        // Both entries are wrong, and only the problem with the set is reported.
        QTest::newRow("set checked first") << u"x"_s << u"y"_s << setProblem;
    }

    void checkMessageNumbers()
    {
        QFETCH(QString, set);
        QFETCH(QString, interval);
        QFETCH(QString, problem);
        const std::optional<OptionsIni::Problem> found =
            OptionsIni::checkMessageNumbers(set, interval);
        if (problem.isEmpty()) {
            // An empty optional means that both entries were accepted.
            QVERIFY(!found);
        } else {
            QVERIFY(found);
            QCOMPARE(found->title, u"Invalid Entry"_s);
            QCOMPARE(found->text, problem);
        }
    }
};

// Starts without a graphical application; the moc include that follows belongs to the Q_OBJECT
// class defined above.
QTEST_GUILESS_MAIN(TestOptions)
#include "tst_options.moc"
