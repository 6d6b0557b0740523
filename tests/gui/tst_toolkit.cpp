// The toolkit layer the windows are built from.
#include "common/Clock.h"
#include "common/ClockTimer.h"
#include "ui/toolkit/ControlGroup.h"
#include "ui/toolkit/DeferredIconStyle.h"
#include "ui/toolkit/FlexGrid.h"
#include "ui/toolkit/MessageBoxService.h"
#include "ui/toolkit/PasswordBox.h"
#include "ui/toolkit/Tag.h"
#include "ui/toolkit/TaggedCheckBox.h"
#include "ui/toolkit/TaggedTextBox.h"

#include <QDialog>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenuBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QStyle>
#include <QStyleFactory>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <memory>

using namespace Qt::StringLiterals;

// Checks, one widget or helper at a time, the rules the windows count on: change marks, tags,
// button groups, grid rows and sorting, dialogs, icons and clock-driven timers. The tests share no
// members; each builds what it needs on the stack. Where a test changes something
// application-wide, such as the layout direction or the style, a scope guard puts it back, even
// when a failed check returns early.
class TestToolkit : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void checkBoxValuesAndChangedFlag()
    {
        TaggedCheckBox box;
        // Counts changes made by code and by clicks alike, though the name suggests clicks alone.
        QSignalSpy clicks(&box, &TaggedCheckBox::valueChanged);
        QCOMPARE(box.value(), 0);
        QVERIFY(!box.dataChanged());

        box.setValue(2); // greyed, by code only
        QCOMPARE(box.value(), 2);
        QCOMPARE(box.checkState(), Qt::PartiallyChecked);
        // A value set by code marks the box as changed, so code that fills a box from outside has
        // to clear the mark afterwards.
        QVERIFY(box.dataChanged());
        QCOMPARE(clicks.size(), 1);

        box.setDataChanged(false);
        box.setValue(2); // the value it already has: no change at all
        QVERIFY(!box.dataChanged());
        QCOMPARE(clicks.size(), 1);

        box.show();
        // Aims 8 pixels from the left edge, where the tick square is, since the middle of the
        // widget may lie outside the part that reacts. At a width of 100 the x is 49 - 42 = 7.
        QTest::mouseClick(&box, Qt::LeftButton, {},
                          box.rect().center() - QPoint(box.width() / 2 - 8, 0));
        QCOMPARE(box.value(), 1); // a click never greys
        QTest::mouseClick(&box, Qt::LeftButton, {},
                          box.rect().center() - QPoint(box.width() / 2 - 8, 0));
        QCOMPARE(box.value(), 0);
        QTest::mouseClick(&box, Qt::LeftButton, {},
                          box.rect().center() - QPoint(box.width() / 2 - 8, 0));
        QCOMPARE(box.value(), 1);
        QVERIFY(box.dataChanged());
        // One from the first setValue(2) and three from the clicks; setting the same value again
        // added none.
        QCOMPARE(clicks.size(), 4);
        QCOMPARE(box.property("Value").toInt(), 1);
    }

    void textBoxChangedFlag()
    {
        TaggedTextBox box;
        box.setText(u"20"_s);
        QVERIFY(box.dataChanged());
        box.setDataChanged(false);
        // Setting the text it already holds leaves the mark down, while a typed key raises it.
        box.setText(u"20"_s);
        QVERIFY(!box.dataChanged());
        QTest::keyClicks(&box, u"5"_s);
        QVERIFY(box.dataChanged());
        QCOMPARE(box.property("DataChanged").toBool(), true);
    }

    void tagIsTheQtProperty()
    {
        QPushButton button;
        // Checked in both directions: setTag() must write the property that forms and other code
        // read by name, and tagOf() must read it.
        setTag(&button, u"NO"_s);
        QCOMPARE(button.property("Tag").toString(), u"NO"_s);
        button.setProperty("Tag", u"YES"_s);
        QCOMPARE(tagOf(&button), u"YES"_s);
    }

    void controlGroupPassesTheIndex()
    {
        QWidget root;
        // Made out of order, so that the sorted result below cannot come from the order of
        // creation.
        for (int i : {0, 2, 1}) {
            auto* b = new QPushButton(&root);
            b->setObjectName(groupMemberName(u"cmdcod"_s, i));
        }
        (new QPushButton(&root))->setObjectName(u"cmdcodOther_0"_s);
        // Members come back by index: 0, 1, 2. The button cmdcodOther_0 shares the prefix but
        // belongs to another group, so it must not be counted.
        const QList<QPushButton*> members = groupMembers<QPushButton>(&root, u"cmdcod"_s);
        QCOMPARE(members.size(), 3);
        QCOMPARE(members[2]->objectName(), u"cmdcod_2"_s);

        // A local class cannot have Q_OBJECT; connecting by member pointer works without it.
        struct Receiver : QObject
        {
            QList<int> got;
            void cmdcod_Click(int index) { got.append(index); }
        } receiver;
        connectGroup(members, &QPushButton::clicked, &receiver, &Receiver::cmdcod_Click);
        members[2]->click();
        members[0]->click();
        // The slot gets the index of the button clicked, in the order of the clicks.
        QCOMPARE(receiver.got, (QList<int>{2, 0}));
    }

    void passwordBoxShowsAtSigns()
    {
        PasswordBox box;
        box.setText(u"secret"_s);
        QCOMPARE(box.echoMode(), QLineEdit::Password);
        // The box itself is passed along because the character may depend on the widget asked
        // about. Only the display changes: text() still gives the real password.
        QCOMPARE(box.style()->styleHint(QStyle::SH_LineEdit_PasswordCharacter, nullptr, &box),
                 int(u'@'));
        QCOMPARE(box.text(), u"secret"_s);
    }

    void gridRowsCountTheHeader()
    {
        FlexGrid grid;
        // Columns are split at the bars, five here. A leading < or > is not part of the caption,
        // but trailing blanks are kept, as the check on "Guid" shows.
        grid.setFormatString(u"  |Num|>Guid          |<Player    |>Score"_s);
        QCOMPARE(grid.columnCount(), 5);
        // The header is row 0 and counts, so a grid without data has one row.
        QCOMPARE(grid.gridRows(), 1);
        QCOMPARE(grid.gridText(0, 2), u"Guid          "_s);
        // Cells are split at tabs. The leading tab leaves the fixed column 0 empty and puts 1
        // under Num.
        grid.addGridRow(u"\t1\t11\tAce\t5"_s);
        grid.addGridRow(u"\t2\t22\tBob\t9"_s);
        // Row 1 is the place right below the header, so the order becomes Cid, Ace, Bob.
        grid.addGridRow(u"\t3\t33\tCid\t1"_s, 1);
        QCOMPARE(grid.gridRows(), 4);
        QCOMPARE(grid.gridText(1, 3), u"Cid"_s);
        QCOMPARE(grid.gridText(3, 3), u"Bob"_s);
        QCOMPARE(grid.gridText(1, 0), QString());
        // Takes out Ace and moves Bob up to row 2. The header cannot be removed, and the call says
        // so with false.
        QVERIFY(grid.removeGridRow(2));
        QVERIFY(!grid.removeGridRow(0));
        QCOMPARE(grid.gridRows(), 3);
        grid.setGridRow(2);
        grid.setGridCol(3);
        QCOMPARE(grid.gridRow(), 2);
        QCOMPARE(grid.gridCol(), 3);
        QCOMPARE(grid.gridText(grid.gridRow(), grid.gridCol()), u"Bob"_s);
        // The header may be the current row, although it cannot be removed.
        grid.setGridRow(0);
        QCOMPARE(grid.gridRow(), 0);
        // Drops the data rows and keeps the captions.
        grid.cutToHeader();
        QCOMPARE(grid.gridRows(), 1);
        QCOMPARE(grid.gridText(0, 3), u"Player    "_s);
    }

    void gridSortsNumbersAsNumbers_data()
    {
        QTest::addColumn<int>("column");
        QTest::addColumn<bool>("descending");
        QTest::addColumn<QStringList>("order");
        // The scores run 30, 12, -2, -2. The two equal ones, c and d, stay in the order they were
        // added.
        QTest::newRow("score descending")
            << 4 << true << QStringList{u"b"_s, u"a"_s, u"c"_s, u"d"_s};
        // By number 2, 9, 10, 11; compared as text, 10 and 11 would come before 2.
        QTest::newRow("num ascending, 10 after 9")
            << 1 << false << QStringList{u"a"_s, u"d"_s, u"c"_s, u"b"_s};
        QTest::newRow("names as text") << 3 << false << QStringList{u"a"_s, u"b"_s, u"c"_s, u"d"_s};
        // Sorting on column 0 must leave the rows as they were added.
        QTest::newRow("fixed column keeps the order")
            << 0 << false << QStringList{u"c"_s, u"a"_s, u"d"_s, u"b"_s};
    }
    void gridSortsNumbersAsNumbers()
    {
        QFETCH(int, column);
        QFETCH(bool, descending);
        QFETCH(QStringList, order);
        FlexGrid grid;
        grid.setFormatString(u"  |Num|Guid|Player|Score"_s);
        grid.addGridRow(u"\t10\tx\tc\t-2"_s);
        grid.addGridRow(u"\t2\tx\ta\t12"_s);
        grid.addGridRow(u"\t9\tx\td\t-2"_s);
        grid.addGridRow(u"\t11\tx\tb\t30"_s);
        grid.sortOn(column, descending);
        QStringList got;
        // Starts at 1 to pass over the header, and reads the names to see where each row went.
        for (int r = 1; r < grid.gridRows(); ++r) {
            got.append(grid.gridText(r, 3));
        }
        QCOMPARE(got, order);
    }

    void logSaveDialogDoesNotAskToReplace()
    {
        // The logs are appended to: "already exists, replace it?" would be untrue.
        QFileDialog dialog;
        MessageBoxService::prepareSaveDialog(dialog, u"log"_s, u"tallowmere_rcon_010126"_s);
        QVERIFY(dialog.testOption(QFileDialog::DontConfirmOverwrite));
        QCOMPARE(dialog.acceptMode(), QFileDialog::AcceptSave);
        QCOMPARE(dialog.defaultSuffix(), u"log"_s);
    }

    void overflowArrowsDrawAsTheStylesOwn_data()
    {
        // Both directions are tried because the horizontal arrow is mirrored with the layout.
        QTest::addColumn<Qt::LayoutDirection>("direction");
        QTest::newRow("left to right") << Qt::LeftToRight;
        QTest::newRow("right to left") << Qt::RightToLeft;
    }

    void overflowArrowsDrawAsTheStylesOwn()
    {
        QFETCH(Qt::LayoutDirection, direction);
        // Set before the styles and icons are made, since it holds for the whole application.
        QGuiApplication::setLayoutDirection(direction);
        const auto restore =
            qScopeGuard([] { QGuiApplication::setLayoutDirection(Qt::LeftToRight); });
        // A second Fusion style, not wrapped, gives the pictures to compare with.
        const std::unique_ptr<QStyle> plain(QStyleFactory::create(u"Fusion"_s));
        DeferredIconStyle style(QStyleFactory::create(u"Fusion"_s));
        for (const QStyle::StandardPixmap arrow : {QStyle::SP_ToolBarHorizontalExtensionButton,
                                                   QStyle::SP_ToolBarVerticalExtensionButton}) {
            const QIcon deferred = style.standardIcon(arrow);
            QVERIFY(!deferred.isNull());
            // Several sizes, since an icon drawn on demand has to come out right at whichever size
            // is asked for.
            for (const int side : {8, 16, 24}) {
                QCOMPARE(deferred.pixmap(side).toImage(),
                         plain->standardIcon(arrow).pixmap(side).toImage());
            }
        }
        // Anything else is the style's own.
        QCOMPARE(style.standardIcon(QStyle::SP_ArrowUp).pixmap(16).toImage(),
                 plain->standardIcon(QStyle::SP_ArrowUp).pixmap(16).toImage());

        // A menu bar too narrow for its menus shows its overflow button with the arrow.
        const QString before = QApplication::style()->name();
        // Setting a new application style deletes the old one, so only its name is kept and the
        // style is made afresh from it, both here and in the guard.
        QApplication::setStyle(new DeferredIconStyle(QStyleFactory::create(before)));
        const auto back = qScopeGuard([before] { QApplication::setStyle(before); });
        QMainWindow window;
        auto* bar = new QMenuBar(&window);
        // Twelve menus cannot fit in a window 200 pixels wide, which forces the overflow button to
        // appear.
        for (int i = 0; i < 12; ++i) {
            bar->addMenu(u"Menu number %1"_s.arg(i));
        }
        window.setMenuBar(bar);
        window.resize(200, 100);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // This is the object name Qt itself gives to the menu bar's overflow button.
        auto* overflow = bar->findChild<QToolButton*>(u"qt_menubar_ext_button"_s);
        QVERIFY(overflow);
        QTRY_VERIFY(overflow->isVisible());
        QCOMPARE(
            overflow->icon().pixmap(16).toImage(),
            plain->standardIcon(QStyle::SP_ToolBarHorizontalExtensionButton).pixmap(16).toImage());
    }

    void inputBoxAnswersWhatWasTyped_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("accept");
        QTest::addColumn<QString>("answer");
        QTest::newRow("typed over the proposal") << u"Evening set"_s << true << u"Evening set"_s;
        // An empty `typed` means no keys are pressed before Return, so the proposal is the answer.
        QTest::newRow("proposal kept") << QString() << true << u"Set 2"_s;
        // Escape gives an empty answer even though something was typed.
        QTest::newRow("cancelled") << u"Evening set"_s << false << QString();
    }

    void inputBoxAnswersWhatWasTyped()
    {
        QFETCH(QString, typed);
        QFETCH(bool, accept);
        QFETCH(QString, answer);
        MessageBoxService boxes;
        QString prompt;
        // inputBox() does not return until the dialog closes, so the keys must come from a timer
        // set before the call. It fires inside the dialog's own event loop, when the box is the
        // active modal widget.
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            QVERIFY(box);
            auto* line = box->findChild<QLineEdit*>();
            QVERIFY(line);
            // The proposal starts out selected, which is why typing replaces it and does not add
            // to it.
            QCOMPARE(line->selectedText(), u"Set 2"_s);
            prompt = box->findChild<QLabel*>()->text();
            if (!typed.isEmpty()) {
                QTest::keyClicks(line, typed);
            }
            QTest::keyClick(line, accept ? Qt::Key_Return : Qt::Key_Escape);
        });
        QCOMPARE(boxes.inputBox(u"Name of the new set"_s, u"New Message Set"_s, u"Set 2"_s),
                 answer);
        // The text was copied while the box was open, since the dialog is over by now. It also
        // proves that the timer's steps ran.
        QCOMPARE(prompt, u"Name of the new set"_s);
    }

    void clockTimerTicksOnTheClock()
    {
        ScaledClock clock(50.0);
        ClockTimer timer(clock);
        QSignalSpy ticks(&timer, &ClockTimer::timeout);
        timer.setInterval(5000); // five clock seconds: 100 ms of wall time
        // The interval is given back in clock milliseconds, as it was set, not scaled to wall
        // time.
        QCOMPARE(timer.interval(), 5000);
        QElapsedTimer wall;
        wall.start();
        timer.start();
        QVERIFY(ticks.wait(2000));
        // At fifty times speed the tick is due after 5000 / 50 = 100 ms. A limit of one second
        // leaves room for a slow machine and still rules out a timer that waits five real seconds.
        QVERIFY2(wall.elapsed() < 1000, qPrintable(QString::number(wall.elapsed())));
        timer.stop();
        QVERIFY(!timer.isActive());
    }
};

QTEST_MAIN(TestToolkit)
#include "tst_toolkit.moc"
