#include "link/LogFiles.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

class TestLogFiles : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void names()
    {
        const QDate date(2026, 3, 7);
        QCOMPARE(LogFiles::baseName(LogFiles::Record::Rcon, date), u"tallowmere_rcon_070326"_s);
        QCOMPARE(LogFiles::baseName(LogFiles::Record::Messages, date),
                 u"tallowmere_messages_070326"_s);
    }

    void contents()
    {
        QCOMPARE(LogFiles::responseLogText(u"a\nb"_s), u"a\r\nb\r\n"_s);
        QCOMPARE(LogFiles::messageLogText({u"C"_s, u"B"_s, u"A"_s}), u"C\r\nB\r\nA\r\n"_s);
    }

    void appendsAndCreates()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(u"x.log"_s);
        QVERIFY(LogFiles::append(path, u"one\r\n"_s).ok);
        QVERIFY(LogFiles::append(path, u"caf\u00E9\r\n"_s).ok);
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), QByteArray("one\r\ncaf\xe9\r\n"));
    }

    void failureHasANumber()
    {
        QTemporaryDir dir;
        const LogFiles::Result r = LogFiles::append(dir.filePath(u"missing/x.log"_s), u"a"_s);
        QVERIFY(!r.ok);
        QVERIFY(r.errorNumber != 0);
        QVERIFY(!r.errorText.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestLogFiles)
#include "tst_logfiles.moc"
