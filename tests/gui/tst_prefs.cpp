// The preferences window over the settings file of the working folder.
#include "gui/WindowFixture.h"
#include "ui/toolkit/PasswordBox.h"
#include "ui/toolkit/TaggedCheckBox.h"
#include "ui/toolkit/TaggedTextBox.h"
#include "ui/windows/PrefsWindow.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QSlider>
#include <QSpinBox>
#include <QTemporaryDir>

using namespace Qt::StringLiterals;

using Answer = DialogService::Answer;
using Icon = DialogService::Icon;

// Drives the preferences window through its controls and checks what reaches the settings file and
// the options in memory. A test usually writes the file, calls start() to load it into a new main
// window, opens the preferences, and queues the expected message boxes before the click that
// raises them. The file and key folders outlast start(), so a second call acts as a restart of the
// program. Tests end, and precede a restart, with finish(), because each fixture keeps its own
// record of boxes.
class TestPrefs : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    // Shared by the runs of one test, as the user's key folder is.
    std::unique_ptr<QTemporaryDir> m_keys;
    // Replaced by each start(), so control pointers taken from an earlier window are dead
    // afterwards and must be looked up again.
    std::unique_ptr<WindowFixture> f;

    QString iniPath() const { return m_dir->filePath(u"tallowmere.ini"_s); }
    // Replaces the whole file. It is opened without text mode, so line ends reach the disk exactly
    // as given and tests can compare bytes. Call it before start(), which is when the file is
    // read.
    void writeIni(const QByteArray& text) const
    {
        QFile file(iniPath());
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text);
    }
    // A file that can't be opened reads as empty, so a missing file shows up as a failed
    // comparison.
    QByteArray readIni() const
    {
        QFile file(iniPath());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // A main window that has read the settings file (a new program start).
    void start()
    {
        // The new fixture is built before the assignment destroys the old one, so on a restart
        // both exist for a moment; load() runs when just the new one is left.
        f = std::make_unique<WindowFixture>(m_keys->path(), m_dir->path());
        f->window->load();
    }
    // Goes through the menu action as a user does. Opening again yields the same window object, so
    // pointers to its controls stay good across close and reopen until the next start().
    QWidget* openPrefs() const
    {
        f->find<QAction>(u"mpref"_s)->trigger();
        return f->find<QWidget>(u"frmpref"_s);
    }
    // Looked up inside the preferences window: the main window has controls of
    // the same names (cmdexit).
    template <typename T> T* control(const QString& name) const
    {
        T* w = f->find<QWidget>(u"frmpref"_s)->findChild<T*>(name);
        if (!w) {
            // Aborts the run on an unknown name, so callers can use the result without a null
            // check.
            qFatal("no preferences control named %s", qPrintable(name));
        }
        return w;
    }
    TaggedCheckBox* box(const QString& name) const { return control<TaggedCheckBox>(name); }
    TaggedTextBox* text(const QString& name) const { return control<TaggedTextBox>(name); }
    // Queues the answers to both boxes before the click: the question first, then the box that
    // reports the outcome. Tests of a failed or refused save pass that second box's title instead
    // of "Saved".
    void save(const QString& lastTitle = u"Saved"_s)
    {
        f->dialogs.expect(u"Save Changes"_s);
        f->dialogs.expect(lastTitle);
        control<QPushButton>(u"cmdsave"_s)->click();
    }
    // The two checks cover opposite mistakes: a box that was expected but didn't come, and one
    // that came unannounced. cleanup() makes neither check, so a test that leaves this out loses
    // both.
    void finish() const
    {
        QCOMPARE(f->dialogs.pending(), 0);
        f->verifyNoUnexpectedBoxes();
    }

private Q_SLOTS:
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        m_keys = std::make_unique<QTemporaryDir>();
    }
    void cleanup()
    {
        // The window goes before the folders it was given are deleted.
        f.reset();
        m_dir.reset();
        m_keys.reset();
    }

    void dependentsFollowTheirBox_data()
    {
        QTest::addColumn<QString>("boxName");
        QTest::addColumn<QStringList>("dependents");
        QTest::newRow("refresh slider") << u"chkautoplayer"_s << QStringList{u"sldautoplayer"_s};
        QTest::newRow("kick slider") << u"chkauto999"_s << QStringList{u"sldauto999"_s};
        QTest::newRow("server fields")
            << u"chkautoconnect"_s << QStringList{u"txtserv"_s, u"txtport"_s, u"txtpass"_s};
        QTest::newRow("message numbers")
            << u"chkautomessages"_s << QStringList{u"txtmesset"_s, u"txtmessint"_s};
    }
    // Escape is the Exit button: it asks, and Cancel keeps the window open.
    void escapeIsExit()
    {
        start();
        QWidget* prefs = openPrefs();
        prefs->show();
        // Keys go to the application's focus widget, which needs an active window; without the
        // wait it could still be null.
        QVERIFY(QTest::qWaitForWindowActive(prefs));
        // Starting from a check box shows that Escape works from inside a control, not just with
        // the focus on the window.
        box(u"moptsr"_s)->setFocus();
        f->dialogs.expect(u"Have you Saved?"_s, DialogService::Answer::Cancel);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QVERIFY(prefs->isVisible());
        f->dialogs.expect(u"Have you Saved?"_s);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QVERIFY(!prefs->isVisible());
        finish();
    }

    void dependentsFollowTheirBox()
    {
        QFETCH(QString, boxName);
        QFETCH(QStringList, dependents);
        // All four owner boxes start unticked, whichever row runs, so the same file serves the
        // whole table.
        writeIni("[options]\nautoqplayer=0\nautokick999=0\nautoconnect=0\nautomessage=0\n");
        start();
        openPrefs();
        TaggedCheckBox* owner = box(boxName);
        // True just when all dependents are in the asked state, so enabled(false) is stricter than
        // !enabled(true). With txtserv off and txtport on, both calls give false.
        const auto enabled = [&](bool on) {
            for (const QString& name : dependents) {
                if (control<QWidget>(name)->isEnabled() != on) {
                    return false;
                }
            }
            return true;
        };
        QVERIFY(enabled(false));
        // Applies to the two slider rows; for the text field rows the cast gives null. A disabled
        // slider must ignore the arrow key and keep its value.
        if (auto* slider = qobject_cast<QSlider*>(control<QWidget>(dependents.first()))) {
            const int before = slider->value();
            QTest::keyClick(slider, Qt::Key_Right);
            QCOMPARE(slider->value(), before);
        }
        owner->click();
        QVERIFY(enabled(true));
        owner->click();
        QVERIFY(enabled(false));
        // Sets the value from code, as opposed to the clicks above: the dependents must follow
        // either way.
        owner->setValue(1);
        QVERIFY(enabled(true));
        owner->setValue(2); // greyed is not ticked
        QVERIFY(enabled(false));

        // The next opening starts from the options, whose box is ticked now.
        f->dialogs.expect(u"Have you Saved?"_s);
        control<QPushButton>(u"cmdexit"_s)->click();
        // Changes the options in memory without touching the file, so the ticks seen next come
        // from there. All four are set so that it fits every row.
        f->state().changeOptions([](Options& o) {
            o.autoqplayer = o.autokick999 = o.autoconnect = o.automessage = true;
        });
        openPrefs();
        QCOMPARE(owner->value(), 1);
        QVERIFY(enabled(true));
        finish();
    }

    void openingShowsTheCurrentOptions()
    {
        // The values mix on and off. The port is left empty to see that an empty field isn't
        // flagged as changed, and the message numbers are given although their box is off.
        writeIni("[options]\nsavercon=0\nsavemessages=1\nclearrconnew=0\nclearmessnew=1\n"
                 "removeid=0\nusequery=1\nautoqplayer=1\nautoqplayerint=25\nautokick999=1\n"
                 "autokick999int=5\nautoconnect=1\nautoconnectserv=10.0.0.9\nautoconnectport=\n"
                 "autoconnectrcon=pw\nautomessage=0\nmessageset=2\nmessagetime=7\n");
        start();
        QWidget* prefs = openPrefs();
        QVERIFY(prefs->isVisible());
        // The window has the main window as its parent yet is a separate window, and being
        // non-modal it leaves the main window usable.
        QVERIFY(prefs->isWindow());
        QCOMPARE(prefs->parentWidget(), f->window.get());
        QCOMPARE(prefs->windowModality(), Qt::NonModal);
        QCOMPARE(prefs->windowTitle(), u"Tallowmere - Preferences"_s);

        // Box names with their expected values, in the order of the keys in the file above.
        const QList<QPair<QString, int>> ticks = {
            {u"moptsr"_s, 0},         {u"moptsm"_s, 1},     {u"chkclearRnews"_s, 0},
            {u"chkclearMnews"_s, 1},  {u"moptrc"_s, 0},     {u"moptqp"_s, 1},
            {u"chkautoplayer"_s, 1},  {u"chkauto999"_s, 1}, {u"chkautoconnect"_s, 1},
            {u"chkautomessages"_s, 0}};
        for (const auto& [name, value] : ticks) {
            QCOMPARE(box(name)->value(), value);
            // Only a ticked box was changed by the filling.
            QCOMPARE(box(name)->dataChanged(), value == 1);
        }
        QCOMPARE(control<QSlider>(u"sldautoplayer"_s)->value(), 25);
        QCOMPARE(control<QLabel>(u"lblautoplayerint"_s)->text(), u"25"_s);
        QCOMPARE(control<QSlider>(u"sldauto999"_s)->value(), 5);
        QCOMPARE(control<QLabel>(u"lblauto999int"_s)->text(), u"5"_s);
        QCOMPARE(text(u"txtserv"_s)->text(), u"10.0.0.9"_s);
        QVERIFY(text(u"txtserv"_s)->dataChanged());
        QCOMPARE(text(u"txtport"_s)->text(), QString());
        QVERIFY(!text(u"txtport"_s)->dataChanged());
        QCOMPARE(control<PasswordBox>(u"txtpass"_s)->text(), u"pw"_s);
        QCOMPARE(text(u"txtmesset"_s)->text(), u"2"_s);
        QCOMPARE(text(u"txtmessint"_s)->text(), u"7"_s);
        // The numbers are filled in although automessage=0 leaves the field disabled.
        QVERIFY(!text(u"txtmesset"_s)->isEnabled());

        // Nothing is cut at the window's own size.
        for (QWidget* w : prefs->findChildren<QWidget*>()) {
            // Limited to buttons and labels, whose text is lost when they are narrower than their
            // size hint.
            if (qobject_cast<QAbstractButton*>(w) || qobject_cast<QLabel*>(w)) {
                QVERIFY2(w->width() >= w->sizeHint().width(), qPrintable(w->objectName()));
            }
        }

        // Choosing the menu again while it is open keeps what is typed.
        box(u"moptsr"_s)->click();
        // The click took the box from 0 to 1; had the second opening filled the window again, it
        // would be back at the 0 from the file.
        QCOMPARE(openPrefs(), prefs);
        QCOMPARE(box(u"moptsr"_s)->value(), 1);

        // After Exit, the next opening shows the options again, with fresh flags.
        f->dialogs.expect(u"Have you Saved?"_s);
        control<QPushButton>(u"cmdexit"_s)->click();
        QVERIFY(!prefs->isVisible());
        openPrefs();
        QCOMPARE(box(u"moptsr"_s)->value(), 0);
        QVERIFY(!box(u"moptsr"_s)->dataChanged());
        finish();
    }

    void exitAndTitleBarCloseAskFirst()
    {
        const QByteArray ini = "[options]\nautoqplayer=1\nautoqplayerint=15\nautomessage=1\n";
        writeIni(ini);
        start();
        // A copy, not a reference: otherwise the later comparison would set the live options
        // against themselves.
        const Options before = f->state().options();
        QWidget* prefs = openPrefs();
        // One change each to a box, a slider and a text field, so that discarding is tested for
        // all three kinds.
        box(u"moptsr"_s)->click();
        control<QSlider>(u"sldautoplayer"_s)->setValue(30);
        text(u"txtmesset"_s)->setText(u"4"_s);

        f->dialogs.expect(u"Have you Saved?"_s, Answer::Cancel);
        control<QPushButton>(u"cmdexit"_s)->click();
        QVERIFY(prefs->isVisible());
        // Copied because the list of boxes grows below, and the title bar's question is compared
        // with this one.
        const ScriptedDialogs::Box question = f->dialogs.boxes().constLast();
        QCOMPARE(question.text, u"Exit preferences?\r\n\r\nThis will cancel any changes made"
                                u"\r\n\r\nPlease select Save first if any changes"_s);
        QCOMPARE(question.icon, Icon::Information);
        QCOMPARE(question.buttons, DialogService::Buttons::OkCancel);

        // The title bar's close asks the same question.
        f->dialogs.expect(u"Have you Saved?"_s, Answer::Cancel);
        // close() returns false when the window refuses to close, which is how the Cancel answer
        // shows up here.
        QVERIFY(!prefs->close());
        QVERIFY(prefs->isVisible());
        QCOMPARE(f->dialogs.boxes().constLast().text, question.text);

        f->dialogs.expect(u"Have you Saved?"_s, Answer::Ok);
        QVERIFY(prefs->close());
        QVERIFY(!prefs->isVisible());
        QCOMPARE(readIni(), ini);
        QCOMPARE(f->state().options(), before);

        // Opened again because the Ok above came by way of the title bar; the Exit button's Ok
        // must discard the changes too.
        openPrefs();
        f->dialogs.expect(u"Have you Saved?"_s, Answer::Ok);
        control<QPushButton>(u"cmdexit"_s)->click();
        QVERIFY(!prefs->isVisible());
        QCOMPARE(readIni(), ini);
        finish();
    }

    void saveWritesChangedKeysInKeyOrder()
    {
        // savercon=yes reads as on, so the ticked box is written back as "1";
        // usequery=00 reads as off and, unticked, is not written at all.
        writeIni("[options]\nsavercon=yes\nsavemessages=0\nusequery=00\nautoqplayer=0\n"
                 "autokick999=0\nautoconnect=0\nautomessage=0\n[other]\nx=1\n");
        start();
        QWidget* prefs = openPrefs();
        box(u"chkauto999"_s)->click();
        control<QSlider>(u"sldauto999"_s)->setValue(4);
        // The tick has to come before the typing: the server field is disabled until then and
        // would ignore the keys.
        box(u"chkautoconnect"_s)->click();
        QTest::keyClicks(text(u"txtserv"_s), u"10.0.0.9"_s);
        save();
        QVERIFY(!prefs->isVisible());
        // Boxes are kept in the order shown, so index 0 is the question and index 1 the report.
        const ScriptedDialogs::Box question = f->dialogs.boxes().at(0);
        QCOMPARE(question.text, u"Save any changes made"_s);
        QCOMPARE(question.icon, Icon::Question);
        QCOMPARE(question.buttons, DialogService::Buttons::OkCancel);
        const ScriptedDialogs::Box done = f->dialogs.boxes().at(1);
        QCOMPARE(done.text, u"Preferences saved."_s);
        QCOMPARE(done.icon, Icon::Information);

        // Keys new to the file come after the section's last key, in the order
        // they were written.
        QCOMPARE(readIni(), QByteArray("[options]\nsavercon=1\nsavemessages=0\nusequery=00\n"
                                       "autoqplayer=0\nautokick999=1\nautoconnect=1\n"
                                       "automessage=0\nclearrconnew=1\nclearmessnew=1\n"
                                       "removeid=1\nautokick999int=4\n"
                                       "autoconnectserv=10.0.0.9\nmessageset=1\n"
                                       "messagetime=3\n[other]\nx=1\n"));
        const Options& o = f->state().options();
        QVERIFY(o.autokick999);
        QCOMPARE(o.autokick999int, qint16(4));
        QVERIFY(o.autoconnect);
        QCOMPARE(o.autoconnectserv, u"10.0.0.9"_s);
        QVERIFY(!o.autoqplayer);
        finish();
    }

    void saveCancelledWritesNothing()
    {
        const QByteArray ini = "[options]\nsavercon=0\n";
        writeIni(ini);
        start();
        QWidget* prefs = openPrefs();
        // Ticks a box the file has as off, so there is a real change that Cancel must hold back
        // from both the file and the options.
        box(u"moptsr"_s)->click();
        f->dialogs.expect(u"Save Changes"_s, Answer::Cancel);
        control<QPushButton>(u"cmdsave"_s)->click();
        QVERIFY(prefs->isVisible());
        QCOMPARE(readIni(), ini);
        QVERIFY(!f->state().options().savercon);
        finish();
    }

    void savedOptionsAreReadBackAtTheNextStart()
    {
        writeIni("[options]\n");
        start();
        openPrefs();
        box(u"chkautoplayer"_s)->click();
        control<QSlider>(u"sldautoplayer"_s)->setValue(25);
        box(u"chkautoconnect"_s)->click();
        QTest::keyClicks(control<PasswordBox>(u"txtpass"_s), u"hunter2"_s);
        save();
        QCOMPARE(f->state().options().autoqplayerint, qint16(25));
        QCOMPARE(f->state().options().autoconnectrcon, u"hunter2"_s);
        // Has to come before start(), which replaces the fixture together with its record of
        // boxes.
        finish();

        // The password is stored protected, never in the clear.
        const QByteArray file = readIni();
        QVERIFY2(!file.contains("hunter2"), file.constData());
        // The leading line break ties the match to a key at the start of a line; in the next check
        // the trailing one also rules out a longer number such as 250.
        QVERIFY2(file.contains("\nautoconnectrcon=sbx1:"), file.constData());
        QVERIFY(file.contains("\nautoqplayerint=25\n"));

        // The restart uses the same settings file and key folder, so getting the password back
        // shows that its stored form can be read again.
        start();
        QVERIFY(f->state().options().autoqplayer);
        QCOMPARE(f->state().options().autoqplayerint, qint16(25));
        QCOMPARE(f->state().options().autoconnectrcon, u"hunter2"_s);
        openPrefs();
        QCOMPARE(control<QSlider>(u"sldautoplayer"_s)->value(), 25);
        QCOMPARE(control<PasswordBox>(u"txtpass"_s)->text(), u"hunter2"_s);
        finish();
    }

    void historySettingsAreSavedOnlyWhenChanged()
    {
        writeIni("[options]\nsavercon=0\n");
        start();
        openPrefs();
        // The file has no history keys, so 1 and 180 are the defaults.
        QCOMPARE(box(u"chkhistory"_s)->value(), 1);
        QSpinBox* days = control<QSpinBox>(u"txthistdays"_s);
        QCOMPARE(days->value(), 180);
        save();
        // Nothing of the history was touched, so nothing of it is written.
        QVERIFY2(!readIni().contains("history"), readIni().constData());

        openPrefs();
        // The days are changed while the field is still enabled. Unticking the box then disables
        // it, but the new number must be saved all the same.
        days->setValue(30);
        box(u"chkhistory"_s)->click();
        QVERIFY(!days->isEnabled());
        save();
        QVERIFY(!f->state().options().historyrecord);
        QCOMPARE(f->state().options().historydays, qint16(30));
        finish();

        start();
        QVERIFY(!f->state().options().historyrecord);
        QCOMPARE(f->state().options().historydays, qint16(30));
        openPrefs();
        QCOMPARE(box(u"chkhistory"_s)->value(), 0);
        // Looked up afresh, since days points into the window that the restart destroyed.
        QCOMPARE(control<QSpinBox>(u"txthistdays"_s)->value(), 30);
        finish();
    }

    void failedWrites_data()
    {
        QTest::addColumn<QByteArray>("ini");
        QTest::addColumn<QString>("failText");
        // Default on: the ticked box is the first key written, and it fails.
        QTest::newRow("save rcon written")
            << QByteArray("[options]\n") << u"Failed to write new save rcon to INI file\r\n"_s;
        // Not written: the other keys that failed are named; nothing says
        // "Preferences saved.".
        QTest::newRow("save rcon not written")
            << QByteArray("[options]\nsavercon=0\n")
            << u"Failed to write these preferences to the INI file: savemessages"_s;
    }
    void failedWrites()
    {
        QFETCH(QByteArray, ini);
        QFETCH(QString, failText);
        const QString lastTitle = u"INI Write Fail"_s;
        writeIni(ini);
        start();
        QWidget* prefs = openPrefs();
        // savemessages is in neither file and is on by default, so this click turns it off. The
        // check at the end that it is still true therefore proves the change was not applied.
        box(u"moptsm"_s)->click();
        // A folder where the settings file should be: every write fails.
        QVERIFY(QFile::remove(iniPath()));
        // Done after start(), which had to read the real file first. The file must be gone before
        // mkdir, as the folder takes its name.
        QVERIFY(QDir(m_dir->path()).mkdir(u"tallowmere.ini"_s));
        save(lastTitle);
        QVERIFY(!prefs->isVisible());
        // Exactly two boxes: after a failure no "Saved" may follow.
        QCOMPARE(f->dialogs.titles(), (QStringList{u"Save Changes"_s, lastTitle}));
        const ScriptedDialogs::Box fail = f->dialogs.boxes().constLast();
        // Compares the beginning alone, because the error code that follows isn't fixed by the
        // test.
        QVERIFY2(fail.text.startsWith(failText), qPrintable(fail.text));
        QVERIFY2(fail.text.contains(u"\r\nError code "_s), qPrintable(fail.text));
        // One line break in all, the one before "Error code". In the first row it is also the one
        // that ends failText.
        QCOMPARE(fail.text.count(u"\r\n"_s), 1);
        QCOMPARE(fail.icon, Icon::Exclamation);
        // Nothing was saved, so nothing changed for the running program either.
        QCOMPARE(f->state().options().savemessages, true);
        finish();
    }

    void badMessageNumberSavesNothing_data()
    {
        QTest::addColumn<QString>("set");
        QTest::addColumn<QString>("interval");
        QTest::addColumn<bool>("untickAfter");
        QTest::addColumn<QString>("problem");
        const QString setProblem = u"Message Set must be a whole number"_s;
        const QString intervalProblem =
            u"Message Interval must be a whole number of minutes from 1 to 10"_s;
        QTest::newRow("letter in set") << u"x"_s << u"3"_s << false << setProblem;
        QTest::newRow("empty set") << QString() << u"3"_s << false << setProblem;
        QTest::newRow("sign in set") << u"-1"_s << u"3"_s << false << setProblem;
        QTest::newRow("letter in interval") << u"1"_s << u"a"_s << false << intervalProblem;
        // 0 and 11 are the nearest values outside the allowed 1 to 10, one on each side.
        QTest::newRow("interval 0") << u"1"_s << u"0"_s << false << intervalProblem;
        QTest::newRow("interval 11") << u"1"_s << u"11"_s << false << intervalProblem;
        // Unticking the box doesn't excuse a number that was typed: the save is still refused.
        QTest::newRow("typed, box unticked after") << u"x"_s << u"3"_s << true << setProblem;
    }
    void badMessageNumberSavesNothing()
    {
        QFETCH(QString, set);
        QFETCH(QString, interval);
        QFETCH(bool, untickAfter);
        QFETCH(QString, problem);
        const QByteArray ini = "[options]\nsavercon=0\nusequery=0\nmessageset=1\n";
        writeIni(ini);
        start();
        const Options before = f->state().options();
        QWidget* prefs = openPrefs();
        // A valid change alongside the bad number. It must not be saved either, so a refused save
        // is all or nothing.
        box(u"moptqp"_s)->click();
        // Ticked first so that the two number fields are enabled and take the keys.
        box(u"chkautomessages"_s)->click();
        // The field was filled with 1 from the file; without clearing, typing x would give 1x. For
        // the empty row nothing is typed, and the cleared field is the test.
        text(u"txtmesset"_s)->clear();
        QTest::keyClicks(text(u"txtmesset"_s), set);
        text(u"txtmessint"_s)->clear();
        QTest::keyClicks(text(u"txtmessint"_s), interval);
        if (untickAfter) {
            box(u"chkautomessages"_s)->click();
        }
        // The refusal comes as the second box, so the numbers are judged after the user has
        // confirmed the save.
        save(u"Invalid Entry"_s);
        const ScriptedDialogs::Box shown = f->dialogs.boxes().constLast();
        QCOMPARE(shown.text, problem);
        QCOMPARE(shown.icon, Icon::Exclamation);
        QVERIFY(prefs->isVisible());
        QCOMPARE(readIni(), ini);
        QCOMPARE(f->state().options(), before);
        finish();
    }

    void numberBoxesTakeTwoCharacters()
    {
        writeIni("[options]\nautomessage=1\n");
        start();
        openPrefs();
        TaggedTextBox* set = text(u"txtmesset"_s);
        // The filled-in number would otherwise use up part of the two characters. Of 123 the third
        // is dropped, leaving 12.
        set->clear();
        QTest::keyClicks(set, u"123"_s);
        QCOMPARE(set->text(), u"12"_s);
        QCOMPARE(text(u"txtmessint"_s)->maxLength(), 2);
        save();
        QCOMPARE(f->state().options().messageset, qint16(12));
        QVERIFY(readIni().contains("\nmessageset=12\n"));
        finish();
    }

    void storedIntervalBehindUntickedBoxDoesNotBlockSave()
    {
        // Left as the file had it, the unchecked number is written back as it is.
        writeIni("[options]\nautomessage=0\nmessagetime=20\nusequery=0\n");
        start();
        openPrefs();
        box(u"moptqp"_s)->click();
        save();
        const QByteArray file = readIni();
        QVERIFY2(file.contains("\nusequery=1\n"), file.constData());
        QVERIFY2(file.contains("\nmessagetime=20\n"), file.constData());
        // The running options keep the 20 as well; it is not pulled into the range.
        QCOMPARE(f->state().options().messagetime, qint16(20));
        finish();
    }
};

// Supplies a main() with a QApplication, which widgets need. The .moc include after it is required
// because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(TestPrefs)
#include "tst_prefs.moc"
