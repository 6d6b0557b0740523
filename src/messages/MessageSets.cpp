/*
 * Keeps the message sets in two copies: the working one, which the edits change, and the saved
 * one, which follows the settings file. Edits raise the pending flag; saveSets() writes the
 * working copy and then makes it the saved one, while discardChanges() copies the other way. A set
 * stays in its slot for life, but the set box lists names in an order of its own, so a list entry
 * is turned into a slot by its name. A slot with an empty name is free.
 */
#include "messages/MessageSets.h"

#include "common/BoxText.h"
#include "common/GameCommand.h"
#include "link/Outputs.h"
#include "messages/MessageTexts.h"
#include "settings/IniFile.h"

#include <utility>

using namespace Qt::StringLiterals;

namespace {

using Answer = DialogService::Answer;
using Buttons = DialogService::Buttons;

// Names and messages are one line of text: a line break could not be stored
// nor sent.
QString oneLine(const QString& text)
{
    return GameCommand::commandSafe(text);
}

} // namespace

MessageSets::MessageSets(DialogService& dialogs, Outputs& outputs, QObject* parent)
    : QObject(parent), m_dialogs(dialogs), m_outputs(outputs)
{}

void MessageSets::load(IniFile& ini)
{
    m_ini = &ini;
    m_working = {};
    const QList<MessageSet> sets = MessageSetStore::read(ini);
    m_list.clear();
    for (qsizetype i = 0; i < qMin<qsizetype>(sets.size(), MessageSetStore::kMaxSets); ++i) {
        m_working.at(static_cast<std::size_t>(i)) = sets.at(i);
        m_list.append(sets.at(i).name);
    }
    m_saved = m_working;
    // Lowered by hand before showNothing(), so closeEdit() finds no open edit and does not emit
    // messageBoxEmptied().
    m_editing = false;
    m_editRow = -1;
    showNothing();
    setPending(false);
    // Selecting an entry already emits setListChanged(); with an empty list nothing is selected,
    // so it is emitted here.
    if (!selectSetEntry(0)) {
        Q_EMIT setListChanged();
    }
}

QStringList MessageSets::shownMessages() const
{
    // m_current keeps its old slot when nothing is shown, so m_shown has to be asked first.
    return m_shown ? m_working.at(m_current).messages : QStringList();
}

int MessageSets::SetsInUse() const
{
    int n = 0;
    for (const MessageSet& set : m_working) {
        n += set.name.isEmpty() ? 0 : 1;
    }
    return n;
}

int MessageSets::lowestSavedSlotNamed(const QString& name) const
{
    // Free slots have empty names, so an empty name would match one of them. Of two sets with the
    // same name the lower slot wins.
    if (name.isEmpty()) {
        return -1;
    }
    for (int slot = 0; slot < MessageSetStore::kMaxSets; ++slot) {
        if (m_saved.at(slot).name == name) {
            return slot;
        }
    }
    return -1;
}

int MessageSets::lowestWorkingSlotNamed(const QString& name) const
{
    if (name.isEmpty()) {
        return -1;
    }
    for (int slot = 0; slot < MessageSetStore::kMaxSets; ++slot) {
        if (m_working.at(slot).name == name) {
            return slot;
        }
    }
    return -1;
}

int MessageSets::lowestFreeSlot() const
{
    for (int slot = 0; slot < MessageSetStore::kMaxSets; ++slot) {
        if (m_working.at(slot).name.isEmpty()) {
            return slot;
        }
    }
    return -1;
}

void MessageSets::show(int slot)
{
    // The edit row counts within the set that is being left, so the edit has to end before
    // m_current changes.
    closeEdit();
    m_current = slot;
    m_shown = true;
    m_selectedMessage = -1;
    Q_EMIT messagesChanged();
}

void MessageSets::showNothing()
{
    closeEdit();
    m_shown = false;
    m_selectedMessage = -1;
    Q_EMIT messagesChanged();
}

void MessageSets::closeEdit()
{
    if (m_editing) {
        m_editing = false;
        m_editRow = -1;
        Q_EMIT messageBoxEmptied();
    }
}

void MessageSets::setPending(bool pending)
{
    if (m_pending != pending) {
        m_pending = pending;
        Q_EMIT pendingChanged(pending);
    }
}

// --- The set box --------------------------------------------------------

void MessageSets::setSetBoxText(const QString& text)
{
    m_boxText = oneLine(text);
    // Typing only looks for a matching entry, -1 if there is none; the messages shown change when
    // leaveSetBox() runs.
    m_selectedEntry = static_cast<int>(m_list.indexOf(m_boxText));
}

void MessageSets::chooseSetEntry(int index)
{
    if (index < 0 || index >= m_list.size()) {
        return;
    }
    // Moves the set box alone. selectSetEntry() calls this and then shows the messages as well.
    m_selectedEntry = index;
    m_boxText = m_list.at(index);
    Q_EMIT setListChanged();
}

