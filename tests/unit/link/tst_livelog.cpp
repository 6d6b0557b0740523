// A record appended to its dated log as it shows: the pane's line ends become
// CR LF also when a CR LF is cut between two texts, the message log's lines
// each end with one, the end of a record closes the pane's text, and a failed
// append says the file is no longer whole.
#include "link/LiveLog.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

// Each test starts its LiveLog objects on a folder of its own that lasts as long as the test, so a
// dated file left by another test cannot add to what is read back.
class TestLiveLog : public QObject
{
    Q_OBJECT

    static QByteArray read(const QString& path)
    {
        // A file that does not open reads as no bytes, so a log that was never written shows up as
        // a failed comparison. It is opened without the text flag, which would turn CR LF into LF
        // on some platforms and hide what is checked.
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

private Q_SLOTS:
    void paneTextBecomesCrLf_data()
    {
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<QByteArray>("file");
        QTest::newRow("LF") << QStringList{u"one\ntwo\n"_s} << QByteArray("one\r\ntwo\r\n");
        QTest::newRow("CR LF") << QStringList{u"one\r\ntwo\r\n"_s} << QByteArray("one\r\ntwo\r\n");
        // The CR closes the first text and the LF opens the second. If every text were converted
        // alone, that pair would come out as two line ends or with a doubled CR, so the log has to
        // remember how the last text ended.
        QTest::newRow("CR LF cut between two texts")
            << QStringList{u"one\r"_s, u"\ntwo"_s} << QByteArray("one\r\ntwo");
        QTest::newRow("a line in pieces") << QStringList{u"first half "_s, u"and the rest\n"_s}
                                          << QByteArray("first half and the rest\r\n");
        // In Windows-1252 the accented letter is the one byte E9 and the euro sign the one byte
        // 80; UTF-8 would give two and three bytes.
        QTest::newRow("Windows-1252")
            << QStringList{u"caf\u00e9 \u20ac\n"_s} << QByteArray("caf\xe9 \x80\r\n");
    }
    void paneTextBecomesCrLf()
    {
        QFETCH(QStringList, texts);
        QFETCH(QByteArray, file);
        QTemporaryDir dir;
        LiveLog log(LogFiles::Record::Rcon);
        log.start(dir.path());
        // The texts go to one log in turn, since what is carried from one call to the next is part
        // of what is tested.
        for (const QString& t : texts) {
            QVERIFY(log.appendPaneText(t).ok);
        }
        QCOMPARE(read(log.path()), file);
        QVERIFY(log.path().endsWith(LogFiles::baseName(LogFiles::Record::Rcon) + u".log"_s));
    }

    void linesAndTheEndOfARecord()
    {
        QTemporaryDir dir;
        LiveLog pane(LogFiles::Record::Rcon);
        LiveLog messages(LogFiles::Record::Messages);
        pane.start(dir.path());
        messages.start(dir.path());
        QVERIFY(messages.appendLine(u"Time: 10:00:00 one"_s).ok);
        QVERIFY(messages.appendLine(u"Time: 10:00:01 two"_s).ok);
        QVERIFY(pane.appendPaneText(u"answer"_s).ok);
        // The pane's text stopped in the middle of a line, so ending the record adds the CR LF.
        // The message log already ended with one, so ending its record adds nothing.
        QVERIFY(pane.endRecord().ok);
        QVERIFY(messages.endRecord().ok);
        QCOMPARE(read(messages.path()), QByteArray("Time: 10:00:00 one\r\nTime: 10:00:01 two\r\n"));
        QCOMPARE(read(pane.path()), QByteArray("answer\r\n"));
    }

    void offWritesNothing()
    {
        QTemporaryDir dir;
        LiveLog log(LogFiles::Record::Rcon);
        // A log is off until start() gives it a folder. An append while off reports success, so a
        // caller need not ask isOn() first.
        QVERIFY(!log.isOn());
        QVERIFY(log.appendPaneText(u"x\n"_s).ok);
        log.start(dir.path());
        // An empty path turns the log off again. The start just before it wrote nothing either, as
        // the folder is still empty at the end.
        log.start(QString());
        QVERIFY(log.appendPaneText(u"y\n"_s).ok);
        QVERIFY(QDir(dir.path()).isEmpty());
    }

    void aFailedAppendLeavesTheFileIncomplete()
    {
        QTemporaryDir dir;
        // This folder is never created, so the append cannot make its file there. start() does not
        // notice: the log still counts as complete until the first append fails.
        const QString missing = dir.filePath(u"gone"_s);
        LiveLog log(LogFiles::Record::Messages);
        log.start(missing);
        QVERIFY(log.complete());
        QVERIFY(!log.appendLine(u"lost"_s).ok);
        QVERIFY(!log.complete());
        // Clearing the record makes the log complete again, although the lost line was never
        // written.
        log.recordCleared();
        QVERIFY(log.complete());
    }
};

QTEST_GUILESS_MAIN(TestLiveLog)
#include "tst_livelog.moc"
