// The file of the last run's window state and session, on real files.
#include "ui/main/SessionMemory.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

using namespace Qt::StringLiterals;

namespace {

int modeOf(const QString& path)
{
    struct stat st
    {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 07777) : -1;
}

QByteArray bytesOf(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

SessionMemory someMemory()
{
    SessionMemory memory;
    memory.server = u"10.0.0.1"_s;
    memory.port = u"28960"_s;
    memory.history = {u"status"_s, u"map mp_toujane"_s};
    memory.interval = u"45"_s;
    memory.sort = 2;
    return memory;
}

} // namespace

class TestSessionMemory : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // A window.ini that is a symbolic link is not written through (QSettings
    // would replace its target): the write says why and the target is as it was.
    void linkIsNotWrittenThrough_data()
    {
        QTest::addColumn<bool>("targetExists");
        QTest::newRow("link to a file") << true;
        QTest::newRow("dangling link") << false;
    }

    void linkIsNotWrittenThrough()
    {
        QFETCH(bool, targetExists);
        QTemporaryDir home;
        QTemporaryDir config;
        const QString target = home.filePath(u".bashrc"_s);
        if (targetExists) {
            QFile t(target);
            QVERIFY(t.open(QIODevice::WriteOnly));
            t.write("alias ls='ls -F'\n");
        }
        const QString file = config.filePath(u"window.ini"_s);
        QVERIFY(QFile::link(target, file));
        const QString problem = someMemory().write(file, u"secret"_s);
        QVERIFY2(problem.contains(u"symbolic link"_s), qPrintable(problem));
        QVERIFY(!SessionMemory::prepareFile(file).isEmpty());
        QVERIFY(QFileInfo(file).isSymLink());
        if (targetExists) {
            QCOMPARE(bytesOf(target), QByteArray("alias ls='ls -F'\n"));
        } else {
            QVERIFY(!QFileInfo::exists(target));
        }
    }

    // The last server and the typed commands are the owner's alone: the file
    // is 0600 whatever the umask, an older one is made so, and the folders
    // made for it are 0700.
    void fileIsTheOwnersAlone_data()
    {
        QTest::addColumn<int>("mask");
        QTest::addColumn<int>("existing"); // mode of a file there before; 0: none
        QTest::newRow("new, umask 022") << 022 << 0;
        QTest::newRow("new, umask 000") << 0 << 0;
        QTest::newRow("0644 before") << 022 << 0644;
    }

    void fileIsTheOwnersAlone()
    {
        QFETCH(int, mask);
        QFETCH(int, existing);
        QTemporaryDir config;
        const QString folder = config.filePath(u"config/Tallowmere"_s);
        const QString file = folder + u"/window.ini"_s;
        if (existing != 0) {
            QVERIFY(QDir().mkpath(folder));
            QFile old(file);
            QVERIFY(old.open(QIODevice::WriteOnly));
            old.write("[lastRun]\nserver=old\n");
            old.close();
            QVERIFY(::chmod(QFile::encodeName(file).constData(), static_cast<mode_t>(existing)) ==
                    0);
        }
        const mode_t oldMask = ::umask(static_cast<mode_t>(mask));
        const auto restoreMask = qScopeGuard([oldMask] { ::umask(oldMask); });
        const QString problem = someMemory().write(file, u"secret"_s);
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        QCOMPARE(modeOf(file), 0600);
        if (existing == 0) {
            QCOMPARE(modeOf(folder), 0700);
            QCOMPARE(modeOf(config.filePath(u"config"_s)), 0700);
        }
        const SessionMemory back = SessionMemory::read(file);
        QCOMPARE(back.server, u"10.0.0.1"_s);
        QCOMPARE(back.history, (QStringList{u"status"_s, u"map mp_toujane"_s}));
        QCOMPARE(back.sort, 2);
    }
};

QTEST_GUILESS_MAIN(TestSessionMemory)
#include "tst_sessionmemory.moc"
