// The message sets of the Messages tab without a window: the load, the set box,
// the editing of messages, Delete Set, Discard, Save and what the file holds
// afterwards, a save that cannot be written.
#include "link/Outputs.h"
#include "messages/MessageSets.h"
#include "messages/MessageTexts.h"
#include "settings/IniFile.h"
#include "settings/MessageSetStore.h"
#include "support/RecordingOutputs.h"
#include "support/ScriptedDialogs.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <memory>
#include <sys/resource.h>

using namespace Qt::StringLiterals;

using SetBoxResult = MessageSets::SetBoxResult;
using AfterMessageBox = MessageSets::AfterMessageBox;
using Answer = DialogService::Answer;

// Columns of the data tables below hold whole lists of sets, and QTest::addColumn and QFETCH find
// a column's type through the metatype system.
Q_DECLARE_METATYPE(QList<MessageSet>)

namespace {

// Opened without text mode, so line ends arrive as they are on disk and a test can compare "\r\n"
// exactly. A file that is missing or cannot be opened gives the same empty array as an empty file,
// so a test that cares about the difference has to ask QFile::exists as well.
QByteArray fileBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// QVERIFY and QCOMPARE return only from this helper: the test is marked failed, but its caller
// runs on. The bytes are on their way to disk once the QFile is destroyed at the end, so a caller
// can read the path straight afterwards.
void putFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(f.write(bytes), bytes.size());
}

// The sets hold two, three and one messages and no text occurs twice, so a mix-up of slots or
// entries shows in any comparison. After a load they lie in slots 0 to 2, which leaves seven slots
// free.
QList<MessageSet> threeSets()
{
    return {{u"Welcome"_s, {u"w1"_s, u"w2"_s}},
            {u"Rules"_s, {u"r1"_s, u"r2"_s, u"r3"_s}},
            {u"Clan"_s, {u"c1"_s}}};
}

// Fills every slot, "Set 0" with "m0" up to "Set 9" with "m9", for the case where no further set
// fits.
QList<MessageSet> tenSets()
{
    QList<MessageSet> sets;
    for (int i = 0; i < 10; ++i) {
        sets.append({u"Set "_s + QString::number(i), {u"m"_s + QString::number(i)}});
    }
    return sets;
}

// Lowers a file size limit of this process for as long as it lives, so that
// writing a file larger than that fails the way a full disk does.
class FileSizeLimit
{
public:
    // The signal has to be ignored before the limit drops: SIGXFSZ ends the process by default,
    // while with SIG_IGN the write that goes past the limit just returns an error. The limit
    // covers every file this process writes, so keep the object's life short.
    explicit FileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &m_old);
        m_oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit lowered = m_old;
        // Only the soft limit is lowered. The hard limit keeps its old value, because a process
        // without privileges may raise its soft limit again up to the hard one, and the destructor
        // depends on that.
        lowered.rlim_cur = bytes;
        m_ok = setrlimit(RLIMIT_FSIZE, &lowered) == 0;
    }
    // Undoes the constructor in reverse order. With the limit lifted first, there is no moment in
    // which the low limit meets the default signal action.
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &m_old);
        std::signal(SIGXFSZ, m_oldHandler);
    }
    // The limit belongs to the whole process, so a copy would restore the old values when it dies
    // although the other object is still meant to hold the limit.
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;
    // To be checked before relying on the limit: if it could not be set, the write under test
    // would succeed and the test would fail for a misleading reason.
    bool ok() const { return m_ok; }

private:
    rlimit m_old{};
    void (*m_oldHandler)(int) = nullptr;
    bool m_ok = false;
};

} // namespace

// Each test builds a model with loadWith or restart, queues the answers to the boxes it expects in
// m_dialogs, acts on m_sets and compares lists, slots and file bytes. An answer has to be queued
// before the call that shows its box. m_sets is declared last and so is destroyed first, before
// the file, dialogs and outputs it was set up with.
class TestMessageSets : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<IniFile> m_ini;
    ScriptedDialogs m_dialogs;
    RecordingOutputs m_outputs;
    std::unique_ptr<MessageSets> m_sets;

    QString iniPath() const { return m_dir->filePath(u"tallowmere.ini"_s); }

    // A fresh model loaded from a file that holds `sets`, as at a start.
    void loadWith(const QList<MessageSet>& sets)
    {
        // This IniFile only puts the sets on disk. restart() then opens the path with a new
        // object, so the model gets what the file really holds and nothing left over from writing
        // it.
        m_ini = std::make_unique<IniFile>(iniPath());
        // With an empty list nothing is written, so the model starts without a file unless the
        // test has put one there. An existing file is written into, which is how a test gets sets
        // next to foreign sections.
        if (!sets.isEmpty()) {
            QVERIFY(MessageSetStore::write(*m_ini, sets).result.ok());
        }
        restart();
    }
    // Stands for closing and starting the program: a new IniFile and a new model, with nothing
    // carried over but the file.
    void restart()
    {
        // A path already in use is kept, since one test works on a path other than iniPath(). The
        // new object is complete before the assignment drops the old one, so reading the path from
        // the old one here is in order.
        m_ini = std::make_unique<IniFile>(m_ini ? m_ini->path() : iniPath());
        m_sets = std::make_unique<MessageSets>(m_dialogs, m_outputs);
        m_sets->load(*m_ini);
    }
    void typeIntoSetBox(const QString& text) { m_sets->setSetBoxText(text); }
    // Takes all slots in slot order, the free ones as empty sets. That makes it stricter than
    // setList(): two tables are equal only if every set also sits in the same slot.
    QList<MessageSet> workingTable() const
    {
        QList<MessageSet> out;
        for (int slot = 0; slot < MessageTexts::kSlots; ++slot) {
            out.append(m_sets->workingSlot(slot));
        }
        return out;
    }
    // The counterpart of workingTable() for the saved copy, which edits leave alone and which a
    // successful save brings level with the working one.
    QList<MessageSet> savedTable() const
    {
        QList<MessageSet> out;
        for (int slot = 0; slot < MessageTexts::kSlots; ++slot) {
            out.append(m_sets->savedSlot(slot));
        }
        return out;
    }

