/*
 * Runs SavedServers against a real ini file in a temporary folder and checks what of the labels
 * survives from one list object to the next. A round trip goes load, change, write and then load
 * into a new object through a second IniFile on the same path, so the comparisons rest on what
 * reached the disk. The same PasswordProtector serves every step of a test, since the passwords
 * must read back too. A new folder for each test keeps the files of one out of the next.
 */
#include "settings/IniFile.h"
#include "settings/PasswordProtector.h"
#include "settings/SavedServers.h"

#include "support/TestFiles.h"

#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

// The labels of the Servers tab live beside the saved servers in a section of
// their own; the three lists read and write as they always have.
class TestServerLabels : public QObject
{
    Q_OBJECT

private:
    // Both paths lie in m_dir, so they can be asked for only after init() has made the folder.
    QString iniPath() const { return m_dir->filePath(u"tallowmere.ini"_s); }
    QString keyFolder() const { return m_dir->filePath(u"keys"_s); }
    std::unique_ptr<QTemporaryDir> m_dir;

private Q_SLOTS:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    void init()
    {
        // Replacing the old QTemporaryDir deletes its folder, so a test starts with neither an ini
        // file nor keys.
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
    }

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
            // Covers blanks at both ends, a line break, a letter outside ASCII and a colour code.
            // The ends are trimmed and the break becomes one blank, while ^1 stays as typed.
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
            // The return value is the row that was removed. Labels must move up with their
            // servers: the one at row 1 is at row 0 after the reload.
            QCOMPARE(run2.remove(u"a.example", u"28960"), qsizetype(0));
            QVERIFY(run2.write(ini, protector).ok());
        }
        SavedServers run3;
        run3.load(IniFile(iniPath()), protector);
        QCOMPARE(run3.entries(), (QStringList{u"b.example:28961"_s, u"c.example:28962"_s}));
        QCOMPARE(run3.passwords(), (QStringList{u"pass-b"_s, u"pass-c"_s}));
        QCOMPARE(run3.label(0), u"Caf\u00e9 ^1war night"_s);
        QCOMPARE(run3.label(1), u"Public"_s);
        QCOMPARE(run3.label(2), QString());

        // The raw bytes show what a read through IniFile would hide: the line ends and the single
        // byte \xe9 for the accented letter.
        const QByteArray file = fileBytes(iniPath());
        QVERIFY(file.contains("[labels]\r\n"));
        // Keys count from 1 and rows from 0, so row 0 is stored as label1.
        QVERIFY(file.contains("label1=Caf\xe9 ^1war night\r\n"));
        // Past the list the label is blanked with the other three keys.
        QVERIFY(file.contains("label3=\r\n"));
        QVERIFY(file.contains("server3=\r\n"));
        // The servers' own keys hold what they always held.
        QCOMPARE(ini.read(u"servers", u"server1", 199), std::optional<QString>(u"b.example"_s));
        QCOMPARE(ini.read(u"ports", u"port2", 199), std::optional<QString>(u"28962"_s));
    }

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
            // An empty string is how a label is cleared. The list has loaded the old label first,
            // so the write has to replace it in the file.
            list.setLabel(0, QString());
            QVERIFY(list.write(ini, protector).ok());
        }
        SavedServers list;
        list.load(IniFile(iniPath()), protector);
        QCOMPARE(list.label(0), QString());
        QCOMPARE(list.entries(), QStringList{u"a.example:28960"_s});
    }

    void labelOutsideTheListIsIgnored()
    {
        SavedServers list;
        // The list is still empty, so row 0 is as far out of range as -1, and both calls must
        // leave nothing behind.
        list.setLabel(0, u"x"_s);
        list.setLabel(-1, u"x"_s);
        QCOMPARE(list.label(0), QString());
        QCOMPARE(list.save(u"a", u"1", u"p"), SavedServers::SaveOutcome::Added);
        // The 300 characters are cut to the limit in memory already, before any write.
        list.setLabel(0, QString(300, u'L'));
        QCOMPARE(list.label(0).size(), SavedServers::kReadLimit);
    }
};

QTEST_GUILESS_MAIN(TestServerLabels)
#include "tst_serverlabels.moc"
