// Player names drawn in the game's colours: the runs read from the colour codes,
// the palette, and what the grid paints while its cells keep their text.
#include "gui/PlayersFixture.h"
#include "players/ColourCodes.h"
#include "players/PlayerGrid.h"
#include "ui/players/GameColours.h"
#include "ui/players/PlayerNameDelegate.h"

#include <QImage>

using namespace Qt::StringLiterals;

// Makes the list of runs a type that a test data column can carry; addColumn and QFETCH below both
// look it up by its meta-type.
Q_DECLARE_METATYPE(QList<ColourRun>)

namespace {

// How many pixels of the cell are close to `colour`.
int pixelsNear(const QImage& image, const QRect& rect, const QColor& colour)
{
    // Each channel may differ by at most 39, so blended glyph edges near the colour still count.
    // For pure red, (216, 39, 39) is counted and (215, 0, 0) is not. Both loops include the last
    // row and column, because bottom() and right() of a QRect still lie inside it.
    int n = 0;
    for (int y = rect.top(); y <= rect.bottom(); ++y) {
        for (int x = rect.left(); x <= rect.right(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (qAbs(c.red() - colour.red()) < 40 && qAbs(c.green() - colour.green()) < 40 &&
                qAbs(c.blue() - colour.blue()) < 40) {
                ++n;
            }
        }
    }
    return n;
}

} // namespace

// The run and palette tests only call free functions; the painting tests fill the grid directly,
// grab it as an image and judge it by its pixels.
class TestPlayersNames : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<PlayersFixture> p;

    FlexGrid* grid() const { return p->grid(); }

    // The grid as the screen shows it, and the Player cell of `row`.
    QImage shot() const { return grid()->viewport()->grab().toImage(); }
    // Rows count from 1 here, while item() counts from 0 without the heading. The grabbed image is
    // in device pixels, so the cell is scaled: at ratio 2, a cell at (100, 20) of 80 by 20 becomes
    // (200, 40) of 160 by 40. The inset of one pixel keeps the cell's border out of the counts.
    QRect playerCell(int row) const
    {
        const QRect r = grid()->visualItemRect(grid()->item(row - 1, PlayerGrid::Player));
        const qreal ratio = grid()->viewport()->devicePixelRatioF();
        return QRect((r.topLeft() * ratio), (r.size() * ratio)).adjusted(1, 1, -1, -1);
    }
    // Rows go straight into the grid without a server. The leading tab leaves the first column
    // empty and the name lands in the fourth. The window must be exposed before a test grabs it.
    void show(const QStringList& names)
    {
        for (const QString& name : names) {
            grid()->addGridRow(u"\t1\t2\t"_s + name + u"\t48\t0\t1.2.3.4:5\t6\t7\t0"_s);
        }
        p->tab().resize(1200, 700);
        p->tab().show();
        QVERIFY(QTest::qWaitForWindowExposed(&p->tab()));
    }

private Q_SLOTS:
    void init() { p = std::make_unique<PlayersFixture>(); }
    void cleanup()
    {
        // The check needs the living fixture, so it comes before the reset.
        p->f->verifyQuiescent();
        p.reset();
    }

