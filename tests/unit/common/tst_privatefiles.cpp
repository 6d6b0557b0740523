/*
 * Checks the PrivateFiles helpers on a real file system: files must end up 0600 and new folders
 * 0700 whatever the umask, and a symbolic link must be refused. Each test works in its own
 * temporary folder and reads the resulting bits back through modeOf. The umask belongs to the
 * whole process, so the tests that change it put it back through a scope guard.
 */
#include "common/PrivateFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

// Uses lstat, so a link reports its own bits and not its target's. The mask 07777 drops the file
// type and keeps the permission, set-id and sticky bits; -1 marks a failed lstat and equals no
// real mode.
int modeOf(const QString& path)
{
    struct stat st
    {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 07777) : -1;
}

} // namespace

class TestPrivateFiles : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void openForAppendRefusesALink_data()
    {
        QTest::addColumn<bool>("targetExists");
        QTest::newRow("link to a file") << true;
        QTest::newRow("dangling link") << false;
    }

    void openForAppendRefusesALink()
    {
        QFETCH(bool, targetExists);
        QTemporaryDir dir;
        const QString target = dir.filePath(u"target"_s);
        if (targetExists) {
            QFile t(target);
            QVERIFY(t.open(QIODevice::WriteOnly));
            t.write("kept");
        }
        const QString path = dir.filePath(u"link"_s);
        QVERIFY(QFile::link(target, path));
        QVERIFY(PrivateFiles::isLink(path));
        // Cleared first, so an ELOOP left by an earlier call cannot pass for this one's.
        errno = 0;
        QCOMPARE(PrivateFiles::openForAppend(path), -1);
        QCOMPARE(errno, ELOOP);
        // Something is at the name already: nothing is made, not even the target.
        QVERIFY(PrivateFiles::createEmpty(path));
        // In the dangling row this catches a create that went through the link and made the
        // target.
        QCOMPARE(QFileInfo::exists(target), targetExists);
        QVERIFY(!PrivateFiles::restrict(path));
        QVERIFY(PrivateFiles::linkRefusal(path).contains(QDir::toNativeSeparators(path)));
    }

    void newAndOlderFilesAreMadePrivate_data()
    {
        QTest::addColumn<int>("mask");
        QTest::addColumn<int>("existing");
        QTest::newRow("new, umask 000") << 0 << 0;
        QTest::newRow("new, umask 022") << 022 << 0;
        QTest::newRow("0644 before") << 022 << 0644;
    }

    void newAndOlderFilesAreMadePrivate()
    {
        QFETCH(int, mask);
        QFETCH(int, existing);
        QTemporaryDir dir;
        const QString path = dir.filePath(u"file"_s);
        if (existing != 0) {
            QFile old(path);
            QVERIFY(old.open(QIODevice::WriteOnly));
            old.close();
            // chmod ignores the umask, so the file really starts out as 0644.
            QVERIFY(::chmod(QFile::encodeName(path).constData(), mode_t(existing)) == 0);
        }
        const mode_t oldMask = ::umask(mode_t(mask));
        // Runs on an early return from a failed check too; otherwise the mask would leak into
        // later tests.
        const auto restoreMask = qScopeGuard([oldMask] { ::umask(oldMask); });
        QVERIFY(PrivateFiles::createEmpty(path));
        QVERIFY(PrivateFiles::restrict(path));
        QCOMPARE(modeOf(path), 0600);
        const int fd = PrivateFiles::openForAppend(dir.filePath(u"appended"_s));
        QVERIFY(fd >= 0);
        QCOMPARE(::write(fd, "x", 1), ssize_t(1));
        ::close(fd);
        QCOMPARE(modeOf(dir.filePath(u"appended"_s)), 0600);
        // A missing file counts as success: there is nothing to restrict.
        QVERIFY(PrivateFiles::restrict(dir.filePath(u"missing"_s)));
    }

    // Every folder made is 0700, even under a umask that would leave the
    // owner unable to make the next one; folders there already are left alone.
    void foldersAreMadeForTheOwner_data()
    {
        QTest::addColumn<int>("mask");
        QTest::newRow("umask 000") << 0;
        QTest::newRow("umask 022") << 022;
        // A plain mkdir with 0777 would give 0777 & ~0277 = 0500; without the write bit an
        // ordinary owner could not make b inside a.
        QTest::newRow("umask 277") << 0277;
    }

    void foldersAreMadeForTheOwner()
    {
        QFETCH(int, mask);
        QTemporaryDir dir;
        // Differs from 0700, so the check of this folder below shows whether makeFolder touched a
        // parent it did not make.
        QVERIFY(::chmod(QFile::encodeName(dir.path()).constData(), 0755) == 0);
        const mode_t oldMask = ::umask(mode_t(mask));
        const auto restoreMask = qScopeGuard([oldMask] { ::umask(oldMask); });
        QVERIFY(PrivateFiles::makeFolder(dir.filePath(u"a/b/c"_s)));
        // The second call finds the whole path in place and must still succeed.
        QVERIFY(PrivateFiles::makeFolder(dir.filePath(u"a/b/c"_s)));
        for (const QString& made : {u"a"_s, u"a/b"_s, u"a/b/c"_s}) {
            QCOMPARE(modeOf(dir.filePath(made)), 0700);
        }
        QCOMPARE(modeOf(dir.path()), 0755);
        QFile plain(dir.filePath(u"plain"_s));
        QVERIFY(plain.open(QIODevice::WriteOnly));
        plain.close();
        QVERIFY(!PrivateFiles::makeFolder(dir.filePath(u"plain/sub"_s)));
    }
};

QTEST_GUILESS_MAIN(TestPrivateFiles)
#include "tst_privatefiles.moc"
