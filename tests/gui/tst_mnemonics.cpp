// Alt and an underlined letter: every menu, tab and button has a letter of
// its own, and no letter reaches two controls at once. The window's letters
// (its menus, its tabs, the controls beside the tabs) are always reachable; a
// page's buttons, and a frame's within it, have the letters the window leaves
// them, which work first while the focus is in their page or frame.
#include "gui/WindowFixture.h"
#include "ui/toolkit/Mnemonics.h"
#include "ui/windows/AboutBox.h"

#include <QAbstractButton>
#include <QAction>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QSignalSpy>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>

using namespace Qt::StringLiterals;

namespace {

using Mnemonics::letterOf;

// Where each letter of a set of captions goes: a letter met twice is a clash.
struct Letters
{
    QMultiHash<QChar, QString> owners;
    void add(const QString& caption, const QString& owner)
    {
        const QChar l = letterOf(caption);
        if (!l.isNull()) {
            owners.insert(l, owner + u" \""_s + caption + u'"');
        }
    }
    QStringList clashes() const
    {
        QStringList out;
        for (const QChar l : owners.uniqueKeys()) {
            if (owners.count(l) > 1) {
                out.append(QString(l) + u": "_s + QStringList(owners.values(l)).join(u", "_s));
            }
        }
        return out;
    }
};

} // namespace

class TestMnemonics : public QObject
{
    Q_OBJECT

    std::unique_ptr<WindowFixture> f;

    QTabWidget* tabs() const { return f->find<QTabWidget>(u"tabMain"_s); }
    MnemonicScopes* scopes() const { return f->window->findChild<MnemonicScopes*>(); }
    bool scoped(const QAbstractButton* b) const
    {
        for (QWidget* s : scopes()->scopes()) {
            if (scopes()->buttonsOf(s).contains(b)) {
                return true;
            }
        }
        return false;
    }
    QStringList menuTitles() const
    {
        QStringList out;
        for (QAction* a : f->window->menuBar()->actions()) {
            if (a->menu()) {
                out.append(a->text());
            }
        }
        return out;
    }
    // The window's letters that are reachable with the page on show: the
    // menus, the tabs and whatever is on show and belongs to no scope.
    Letters windowLetters() const
    {
        Letters letters;
        for (const QString& t : menuTitles()) {
            letters.add(t, u"menu"_s);
        }
        for (int i = 0; i < tabs()->count(); ++i) {
            letters.add(tabs()->tabText(i), u"tab"_s);
        }
        for (QAbstractButton* b : f->window->findChildren<QAbstractButton*>()) {
            if (b->isVisible() && !scoped(b)) {
                letters.add(b->text(), b->objectName());
            }
        }
        for (QLabel* l : f->window->findChildren<QLabel*>()) {
            if (l->isVisible() && l->buddy()) {
                letters.add(l->text(), l->objectName());
            }
        }
        for (QGroupBox* g : f->window->findChildren<QGroupBox*>()) {
            if (g->isVisible()) {
                letters.add(g->title(), g->objectName());
            }
        }
        return letters;
    }
    void showPage(int index) const
    {
        tabs()->setCurrentIndex(index);
        QTRY_VERIFY(tabs()->currentWidget()->isVisible());
    }
    void press(QWidget* at, char letter) const { QTest::keyClick(at, letter, Qt::AltModifier); }

private Q_SLOTS:
    void init()
    {
        f = std::make_unique<WindowFixture>();
        f->window->show();
        QVERIFY(QTest::qWaitForWindowActive(f->window.get()));
    }
    void cleanup()
    {
        f->verifyNoUnexpectedBoxes();
        f.reset();
    }

    void everyMenuTabAndButtonHasOne()
    {
        QStringList without;
        for (const QString& t : menuTitles()) {
            if (letterOf(t).isNull()) {
                without.append(u"menu "_s + t);
            }
        }
        for (int i = 0; i < tabs()->count(); ++i) {
            if (letterOf(tabs()->tabText(i)).isNull()) {
                without.append(u"tab "_s + tabs()->tabText(i));
            }
        }
        for (QAbstractButton* b : f->window->findChildren<QAbstractButton*>()) {
            // Check boxes and radio buttons are named by labels and frames; a
            // button without a name of ours is a part of a Qt control (a line's
            // clear button, a tab strip's scroll arrows, the menu bar's »).
            if ((!qobject_cast<QPushButton*>(b) && !qobject_cast<QToolButton*>(b)) ||
                b->objectName().isEmpty() || b->objectName().startsWith(u"qt_"_s) ||
                qobject_cast<QTabBar*>(b->parentWidget())) {
                continue;
            }
            if (letterOf(b->text()).isNull()) {
                without.append(b->objectName() + u" \""_s + b->text() + u'"');
            }
        }
        QVERIFY2(without.isEmpty(), qPrintable(without.join(u'\n')));
    }

