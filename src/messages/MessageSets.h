#pragma once

#include "settings/MessageSetStore.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <array>
#include <optional>

class DialogService;
class IniFile;
class Outputs;

// The message sets of the Messages tab: ten slots, each free (no name) or
// holding a named set of messages, kept twice. Every edit changes the working
// copy and leaves changes pending; Save writes the working copy to the settings
// file and makes it the saved copy, Discard makes the working copy the saved
// one again. The cycler broadcasts from the saved copy only.
//
// The tab forwards what the user does (text typed into the set box, a set
// picked from its list, a message selected, the boxes losing the focus, the
// clicks) and redraws from the getters when the signals say so. The model asks
// its questions and shows its notices through the dialog service.
class MessageSets : public QObject
{
    Q_OBJECT

public:
    // What leaving the set box did.
    enum class SetBoxResult
    {
        Nothing,     // the box is empty, or the name is longer than a set name may be
        Selected,    // the text names a set of the list: it is shown
        Created,     // a new set was made and is shown
        NoFreeSlots, // all slots are taken: "No Free Slots" shown
        Declined     // the user did not want the new set; the text stays
    };
    // What the tab does with the message box after it lost the focus.
    enum class AfterMessageBox
    {
        Keep,           // leave the text where it is
        Empty,          // empty it
        EmptyAndRefocus // empty it and put the focus back, ready for the next message
    };

    MessageSets(DialogService& dialogs, Outputs& outputs, QObject* parent = nullptr);

    // The start-up read: the sets of the settings file go into the slots from
    // 0 on, both copies equal, nothing pending; the first set is selected and
    // shown. Saves go to `ini` from then on.
    void load(IniFile& ini);

    // --- What the tab shows ---------------------------------------------
    // The entries of the set box's list: slot order after a load or a discard,
    // new sets at the end.
    const QStringList& setList() const { return m_list; }
    // The list entry the set box shows; -1 when its text is none of them.
    int selectedSetEntry() const { return m_selectedEntry; }
    const QString& setBoxText() const { return m_boxText; }
    // The messages of the list box: those of CurrentSet, or none until a set
    // is selected.
    QStringList shownMessages() const;
    bool showsSet() const { return m_shown; }
    int selectedMessage() const { return m_selectedMessage; }
    int SetsInUse() const;
    int freeSlots() const { return MessageSetStore::kMaxSets - SetsInUse(); }
    int CurrentSet() const { return m_current; }
    bool EditingMessage() const { return m_editing; }
    // Changes not yet saved or discarded: "Save Sets" and "Discard change" are
    // enabled exactly then.
    bool pending() const { return m_pending; }

    // --- The slot tables ------------------------------------------------
    const MessageSet& workingSlot(int slot) const { return m_working.at(slot); }
    const MessageSet& savedSlot(int slot) const { return m_saved.at(slot); }
    // The lowest slot whose saved name is exactly `name`; -1 when none.
    int lowestSavedSlotNamed(const QString& name) const;

    // --- The set box ------------------------------------------------------
    // Text typed into the box (line breaks are dropped: a name is one line).
    void setSetBoxText(const QString& text);
    // An entry picked from the box's list: its name goes into the box; it is
    // shown once the box loses the focus.
    void chooseSetEntry(int index);
    // The box lost the focus: select the set it names or, after a question,
    // create it in the lowest free slot.
    SetBoxResult leaveSetBox();
    // Picks entry `index` and shows its set at once. False when out of range.
    bool selectSetEntry(int index);

    // --- The messages of the current set ---------------------------------
    // The list box's selection, as the user made it (-1: none).
    void selectMessage(int row);
    // Double-click: the selected message is opened for editing; the tab puts
    // the returned text into the message box, counts it as unchanged and
    // gives the box the focus. nullopt when nothing is selected.
    std::optional<QString> openMessageForEditing();
    // The message box lost the focus holding `text`; `changed` is its changed
    // flag. Adds a new message, or replaces the one open for editing.
    AfterMessageBox leaveMessageBox(const QString& text, bool changed);
    // The pictures: each does nothing (and returns false) without a selected
    // message, and for a move that has nowhere to go.
    bool moveUp();
    bool moveDown();
    bool removeMessage();

    // --- The buttons ------------------------------------------------------
    // "Delete Set": the set named in the set box, after a question.
    bool deleteSet();
    // "Discard change": after a question, the working copy becomes the saved one.
    bool discardChanges();
    // "Save Sets": after a question (Cancel offers the discard), the cycler is
    // stopped (aboutToSave) and the whole table is written in one replacement of
    // the settings file. A failed write leaves the file, the saved copy and the
    // pending changes as they were.
    bool saveSets();
    // The main window is closing: with changes pending the user is asked; false
    // means the window stays open.
    bool mayClose();

Q_SIGNALS:
    // The set box's list, its text or selection, or the free-slot count changed.
    void setListChanged();
    // The message list, or its selection, changed.
    void messagesChanged();
    void pendingChanged(bool pending);
    // The tab empties the message box: the message open for editing is gone.
    void messageBoxEmptied();
    // A save is about to change the saved copy: a running cycler stops now.
    void aboutToSave();

private:
    using Table = std::array<MessageSet, MessageSetStore::kMaxSets>;

    int lowestWorkingSlotNamed(const QString& name) const;
    int lowestFreeSlot() const;
    void show(int slot);
    void showNothing();
    void closeEdit();
    void setPending(bool pending);
    QStringList& currentMessages() { return m_working.at(m_current).messages; }

    DialogService& m_dialogs;
    Outputs& m_outputs;
    IniFile* m_ini = nullptr;

    Table m_working;
    Table m_saved;
    QStringList m_list;
    int m_selectedEntry = -1;
    QString m_boxText;

    int m_current = 0;
    bool m_shown = false;
    int m_selectedMessage = -1;
    bool m_editing = false;
    // The message open for editing; follows it when it is moved.
    int m_editRow = -1;
    bool m_pending = false;
};