bool MessageSets::selectSetEntry(int index)
{
    if (index < 0 || index >= m_list.size()) {
        return false;
    }
    chooseSetEntry(index);
    // The entry number is no slot number: after the set in slot 0 of three is deleted, entry 0 is
    // the set in slot 1.
    if (const int slot = lowestWorkingSlotNamed(m_boxText); slot >= 0) {
        show(slot);
    } else {
        showNothing();
    }
    return true;
}

MessageSets::SetBoxResult MessageSets::leaveSetBox()
{
    // A copy, so the set gets the name that was checked, whatever the box holds by the time the
    // question is answered.
    const QString name = m_boxText;
    if (name.isEmpty() || name.size() > MessageTexts::kMaxSetName) {
        return SetBoxResult::Nothing;
    }
    if (const qsizetype entry = m_list.indexOf(name); entry >= 0) {
        selectSetEntry(static_cast<int>(entry));
        return SetBoxResult::Selected;
    }
    if (SetsInUse() >= MessageSetStore::kMaxSets) {
        showBox(m_dialogs, MessageTexts::noFreeSlots(SetsInUse()));
        return SetBoxResult::NoFreeSlots;
    }
    if (showBox(m_dialogs, MessageTexts::newMessageSet(), Buttons::OkCancel) != Answer::Ok) {
        return SetBoxResult::Declined;
    }
    // The new set can fill a gap, such as slot 0, while its name goes to the end of the list.
    const int slot = lowestFreeSlot();
    // A free slot holds no messages; make sure none come back with the new name.
    m_working.at(slot) = MessageSet{name, {}};
    m_list.append(name);
    m_selectedEntry = static_cast<int>(m_list.size() - 1);
    m_boxText = name;
    Q_EMIT setListChanged();
    show(slot);
    setPending(true);
    return SetBoxResult::Created;
}

// --- The messages -------------------------------------------------------

void MessageSets::selectMessage(int row)
{
    // A row outside the shown messages becomes -1, so the methods that use the selection need not
    // ask whether a set is shown.
    m_selectedMessage = m_shown && row >= 0 && row < currentMessages().size() ? row : -1;
}

std::optional<QString> MessageSets::openMessageForEditing()
{
    if (m_selectedMessage < 0) {
        return std::nullopt;
    }
    m_editing = true;
    // Kept apart from the selection, which may move to another row while this message is being
    // edited.
    m_editRow = m_selectedMessage;
    return currentMessages().at(m_editRow);
}

MessageSets::AfterMessageBox MessageSets::leaveMessageBox(const QString& typed, bool changed)
{
    // Emptying the box neither deletes the message nor ends an open edit; removeMessage() is the
    // way to delete.
    if (typed.isEmpty()) {
        return AfterMessageBox::Keep;
    }
    if (!changed) {
        m_editing = false;
        m_editRow = -1;
        return AfterMessageBox::Empty;
    }
    // The field refuses longer text; should one come anyway, it stays in the
    // box rather than being cut.
    if (typed.size() > MessageTexts::kMaxMessage) {
        return AfterMessageBox::Keep;
    }
    const QString text = oneLine(typed);
    if (!m_editing) {
        // With no set shown there is nothing to add to; the text stays.
        if (!m_shown) {
            return AfterMessageBox::Keep;
        }
        // Text of which oneLine() leaves nothing is not added, yet the box is still emptied.
        if (!text.isEmpty()) {
            currentMessages().append(text);
            Q_EMIT messagesChanged();
            setPending(true);
        }
        return AfterMessageBox::EmptyAndRefocus;
    }
    QStringList& messages = currentMessages();
    // Storing the same text again changes nothing, so it must not raise the pending flag.
    if (!text.isEmpty() && m_editRow >= 0 && m_editRow < messages.size() &&
        messages.at(m_editRow) != text) {
        messages[m_editRow] = text;
        Q_EMIT messagesChanged();
        setPending(true);
    }
    m_editing = false;
    m_editRow = -1;
    return AfterMessageBox::Empty;
}

bool MessageSets::moveUp()
{
    const int row = m_selectedMessage;
    // Covers both no selection (-1) and the top row, which has nothing above it.
    if (row <= 0) {
        return false;
    }
    currentMessages().swapItemsAt(row, row - 1);
    // The open edit follows its message: moving row 2 up turns edit row 2 into 1 and edit row 1
    // into 2. Without an edit the row is -1 and matches neither.
    if (m_editRow == row) {
        m_editRow = row - 1;
    } else if (m_editRow == row - 1) {
        m_editRow = row;
    }
    m_selectedMessage = row - 1;
    Q_EMIT messagesChanged();
    setPending(true);
    return true;
}