    // On each page: the window's letters meet nowhere; each scope's buttons meet
    // neither each other nor a menu's or a tab's letter.
    void noTwoReachableAtOnceClash()
    {
        QStringList clashes;
        for (int i = 0; i < tabs()->count(); ++i) {
            showPage(i);
            const QString page = tabs()->tabText(i) + u": "_s;
            for (const QString& c : windowLetters().clashes()) {
                clashes.append(page + c);
            }
            for (QWidget* scope : scopes()->scopes()) {
                if (!scope->isVisible()) {
                    continue;
                }
                Letters letters;
                for (const QString& t : menuTitles()) {
                    letters.add(t, u"menu"_s);
                }
                for (int t = 0; t < tabs()->count(); ++t) {
                    letters.add(tabs()->tabText(t), u"tab"_s);
                }
                for (QAbstractButton* b : scopes()->buttonsOf(scope)) {
                    if (letterOf(b->text()).isNull()) {
                        clashes.append(page + b->objectName() + u" has no letter"_s);
                    }
                    letters.add(b->text(), scope->objectName() + u'/' + b->objectName());
                }
                for (const QString& c : letters.clashes()) {
                    clashes.append(page + c);
                }
            }
        }
        QVERIFY2(clashes.isEmpty(), qPrintable(clashes.join(u'\n')));
    }

    void menuEntriesHaveLettersOfTheirOwn()
    {
        QStringList clashes;
        for (QAction* a : f->window->menuBar()->actions()) {
            if (!a->menu()) {
                continue;
            }
            Letters letters;
            for (QAction* item : a->menu()->actions()) {
                if (!item->isSeparator() && letterOf(item->text()).isNull()) {
                    clashes.append(a->text() + u": "_s + item->objectName() + u" has no letter"_s);
                }
                letters.add(item->text(), item->objectName());
            }
            for (const QString& c : letters.clashes()) {
                clashes.append(a->text() + u": "_s + c);
            }
        }
        QVERIFY2(clashes.isEmpty(), qPrintable(clashes.join(u'\n')));
    }

    // Alt and a tab's letter shows the tab, wherever the focus is.
    void aTabsLetterShowsIt()
    {
        auto* direct = f->find<QComboBox>(u"comdirect"_s);
        direct->setFocus();
        QTRY_VERIFY(direct->hasFocus());
        for (int i = tabs()->count() - 1; i >= 0; --i) {
            const QChar l = letterOf(tabs()->tabText(i));
            QTest::keyClick(QApplication::focusWidget(), l.toLatin1(), Qt::AltModifier);
            QTRY_COMPARE(tabs()->currentIndex(), i);
        }
    }

    // A letter both the window and the page on show have: the page's button
    // while the focus is in the page, the window's from beside the tabs. A
    // letter only the page has works from beside the tabs as well.
    void thePageFirstInsideTheWindowFirstBeside()
    {
        auto* direct = f->find<QComboBox>(u"comdirect"_s);
        auto* send = f->find<QPushButton>(u"cmdsend"_s);
        auto* message = f->find<QPushButton>(u"cmdplymessage"_s);
        auto* kick = f->find<QPushButton>(u"cmdplykick"_s);
        QCOMPARE(letterOf(send->text()), letterOf(message->text()));
        QSignalSpy sent(send, &QAbstractButton::clicked);
        QSignalSpy messaged(message, &QAbstractButton::clicked);
        QSignalSpy kicked(kick, &QAbstractButton::clicked);
        f->dialogs.allow(u"Not Connected"_s);
        f->dialogs.allow(u"No player"_s);

        direct->setFocus();
        QTRY_VERIFY(direct->hasFocus());
        press(direct, 'y'); // the Players tab
        QTRY_VERIFY(kick->isVisible());
        press(QApplication::focusWidget(), 'e');
        QTRY_COMPARE(sent.count(), 1);
        QCOMPARE(messaged.count(), 0);

        auto* sort = f->find<QComboBox>(u"complayersort"_s);
        sort->setFocus();
        QTRY_VERIFY(sort->hasFocus());
        press(sort, 'e');
        QTRY_COMPARE(messaged.count(), 1);
        QCOMPARE(sent.count(), 1);

        direct->setFocus();
        QTRY_VERIFY(direct->hasFocus());
        press(direct, 'k');
        QTRY_COMPARE(kicked.count(), 1);
        QVERIFY(kick->hasFocus());
    }

