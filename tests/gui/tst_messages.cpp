// The Messages tab on its own, its real widgets driven with the mouse and the
// keyboard: captions, the colour codes, the limits of the boxes, the set editor
// with its focus rules, the pending state, and the cycler's buttons against a
// UDP responder on 127.0.0.1.
#include "common/ClockTimer.h"
#include "common/GameCommand.h"
#include "gui/TabFixture.h"
#include "messages/MessageCycler.h"
#include "messages/MessageSets.h"
#include "ui/messages/ColourCodeLabel.h"
#include "ui/messages/MessagesTab.h"
#include "ui/players/GameColours.h"
#include "ui/toolkit/ClickLabel.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>

using namespace Qt::StringLiterals;

using Answer = DialogService::Answer;

namespace {

// The tests write sets of messages to an INI file, let a MessagesTab load it, work the widgets
// with simulated input and compare both what is shown and what the model holds. The editor test is
// a table: its steps are short strings that run() turns into typing, clicks and key presses, and
// its boxes are announced beforehand with their answers. The cycler tests press Start and Stop,
// let ticks come from the clock or force one with tickNow(), and read the broadcasts back from
// what the local server received. Focus matters throughout, because leaving a box is what makes
// the tab take in its text; tests that type therefore show and activate the tab first.
const QByteArray kTwoSets = "[set0]\nname=A\nmess0=a1\nmess1=a2\nmess2=a3\nmess3=\n"
                            "[set1]\nname=B\nmess0=b1\nmess1=\n";

// Puts B in the middle, so that deleting it leaves a gap which the following set has to close.
QByteArray threeSets()
{
    return kTwoSets + "[set2]\nname=C\nmess0=c1\nmess1=\n";
}

// Fills the ten slots, set0 to set9, named S0 to S9 with one message each, so that no further set
// fits.
QByteArray tenSets()
{
    QByteArray ini;
    for (int i = 0; i < 10; ++i) {
        ini += "[set" + QByteArray::number(i) + "]\nname=S" + QByteArray::number(i) + "\nmess0=m\n";
    }
    return ini;
}

// An empty or unknown word gives Ok, so a box written without "=answer" is accepted. The words are
// case-sensitive: "cancel" would also end up as Ok.
Answer answerNamed(const QString& word)
{
    static const QMap<QString, Answer> answers = {{u"Ok"_s, Answer::Ok},
                                                  {u"Cancel"_s, Answer::Cancel},
                                                  {u"Yes"_s, Answer::Yes},
                                                  {u"No"_s, Answer::No}};
    return answers.value(word, Answer::Ok);
}

} // namespace

// Qt Test runs the private slots as tests and takes their rows from the slot of the same name with
// _data. The helpers stand outside the slots section so that they are not run as tests.
class TestMessagesTab : public QObject
{
    Q_OBJECT

    using Fixture = TabFixture<MessagesTab>;
    // Created in init and released in cleanup, so settings file, server and scripted dialogs start
    // afresh for each data row.
    std::unique_ptr<Fixture> f;

    MessagesTab& tab() const { return *f->tab; }
    QComboBox* setBox() const { return tab().commessset(); }
    QListWidget* list() const { return tab().lstmess(); }

