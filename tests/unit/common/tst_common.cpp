/*
 * Checks three small helpers without any outside service: the conversion between Windows-1252
 * bytes and text, the comparison of two table cells, and waiting on a clock that may run faster
 * than real time. The first two are pure calls fed from data tables, while the waiting cases need
 * the event loop that the test's main sets up.
 */
#include "common/CellCompare.h"
#include "common/Clock.h"
#include "common/Cp1252.h"
#include "support/EventPump.h"

#include <QElapsedTimer>
#include <QTest>
#include <QTimer>

using namespace Qt::StringLiterals;

class TestCommon : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void everyByteSurvivesARoundTrip()
    {
        QByteArray all;
        for (int b = 0; b < 256; ++b) {
            all.append(static_cast<char>(b));
        }
        const QString text = Cp1252::decode(all);
        // One character per byte, including the zero byte and the bytes the code page leaves
        // undefined.
        QCOMPARE(text.size(), 256);
        QCOMPARE(Cp1252::encode(text), all);
    }

    void codePageCharacters_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("text");
        QTest::newRow("header bytes") << QByteArray(4, '\xff') << QString(4, QChar(0xFF));
        QTest::newRow("euro") << QByteArray("\x80") << u"\u20AC"_s;
        QTest::newRow("curly quotes") << QByteArray("\x93x\x94") << u"\u201Cx\u201D"_s;
        QTest::newRow("latin-1 range") << QByteArray("caf\xe9") << u"caf\u00E9"_s;
        // 0x81 has no character in Windows-1252, so it maps to the code point of the same number
        // and can be encoded back.
        QTest::newRow("undefined byte kept") << QByteArray("\x81") << u"\u0081"_s;
    }
    void codePageCharacters()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, text);
        QCOMPARE(Cp1252::decode(bytes), text);
        QCOMPARE(Cp1252::encode(text), bytes);
    }

    void characterOutsideTheCodePageBecomesQuestionMark()
    {
        QCOMPARE(Cp1252::encode(u"a\u4E2Db"_s), QByteArray("a?b"));
    }

    void cellsCompareAsNumbersOnlyWhenBothAre_data()
    {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<int>("sign");
        QTest::newRow("numbers") << u"9"_s << u"10"_s << -1;
        QTest::newRow("negative") << u"-2"_s << u"1"_s << -1;
        QTest::newRow("equal numbers") << u"07"_s << u"7"_s << 0;
        QTest::newRow("text") << u"b"_s << u"a"_s << 1;
        // With case counted, "B" would sort before "a" and the sign would be -1.
        QTest::newRow("text ignores case") << u"Bob"_s << u"alice"_s << 1;
        // "10x" is no number, so both are compared as text and "9" comes after "1".
        QTest::newRow("number against text") << u"9"_s << u"10x"_s << 1;
        QTest::newRow("empty cells") << QString() << QString() << 0;
        // Qt parses "nan" as a double, and a NaN is neither below nor above 5, so as a number it
        // would not give 1.
        QTest::newRow("nan is text") << u"nan"_s << u"5"_s << 1;
        QTest::newRow("inf is text") << u"inf"_s << u"9"_s << 1;
    }
    void cellsCompareAsNumbersOnlyWhenBothAre()
    {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(int, sign);
        const int got = compareCells(a, b);
        // Only the sign is compared, so compareCells may return any size of number.
        QCOMPARE(got < 0 ? -1 : (got > 0 ? 1 : 0), sign);
    }

    void waitEndsOnTheClockNotTheWall()
    {
        ScaledClock clock(50.0);
        QElapsedTimer wall;
        wall.start();
        const qint64 deadline = clock.nowMs() + 2000;
        EventPump::waitUntil(clock, deadline);
        QVERIFY(clock.nowMs() >= deadline);
        // 2 s on a clock 50 times faster: far less than a wall second.
        QVERIFY2(wall.elapsed() < 1000, qPrintable(QString::number(wall.elapsed())));
    }

    void waitHandlesEventsMeanwhile()
    {
        ScaledClock clock(20.0);
        bool fired = false;
        // The wait lasts about 1000 / 20 = 50 ms of real time, so a 5 ms timer falls due well
        // within it.
        QTimer::singleShot(5, this, [&fired] { fired = true; });
        EventPump::waitUntil(clock, clock.nowMs() + 1000);
        QVERIFY(fired);
    }
};

QTEST_GUILESS_MAIN(TestCommon)
#include "tst_common.moc"
