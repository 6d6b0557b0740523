// The main window at 1280x800 and at its minimum size, in a light and a dark
// theme: no control is cut short, no two controls of one page overlap, no text
// is wider than its cell (the player grid, the message log), the split gives the
// response pane the room it is dragged to, and a box is as wide as its title.
// With TALLOWMERE_SCREENSHOT_DIR set, a picture of each page is saved there for a
// person to look at.
#include "gui/Themes.h"
#include "gui/WindowFixture.h"
#include "ui/toolkit/FlexGrid.h"
#include "ui/toolkit/MessageBoxService.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QSplitter>
#include <QStyleFactory>
#include <QTabWidget>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace {

QStringList problems(QWidget* root)
{
    QStringList found;
    const auto visible = [root](QWidget* w) { return w->isVisibleTo(root) && w->width() > 0; };
    for (QWidget* w : root->findChildren<QWidget*>()) {
        if (!visible(w) || w->objectName().isEmpty() || w->objectName().startsWith(u"qt_"_s)) {
            continue;
        }
        const bool textControl = qobject_cast<QAbstractButton*>(w) || qobject_cast<QLabel*>(w) ||
                                 qobject_cast<QComboBox*>(w) || qobject_cast<QLineEdit*>(w);
        if (textControl && !qobject_cast<QLabel*>(w) &&
            (w->width() < w->minimumSizeHint().width() ||
             w->height() < w->minimumSizeHint().height())) {
            found.append(u"%1 is cut short (%2x%3 < %4x%5)"_s.arg(w->objectName())
                             .arg(w->width())
                             .arg(w->height())
                             .arg(w->minimumSizeHint().width())
                             .arg(w->minimumSizeHint().height()));
        }
        if (auto* label = qobject_cast<QLabel*>(w);
            label && !label->wordWrap() && label->width() < label->minimumSizeHint().width()) {
            found.append(u"label %1 is cut short"_s.arg(w->objectName()));
        }
    }
    // Siblings laid out in one parent must not overlap.
    for (QWidget* parent : root->findChildren<QWidget*>()) {
        QList<QWidget*> kids;
        for (QObject* o : parent->children()) {
            auto* w = qobject_cast<QWidget*>(o);
            if (w && !w->isWindow() && visible(w) && !w->objectName().startsWith(u"qt_"_s) &&
                !w->objectName().isEmpty()) {
                kids.append(w);
            }
        }
        for (int i = 0; i < kids.size(); ++i) {
            for (int j = i + 1; j < kids.size(); ++j) {
                if (kids[i]->geometry().intersects(kids[j]->geometry())) {
                    found.append(
                        u"%1 overlaps %2"_s.arg(kids[i]->objectName(), kids[j]->objectName()));
                }
            }
        }
    }
    return found;
}

// The texts of the player grid and the message log that do not fit their cell.
QStringList cutTexts(const WindowFixture& f)
{
    QStringList found;
    auto* grid = f.find<FlexGrid>(u"msfplayers"_s);
    const QFontMetrics gridFont(grid->font());
    for (int r = 0; r < grid->rowCount(); ++r) {
        for (int c = 1; c < grid->columnCount(); ++c) {
            const QString text = grid->item(r, c)->text();
            // The cell's text and the style's margins on both sides.
            if (gridFont.horizontalAdvance(text) + 12 > grid->columnWidth(c)) {
                found.append(u"grid cell %1,%2 (%3) is cut"_s.arg(r).arg(c).arg(text));
            }
        }
    }
    auto* log = f.find<QListWidget>(u"lstmessages"_s);
    const QFontMetrics logFont(log->font());
    const int room = log->viewport()->width();
    for (int i = 0; i < log->count(); ++i) {
        const QRect cell = log->visualItemRect(log->item(i));
        const QRect needed = logFont.boundingRect(QRect(0, 0, cell.width(), 100000),
                                                  Qt::TextWordWrap, log->item(i)->text());
        if (cell.width() > room || needed.height() > cell.height()) {
            found.append(u"log line %1 is cut (%2x%3 in %4x%5, room %6)"_s.arg(i)
                             .arg(needed.width())
                             .arg(needed.height())
                             .arg(cell.width())
                             .arg(cell.height())
                             .arg(room));
        }
    }
    return found;
}

} // namespace

