/*
 * Builds the titles, texts and icons of the Messages tab's boxes, and the lines of its log and
 * progress display. Each function makes a fresh value from its arguments alone: it keeps no state
 * and shows nothing, so asking the question and acting on the answer stay with the caller. Set
 * names, counts and messages are spliced in exactly as given, untrimmed.
 */
#include "messages/MessageTexts.h"

using namespace Qt::StringLiterals;

namespace MessageTexts {

using Icon = DialogService::Icon;

BoxText noFreeSlots(int inUse)
{
    // The count is not checked against kSlots. With 10 the first line reads "No free sets left, 10
    // in use", and the \r starts the second.
    return {u"No Free Slots"_s,
            u"No free sets left, "_s + QString::number(inUse) +
                u" in use\rTo add new you must remove an old one"_s,
            Icon::Information};
}

BoxText newMessageSet()
{
    return {u"New Message Set"_s, u"Add new Set to list"_s, Icon::Question};
}

BoxText noSetSelected()
{
    return {u"No set selected"_s, u"No message set selected in Message Set field"_s,
            Icon::Information};
}

BoxText confirmDelete(const QString& name)
{
    // The name comes last, after the \r, so a long one cannot push the question itself out of
    // sight.
    return {u"Confirm Delete"_s, u"Are you sure you want to delete the set named:\r"_s + name,
            Icon::Question};
}

QString setRemovedLogLine(const QString& name)
{
    return u"Set named "_s + name + u" removed."_s;
}

BoxText discardChanges()
{
    return {u"Discard changes"_s, u"Discard changes and reset to existing"_s, Icon::Question};
}

BoxText discardedChanges()
{
    return {u"Discarded changes"_s, u"Reverted back to existing messages"_s, Icon::Information};
}

BoxText saveChanges()
{
    return {u"Save Changes"_s, u"Save message sets to INI"_s, Icon::Question};
}

BoxText failedToWriteIni()
{
    return {u"Failed to write INI"_s,
            u"Failed to write to INI file, Please report bug and messages attempted"_s,
            Icon::Exclamation};
}

BoxText unsavedMessageSets()
{
    // OK is the cautious answer here, whereas in saveChanges() OK goes ahead; a caller must not
    // handle the two alike.
    return {u"Unsaved Messages Sets"_s,
            u"Message changes not saved\rClick OK if you wish to go back to save them"_s,
            Icon::Exclamation};
}

QString stoppingCycleProgress()
{
    return u"Stopping the active message Cycle to sync changes"_s;
}

QString writingChangesProgress()
{
    return u"Writing changes to INI file"_s;
}

BoxText cyclerNotConnected()
{
    return {u"Not Connected"_s, u"Please connect to server first"_s, Icon::Information};
}

BoxText pendingSaveSets()
{
    return {u"Pending Save Sets"_s,
            u"Pending Save sets active\rPlease either Save or Discard changes\r"
            u"before starting message cycler"_s,
            Icon::Exclamation};
}

BoxText startMessageCycler(const QString& setName)
{
    return {u"Start Message Cycler"_s, u"Start message Cycle for set named:\r"_s + setName,
            Icon::Question};
}

BoxText noMessagesInSet()
{
    return {u"No messages in set"_s,
            u"The message set does not contain any messages!\r Please make some messages first."_s,
            Icon::Exclamation};
}

BoxText intervalNotNumeric()
{
    // Shares its title with intervalOutOfRange(), so only the text tells them apart: "abc" belongs
    // here, 11 belongs there.
    return {u"Invalid Entry"_s, u"Value between 1 and 10 only please"_s, Icon::Information};
}

BoxText intervalOutOfRange()
{
    return {u"Invalid Entry"_s, u"Value between 1 and 10 minutes"_s, Icon::Information};
}

QString oneOffLogLine(const QString& prefix, const QString& message)
{
    // The space is added even for an empty prefix, which leaves two spaces between ">>" and the
    // message.
    return u"Message to server>> "_s + prefix + u' ' + message;
}

} // namespace MessageTexts