    void runsFollowTheCodes_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QList<ColourRun>>("runs");
        // Colour -1 marks text that no code precedes.
        QTest::newRow("no codes") << u"Joe"_s << QList<ColourRun>{{u"Joe"_s, -1}};
        // A code opens a run only if text follows it, so the closing ^7 adds none.
        QTest::newRow("the server's ^7 at the end")
            << u"^1Big^7Tom^7"_s << QList<ColourRun>{{u"Big"_s, 1}, {u"Tom"_s, 7}};
        QTest::newRow("text before the first code")
            << u"Mr ^4Blue"_s << QList<ColourRun>{{u"Mr "_s, -1}, {u"Blue"_s, 4}};
        QTest::newRow("codes one after another") << u"^1^2x"_s << QList<ColourRun>{{u"x"_s, 2}};
        // The first caret has no digit after it and stays as text; the second one starts the code.
        QTest::newRow("caret before a code")
            << u"^^1x"_s << QList<ColourRun>{{u"^"_s, -1}, {u"x"_s, 1}};
        QTest::newRow("caret and a letter") << u"a^b"_s << QList<ColourRun>{{u"a^b"_s, -1}};
        QTest::newRow("caret at the end") << u"^3Tom^"_s << QList<ColourRun>{{u"Tom^"_s, 3}};
        QTest::newRow("eight and nine")
            << u"^8a^9b"_s << QList<ColourRun>{{u"a"_s, 8}, {u"b"_s, 9}};
        QTest::newRow("only codes") << u"^1^2"_s << QList<ColourRun>{};
        QTest::newRow("empty") << QString() << QList<ColourRun>{};
    }
    void runsFollowTheCodes()
    {
        QFETCH(QString, name);
        QFETCH(QList<ColourRun>, runs);
        const QList<ColourRun> got = colourRuns(name);
        QCOMPARE(got, runs);
        // The run texts put together must equal the stripped name, so that splitting and stripping
        // agree on what a code is. "a^b" keeps its caret in both.
        QString joined;
        for (const ColourRun& run : got) {
            joined += run.text;
        }
        QCOMPARE(joined, StripColourCodes(name));
        QCOMPARE(hasColourCodes(name), StripColourCodes(name) != name);
    }

    void everyColourReadsOnTheGround()
    {
        // Starts at -1 to include text without a code. 4.5 is the usual minimum contrast ratio for
        // normal text.
        for (int code = -1; code <= 9; ++code) {
            const QColor c = GameColours::colour(code);
            const double direct = GameColours::contrast(c, GameColours::background());
            const double outlined =
                GameColours::contrast(GameColours::outline(), GameColours::background());
            // Read as text, or through the light outline that shapes it.
            QVERIFY2(direct >= 4.5 || (GameColours::needsOutline(c) && outlined >= 4.5),
                     qPrintable(QString::number(code)));
        }
        QCOMPARE(GameColours::colour(1), QColor(255, 0, 0));
        QCOMPARE(GameColours::colour(7), QColor(255, 255, 255));
        QCOMPARE(GameColours::colour(-1), GameColours::colour(7));
        QVERIFY(GameColours::needsOutline(GameColours::colour(0)));
        QVERIFY(GameColours::needsOutline(GameColours::colour(4)));
        QVERIFY(GameColours::needsOutline(GameColours::colour(1)));
        QVERIFY(!GameColours::needsOutline(GameColours::colour(3)));
    }

    void gridPaintsTheColoursAndKeepsTheText()
    {
        // The first two names have the same letters, so only the codes can explain a difference in
        // how they are painted.
        show({u"^1WWWWWWWW^7"_s, u"WWWWWWWW"_s, u"^2WWWW^4WWWW"_s});
        const QImage image = shot();
        const QRect red = playerCell(1);
        const QRect plain = playerCell(2);
        const QRect greenBlue = playerCell(3);
        QVERIFY(pixelsNear(image, red, QColor(255, 0, 0)) > 10);
        // This point near the corner lies outside the letters, so it shows the ground of the cell.
        QCOMPARE(image.pixelColor(red.topLeft() + QPoint(1, 1)), GameColours::background());
        // A name without codes is drawn as any cell: no dark ground, no red.
        QVERIFY(image.pixelColor(plain.topLeft() + QPoint(1, 1)) != GameColours::background());
        QCOMPARE(pixelsNear(image, plain, QColor(255, 0, 0)), 0);
        QVERIFY(pixelsNear(image, greenBlue, QColor(0, 255, 0)) > 10);
        QVERIFY(pixelsNear(image, greenBlue, QColor(0, 0, 255)) > 5);
        // The codes themselves are not drawn: the cell's text is.
        QCOMPARE(grid()->gridText(1, PlayerGrid::Player), u"^1WWWWWWWW^7"_s);
        QCOMPARE(grid()->gridText(3, PlayerGrid::Player), u"^2WWWW^4WWWW"_s);
    }

    void selectedColouredRowStillShowsItsColours()
    {
        show({u"^3WWWWWWWW"_s, u"^3WWWWWWWW"_s});
        // Only the first of two equal names is selected; the second shows the unselected look for
        // comparison.
        grid()->setGridRow(1);
        const QImage image = shot();
        QVERIFY(pixelsNear(image, playerCell(1), QColor(255, 255, 0)) > 10);
        // Selected like the rest of its row: the highlight frames the name, and
        // the Num cell beside it shows the same highlight.
        const QColor highlight = grid()->palette().color(QPalette::Active, QPalette::Highlight);
        QCOMPARE(image.pixelColor(playerCell(1).topLeft() + QPoint(1, 1)), highlight);
        // More highlighted pixels than the cell is wide means that more than a single line along
        // one edge is painted: a cell 150 pixels wide needs at least 151.
        QVERIFY(pixelsNear(image, playerCell(1), highlight) > playerCell(1).width());
        QCOMPARE(image.pixelColor(playerCell(2).topLeft() + QPoint(1, 1)),
                 GameColours::background());
    }
};

QTEST_MAIN(TestPlayersNames)
#include "tst_players_names.moc"
