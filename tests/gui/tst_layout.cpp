// The main window at 1280x800 and at its minimum size: no control is cut short
// and no two controls of one page overlap. With TALLOWMERE_SCREENSHOT_DIR set, a
// picture of each page is saved there for a person to look at.
#include "gui/WindowFixture.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>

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

} // namespace

class TestLayout : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void nothingClippedOrOverlapping_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::newRow("1280x800") << QSize(1280, 800);
        QTest::newRow("minimum") << QSize();
    }
    void nothingClippedOrOverlapping()
    {
        QFETCH(QSize, size);
        WindowFixture f;
        f.window->show();
        QVERIFY(QTest::qWaitForWindowExposed(f.window.get()));
        f.window->resize(size.isValid()
                             ? size
                             : f.window->minimumSizeHint().expandedTo(f.window->minimumSize()));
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
        all.removeDuplicates();
        QVERIFY2(all.isEmpty(), qPrintable(all.join(u'\n')));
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