bool MessageSets::moveDown()
{
    const int row = m_selectedMessage;
    if (row < 0 || row + 1 >= currentMessages().size()) {
        return false;
    }
    currentMessages().swapItemsAt(row, row + 1);
    if (m_editRow == row) {
        m_editRow = row + 1;
    } else if (m_editRow == row + 1) {
        m_editRow = row;
    }
    // The selection goes along, so calling this again carries the same message further down.
    m_selectedMessage = row + 1;
    Q_EMIT messagesChanged();
    setPending(true);
    return true;
}

bool MessageSets::removeMessage()
{
    const int row = m_selectedMessage;
    if (row < 0) {
        return false;
    }
    currentMessages().removeAt(row);
    if (m_editRow == row) {
        // The message open for editing is gone: so is its edit.
        closeEdit();
    } else if (m_editRow > row) {
        // The messages below move up by one: with row 2 removed, an edit on row 4 goes on at row
        // 3.
        --m_editRow;
    }
    m_selectedMessage = -1;
    Q_EMIT messagesChanged();
    setPending(true);
    return true;
}

// --- The buttons --------------------------------------------------------

bool MessageSets::deleteSet()
{
    // When the box text matches no entry, the last one is chosen, and the question below names
    // that set.
    if (m_selectedEntry < 0 && !m_list.isEmpty()) {
        chooseSetEntry(static_cast<int>(m_list.size() - 1));
    }
    const QString name = m_boxText;
    const int slot = lowestWorkingSlotNamed(name);
    // A name that is no set has nothing to delete: counting it off would leave
    // the free-slot count wrong.
    if (name.isEmpty() || slot < 0 || m_selectedEntry < 0) {
        showBox(m_dialogs, MessageTexts::noSetSelected());
        return false;
    }
    if (showBox(m_dialogs, MessageTexts::confirmDelete(name), Buttons::OkCancel) != Answer::Ok) {
        return false;
    }
    const int position = m_selectedEntry;
    // Only this slot is emptied. The other sets keep theirs, so slot numbers held elsewhere still
    // fit.
    m_working.at(slot) = MessageSet{};
    m_list.removeAt(position);
    m_selectedEntry = -1;
    m_boxText.clear();
    // Ended here so that showNothing() does not emit messageBoxEmptied() as well; it is emitted
    // once below.
    m_editing = false;
    m_editRow = -1;
    showNothing();
    m_outputs.AddMessageLog(MessageTexts::setRemovedLogLine(name));
    Q_EMIT messageBoxEmptied();
    setPending(true);
    // Goes to the entry before the deleted one: 3 gives 2, and 0 gives the new first entry. With
    // no set left this fails, and the list change is emitted here.
    if (!selectSetEntry(qMax(position - 1, 0))) {
        m_current = 0;
        Q_EMIT setListChanged();
    }
    return true;
}

bool MessageSets::discardChanges()
{
    if (showBox(m_dialogs, MessageTexts::discardChanges(), Buttons::YesNo) != Answer::Yes) {
        return false;
    }
    m_working = m_saved;
    // The names are listed again in slot order, so a set that had filled a gap may now stand
    // earlier than before.
    m_list.clear();
    for (const MessageSet& set : m_working) {
        if (!set.name.isEmpty()) {
            m_list.append(set.name);
        }
    }
    m_selectedEntry = -1;
    m_boxText.clear();
    showNothing();
    Q_EMIT setListChanged();
    showBox(m_dialogs, MessageTexts::discardedChanges());
    setPending(false);
    return true;
}

bool MessageSets::saveSets()
{
    if (!m_pending) {
        return false;
    }
    if (showBox(m_dialogs, MessageTexts::saveChanges(), Buttons::OkCancel) != Answer::Ok) {
        // Refusing to save leads to the question about discarding; refusing that too keeps the
        // edits and the pending flag.
        discardChanges();
        return false;
    }
    // Has to come before the write and before m_saved changes, so that a user of the saved copy,
    // such as the message cycle, can stop first.
    Q_EMIT aboutToSave();
    m_outputs.ShowProgress(MessageTexts::writingChangesProgress(), ProgressMode::Add);

    const QList<MessageSet> slots(m_working.begin(), m_working.end());
    // Without a settings file from load() this counts as a failed write.
    const bool written = m_ini && MessageSetStore::write(*m_ini, slots).result.ok();
    if (!written) {
        // Nothing went in: the file, the saved copy and the pending edits stay.
        showBox(m_dialogs, MessageTexts::failedToWriteIni());
        m_outputs.ShowProgress(QString(), ProgressMode::Replace);
        return false;
    }
    m_saved = m_working;
    setPending(false);
    Q_EMIT setListChanged();
    m_outputs.ShowProgress(QString(), ProgressMode::Replace);
    return true;
}

bool MessageSets::mayClose()
{
    if (!m_pending) {
        return true;
    }
    // Ok means to stay, so it is the one answer that keeps the window open; with any other the
    // pending edits are not saved here.
    return showBox(m_dialogs, MessageTexts::unsavedMessageSets(), Buttons::OkCancel) != Answer::Ok;
}