    // The file is closed when the local QFile goes out of scope, so the text is on disk before the
    // tab loads it. A failed QVERIFY leaves this helper but not the test that called it.
    void writeIni(const QByteArray& text) const
    {
        QFile file(f->filePath(u"tallowmere.ini"_s));
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text);
    }
    // A file that cannot be opened reads as empty text, which then fails the caller's check of the
    // contents.
    QByteArray readIni() const
    {
        QFile file(f->filePath(u"tallowmere.ini"_s));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    // The tab with the sets of `ini`, shown and active so that the focus moves.
    void loadAndShow(const QByteArray& ini)
    {
        // The tab reads the file in load(), so the text has to be there first.
        writeIni(ini);
        tab().load();
        tab().show();
        tab().activateWindow();
        // Without an active window the focus would not move, and the leave rules of the boxes
        // would not run.
        QVERIFY(QTest::qWaitForWindowActive(&tab()));
    }
    QStringList items(const QComboBox* box) const
    {
        QStringList out;
        for (int i = 0; i < box->count(); ++i) {
            out.append(box->itemText(i));
        }
        return out;
    }
    QStringList items(const QListWidget* box) const
    {
        QStringList out;
        for (int i = 0; i < box->count(); ++i) {
            out.append(box->item(i)->text());
        }
        return out;
    }
    // Empty when no widget has the focus, which differs from the names the tests wait for.
    QString focusName() const
    {
        const QWidget* w = QApplication::focusWidget();
        return w ? w->objectName() : QString();
    }
    // The broadcasts in order of arrival, with the say command and the prefix cut off. Other
    // commands, such as the question for the server name, are passed over. A broadcast sent twice
    // appears twice.
    QStringList said() const
    {
        QStringList out;
        const QByteArray head = "say " + GameCommand::kBroadcastPrefix.toString().toLatin1();
        for (const UdpResponder::Received& r : f->server.received()) {
            const QByteArray c = UdpResponder::command(r.bytes);
            if (c.startsWith(head)) {
                out.append(QString::fromLatin1(c.mid(head.size())));
            }
        }
        return out;
    }

    void clickRow(int row, bool twice = false) const
    {
        // The rectangle is in the coordinates of the viewport, which is also where a list view
        // receives its mouse events. The row has to exist.
        const QPoint at = list()->visualItemRect(list()->item(row)).center();
        QWidget* view = list()->viewport();
        QTest::mouseClick(view, Qt::LeftButton, {}, at);
        if (twice) {
            // What the window system delivers for the second click of a double-click.
            QTest::mousePress(view, Qt::LeftButton, {}, at);
            QTest::mouseDClick(view, Qt::LeftButton, {}, at);
            QTest::mouseRelease(view, Qt::LeftButton, {}, at);
        }
    }
    // Gives the box the focus first, as a user would, which also makes the box left behind check
    // or take in its text. With replace the old text goes; otherwise the new text is added at its
    // end. A combo box passed here is taken to be the set box.
    void typeInto(QWidget* box, const QString& text, bool replace)
    {
        box->setFocus(Qt::MouseFocusReason);
        QTRY_VERIFY(box->hasFocus());
        QLineEdit* edit =
            qobject_cast<QComboBox*>(box) ? setBox()->lineEdit() : qobject_cast<QLineEdit*>(box);
        // Deleting as a separate key press also works for an empty text: the box is then emptied
        // by the user's hand, and no characters follow.
        if (replace) {
            edit->selectAll();
            QTest::keyClick(edit, Qt::Key_Delete);
        } else {
            QTest::keyClick(edit, Qt::Key_End);
        }
        QTest::keyClicks(edit, text);
    }
    // One tick of the cycler's timer, and how it ended: at once when it stayed
    // off the line, else once its operation has ended and the boxes it left
    // have been shown (the ticks that come meanwhile report first).
    MessageCycler::Tick tickNow() const
    {
        // Has to listen before the tick starts, because a tick that stays off the line ends within
        // the call.
        QSignalSpy ended(&tab().cycler(), &MessageCycler::tickEnded);
        tab().cycler().tmrmessage_Timer();
        if (!ended.isEmpty()) {
            return ended.constFirst().constFirst().value<MessageCycler::Tick>();
        }
        const Exchange& line = f->link.exchange();
        // The signal alone is not enough: the operation must have let go of the line and its boxes
        // must be closed, or they would run into the caller's next step.
        if (!OnLine::waitUntil([&] {
                return !ended.isEmpty() && !line.holds(u"cycler-tick"_s) && !line.boxesPending();
            })) {
            // QFAIL returns without a value and cannot be used in this function, so the failure is
            // recorded by hand and some result is returned.
            QTest::qFail("The tick did not end", __FILE__, __LINE__);
            return MessageCycler::Tick::Interrupted;
        }
        // Ticks that came in the meantime report before this one, so the last signal is the right
        // one.
        return ended.constLast().constFirst().value<MessageCycler::Tick>();
    }
    // One step of a script, as the user does it.
    void run(const QString& step)
    {
        // The first word is the verb and the rest, spaces included, its argument: "press
        // cmdsetdel" gives press and cmdsetdel, while "tab" gives an empty argument.
        const QString verb = step.section(u' ', 0, 0);
        const QString arg = step.section(u' ', 1);
        if (verb == u"set"_s) {
            typeInto(setBox(), arg, true);
        } else if (verb == u"mess"_s) {
            // Adds to what the box holds, unlike the set step: with a2 open for editing, "mess X"
            // makes a2X.
            typeInto(tab().txtmess(), arg, false);
        } else if (verb == u"tab"_s) {
            // Goes to whichever widget has the focus, so an earlier step must have given it to
            // one.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        } else if (verb == u"click"_s) {
            clickRow(arg.toInt());
        } else if (verb == u"dbl"_s) {
            clickRow(arg.toInt(), true);
        } else if (verb == u"up"_s) {
            // The pictures do not take the focus, so a message open for editing stays open during
            // the click.
            QTest::mouseClick(tab().imgup(), Qt::LeftButton);
        } else if (verb == u"down"_s) {
            QTest::mouseClick(tab().imgdown(), Qt::LeftButton);
        } else if (verb == u"del"_s) {
            QTest::mouseClick(tab().imgdel(), Qt::LeftButton);
        } else if (verb == u"press"_s) {
            // The press moves the focus to the button first, so text still in the message box is
            // taken in before the button acts.
            QTest::mouseClick(f->find<QPushButton>(arg), Qt::LeftButton);
        } else {
            // Catches a misspelt step in a table row. It leaves run() only; the steps after it are
            // still carried out.
            QFAIL(qPrintable(u"no step "_s + step));
        }
        // The focus that goes back into a box moves once the event is over.
        QCoreApplication::processEvents();
    }

private Q_SLOTS:
    void init() { f = std::make_unique<Fixture>(); }
    void cleanup()
    {
        f->verifyQuiescent();
        f.reset();
    }

    void captionsAndToolTips_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("toolTip");
        QTest::addColumn<bool>("enabled");

        // Most controls start enabled, so the flag is given for the exceptions: Save and Discard
        // have nothing to act on yet, and Stop has no cycle to stop.
        const auto row = [](const QString& name, const QString& caption, const QString& tip,
                            bool enabled = true) {
            QTest::newRow(qPrintable(name)) << name << caption << tip << enabled;
        };
        // For the set box and the list the empty caption is a filler, since the test compares
        // captions of buttons, labels and line edits.
        row(u"commessset"_s, QString(), u"Lists messages sets"_s);
        row(u"lblmessset"_s, u"Message set"_s, QString());
        row(u"lstmess"_s, QString(),
            u"Click entry to select for Move or Delete. Double Click to edit entry"_s);
        row(u"lblmess"_s, u"Message"_s, QString());
        row(u"imgup"_s, QString(), u"Move up in list"_s);
        row(u"imgdown"_s, QString(), u"Move down in list"_s);
        row(u"imgdel"_s, QString(), u"Removes selected item"_s);
        row(u"cmdsetsave"_s, u"Save Sets"_s, u"Save new list to INI file"_s, false);
        row(u"cmdsetdel"_s, u"Delete Set"_s, u"Deletes current Set"_s);
        row(u"cmdsetdis"_s, u"Discard change"_s, QString(), false);
        // No settings file is written for this test, so the ten slots are free.
        row(u"txtfreesets"_s, u"10"_s, u"Number of Free Set slots"_s);
        row(u"lblfreesets"_s, u"Sets free"_s, QString());
        row(u"Label30"_s,
            u"%IP% for IP number && port, %SN% for server name, %FF% Friendlyfire status"_s,
            QString());
        row(u"lblsetsnote"_s,
            u"Message Sets allow more than one group of messages (e.g. 1 per server)"_s, QString());
        row(u"txtinterval"_s, u"3"_s, u"Number of minutes between messages (1 -10)"_s);
        row(u"lblinterval"_s, u"Message Interval"_s, QString());
        row(u"cmdmessstart"_s, u"Start"_s, u"Start the message cycle on active server"_s);
        row(u"cmdmessstop"_s, u"Stop"_s, u"Stop the message cycle on server"_s, false);
    }
    void captionsAndToolTips()
    {
        QFETCH(QString, name);
        QFETCH(QString, caption);
        QFETCH(QString, toolTip);
        QFETCH(bool, enabled);
        // Loaded but not shown: captions, tool tips and the enabled state do not depend on being
        // visible.
        tab().load();
        auto* w = f->find<QWidget>(name);
        QCOMPARE(w->toolTip(), toolTip);
        QCOMPARE(w->isEnabled(), enabled);
        if (auto* button = qobject_cast<QPushButton*>(w)) {
            // Labels with an empty caption, the pictures among them, skip the text check and fall
            // through the last branch as well, since they are no line edits.
            QCOMPARE(button->text(), caption);
        } else if (auto* label = qobject_cast<QLabel*>(w); label && !caption.isEmpty()) {
            QCOMPARE(label->text(), caption);
        } else if (auto* edit = qobject_cast<QLineEdit*>(w)) {
            QCOMPARE(edit->text(), caption);
        }
        if (name == u"txtfreesets"_s) {
            QVERIFY(tab().txtfreesets()->isReadOnly());
        }
        // The pictures never take the focus from the message box.
        if (name.startsWith(u"img"_s)) {
            QCOMPARE(w->focusPolicy(), Qt::NoFocus);
            QVERIFY(!qobject_cast<QLabel*>(w)->pixmap().isNull());
        }
    }

    // Each code in its colour, and readable on its ground: text that would not
    // stand out (black, blue) carries an outline that does.
    void colourCodes_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QColor>("colour");
        QTest::newRow("Label31") << u"Label31"_s << u"Colour Codes>"_s << QColor(255, 255, 255);
        // The position in the list is the digit of the code: ^0 is black, ^1 red and ^7 white.
        const QList<QColor> colours = {Qt::black, Qt::red,  Qt::green,   Qt::yellow,
                                       Qt::blue,  Qt::cyan, Qt::magenta, Qt::white};
        for (int code = 0; code < 8; ++code) {
            // The names run two ahead of the codes: code 0 is Label32 and code 7 is Label39,
            // following the white heading Label31.
            const QString name = u"Label3"_s + QString::number(code + 2);
            QTest::newRow(qPrintable(name))
                << name << u"^"_s + QString::number(code) << colours.at(code);
        }
    }
    void colourCodes()
    {
        QFETCH(QString, name);
        QFETCH(QString, text);
        QFETCH(QColor, colour);
        tab().show();
        QVERIFY(QTest::qWaitForWindowExposed(&tab()));
        auto* label = f->find<ColourCodeLabel>(name);
        QCOMPARE(label->text(), text);
        QCOMPARE(label->colour(), colour);

        auto* ground = f->find<QWidget>(u"frmcolours"_s);
        // Without filling its own background the frame would not paint the palette colour checked
        // next, and the contrast would be measured against the wrong ground.
        QVERIFY(ground->autoFillBackground());
        QCOMPARE(ground->palette().color(QPalette::Window), GameColours::background());
        // The geometry is relative to the label's parent, so the cut-out fits as long as the label
        // sits directly in this frame. Grabbing the frame brings the ground into the picture along
        // with the text.
        const QImage drawn = ground->grab(label->geometry()).toImage();
        int readable = 0;
        int ofItsColour = 0;
        for (int y = 0; y < drawn.height(); ++y) {
            for (int x = 0; x < drawn.width(); ++x) {
                const QColor pixel = drawn.pixelColor(x, y);
                // The comparison adds 1 or 0. Pixels of the outline count here as well, which is
                // how black or blue text can pass.
                readable += GameColours::contrast(pixel, GameColours::background()) >= 3.0;
                // An exact match, so blended pixels at the edges of the letters are left out. This
                // count proves that the letters keep their own colour and were not simply
                // recoloured to be readable.
                ofItsColour += pixel.rgb() == colour.rgb();
            }
        }
        // With contrast counted over the whole label, a few pixels are enough to tell drawn text
        // from bare ground, whatever the font.
        QVERIFY2(readable >= 12, qPrintable(u"%1 readable pixels"_s.arg(readable)));
        QVERIFY2(ofItsColour >= 4, qPrintable(u"%1 pixels of its colour"_s.arg(ofItsColour)));
    }

    // What the settings file gives back whole: the boxes take no more.
    void boxesRefuseLongerText_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("limit");
        QTest::newRow("set name") << u"commessset"_s << 199;
        QTest::newRow("message") << u"txtmess"_s << 199;
    }
    void boxesRefuseLongerText()
    {
        QFETCH(QString, name);
        QFETCH(int, limit);
        loadAndShow(kTwoSets);
        QWidget* box = f->find<QWidget>(name);
        QLineEdit* edit =
            qobject_cast<QComboBox*>(box) ? setBox()->lineEdit() : qobject_cast<QLineEdit*>(box);
        // The limit is read from the line edit, for the set box the one inside the combo box.
        QCOMPARE(edit->maxLength(), limit);
        // Types 219 characters for a limit of 199; the last 20 key presses must have no effect.
        typeInto(box, QString(limit + 20, u'x'), true);
        QCOMPARE(edit->text().size(), limit);
        // Text set by code is cut too: 200 characters become 199.
        edit->setText(QString(limit + 1, u'y'));
        QCOMPARE(edit->text().size(), limit);
    }

    // The editor as the user works it. The file holds A (a1 a2 a3) and B (b1),
    // A is shown; `boxes` are the boxes and their answers, in order.
    void editor_data()
    {
        // The ini, steps and boxes columns are the input; the columns from sets to focus describe
        // the tab after the last step. A selected value of -1 means that no row is selected, and
        // pending stands for changes not yet saved.
        QTest::addColumn<QByteArray>("ini");
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QStringList>("boxes");
        QTest::addColumn<QStringList>("sets");
        QTest::addColumn<QString>("setText");
        QTest::addColumn<QStringList>("messages");
        QTest::addColumn<int>("selected");
        QTest::addColumn<QString>("editor");
        QTest::addColumn<bool>("pending");
        QTest::addColumn<QString>("focus"); // empty: not looked at
        const QStringList ab = {u"A"_s, u"B"_s};
        const QStringList a = {u"a1"_s, u"a2"_s, u"a3"_s};

        // The file closes its sets with an empty mess entry, mess3 in A and mess1 in B, which is
        // not shown as a message.
        QTest::newRow("loaded: the first set shown")
            << kTwoSets << QStringList() << QStringList() << ab << u"A"_s << a << -1 << QString()
            << false << QString();
        // Choosing a set is no change, so nothing is pending, and the focus moves on to the
        // message box.
        QTest::newRow("an existing name selects its set")
            << kTwoSets << QStringList{u"set B"_s, u"tab"_s} << QStringList() << ab << u"B"_s
            << QStringList{u"b1"_s} << -1 << QString() << false << u"txtmess"_s;
        // Set names are case-sensitive: b does not match B, so after the question a third, empty
        // set is added and shown.
        QTest::newRow("the name in other letters is a new set")
            << kTwoSets << QStringList{u"set b"_s, u"tab"_s} << QStringList{u"New Message Set=Ok"_s}
            << QStringList{u"A"_s, u"B"_s, u"b"_s} << u"b"_s << QStringList() << -1 << QString()
            << true << u"txtmess"_s;
        // After Cancel the box reads New while the messages of A stay listed and no set is added.
        // Typing the same name a second time and leaving brings the question back.
        QTest::newRow("Cancel keeps the name typed; leaving again asks again")
            << kTwoSets << QStringList{u"set New"_s, u"tab"_s, u"set New"_s, u"tab"_s}
            << QStringList{u"New Message Set=Cancel"_s, u"New Message Set=Cancel"_s} << ab
            << u"New"_s << a << -1 << QString() << false << QString();
        // The ten slots are taken, so the name is refused with a notice. It stays in the box, and
        // the messages of S0 remain listed.
        QTest::newRow("eleventh set refused")
            << tenSets() << QStringList{u"set Eleven"_s, u"tab"_s}
            << QStringList{u"No Free Slots=Ok"_s}
            << QStringList{u"S0"_s, u"S1"_s, u"S2"_s, u"S3"_s, u"S4"_s,
                           u"S5"_s, u"S6"_s, u"S7"_s, u"S8"_s, u"S9"_s}
            << u"Eleven"_s << QStringList{u"m"_s} << -1 << QString() << false << QString();
        // The new message becomes the fourth row but is not selected; the emptied box keeps the
        // focus for the next one.
        QTest::newRow("a typed message goes in; the box waits for the next")
            << kTwoSets << QStringList{u"mess hello"_s, u"tab"_s} << QStringList() << ab << u"A"_s
            << (a + QStringList{u"hello"_s}) << -1 << QString() << true << u"txtmess"_s;
        // Works because the focus came back after the first message, so the second is typed
        // without touching the mouse.
        QTest::newRow("two messages in a row")
            << kTwoSets << QStringList{u"mess one"_s, u"tab"_s, u"mess two"_s, u"tab"_s}
            << QStringList() << ab << u"A"_s << (a + QStringList{u"one"_s, u"two"_s}) << -1
            << QString() << true << u"txtmess"_s;
        // The text left behind equals the old one, so there is no pending change, and this time
        // the focus goes on to the list.
        QTest::newRow("opened and left untouched: nothing changes")
            << kTwoSets << QStringList{u"dbl 1"_s, u"tab"_s} << QStringList() << ab << u"A"_s << a
            << 1 << QString() << false << u"lstmess"_s;
        // Row 1 changes from a2 to a2X and stays selected. A message typed without opening a row
        // would have been added as a fourth.
        QTest::newRow("opened, changed and left: replaced in place")
            << kTwoSets << QStringList{u"dbl 1"_s, u"mess X"_s, u"tab"_s} << QStringList() << ab
            << u"A"_s << QStringList{u"a1"_s, u"a2X"_s, u"a3"_s} << 1 << QString() << true
            << u"lstmess"_s;
        // Both ends of the list stop the move without marking a change, and the row clicked last
        // stays selected.
        QTest::newRow("up on the first, down on the last: nothing")
            << kTwoSets << QStringList{u"click 0"_s, u"up"_s, u"click 2"_s, u"down"_s}
            << QStringList() << ab << u"A"_s << a << 2 << QString() << false << u"lstmess"_s;
        // a1 goes from row 0 to 1 to 2, giving a2 a1 a3 and then a2 a3 a1. The second click moves
        // the same message because the selection went with it.
        QTest::newRow("the selection follows a move")
            << kTwoSets << QStringList{u"click 0"_s, u"down"_s, u"down"_s} << QStringList() << ab
            << u"A"_s << QStringList{u"a2"_s, u"a3"_s, u"a1"_s} << 2 << QString() << true
            << QString();
        // No neighbour is selected after a removal, so a second click on the picture would not
        // remove another message.
        QTest::newRow("remove") << kTwoSets << QStringList{u"click 0"_s, u"del"_s} << QStringList()
                                << ab << u"A"_s << QStringList{u"a2"_s, u"a3"_s} << -1 << QString()
                                << true << QString();
        // Text left in the box would go in as a new message on leaving it, and the removed a2
        // would come back.
        QTest::newRow("removing the message open for editing empties the box")
            << kTwoSets << QStringList{u"dbl 1"_s, u"del"_s} << QStringList() << ab << u"A"_s
            << QStringList{u"a1"_s, u"a3"_s} << -1 << QString() << true << u"txtmess"_s;
        // a2 is opened in row 1 and moved to row 0. The edit must land there as a2Y; written to
        // the old row it would overwrite a1.
        QTest::newRow("moving the message open for editing: the edit follows it")
            << kTwoSets << QStringList{u"dbl 1"_s, u"up"_s, u"mess Y"_s, u"tab"_s} << QStringList()
            << ab << u"A"_s << QStringList{u"a2Y"_s, u"a1"_s, u"a3"_s} << 0 << QString() << true
            << QString();
        QTest::newRow("pictures with nothing selected do nothing")
            << kTwoSets << QStringList{u"up"_s, u"down"_s, u"del"_s} << QStringList() << ab
            << u"A"_s << a << -1 << QString() << false << QString();
        // C takes the second place and A is shown, not the neighbour of the deleted set. The file
        // still holds three sets, hence the pending state.
        QTest::newRow("delete the second of three: the first shown")
            << threeSets() << QStringList{u"set B"_s, u"tab"_s, u"press cmdsetdel"_s}
            << QStringList{u"Confirm Delete=Ok"_s} << QStringList{u"A"_s, u"C"_s} << u"A"_s << a
            << -1 << QString() << true << QString();
        QTest::newRow("delete cancelled") << kTwoSets << QStringList{u"press cmdsetdel"_s}
                                          << QStringList{u"Confirm Delete=Cancel"_s} << ab << u"A"_s
                                          << a << -1 << QString() << false << QString();
        // The added set N and its message are both gone. A and B are in the box again, but neither
        // is chosen, so name and list are empty.
        QTest::newRow("discard: back to the saved sets, none shown")
            << kTwoSets
            << QStringList{u"set N"_s, u"tab"_s, u"mess x"_s, u"tab"_s, u"press cmdsetdis"_s}
            << QStringList{u"New Message Set=Ok"_s, u"Discard changes=Yes"_s,
                           u"Discarded changes=Ok"_s}
            << ab << QString() << QStringList() << -1 << QString() << false << QString();
        // The typed message stays in the list and can still be saved.
        QTest::newRow("discard answered No")
            << kTwoSets << QStringList{u"mess x"_s, u"tab"_s, u"press cmdsetdis"_s}
            << QStringList{u"Discard changes=No"_s} << ab << u"A"_s << (a + QStringList{u"x"_s})
            << -1 << QString() << true << QString();
        // Cancel in the save question is not the end of it: the question about discarding follows,
        // and Yes throws the message away.
        QTest::newRow("Cancel in Save, then Yes: discarded")
            << kTwoSets << QStringList{u"mess x"_s, u"tab"_s, u"press cmdsetsave"_s}
            << QStringList{u"Save Changes=Cancel"_s, u"Discard changes=Yes"_s,
                           u"Discarded changes=Ok"_s}
            << ab << QString() << QStringList() << -1 << QString() << false << QString();
        // The second message is still in the box when the button is pressed. Losing the focus puts
        // it into the list before the save, so nothing is left pending.
        QTest::newRow("a message typed and Save pressed: it goes in and is saved")
            << kTwoSets
            << QStringList{u"mess one"_s, u"tab"_s, u"mess last"_s, u"press cmdsetsave"_s}
            << QStringList{u"Save Changes=Ok"_s} << ab << u"A"_s
            << (a + QStringList{u"one"_s, u"last"_s}) << -1 << QString() << false << QString();
        // The step without text just puts the focus into the empty box, so the second Tab moves on
        // to the list. The list then has the focus but no selected row, and the delete picture
        // finds nothing to remove.
        QTest::newRow("Tab into the list selects nothing")
            << kTwoSets << QStringList{u"mess x"_s, u"tab"_s, u"mess"_s, u"tab"_s, u"del"_s}
            << QStringList() << ab << u"A"_s << (a + QStringList{u"x"_s}) << -1 << QString() << true
            << u"lstmess"_s;
    }
    void editor()
    {
        QFETCH(QByteArray, ini);
        QFETCH(QStringList, steps);
        QFETCH(QStringList, boxes);
        QFETCH(QStringList, sets);
        QFETCH(QString, setText);
        QFETCH(QStringList, messages);
        QFETCH(int, selected);
        QFETCH(QString, editor);
        QFETCH(bool, pending);
        QFETCH(QString, focus);

        loadAndShow(ini);
        QStringList titles;
        // as_const keeps the loop from detaching the shared list.
        for (const QString& box : std::as_const(boxes)) {
            // An entry reads "title=answer", for example "Confirm Delete=Cancel".
            const QString title = box.section(u'=', 0, 0);
            f->dialogs.expect(title, answerNamed(box.section(u'=', 1)));
            titles.append(title);
        }
        for (const QString& step : std::as_const(steps)) {
            run(step);
        }
        // Comparing the whole list checks the order of the boxes and that those announced did
        // appear.
        QCOMPARE(f->dialogs.titles(), titles);
        QCOMPARE(items(setBox()), sets);
        QCOMPARE(setBox()->currentText(), setText);
        QCOMPARE(items(list()), messages);
        // The current row alone would mislead: a list can have a current item that is not
        // selected, and that counts as -1 here.
        QCOMPARE(list()->currentRow() >= 0 && list()->item(list()->currentRow())->isSelected()
                     ? list()->currentRow()
                     : -1,
                 selected);
        QCOMPARE(tab().txtmess()->text(), editor);
        QCOMPARE(tab().cmdsetsave()->isEnabled(), pending);
        QCOMPARE(tab().cmdsetdis()->isEnabled(), pending);
        // Ten slots less the sets in the box: 8 for two sets, 0 for ten. Sets not yet saved take
        // up a slot too.
        QCOMPARE(tab().txtfreesets()->text(), QString::number(10 - int(sets.size())));
        // The focus may move after the event that caused it, so it is waited for instead of being
        // read once.
        if (!focus.isEmpty()) {
            QTRY_COMPARE(focusName(), focus);
        }
        // What is shown is what the model holds.
        QCOMPARE(tab().sets().shownMessages(), messages);
        QCOMPARE(tab().sets().pending(), pending);
    }

    void deleteLogsAndSaveWritesPacked()
    {
        loadAndShow(threeSets());
        f->dialogs.expect(u"Confirm Delete"_s);
        f->dialogs.expect(u"Save Changes"_s);
        run(u"set B"_s);
        run(u"tab"_s);
        run(u"press cmdsetdel"_s);
        // Logged by the deletion itself, before anything is saved.
        QCOMPARE(f->outputs.log, QStringList{u"Set named B removed."_s});
        run(u"press cmdsetsave"_s);
        const QByteArray ini = readIni();
        // C was in slot 2 and is written to slot 1, which B left free.
        QVERIFY2(ini.contains("[set0]\nname=A\n") && ini.contains("[set1]\nname=C\n"),
                 ini.constData());
        // The unused slots 2 to 9 are written with an empty name. Without that the old entry of C
        // in slot 2 could be read again at the next load.
        for (int n = 2; n < 10; ++n) {
            QVERIFY2(ini.contains("[set" + QByteArray::number(n) + "]\nname=\n"), ini.constData());
        }
        QVERIFY(!tab().cmdsetsave()->isEnabled());
        // Two sets remain, so eight of the ten slots are free.
        QCOMPARE(tab().txtfreesets()->text(), u"8"_s);
    }

    void failedSaveKeepsTheChangesPending()
    {
        loadAndShow(kTwoSets);
        // A change has to be pending first, or the save button would be disabled.
        run(u"mess unsaved"_s);
        run(u"tab"_s);
        // A folder where the settings file was: the save cannot replace it.
        QVERIFY(QFile::remove(f->filePath(u"tallowmere.ini"_s)));
        QVERIFY(QDir(f->work.path()).mkdir(u"tallowmere.ini"_s));
        f->dialogs.expect(u"Save Changes"_s);
        // The question comes first and the failure is reported after it has been answered.
        f->dialogs.expect(u"Failed to write INI"_s);
        run(u"press cmdsetsave"_s);
        // The failed save must leave the folder as it was.
        QVERIFY(QFileInfo(f->filePath(u"tallowmere.ini"_s)).isDir());
        // Still pending: the user can try again once the file can be written.
        QVERIFY(tab().cmdsetsave()->isEnabled());
        QVERIFY(tab().cmdsetdis()->isEnabled());
        // The model's saved copy still holds the three old messages, while the list shows the new
        // one as well.
        QCOMPARE(tab().sets().savedSlot(0).messages, (QStringList{u"a1"_s, u"a2"_s, u"a3"_s}));
        QCOMPARE(items(list()).constLast(), u"unsaved"_s);
        QVERIFY(f->outputs.progressText.isEmpty());

        // rmdir removes an empty folder only, so this also shows that the failed save left nothing
        // inside it.
        QVERIFY(QDir(f->work.path()).rmdir(u"tallowmere.ini"_s));
        f->dialogs.expect(u"Save Changes"_s);
        run(u"press cmdsetsave"_s);
        QVERIFY(!tab().cmdsetsave()->isEnabled());
        // The old messages are mess0 to mess2, so the new one is stored as mess3.
        QVERIFY(readIni().contains("mess3=unsaved"));
    }

    // The interval box checks what it holds when it is left, and keeps the
    // focus when it refuses.
    void intervalBox_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("box"); // the "Invalid Entry" text; empty: none
        QTest::addColumn<int>("interval");
        // Two texts: this one for what is not a number, the next for a number outside the limits.
        const QString numbers = u"Value between 1 and 10 only please"_s;
        const QString range = u"Value between 1 and 10 minutes"_s;
        QTest::newRow("5") << u"5"_s << QString() << 5;
        QTest::newRow("10") << u"10"_s << QString() << 10;
        // Halfway values go to the even neighbour, so 2.5 becomes 2 and not 3.
        QTest::newRow("2.5 halves to even") << u"2.5"_s << QString() << 2;
        // A refused entry leaves the cycler at its default of 3 minutes, here and in the rows
        // below.
        QTest::newRow("abc") << u"abc"_s << numbers << 3;
        QTest::newRow("empty") << QString() << numbers << 3;
        QTest::newRow("0") << u"0"_s << range << 3;
        QTest::newRow("11") << u"11"_s << range << 3;
        // A number too large for 16 bits is still a number: it gets the range text, not the one
        // for letters.
        QTest::newRow("past 16 bits") << u"70000"_s << range << 3;
    }
    void intervalBox()
    {
        QFETCH(QString, typed);
        QFETCH(QString, box);
        QFETCH(int, interval);
        loadAndShow(kTwoSets);
        if (!box.isEmpty()) {
            f->dialogs.expect(u"Invalid Entry"_s);
        }
        typeInto(tab().txtinterval(), typed, true);
        // Leaving the box is what starts the check; typing alone does not.
        tab().cmdmessstart()->setFocus(Qt::TabFocusReason);
        QCoreApplication::processEvents();
        QCOMPARE(tab().cycler().interval(), interval);
        if (box.isEmpty()) {
            QVERIFY(f->dialogs.boxes().isEmpty());
            QCOMPARE(focusName(), u"cmdmessstart"_s);
            // The count of minutes stands at the beginning once an interval has been accepted.
            QCOMPARE(tab().cycler().MinuteCount(), 0);
        } else {
            QCOMPARE(f->dialogs.boxes().constFirst().text, box);
            QCOMPARE(f->dialogs.boxes().constFirst().icon, DialogService::Icon::Information);
            // The box takes the focus back with a delay, after the event that moved it away.
            QTRY_COMPARE(focusName(), u"txtinterval"_s);
        }
    }

    // Passing through the box with Tab, without typing, must not bring up a message or change the
    // value.
    void intervalBoxUntouchedIsNotChecked()
    {
        loadAndShow(kTwoSets);
        tab().txtinterval()->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(tab().txtinterval()->hasFocus());
        tab().cmdmessstart()->setFocus(Qt::TabFocusReason);
        QCoreApplication::processEvents();
        QVERIFY(f->dialogs.boxes().isEmpty());
        QCOMPARE(tab().txtinterval()->text(), u"3"_s);
    }

    // Start and Stop as the buttons show them.
    void startAndStopButtons_data()
    {
        QTest::addColumn<bool>("connected");
        QTest::addColumn<bool>("pending");
        QTest::addColumn<QStringList>("boxes");
        QTest::addColumn<bool>("running");
        QTest::newRow("starts") << true << false << QStringList{u"Start Message Cycler=Ok"_s}
                                << true;
        QTest::newRow("question cancelled")
            << true << false << QStringList{u"Start Message Cycler=Cancel"_s} << false;
        // The missing connection is reported in place of the question, so the cycle cannot be
        // started by accepting the box.
        QTest::newRow("not connected")
            << false << false << QStringList{u"Not Connected=Ok"_s} << false;
        // Unsaved changes block the start even with a connection.
        QTest::newRow("changes pending")
            << true << true << QStringList{u"Pending Save Sets=Ok"_s} << false;
    }
    void startAndStopButtons()
    {
        QFETCH(bool, connected);
        QFETCH(bool, pending);
        QFETCH(QStringList, boxes);
        QFETCH(bool, running);
        loadAndShow(kTwoSets);
        if (connected) {
            f->connectToServer();
        }
        // A real edit makes the state pending, as it would for the user.
        if (pending) {
            run(u"mess x"_s);
            run(u"tab"_s);
        }
        for (const QString& box : std::as_const(boxes)) {
            f->dialogs.expect(box.section(u'=', 0, 0), answerNamed(box.section(u'=', 1)));
        }
        run(u"press cmdmessstart"_s);
        QCOMPARE(tab().cycler().running(), running);
        // The two buttons are opposites: the one that can act is enabled.
        QCOMPARE(tab().cmdmessstart()->isEnabled(), !running);
        QCOMPARE(tab().cmdmessstop()->isEnabled(), running);
        // Stopping asks nothing, so no box is announced for it.
        if (running) {
            run(u"press cmdmessstop"_s);
            QVERIFY(!tab().cycler().running());
            QVERIFY(tab().cmdmessstart()->isEnabled());
            QVERIFY(!tab().cmdmessstop()->isEnabled());
        }
        // Start sends no broadcast by itself; the first has to wait for the interval to pass.
        QVERIFY(said().isEmpty());
    }

    // The cycle on the timer: the interval typed into its box, Start pressed,
    // the broadcasts reach the server in turn with the placeholders filled in.
    void cycleBroadcastsOnTheClock()
    {
        // The question for the server name gets a listing with its value, from which %SN% is
        // filled; other commands get an answer without text.
        f->server.setHandler([](const QByteArray& r) {
            const QByteArray c = UdpResponder::command(r);
            QByteArray text;
            if (c == "dvarlist sv_hostname") {
                text = "      A sv_hostname \"Practice\"\n\n1043 total dvars\n";
            }
            return QList<QByteArray>{UdpResponder::print(text)};
        });
        // One placeholder is in lower case and one in upper case; both have to be filled in.
        loadAndShow("[set0]\nname=A\nmess0=at %ip%\nmess1=on %SN%\nmess2=\n");
        f->connectToServer();
        // The shortest interval allowed, to keep the real waiting time low.
        typeInto(tab().txtinterval(), u"1"_s, true);
        f->dialogs.expect(u"Start Message Cycler"_s);
        run(u"press cmdmessstart"_s);
        QVERIFY(tab().cycler().running());
        // A clock minute is three seconds here.
        QTRY_COMPARE_WITH_TIMEOUT(said().size(), 2, 15000);
        // The port is known only at run time, so the expected text is put together from it.
        const QString address = u"127.0.0.1:"_s + QString::number(f->server.port());
        QCOMPARE(said(), (QStringList{u"at "_s + address, u"on Practice"_s}));
        // The read of the server name shows in the pane like any answer.
        QVERIFY(f->outputs.pane.contains(u"sv_hostname \"Practice\""_s));
        run(u"press cmdmessstop"_s);
        // The last broadcast's operation may still wait for its answer.
        f->settle();
    }

    // A server that stops answering while the cycle runs: the broadcast's "No
    // response" box is open when the player refresh, say, gets no answer
    // either; no second box comes on top of the first.
    void oneNoResponseBoxAtATime()
    {
        // Requests are accepted but never answered, so each send runs into its time limit.
        f->server.setHandler([](const QByteArray&) { return QList<QByteArray>(); });
        loadAndShow(kTwoSets);
        f->connectToServer();
        f->dialogs.expect(u"Start Message Cycler"_s);
        run(u"press cmdmessstart"_s);
        f->dialogs.allow(u"No response"_s);
        // A value set beforehand, so that a nested request that did not run fails the comparison
        // below.
        int nestedOutcome = -1;
        bool sent = false;
        // Called while a box is open, which is the moment at which a second failure has to occur.
        f->dialogs.setWhileOpen([&](const ScriptedDialogs::Box& box) {
            // The flag limits this to one nested request, even if another such box opens.
            if (box.title == u"No response"_s && !sent) {
                sent = true;
                // Another operation while the box is open: its own "No
                // response" would be the same box.
                bool ended = false;
                // The coroutine writes to local variables by reference, so this block waits below
                // for it to end before they go out of scope.
                f->link.exchange().request(u"status"_s, u"Status"_s, [&]() -> QCoro::Task<void> {
                    nestedOutcome = int((co_await f->link.sendinfo(u"status"_s, true)).outcome);
                    ended = true;
                });
                // The generous limit is there because the nested send has to go through its own
                // waits for an answer. The exchange must be free again as well.
                QTRY_VERIFY_WITH_TIMEOUT(ended && !f->link.exchange().runningNow(), 60000);
            }
        });
        // The tick reports its own missing answer, whatever happened while its box was open.
        QCOMPARE(tickNow(), MessageCycler::Tick::NoAnswer);
        // The callback refers to local variables of this test, so it must not remain in place
        // after them.
        f->dialogs.setWhileOpen(nullptr);
        // The nested send did fail, so the missing second box means it was held back and not that
        // there was nothing to report.
        QCOMPARE(nestedOutcome, int(RconLink::Outcome::NoAnswer));
        QCOMPARE(f->dialogs.titles(), (QStringList{u"Start Message Cycler"_s, u"No response"_s}));
        // Shows that the boxes came one after another and did not lie on top of each other.
        QCOMPARE(f->dialogs.mostOpen(), 1);
        // Once it is closed, the next send without an answer says so again.
        f->dialogs.expect(u"No response"_s);
        const auto again =
            OnLine::run(f->link, [this] { return f->link.sendinfo(u"status"_s, true); });
        // Checked before the result is read, since the run may end without one.
        QVERIFY(again);
        QCOMPARE(again->outcome, RconLink::Outcome::NoAnswer);
        run(u"press cmdmessstop"_s);
    }

    void saveWhileRunningStopsTheCycler()
    {
        loadAndShow(kTwoSets);
        f->connectToServer();
        f->dialogs.expect(u"Start Message Cycler"_s);
        run(u"press cmdmessstart"_s);
        QVERIFY(tab().cycler().running());
        // Editing is allowed while the cycle runs; it is the save that stops it.
        run(u"mess new"_s);
        run(u"tab"_s);
        f->dialogs.expect(u"Save Changes"_s);
        run(u"press cmdsetsave"_s);
        QVERIFY(!tab().cycler().running());
        // The timer is checked apart from the running state, since a timer left active would go on
        // ticking.
        QVERIFY(!tab().cycler().tmrmessage().isActive());
        QVERIFY(tab().cmdmessstart()->isEnabled());
        QVERIFY(!tab().cmdmessstop()->isEnabled());
        // The notice is the first progress entry, so it came before anything the save reported.
        QCOMPARE(f->outputs.progress.constFirst().first,
                 u"Stopping the active message Cycle to sync changes"_s);
        QCOMPARE(f->outputs.progress.constFirst().second, ProgressMode::Replace);
        // The notice was cleared again by the end of the save.
        QVERIFY(f->outputs.progressText.isEmpty());
        // The save went through after the stop, so nothing is pending.
        QVERIFY(!tab().cmdsetsave()->isEnabled());
    }

    void disconnectStopsTheCycler()
    {
        loadAndShow(kTwoSets);
        f->connectToServer();
        f->dialogs.expect(u"Start Message Cycler"_s);
        run(u"press cmdmessstart"_s);
        QVERIFY(tab().cycler().running());
        // No button is pressed: losing the connection has to stop the cycle and set both buttons
        // back, so that Start can be used after reconnecting.
        f->disconnect();
        QVERIFY(!tab().cycler().running());
        QVERIFY(tab().cmdmessstart()->isEnabled());
        QVERIFY(!tab().cmdmessstop()->isEnabled());
    }
};

// The widgets need the QApplication this macro sets up, and the moc file below completes the
// Q_OBJECT class declared here.
QTEST_MAIN(TestMessagesTab)
#include "tst_messages.moc"
