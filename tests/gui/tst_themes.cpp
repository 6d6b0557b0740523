// Every label of the windows reads in a light desktop theme and in a dark one:
// the window is drawn under each palette and the text of each label is measured
// against its ground (contrast ratio at least 4.5), link labels included. With
// TALLOWMERE_SCREENSHOT_DIR set, a picture of each page in each theme goes there.
#include "gui/Themes.h"
#include "gui/WindowFixture.h"
#include "ui/toolkit/Contrast.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QHash>
#include <QImage>
#include <QLabel>
#include <QScrollArea>
#include <QStyleFactory>
#include <QTabWidget>

using namespace Qt::StringLiterals;

namespace {

// The contrast of a label as drawn: its ground is the colour most of its pixels
// have, its text the pixel that stands out most from it.
double drawnContrast(const QImage& image)
{
    QHash<QRgb, int> counts;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            ++counts[image.pixel(x, y)];
        }
    }
    QRgb ground = 0;
    int most = -1;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        if (it.value() > most) {
            most = it.value();
            ground = it.key();
        }
    }
    double best = 1.0;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        best = qMax(best, Contrast::ratio(QColor(it.key()), QColor(ground)));
    }
    return best;
}

} // namespace

class TestThemes : public QObject
{
    Q_OBJECT

    QPalette m_original;

    // The labels of `root` that show text now, each measured as drawn; a label
    // on a page that scrolls is brought into view first.
    static QStringList unreadable(QWidget* root, const QString& where)
    {
        QImage shot = root->grab().toImage();
        const qreal ratio = shot.devicePixelRatio();
        QStringList problems;
        for (QLabel* label : root->findChildren<QLabel*>()) {
            if (!label->isVisibleTo(root) || !label->isEnabled() || label->text().isEmpty()) {
                continue;
            }
            if (label->visibleRegion().boundingRect().size() != label->size()) {
                for (QWidget* w = label->parentWidget(); w && w != root; w = w->parentWidget()) {
                    if (auto* area = qobject_cast<QScrollArea*>(w)) {
                        area->ensureWidgetVisible(label, 0, 0);
                        QCoreApplication::processEvents();
                        shot = root->grab().toImage();
                        break;
                    }
                }
            }
            const QRect area(label->mapTo(root, QPoint(0, 0)), label->size());
            const QImage drawn = shot.copy(QRect((area.topLeft() * ratio), (area.size() * ratio)));
            const double contrast = drawnContrast(drawn);
            if (contrast < Contrast::kText) {
                problems.append(u"%1: %2 (%3) reads at %4:1"_s
                                    .arg(where, label->objectName(), label->text().left(30))
                                    .arg(contrast, 0, 'f', 2));
            }
        }
        return problems;
    }

private Q_SLOTS:
    void initTestCase()
    {
        // The style that follows the palette it is given, as desktop themes do.
        QApplication::setStyle(QStyleFactory::create(u"Fusion"_s));
        m_original = QApplication::palette();
    }
    void cleanupTestCase() { QApplication::setPalette(m_original); }

    void everyLabelReads_data()
    {
        QTest::addColumn<QPalette>("palette");
        QTest::newRow("light theme") << Themes::lightPalette();
        QTest::newRow("dark theme") << Themes::darkPalette();
    }
    void everyLabelReads()
    {
        QFETCH(QPalette, palette);
        QApplication::setPalette(palette);
        WindowFixture f;
        f.window->resize(1280, 800);
        f.window->show();
        QVERIFY(QTest::qWaitForWindowExposed(f.window.get()));
        auto* tabs = f.find<QTabWidget>(u"tabMain"_s);
        QStringList problems;
        const QString shots = qEnvironmentVariable("TALLOWMERE_SCREENSHOT_DIR");
        for (int i = 0; i < tabs->count(); ++i) {
            tabs->setCurrentIndex(i);
            QCoreApplication::processEvents();
            problems += unreadable(f.window.get(), tabs->tabText(i));
            if (!shots.isEmpty()) {
                f.window->grab().save(QDir(shots).filePath(
                    u"theme-%1-%2.png"_s.arg(QString::fromLatin1(QTest::currentDataTag())).arg(i)));
            }
        }
        // The preferences window and the About box too.
        f.find<QAction>(u"mpref"_s)->trigger();
        QWidget* prefs = f.find<QWidget>(u"frmpref"_s);
        QVERIFY(QTest::qWaitForWindowExposed(prefs));
        problems += unreadable(prefs, u"Preferences"_s);
        prefs->hide();
        f.find<QAction>(u"helpabout"_s)->trigger();
        QWidget* about = f.find<QWidget>(u"frmAbout"_s);
        QVERIFY(QTest::qWaitForWindowExposed(about));
        problems += unreadable(about, u"About"_s);
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(u'\n')));
    }

    void linkLabelsFollowTheTheme()
    {
        QApplication::setPalette(Themes::darkPalette());
        WindowFixture f;
        auto* link = f.find<QLabel>(u"lblrcon"_s);
        const QColor ground = link->palette().color(link->backgroundRole());
        const QColor drawn = link->palette().color(link->foregroundRole());
        QVERIFY(Contrast::ratio(drawn, ground) >= Contrast::kText);
        // The theme's own link colour is mid blue, which does not read on this
        // ground: the label keeps its hue but lightens it.
        QVERIFY(Contrast::ratio(Themes::darkPalette().color(QPalette::Link), ground) <
                Contrast::kText);
        QCOMPARE(drawn.hue() / 10, Themes::darkPalette().color(QPalette::Link).hue() / 10);
        // A switch to a light theme while running: back to the theme's blue.
        QApplication::setPalette(Themes::lightPalette());
        QTRY_COMPARE(link->palette().color(link->foregroundRole()), QColor(0, 0, 255));
    }
};

QTEST_MAIN(TestThemes)
#include "tst_themes.moc"