class TestLayout : public QObject
{
    Q_OBJECT

    QPalette m_original;

private Q_SLOTS:
    void initTestCase()
    {
        // The style that follows the palette it is given, as desktop themes do.
        QApplication::setStyle(QStyleFactory::create(u"Fusion"_s));
        m_original = QApplication::palette();
    }
    void cleanupTestCase() { QApplication::setPalette(m_original); }

    void nothingClippedOrOverlapping_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QPalette>("palette");
        QTest::newRow("1280x800 light") << QSize(1280, 800) << Themes::lightPalette();
        QTest::newRow("1280x800 dark") << QSize(1280, 800) << Themes::darkPalette();
        QTest::newRow("minimum light") << QSize() << Themes::lightPalette();
        QTest::newRow("minimum dark") << QSize() << Themes::darkPalette();
    }
    void nothingClippedOrOverlapping()
    {
        QFETCH(QSize, size);
        QFETCH(QPalette, palette);
        QApplication::setPalette(palette);
        WindowFixture f;
        f.window->show();
        QVERIFY(QTest::qWaitForWindowExposed(f.window.get()));
        f.window->resize(size.isValid()
                             ? size
                             : f.window->minimumSizeHint().expandedTo(f.window->minimumSize()));
        // What the administrator met: a kick line with its reason, an
        // address with a negative port, a long name.
        f.outputs().AddMessageLog(
            u"Kicked player ^1Big Bad ^7Wolf (slot 11) for a ping of 999 over five checks, "
            u"by the automatic high-ping kick"_s);
        f.outputs().AddMessageLog(u"Connected to server 192.168.200.101:28960"_s);
        auto* grid = f.find<FlexGrid>(u"msfplayers"_s);
        grid->addGridRow(
            u"\t11\t123456789012\t^1Big ^2Bad ^3Wolf ^4of ^5the ^6Northern ^7Hills^1!!!\t999\t-12\t"
            u"192.168.200.101:-28960\t65535\t25000\t12345"_s);
        grid->addGridRow(u"\t3\t0\tJoe\t48\t20\tbot\t0\t5000\t0"_s);
        auto* tabs = f.find<QTabWidget>(u"tabMain"_s);
        const QString shots = qEnvironmentVariable("TALLOWMERE_SCREENSHOT_DIR");
        QStringList all;
        for (int i = 0; i < tabs->count(); ++i) {
            tabs->setCurrentIndex(i);
            QTest::qWait(20);
            for (const QString& p : problems(f.window.get())) {
                all.append(tabs->tabText(i) + u": "_s + p);
            }
            if (!shots.isEmpty()) {
                f.window->grab().save(QDir(shots).filePath(u"%1-%2.png"_s.arg(
                    QString::fromLatin1(QTest::currentDataTag()), tabs->tabText(i))));
            }
        }
        all += cutTexts(f);
        all.removeDuplicates();
        QVERIFY2(all.isEmpty(), qPrintable(all.join(u'\n')));
    }

    void responsePaneTakesTheRoomItIsDraggedTo_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::newRow("1280x800") << QSize(1280, 800);
        QTest::newRow("minimum") << QSize();
    }
    void responsePaneTakesTheRoomItIsDraggedTo()
    {
        QFETCH(QSize, size);
        WindowFixture f;
        f.window->show();
        QVERIFY(QTest::qWaitForWindowExposed(f.window.get()));
        f.window->resize(size.isValid()
                             ? size
                             : f.window->minimumSizeHint().expandedTo(f.window->minimumSize()));
        auto* split = f.find<QSplitter>(u"splitMain"_s);
        auto* tabs = f.find<QTabWidget>(u"tabMain"_s);
        // Every page on show in turn: the tallest (Weapons) must give way too.
        for (int i = 0; i < tabs->count(); ++i) {
            tabs->setCurrentIndex(i);
            const int total = split->sizes().at(0) + split->sizes().at(1);
            // Seven tenths: the tabs keep their strip and a few lines beside it.
            const int wanted = total * 7 / 10;
            split->setSizes({total - wanted, wanted});
            QCoreApplication::processEvents();
            QVERIFY2(split->sizes().at(1) >= wanted - 2,
                     qPrintable(u"%1: the pane got %2 of %3"_s.arg(tabs->tabText(i))
                                    .arg(split->sizes().at(1))
                                    .arg(wanted)));
            // And back: the tabs get their room again.
            split->setSizes({wanted, total - wanted});
            QCoreApplication::processEvents();
            QVERIFY(split->sizes().at(0) >= wanted - 2);
        }
    }

    // The box is at least as wide as its title with the title bar's buttons, so
    // the window manager does not cut it ("Play... aved").
    void boxesAreAsWideAsTheirTitles_data()
    {
        QTest::addColumn<bool>("input");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("text");
        QTest::newRow("message") << false << u"Players saved"_s << u"Done"_s;
        QTest::newRow("long title")
            << false << u"Unsaved Messages Sets: the changes are kept"_s << u"OK"_s;
        QTest::newRow("input") << true << u"New Message Set"_s << u"Add new Set to list"_s;
    }
    void boxesAreAsWideAsTheirTitles()
    {
        QFETCH(bool, input);
        QFETCH(QString, title);
        QFETCH(QString, text);
        MessageBoxService boxes;
        int width = 0;
        bool selectable = input;
        QFont titleFont;
        QTimer closer;
        closer.setInterval(10);
        QObject::connect(&closer, &QTimer::timeout, [&] {
            if (auto* box = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
                if (box->isVisible() && width == 0) {
                    width = box->width();
                    titleFont = box->font();
                    // What a box says can be copied (an address, System Info).
                    if (auto* message = qobject_cast<QMessageBox*>(box)) {
                        selectable =
                            message->textInteractionFlags().testFlag(Qt::TextSelectableByMouse);
                    }
                    box->reject();
                }
            }
        });
        closer.start();
        if (input) {
            boxes.inputBox(text, title, QString());
        } else {
            boxes.msgBox(text, DialogService::Buttons::Ok, DialogService::Icon::Information, title);
        }
        QVERIFY(width > 0);
        QVERIFY(selectable);
        titleFont.setBold(true);
        // A title bar's close, maximise and minimise buttons and its icon.
        const int needed = QFontMetrics(titleFont).horizontalAdvance(title) + 4 * 24;
        QVERIFY2(width >= needed, qPrintable(u"%1 < %2"_s.arg(width).arg(needed)));
    }

    void tabOrderFollowsTheRow()
    {
        WindowFixture f;
        f.window->show();
        QVERIFY(QTest::qWaitForWindowExposed(f.window.get()));
        QWidget* w = f.find<QComboBox>(u"comserver"_s);
        QStringList order;
        for (int i = 0; i < 4; ++i) {
            order.append(w->objectName());
            w = w->nextInFocusChain();
            while (!(w->focusPolicy() & Qt::TabFocus) || w->objectName().isEmpty() ||
                   w->objectName().startsWith(u"qt_"_s)) {
                w = w->nextInFocusChain();
            }
        }
        QCOMPARE(order, (QStringList{u"comserver"_s, u"comport"_s, u"txtPWD"_s, u"cmdconnect"_s}));
    }
};

QTEST_MAIN(TestLayout)
#include "tst_layout.moc"
