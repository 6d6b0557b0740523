/*
 * Scripts of answers, losses and timed round trips are played into a fresh query window, and its
 * size and two waits are compared with what they should have become. A row of the table holds the
 * cap, the steps and the three expected values; script() turns the steps into calls in their
 * order. The order matters because a loss is judged against the time of an earlier halving, and
 * round trips are smoothed over those before them.
 */
#include "link/QueryWindow.h"

#include <QTest>

namespace {

// The two numbers change meaning with the kind. For Answers and Timed they are a repeat count and
// a round trip; for Loss they are the time the query was sent and the time it was given up.
struct Step
{
    enum Kind
    {
        Answers, // `count` answers, each of round trip `ms` (-1: not known)
        Loss,    // a query sent at `count` lost at `ms`
        Timed,   // a round trip of `ms` seen, `count` times
    } kind;
    qint64 count;
    qint64 ms;
};

} // namespace

// Lets a list of steps be stored in a QVariant, which is how a test table keeps its cells.
Q_DECLARE_METATYPE(QList<Step>)

// The window of status queries out at once, and the waits taken from the
// round trips, over scripts of answers and losses.
class TestQueryWindow : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void script_data()
    {
        QTest::addColumn<int>("cap");
        QTest::addColumn<QList<Step>>("steps");
        QTest::addColumn<int>("size");
        QTest::addColumn<qint64>("retryMs");
        QTest::addColumn<qint64>("holdMs");

        const qint64 minRetry = QueryWindow::kMinRetryMs;
        const int initial = QueryWindow::kInitial;
        // With no round trip known yet, the hold equals the least retry wait. Rows whose answers
        // carry -1 keep that value.
        QTest::newRow("at first") << 512 << QList<Step>{} << initial << minRetry << minRetry;
        QTest::newRow("a window of answers doubles it")
            << 512 << QList<Step>{{Step::Answers, initial, -1}} << 2 * initial << minRetry
            << minRetry;
        // These answers carry a round trip of 1 ms, so the hold drops to its own least value while
        // the size stops at the cap of 100.
        QTest::newRow("never past its cap") << 100 << QList<Step>{{Step::Answers, 1000, 1}} << 100
                                            << minRetry << QueryWindow::kMinHoldMs;
        QTest::newRow("a cap below the least is the least")
            << 1 << QList<Step>{{Step::Answers, 100, -1}} << QueryWindow::kMin << minRetry
            << minRetry;
        // The 48 answers bring the window to 64, and the one loss leaves 32.
        QTest::newRow("a loss halves it")
            << 512 << QList<Step>{{Step::Answers, 48, -1}, {Step::Loss, 10, 20}} << 32 << minRetry
            << minRetry;
        // Everything sent before the halving is paid for by it.
        QTest::newRow("losses of one round trip halve it once")
            << 512
            << QList<Step>{{Step::Answers, 48, -1},
                           {Step::Loss, 10, 20},
                           {Step::Loss, 11, 21},
                           {Step::Loss, 20, 22}}
            << 32 << minRetry << minRetry;
        // The second lost query was sent at 21, after the halving at 20, so it counts anew and 32
        // becomes 16.
        QTest::newRow("a loss of a later query halves it again")
            << 512
            << QList<Step>{{Step::Answers, 48, -1}, {Step::Loss, 10, 20}, {Step::Loss, 21, 40}}
            << 16 << minRetry << minRetry;
        // Each query is sent after the loss before it, so none of the five is excused by an
        // earlier halving and the floor is what stops the fall.
        QTest::newRow("never below the least") << 512
                                               << QList<Step>{{Step::Loss, 1, 2},
                                                              {Step::Loss, 3, 4},
                                                              {Step::Loss, 5, 6},
                                                              {Step::Loss, 7, 8},
                                                              {Step::Loss, 9, 10}}
                                               << QueryWindow::kMin << minRetry << minRetry;
        // After a halving it grows by one a window of answers.
        QTest::newRow("after a loss it grows slowly")
            << 512
            << QList<Step>{{Step::Answers, 48, -1}, {Step::Loss, 10, 20}, {Step::Answers, 40, -1}}
            << 33 << minRetry << minRetry;
        QTest::newRow("round trips of a millisecond wait the least")
            << 512 << QList<Step>{{Step::Timed, 50, 1}} << initial << minRetry
            << QueryWindow::kMinHoldMs;
        // Smoothed 100, variation settling near 0: a hold of about 200.
        QTest::newRow("a far fleet holds its queries two round trips")
            << 512 << QList<Step>{{Step::Timed, 200, 100}} << initial << minRetry << qint64(201);
        // One round trip of 300 ms, with nothing earlier to smooth it against, gives three times
        // itself for both waits: 900.
        QTest::newRow("a slow fleet waits longer before a retry")
            << 512 << QList<Step>{{Step::Timed, 1, 300}} << initial << qint64(900) << qint64(900);
        QTest::newRow("never longer than the most")
            << 512 << QList<Step>{{Step::Timed, 1, 5000}} << initial << QueryWindow::kMaxRetryMs
            << QueryWindow::kMaxRetryMs;
    }
    void script()
    {
        QFETCH(int, cap);
        QFETCH(QList<Step>, steps);
        QFETCH(int, size);
        QFETCH(qint64, retryMs);
        QFETCH(qint64, holdMs);
        // A new window for each row, so no row inherits a size or a smoothed round trip.
        QueryWindow window(cap);
        for (const Step& step : steps) {
            switch (step.kind) {
            case Step::Answers:
                for (qint64 i = 0; i < step.count; ++i) {
                    window.answered(step.ms);
                }
                break;
            case Step::Loss:
                window.lost(step.count, step.ms);
                break;
            case Step::Timed:
                for (qint64 i = 0; i < step.count; ++i) {
                    window.timed(step.ms);
                }
                break;
            }
        }
        QCOMPARE(window.size(), size);
        QCOMPARE(window.retryAfterMs(), retryMs);
        // The hold may be off by 1 ms either way, to allow for rounding in the smoothed values;
        // size and retry wait must match exactly.
        QVERIFY2(qAbs(window.holdMs() - holdMs) <= 1, qPrintable(QString::number(window.holdMs())));
    }
};

QTEST_GUILESS_MAIN(TestQueryWindow)
#include "tst_querywindow.moc"