private Q_SLOTS:
    // Runs before every test and every data row. It makes no model, as each test first decides
    // what the file holds.
    void init()
    {
        // Replacing the pointer removes the previous directory with its files. m_ini is dropped as
        // well, or restart() would go on using a path in the old directory.
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        m_ini.reset();
        m_outputs = RecordingOutputs();
    }
    // Holds for all tests: a box nobody queued an answer for fails here, and so does a queued
    // answer that no box used up. A test can therefore claim "no box appears" simply by queueing
    // nothing.
    void cleanup()
    {
        QVERIFY2(m_dialogs.unexpected().isEmpty(), qPrintable(m_dialogs.unexpected().join(u'\n')));
        QCOMPARE(m_dialogs.pending(), 0);
        m_dialogs.reset();
        m_sets.reset();
    }

    void loadReadsTheSetsAndShowsTheFirst()
    {
        // Two ways for reading to stop. In set0 there is no mess2, so mess3 is not reached and two
        // messages remain. In set2 the name is empty, which ends the list, so set3 is not read
        // although it is complete. Two sets are left and eight slots are free.
        putFile(iniPath(), "[set0]\nname=Welcome\nmess0=w1\nmess1=w2\nmess3=after a gap\n"
                           "[set1]\nname=Rules\nmess0=r1\n"
                           "[set2]\nname=\n[set3]\nname=Unreached\nmess0=u\n");
        // Built by hand instead of through loadWith, so that the spy is connected before the load
        // and sees the signals the load sends.
        m_ini = std::make_unique<IniFile>(iniPath());
        MessageSets sets(m_dialogs, m_outputs);
        QSignalSpy listSpy(&sets, &MessageSets::setListChanged);
        sets.load(*m_ini);

        QCOMPARE(sets.setList(), (QStringList{u"Welcome"_s, u"Rules"_s}));
        QCOMPARE(sets.SetsInUse(), 2);
        QCOMPARE(sets.freeSlots(), 8);
        QCOMPARE(sets.selectedSetEntry(), 0);
        QCOMPARE(sets.setBoxText(), u"Welcome"_s);
        QCOMPARE(sets.CurrentSet(), 0);
        QCOMPARE(sets.shownMessages(), (QStringList{u"w1"_s, u"w2"_s}));
        QVERIFY(!sets.pending());
        QVERIFY(!sets.EditingMessage());
        QCOMPARE(sets.savedSlot(1), (MessageSet{u"Rules"_s, {u"r1"_s}}));
        QCOMPARE(sets.workingSlot(2), MessageSet{});
        // At least one signal is required; how many the load sends is left open.
        QVERIFY(listSpy.count() >= 1);

        // No sets at all: nothing shown, nothing to edit.
        QFile::remove(iniPath());
        MessageSets none(m_dialogs, m_outputs);
        none.load(*m_ini);
        QVERIFY(none.setList().isEmpty());
        QCOMPARE(none.freeSlots(), 10);
        QVERIFY(!none.showsSet());
        QCOMPARE(none.setBoxText(), QString());
        // With no set shown, even a changed text has nowhere to go: it stays in the box and slot 0
        // stays empty. CurrentSet() cannot show this state, because it is 0 here as well;
        // showsSet() tells the two apart.
        QCOMPARE(none.leaveMessageBox(u"orphan"_s, true), AfterMessageBox::Keep);
        QCOMPARE(none.workingSlot(0), MessageSet{});
        QVERIFY(!none.pending());
    }

    // Columns "boxes" and "currentSet" are what must be seen after leaving the box. The current
    // set is a slot number: with three sets in slots 0 to 2 a new one goes into slot 3, and in an
    // empty table into slot 0.
    void setBox_data()
    {
        QTest::addColumn<QList<MessageSet>>("sets");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("answer"); // to "New Message Set"; -1: not asked
        QTest::addColumn<int>("result");
        QTest::addColumn<QStringList>("boxes");
        QTest::addColumn<int>("currentSet");

        const QStringList asked{u"New Message Set"_s};
        QTest::newRow("existing name selects it")
            << threeSets() << u"Rules"_s << -1 << int(SetBoxResult::Selected) << QStringList() << 1;
        QTest::newRow("other letter case asks for a new set")
            << threeSets() << u"rules"_s << int(Answer::Ok) << int(SetBoxResult::Created) << asked
            << 3;
        QTest::newRow("cancel keeps everything") << threeSets() << u"Maps"_s << int(Answer::Cancel)
                                                 << int(SetBoxResult::Declined) << asked << 0;
        QTest::newRow("empty box does nothing")
            << threeSets() << QString() << -1 << int(SetBoxResult::Nothing) << QStringList() << 0;
        QTest::newRow("blanks are part of a name") << threeSets() << u" Rules "_s << int(Answer::Ok)
                                                   << int(SetBoxResult::Created) << asked << 3;
        QTest::newRow("first set of an empty table")
            << QList<MessageSet>() << u"Mine"_s << int(Answer::Ok) << int(SetBoxResult::Created)
            << asked << 0;
        // The check for a free slot comes before the question: the user is told at once and is not
        // asked to add a set that cannot be added.
        QTest::newRow("eleventh set refused")
            << tenSets() << u"Eleven"_s << -1 << int(SetBoxResult::NoFreeSlots)
            << QStringList{u"No Free Slots"_s} << 0;
        // 200 characters are one more than a name may have. Leaving the box then has no effect and
        // shows no message, and the current set stays.
        QTest::newRow("name longer than the file keeps")
            << threeSets() << QString(200, u'n') << -1 << int(SetBoxResult::Nothing)
            << QStringList() << 0;
    }
    void setBox()
    {
        QFETCH(QList<MessageSet>, sets);
        QFETCH(QString, typed);
        QFETCH(int, answer);
        QFETCH(int, result);
        QFETCH(QStringList, boxes);
        QFETCH(int, currentSet);

        loadWith(sets);
        QStringList list;
        for (const MessageSet& set : std::as_const(sets)) {
            list.append(set.name);
        }
        // Creation is the only outcome that changes the list, marks changes as pending and takes a
        // slot, so the expectations further down all hang on this flag. From three sets a created
        // one leaves 10 - 4 = 6 free.
        const bool created = result == int(SetBoxResult::Created);
        if (created) {
            list.append(typed);
        }
        if (answer >= 0) {
            // Queued before the box is left, because the question is answered inside
            // leaveSetBox().
            m_dialogs.expect(u"New Message Set"_s, Answer(answer));
        }
        if (result == int(SetBoxResult::NoFreeSlots)) {
            m_dialogs.expect(u"No Free Slots"_s);
        }
        QSignalSpy pendingSpy(m_sets.get(), &MessageSets::pendingChanged);
        typeIntoSetBox(typed);
        QCOMPARE(int(m_sets->leaveSetBox()), result);
        QCOMPARE(m_dialogs.titles(), boxes);
        QCOMPARE(m_sets->setList(), list);
        QCOMPARE(m_sets->CurrentSet(), currentSet);
        QCOMPARE(m_sets->pending(), created);
        QCOMPARE(pendingSpy.count(), created ? 1 : 0);
        QCOMPARE(m_sets->freeSlots(), 10 - int(list.size()));

        if (created) {
            // The new set is current, shown empty and named in its slot.
            QCOMPARE(m_sets->workingSlot(currentSet), (MessageSet{typed, {}}));
            QVERIFY(m_sets->showsSet());
            QVERIFY(m_sets->shownMessages().isEmpty());
            // A new set goes to the end of the list, whatever its slot. In these rows entry and
            // slot happen to agree; after a delete they may not.
            QCOMPARE(m_sets->selectedSetEntry(), int(list.size() - 1));
            // The new set exists only in the working table until a save, which is what lets
            // Discard take it back.
            QCOMPARE(m_sets->savedSlot(currentSet), MessageSet{});
            QCOMPARE(m_dialogs.boxes().constFirst().text, u"Add new Set to list"_s);
            QCOMPARE(m_dialogs.boxes().constFirst().icon, DialogService::Icon::Question);
        }
        if (result == int(SetBoxResult::Selected)) {
            QCOMPARE(m_sets->shownMessages(), sets.at(currentSet).messages);
            QCOMPARE(m_sets->selectedSetEntry(), currentSet);
        }
        if (result == int(SetBoxResult::Declined)) {
            // The text stays, and leaving the box again asks again.
            QCOMPARE(m_sets->setBoxText(), typed);
            m_dialogs.expect(u"New Message Set"_s, Answer::Cancel);
            // Needs its own queued answer, since the first one was used up by the first leave.
            QCOMPARE(m_sets->leaveSetBox(), SetBoxResult::Declined);
        }
        if (result == int(SetBoxResult::NoFreeSlots)) {
            QCOMPARE(m_dialogs.boxes().constFirst().text,
                     u"No free sets left, 10 in use\rTo add new you must remove an old one"_s);
            QCOMPARE(m_dialogs.boxes().constFirst().icon, DialogService::Icon::Information);
        }
    }

    // Each step of `script` is one thing the user does with the messages of the
    // set "Rules" (r1 r2 r3): "sel N", "up", "down", "del", "open" (double-click),
    // "type T" (the box left holding T, changed) and "keep T" (left unchanged).
    void messageEditing_data()
    {
        // A row gives the script and the state after its last step. "selected" and "lastBoxAction"
        // use -1 for none. Messages are counted from 0 within the set.
        QTest::addColumn<QStringList>("script");
        QTest::addColumn<QStringList>("messages");
        QTest::addColumn<bool>("pending");
        QTest::addColumn<int>("selected");
        QTest::addColumn<bool>("editing");
        QTest::addColumn<int>("lastBoxAction"); // the last leave of the box; -1: none
        QTest::addColumn<int>("emptiedBox");    // messageBoxEmptied signals

        const QStringList r{u"r1"_s, u"r2"_s, u"r3"_s};
        QTest::newRow("up on the first does nothing")
            << QStringList{u"sel 0"_s, u"up"_s} << r << false << 0 << false << -1 << 0;
        QTest::newRow("down on the last does nothing")
            << QStringList{u"sel 2"_s, u"down"_s} << r << false << 2 << false << -1 << 0;
        QTest::newRow("nothing selected: the pictures do nothing")
            << QStringList{u"up"_s, u"down"_s, u"del"_s} << r << false << -1 << false << -1 << 0;
        QTest::newRow("up, the selection follows")
            << QStringList{u"sel 2"_s, u"up"_s} << QStringList{u"r1"_s, u"r3"_s, u"r2"_s} << true
            << 1 << false << -1 << 0;
        // The list goes from r1 r2 r3 to r2 r1 r3 and then r2 r3 r1. The second step moves the
        // same message only because the selection went with it, from 0 to 1 to 2.
        QTest::newRow("down twice")
            << QStringList{u"sel 0"_s, u"down"_s, u"down"_s}
            << QStringList{u"r2"_s, u"r3"_s, u"r1"_s} << true << 2 << false << -1 << 0;
        QTest::newRow("remove the first, the rest move up")
            << QStringList{u"sel 0"_s, u"del"_s} << QStringList{u"r2"_s, u"r3"_s} << true << -1
            << false << -1 << 0;
        // Without an open edit a typed text becomes a new last message. EmptyAndRefocus then lets
        // the user type the next one; after an edit the result is Empty.
        QTest::newRow("add at the end")
            << QStringList{u"type r4"_s} << (r + QStringList{u"r4"_s}) << true << -1 << false
            << int(AfterMessageBox::EmptyAndRefocus) << 0;
        QTest::newRow("empty box does nothing") << QStringList{u"type "_s} << r << false << -1
                                                << false << int(AfterMessageBox::Keep) << 0;
        // 200 characters against 199 in the next row mark the exact border. The longer text is
        // kept in the box and not cut, so the user loses nothing.
        QTest::newRow("longer than the file keeps: stays in the box")
            << QStringList{u"type "_s + QString(200, u'x')} << r << false << -1 << false
            << int(AfterMessageBox::Keep) << 0;
        QTest::newRow("the longest message is taken")
            << QStringList{u"type "_s + QString(199, u'x')} << (r + QStringList{QString(199, u'x')})
            << true << -1 << false << int(AfterMessageBox::EmptyAndRefocus) << 0;
        QTest::newRow("open and leave unchanged")
            << QStringList{u"sel 1"_s, u"open"_s, u"keep r2"_s} << r << false << 1 << false
            << int(AfterMessageBox::Empty) << 0;
        QTest::newRow("open, change, leave: only that entry changes")
            << QStringList{u"sel 1"_s, u"open"_s, u"type R2!"_s}
            << QStringList{u"r1"_s, u"R2!"_s, u"r3"_s} << true << 1 << false
            << int(AfterMessageBox::Empty) << 0;
        // Here the box reports a change, but the text equals the stored one. Nothing becomes
        // pending, so the comparison of the texts decides and not the flag alone.
        QTest::newRow("open, type the same text back")
            << QStringList{u"sel 1"_s, u"open"_s, u"type r2"_s} << r << false << 1 << false
            << int(AfterMessageBox::Empty) << 0;
        QTest::newRow("open and still open")
            << QStringList{u"sel 2"_s, u"open"_s} << r << false << 2 << true << -1 << 0;
        // The edit is open on r1 at 0, and "down" takes r1 to 1. The text has to land at 1;
        // written to the old position it would overwrite r2.
        QTest::newRow("the edit follows its entry when moved")
            << QStringList{u"sel 0"_s, u"open"_s, u"down"_s, u"type first"_s}
            << QStringList{u"r2"_s, u"first"_s, u"r3"_s} << true << 1 << false
            << int(AfterMessageBox::Empty) << 0;
        // Once r2 is gone the edit has no target. The box is emptied, one signal, and the next
        // text is added at the end instead of replacing r3, which has moved into the freed
        // position.
        QTest::newRow("removing the entry open for editing ends the edit")
            << QStringList{u"sel 1"_s, u"open"_s, u"del"_s, u"type new"_s}
            << QStringList{u"r1"_s, u"r3"_s, u"new"_s} << true << -1 << false
            << int(AfterMessageBox::EmptyAndRefocus) << 1;
        // The edit is open on r3 at 2. Removing r1 moves r3 to 1, and the edit has to move along,
        // giving r2 R3. The box is not emptied because the edited entry still exists, though the
        // selection is gone.
        QTest::newRow("removing one above the edited entry")
            << QStringList{u"sel 2"_s, u"open"_s, u"sel 0"_s, u"del"_s, u"type R3"_s}
            << QStringList{u"r2"_s, u"R3"_s} << true << -1 << false << int(AfterMessageBox::Empty)
            << 0;
        // The file holds one message per line, so both characters of the break are dropped and the
        // parts join without a blank.
        QTest::newRow("a line break never gets into a message")
            << QStringList{u"type one\r\ntwo"_s} << (r + QStringList{u"onetwo"_s}) << true << -1
            << false << int(AfterMessageBox::EmptyAndRefocus) << 0;
    }
    void messageEditing()
    {
        QFETCH(QStringList, script);
        QFETCH(QStringList, messages);
        QFETCH(bool, pending);
        QFETCH(int, selected);
        QFETCH(bool, editing);
        QFETCH(int, lastBoxAction);
        QFETCH(int, emptiedBox);

        loadWith(threeSets());
        // Set entry 1 is "Rules", which a fresh load also places in slot 1. The checks after the
        // loop read that slot directly.
        QVERIFY(m_sets->selectSetEntry(1));
        QSignalSpy emptied(m_sets.get(), &MessageSets::messageBoxEmptied);
        int boxAction = -1;
        QString openedText;
        for (const QString& step : std::as_const(script)) {
            // Takes everything after the first blank, so a text may itself contain blanks, and
            // "type " with nothing behind it gives the empty text.
            const QString arg = step.section(u' ', 1);
            if (step.startsWith(u"sel "_s)) {
                m_sets->selectMessage(arg.toInt());
            } else if (step == u"up"_s) {
                m_sets->moveUp();
            } else if (step == u"down"_s) {
                m_sets->moveDown();
            } else if (step == u"del"_s) {
                m_sets->removeMessage();
            } else if (step == u"open"_s) {
                const std::optional<QString> text = m_sets->openMessageForEditing();
                // A script may use "open" only with a message selected; without a text the test
                // stops here, before the optional is read.
                QVERIFY(text);
                openedText = *text;
                QCOMPARE(openedText, m_sets->shownMessages().at(m_sets->selectedMessage()));
            } else if (step.startsWith(u"type "_s)) {
                boxAction = int(m_sets->leaveMessageBox(arg, true));
            } else if (step.startsWith(u"keep "_s)) {
                boxAction = int(m_sets->leaveMessageBox(arg, false));
            } else {
                // Catches a misspelt step, which would otherwise be skipped and could let a "does
                // nothing" row pass.
                QFAIL(qPrintable(u"unknown step "_s + step));
            }
        }
        QCOMPARE(m_sets->shownMessages(), messages);
        QCOMPARE(m_sets->workingSlot(1).messages, messages);
        QCOMPARE(m_sets->pending(), pending);
        QCOMPARE(m_sets->selectedMessage(), selected);
        QCOMPARE(m_sets->EditingMessage(), editing);
        QCOMPARE(boxAction, lastBoxAction);
        // Edits never touch the saved copy nor another set.
        QCOMPARE(m_sets->savedSlot(1), threeSets().at(1));
        // A neighbouring set is compared too, so an edit that reaches the wrong slot is noticed.
        QCOMPARE(m_sets->workingSlot(0), threeSets().at(0));
        // The tab empties the message box only when the edit's entry went away.
        QCOMPARE(emptied.count(), emptiedBox);
    }

    void deleteSet_data()
    {
        QTest::addColumn<QList<MessageSet>>("sets");
        QTest::addColumn<QString>("boxText"); // typed into the set box first
        QTest::addColumn<int>("entry");       // then this entry picked; -1: none
        QTest::addColumn<QStringList>("boxes");
        QTest::addColumn<int>("answer"); // to "Confirm Delete"
        QTest::addColumn<QString>("deleted");
        QTest::addColumn<QStringList>("list");
        QTest::addColumn<QString>("shown"); // the set shown afterwards; empty: none

        // The set shown afterwards is the one before the deleted entry. When the first is deleted,
        // as in the next row, it is the new first one.
        QTest::newRow("second of three")
            << threeSets() << QString() << 1 << QStringList{u"Confirm Delete"_s} << int(Answer::Ok)
            << u"Rules"_s << QStringList{u"Welcome"_s, u"Clan"_s} << u"Welcome"_s;
        QTest::newRow("first of three")
            << threeSets() << QString() << 0 << QStringList{u"Confirm Delete"_s} << int(Answer::Ok)
            << u"Welcome"_s << QStringList{u"Rules"_s, u"Clan"_s} << u"Rules"_s;
        // Typing a name that belongs to no set leaves the list without a selected entry. Delete
        // then takes the last entry, Clan, and not the set that was on show.
        QTest::newRow("no entry selected: the last one")
            << threeSets() << u"typed"_s << -1 << QStringList{u"Confirm Delete"_s}
            << int(Answer::Ok) << u"Clan"_s << QStringList{u"Welcome"_s, u"Rules"_s} << u"Rules"_s;
        QTest::newRow("cancel") << threeSets() << QString() << 2 << QStringList{u"Confirm Delete"_s}
                                << int(Answer::Cancel) << QString()
                                << QStringList{u"Welcome"_s, u"Rules"_s, u"Clan"_s} << u"Clan"_s;
        QTest::newRow("the only set") << QList<MessageSet>{{u"Solo"_s, {u"s"_s}}} << QString() << 0
                                      << QStringList{u"Confirm Delete"_s} << int(Answer::Ok)
                                      << u"Solo"_s << QStringList() << QString();
        // With an empty table there is nothing to confirm, so another box appears. The answer -1
        // tells the test to queue that one; the next row shows that text in the box makes no
        // difference.
        QTest::newRow("no sets, empty box")
            << QList<MessageSet>() << QString() << -1 << QStringList{u"No set selected"_s} << -1
            << QString() << QStringList() << QString();
        QTest::newRow("no sets, a name that is no set")
            << QList<MessageSet>() << u"Ghost"_s << -1 << QStringList{u"No set selected"_s} << -1
            << QString() << QStringList() << QString();
    }
    void deleteSet()
    {
        QFETCH(QList<MessageSet>, sets);
        QFETCH(QString, boxText);
        QFETCH(int, entry);
        QFETCH(QStringList, boxes);
        QFETCH(int, answer);
        QFETCH(QString, deleted);
        QFETCH(QStringList, list);
        QFETCH(QString, shown);

        loadWith(sets);
        if (!boxText.isEmpty()) {
            typeIntoSetBox(boxText);
        }
        // Runs after the typing, as picking an entry selects it again and replaces the typed text.
        if (entry >= 0) {
            QVERIFY(m_sets->selectSetEntry(entry));
        }
        if (answer >= 0) {
            m_dialogs.expect(u"Confirm Delete"_s, Answer(answer));
        } else {
            m_dialogs.expect(u"No set selected"_s);
        }
        QSignalSpy emptied(m_sets.get(), &MessageSets::messageBoxEmptied);
        const int freeBefore = m_sets->freeSlots();

        QCOMPARE(m_sets->deleteSet(), !deleted.isEmpty());
        QCOMPARE(m_dialogs.titles(), boxes);
        QCOMPARE(m_sets->setList(), list);
        if (!deleted.isEmpty()) {
            QCOMPARE(m_dialogs.boxes().constFirst().text,
                     u"Are you sure you want to delete the set named:\r"_s + deleted);
            QCOMPARE(m_outputs.log, QStringList{u"Set named "_s + deleted + u" removed."_s});
            // Deleting frees the slot at once in the working table, before any save.
            QCOMPARE(m_sets->freeSlots(), freeBefore + 1);
            QVERIFY(m_sets->pending());
            // The message box is emptied on every successful delete, because its text belonged to
            // the set that went away.
            QCOMPARE(emptied.count(), 1);
        } else {
            QVERIFY(m_outputs.log.isEmpty());
            QCOMPARE(m_sets->freeSlots(), freeBefore);
            QVERIFY(!m_sets->pending());
        }
        if (shown.isEmpty()) {
            QVERIFY(!m_sets->showsSet());
            // The current slot falls back to 0 when no set is left, so it is no sign that a set is
            // shown.
            QCOMPARE(m_sets->CurrentSet(), 0);
        } else {
            QCOMPARE(m_sets->setBoxText(), shown);
            QCOMPARE(m_sets->workingSlot(m_sets->CurrentSet()).name, shown);
            QCOMPARE(m_sets->shownMessages(), m_sets->workingSlot(m_sets->CurrentSet()).messages);
        }
    }

    // Delete the second of three, save: the sets go into set0 and set1, and
    // every later section gets an empty name.
    void deleteThenSaveWritesPacked()
    {
        loadWith(threeSets());
        QVERIFY(m_sets->selectSetEntry(1));
        m_dialogs.expect(u"Confirm Delete"_s);
        QVERIFY(m_sets->deleteSet());
        m_dialogs.expect(u"Save Changes"_s);
        QVERIFY(m_sets->saveSets());

        const QByteArray file = fileBytes(iniPath());
        // The empty mess2 after the last message marks the end for the reader. Without it a longer
        // set stored earlier under the same section could add its old messages to this one.
        QVERIFY(file.contains("[set0]\r\nname=Welcome\r\nmess0=w1\r\nmess1=w2\r\nmess2=\r\n"));
        QVERIFY(file.contains("[set1]\r\nname=Clan\r\nmess0=c1\r\nmess1=\r\n"));
        for (int n = 2; n < 10; ++n) {
            // Clan was in set2 and has moved to set1. Were the old name in set2 left standing, the
            // next load would bring Clan back twice. An empty name reads as no value.
            QCOMPARE(m_ini->read(MessageSetStore::sectionName(n), u"name", 199), std::nullopt);
        }
        restart();
        QCOMPARE(m_sets->setList(), (QStringList{u"Welcome"_s, u"Clan"_s}));
    }

    void discard_data()
    {
        QTest::addColumn<bool>("throughSave"); // Cancel in "Save Changes" offers it
        QTest::addColumn<int>("answer");       // to "Discard changes"

        QTest::newRow("discard, yes") << false << int(Answer::Yes);
        QTest::newRow("discard, no") << false << int(Answer::No);
        QTest::newRow("save cancelled, then yes") << true << int(Answer::Yes);
        QTest::newRow("save cancelled, then no") << true << int(Answer::No);
    }
    void discard()
    {
        QFETCH(bool, throughSave);
        QFETCH(int, answer);

        loadWith(threeSets());
        // Delete Welcome, create a set in its slot, add to Rules.
        QVERIFY(m_sets->selectSetEntry(0));
        m_dialogs.expect(u"Confirm Delete"_s);
        QVERIFY(m_sets->deleteSet());
        m_dialogs.expect(u"New Message Set"_s);
        typeIntoSetBox(u"Fresh"_s);
        QCOMPARE(m_sets->leaveSetBox(), SetBoxResult::Created);
        // Entries are not slots here. Welcome's slot 0 was freed and reused by Fresh, which stands
        // last in the list, so entry 0 is Rules in slot 1.
        QVERIFY(m_sets->selectSetEntry(0));
        QCOMPARE(m_sets->leaveMessageBox(u"r4"_s, true), AfterMessageBox::EmptyAndRefocus);
        // Taken after all edits, so the rows answered with No can show that the whole table
        // survives, slot by slot.
        const QList<MessageSet> edited = workingTable();
        const QStringList editedList = m_sets->setList();
        QCOMPARE(editedList, (QStringList{u"Rules"_s, u"Clan"_s, u"Fresh"_s}));
        QVERIFY(m_sets->pending());
        // Drops the boxes and log lines of the preparation, so that what is checked later comes
        // from the discard alone.
        m_dialogs.reset();
        m_outputs = RecordingOutputs();
        const QByteArray fileBefore = fileBytes(iniPath());

        if (throughSave) {
            m_dialogs.expect(u"Save Changes"_s, Answer::Cancel);
        }
        // Follows "Save Changes" in the queue because cancelling the save leads to this question.
        // Only Yes brings a further box with the confirmation.
        m_dialogs.expect(u"Discard changes"_s, Answer(answer));
        if (answer == int(Answer::Yes)) {
            m_dialogs.expect(u"Discarded changes"_s);
        }
        const bool done = throughSave ? m_sets->saveSets() : m_sets->discardChanges();
        // A cancelled save reports false whichever way the second question is answered, as nothing
        // was written.
        QVERIFY(!throughSave || !done);
        QCOMPARE(fileBytes(iniPath()), fileBefore);

        if (answer == int(Answer::Yes)) {
            QCOMPARE(workingTable(), savedTable());
            QCOMPARE(m_sets->setList(), (QStringList{u"Welcome"_s, u"Rules"_s, u"Clan"_s}));
            QCOMPARE(m_sets->freeSlots(), 7);
            QVERIFY(!m_sets->pending());
            // After the revert the list has its three sets again but none of them is shown, unlike
            // after a load, where the first one is.
            QVERIFY(!m_sets->showsSet());
            QCOMPARE(m_sets->setBoxText(), QString());
            QCOMPARE(m_dialogs.boxes().constLast().text, u"Reverted back to existing messages"_s);
        } else {
            QCOMPARE(workingTable(), edited);
            QCOMPARE(m_sets->setList(), editedList);
            QVERIFY(m_sets->pending());
        }
        // No progress text appears, since no write was begun on any of these ways.
        QVERIFY(m_outputs.progress.isEmpty());
    }

    // Edits, a save and a restart: everything comes back in its order, the
    // texts as typed (also those the file would otherwise strip), the set made
    // in a freed lower slot now ahead in the list, other keys untouched.
    void savedSetsReadBackAfterARestart()
    {
        // Written before loadWith, which adds the sets to this file, so the save has foreign
        // sections it must preserve.
        putFile(iniPath(), "[window]\r\nleft=120\r\n[Remoteuser]\r\nuser=Boss\r\n");
        loadWith(threeSets());
        QSignalSpy aboutToSave(m_sets.get(), &MessageSets::aboutToSave);

        QVERIFY(m_sets->selectSetEntry(0)); // Welcome, slot 0
        m_dialogs.expect(u"Confirm Delete"_s);
        QVERIFY(m_sets->deleteSet());
        QCOMPARE(m_sets->setBoxText(), u"Rules"_s);
        m_sets->selectMessage(0);
        QVERIFY(m_sets->removeMessage()); // Rules: r2 r3
        const QStringList odd{u"  padded  "_s, u"   "_s, u"\"quoted\""_s, QString(199, u'z')};
        typeIntoSetBox(u" Fresh"_s);
        m_dialogs.expect(u"New Message Set"_s);
        QCOMPARE(m_sets->leaveSetBox(), SetBoxResult::Created);
        // The new set takes the lowest free slot, the one Welcome had, although it is last in the
        // list.
        QCOMPARE(m_sets->CurrentSet(), 0);
        for (const QString& text : odd) {
            QCOMPARE(m_sets->leaveMessageBox(text, true), AfterMessageBox::EmptyAndRefocus);
        }
        QCOMPARE(m_sets->setList(), (QStringList{u"Rules"_s, u"Clan"_s, u" Fresh"_s}));
        const int current = m_sets->CurrentSet();

        m_dialogs.expect(u"Save Changes"_s);
        QVERIFY(m_sets->saveSets());
        QCOMPARE(aboutToSave.count(), 1);
        QVERIFY(!m_sets->pending());
        // The saved copy now equals the working one, slot for slot, so a discard from here would
        // have nothing to take back.
        QCOMPARE(savedTable(), workingTable());
        QCOMPARE(m_sets->CurrentSet(), current);
        // The line about writing is added and then replaced by an empty text, so nothing stale
        // stays on show after the save.
        QCOMPARE(m_outputs.progress, (QList<QPair<QString, ProgressMode>>{
                                         {u"Writing changes to INI file"_s, ProgressMode::Add},
                                         {QString(), ProgressMode::Replace}}));
        // Nothing pending: a second save does nothing.
        QVERIFY(!m_sets->saveSets());

        const QByteArray file = fileBytes(iniPath());
        QVERIFY(file.contains("[window]\r\nleft=120\r\n"));
        QVERIFY(file.contains("[Remoteuser]\r\nuser=Boss\r\n"));

        restart();
        // During the session the list was Rules, Clan, Fresh; after a load it follows the slots,
        // so Fresh in slot 0 comes first and is the set shown.
        QCOMPARE(m_sets->setList(), (QStringList{u" Fresh"_s, u"Rules"_s, u"Clan"_s}));
        QCOMPARE(m_sets->workingSlot(0), (MessageSet{u" Fresh"_s, odd}));
        QCOMPARE(m_sets->workingSlot(1), (MessageSet{u"Rules"_s, {u"r2"_s, u"r3"_s}}));
        QCOMPARE(m_sets->workingSlot(2), (MessageSet{u"Clan"_s, {u"c1"_s}}));
        QCOMPARE(m_sets->freeSlots(), 7);
        QCOMPARE(m_sets->shownMessages(), odd);
    }

    void failedSaveLeavesTheFileWhole_data()
    {
        QTest::addColumn<bool>("folderIsAFile");
        QTest::newRow("settings folder is a regular file") << true;
        QTest::newRow("the new file does not fit") << false;
    }
    void failedSaveLeavesTheFileWhole()
    {
        QFETCH(bool, folderIsAFile);

        QString path = iniPath();
        if (folderIsAFile) {
            const QString blocker = m_dir->filePath(u"blocker"_s);
            putFile(blocker, "not a folder");
            path = blocker + u"/tallowmere.ini"_s;
            // A path below a regular file cannot be created. m_ini is set by hand because loadWith
            // would go back to iniPath(), while restart() takes over the path it finds here.
            m_ini = std::make_unique<IniFile>(path);
            restart();
        } else {
            loadWith(threeSets());
        }
        const QByteArray before = fileBytes(path);
        const QList<MessageSet> saved = savedTable();

        // Enough new text that the file would grow well past its size now.
        typeIntoSetBox(u"Long"_s);
        m_dialogs.expect(u"New Message Set"_s);
        QCOMPARE(m_sets->leaveSetBox(), SetBoxResult::Created);
        for (int i = 0; i < 20; ++i) {
            // Twenty messages of 150 characters, "a" to "t", add 3000 characters. That is far
            // above the 200 bytes of growth allowed below.
            m_sets->leaveMessageBox(QString(150, QChar(u'a' + i)), true);
        }
        const QList<MessageSet> working = workingTable();

        m_dialogs.expect(u"Save Changes"_s);
        m_dialogs.expect(u"Failed to write INI"_s);
        bool saved_ok = true;
        {
            // The braces keep the limit to the save alone. It has ended before the file is read
            // back and before the second save, which needs to write the full size.
            std::unique_ptr<FileSizeLimit> limit;
            if (!folderIsAFile) {
                // The old size plus 200 bytes leaves room to start the new content but not to
                // finish it, so the write breaks off part way, the case in which an overwritten
                // file would be left damaged.
                limit = std::make_unique<FileSizeLimit>(rlim_t(before.size() + 200));
                QVERIFY(limit->ok());
            }
            saved_ok = m_sets->saveSets();
        }
        QVERIFY(!saved_ok);
        QCOMPARE(m_dialogs.boxes().constLast().text,
                 u"Failed to write to INI file, Please report bug and messages attempted"_s);
        QCOMPARE(m_dialogs.boxes().constLast().icon, DialogService::Icon::Exclamation);
        QCOMPARE(fileBytes(path), before);
        // Needed beside the comparison of bytes: in the blocked case both reads give an empty
        // array, which would also hold for an empty file left behind.
        QCOMPARE(QFile::exists(path), !folderIsAFile);
        // Still pending, the saved copy what the file holds, the edits kept.
        QVERIFY(m_sets->pending());
        // The saved copy may only move forward when the file did. Otherwise a discard would return
        // to sets that were never written.
        QCOMPARE(savedTable(), saved);
        QCOMPARE(workingTable(), working);
        // The progress line is cleared after a failed save as well.
        QCOMPARE(m_outputs.progressText, QString());

        if (!folderIsAFile) {
            // Once the file can be written the same save goes through whole.
            m_dialogs.expect(u"Save Changes"_s);
            QVERIFY(m_sets->saveSets());
            restart();
            // The sets occupy slots 0 to 3 without a gap, so the packed file loads into the same
            // slots and whole tables can be compared.
            QCOMPARE(workingTable(), working);
        }
    }

    // An answer of -1 means no question may appear: none is queued for that row, and cleanup()
    // would report one.
    void closingWithChangesPending_data()
    {
        QTest::addColumn<bool>("pending");
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("mayClose");
        QTest::newRow("nothing pending") << false << -1 << true;
        // The question offers to go back, so OK is the answer that keeps the window open and
        // Cancel the one that gives up the changes.
        QTest::newRow("OK goes back to save") << true << int(Answer::Ok) << false;
        QTest::newRow("Cancel closes") << true << int(Answer::Cancel) << true;
    }
    void closingWithChangesPending()
    {
        QFETCH(bool, pending);
        QFETCH(int, answer);
        QFETCH(bool, mayClose);

        loadWith(threeSets());
        if (pending) {
            QCOMPARE(m_sets->leaveMessageBox(u"x"_s, true), AfterMessageBox::EmptyAndRefocus);
            m_dialogs.expect(u"Unsaved Messages Sets"_s, Answer(answer));
        }
        const QByteArray before = fileBytes(iniPath());
        QCOMPARE(m_sets->mayClose(), mayClose);
        // Asking whether closing is allowed writes nothing, whatever the answer.
        QCOMPARE(fileBytes(iniPath()), before);
        if (pending) {
            QCOMPARE(m_dialogs.boxes().constFirst().text,
                     u"Message changes not saved\rClick OK if you wish to go back to save them"_s);
        }
    }

    void limitsAreWhatTheFileReadsBack()
    {
        // Fixed numbers instead of the constants themselves, so that changing a limit fails here
        // and has to be weighed against what the file gives back.
        QCOMPARE(MessageTexts::kMaxSetName, qsizetype(199));
        QCOMPARE(MessageTexts::kMaxMessage, qsizetype(199));
        QCOMPARE(MessageTexts::kMaxPrefix, qsizetype(49));
        // A name and a message of exactly the longest length go through the file and return uncut,
        // which shows that the limit and the reader agree.
        loadWith({{QString(199, u'N'), {QString(199, u'M')}}});
        QCOMPARE(m_sets->setList(), QStringList{QString(199, u'N')});
        QCOMPARE(m_sets->shownMessages(), QStringList{QString(199, u'M')});
    }
};

// Runs with a QCoreApplication and so without a display, which is enough because the boxes are
// scripted. The include after it is needed because the Q_OBJECT class is defined in this source
// file.
QTEST_GUILESS_MAIN(TestMessageSets)
#include "tst_messagesets.moc"