    // In a frame with buttons of its own, the frame's letter before the page's.
    void aFrameFirstInsideIt()
    {
        // The history panel works with a history to search.
        WindowFixture::Options options;
        options.historyFile = f->filePath(u"history.sqlite"_s);
        f = std::make_unique<WindowFixture>(options);
        f->window->show();
        QVERIFY(QTest::qWaitForWindowActive(f->window.get()));
        f->window->load();
        tabs()->setCurrentIndex(
            tabs()->indexOf(f->find<QWidget>(u"tabPlayers"_s)->parentWidget()->parentWidget()));
        // Opened by its title, focused, and Space.
        auto* fold = f->find<QWidget>(u"cmdhistfold"_s);
        fold->setFocus();
        QTRY_VERIFY(fold->hasFocus());
        QTest::keyClick(fold, Qt::Key_Space);
        QTRY_VERIFY(f->find<QWidget>(u"frmhistory"_s)->isVisible());
        auto* search = f->find<QPushButton>(u"cmdhistsearch"_s);
        auto* message = f->find<QPushButton>(u"cmdplymessage"_s);
        QCOMPARE(letterOf(search->text()), letterOf(message->text()));
        QSignalSpy searched(search, &QAbstractButton::clicked);
        QSignalSpy messaged(message, &QAbstractButton::clicked);
        auto* box = f->find<QLineEdit>(u"txthistsearch"_s);
        box->setFocus();
        QTRY_VERIFY(box->hasFocus());
        press(box, 'e');
        QTRY_COMPARE(searched.count(), 1);
        QCOMPARE(messaged.count(), 0);
    }

    // The Preferences: each button has its letter, and none meets another.
    void thePreferencesHaveTheirOwn()
    {
        f->find<QAction>(u"mpref"_s)->trigger();
        QWidget* prefs = f->find<QWidget>(u"frmpref"_s);
        QVERIFY(QTest::qWaitForWindowExposed(prefs));
        Letters letters;
        QStringList without;
        for (QAbstractButton* b : prefs->findChildren<QAbstractButton*>()) {
            if (qobject_cast<QPushButton*>(b) && letterOf(b->text()).isNull()) {
                without.append(b->objectName());
            }
            letters.add(b->text(), b->objectName());
        }
        for (QLabel* l : prefs->findChildren<QLabel*>()) {
            if (l->buddy()) {
                letters.add(l->text(), l->objectName());
            }
        }
        QVERIFY2(without.isEmpty(), qPrintable(without.join(u", "_s)));
        QVERIFY2(letters.clashes().isEmpty(), qPrintable(letters.clashes().join(u'\n')));
        f->dialogs.allow(u"Have you Saved?"_s, DialogService::Answer::Ok);
        prefs->close();
    }

    // Escape closes the windows the program opens beside the main one.
    void escapeClosesTheSecondaryWindows()
    {
        f->find<QAction>(u"helpabout"_s)->trigger();
        auto* about = f->window->findChild<AboutBox*>();
        QVERIFY(about);
        QVERIFY(QTest::qWaitForWindowExposed(about));
        QApplication::setActiveWindow(about);
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : about,
                        Qt::Key_Escape);
        QTRY_VERIFY(!about->isVisible());

        f->find<QAction>(u"mpref"_s)->trigger();
        QWidget* prefs = f->find<QWidget>(u"frmpref"_s);
        QVERIFY(QTest::qWaitForWindowExposed(prefs));
        QApplication::setActiveWindow(prefs);
        f->dialogs.expect(u"Have you Saved?"_s, DialogService::Answer::Ok);
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : prefs,
                        Qt::Key_Escape);
        QTRY_VERIFY(!prefs->isVisible());
    }
};

QTEST_MAIN(TestMnemonics)
#include "tst_mnemonics.moc"
