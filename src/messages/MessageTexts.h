#pragma once

#include "common/BoxText.h"
#include "settings/MessageSetStore.h"
#include "settings/UserPrefix.h"

#include <QString>
#include <QStringView>

// The fixed words of the Messages tab: its boxes, its log lines and the
// longest texts its fields take.
namespace MessageTexts {

// What the settings file gives back at the next start: the fields refuse more,
// so nothing typed is cut without the user seeing it.
inline constexpr qsizetype kMaxSetName = MessageSetStore::kReadLimit;
inline constexpr qsizetype kMaxMessage = MessageSetStore::kReadLimit;
inline constexpr qsizetype kMaxPrefix = UserPrefix::kReadLimit;

// The slots of the set table.
inline constexpr int kSlots = MessageSetStore::kMaxSets;

// --- Message sets ---------------------------------------------------------

// A new name typed into the set box while all ten slots are taken.
BoxText noFreeSlots(int inUse);
// The question before a typed name becomes a new set (OK / Cancel).
BoxText newMessageSet();
// Delete Set with nothing in the set box, or a name that is no set.
BoxText noSetSelected();
// The question before a set is deleted (OK / Cancel).
BoxText confirmDelete(const QString& name);
// "Set named <name> removed."
QString setRemovedLogLine(const QString& name);
// The question of Discard change (Yes / No) and the notice after it.
BoxText discardChanges();
BoxText discardedChanges();
// The question of Save Sets (OK / Cancel; Cancel offers the discard).
BoxText saveChanges();
BoxText failedToWriteIni();
// The closing of the main window with changes pending (OK keeps it open).
BoxText unsavedMessageSets();

QString stoppingCycleProgress();
QString writingChangesProgress();

// --- Cycler and one-off message -------------------------------------------

// Start, or a tick of a running cycler, while not connected.
BoxText cyclerNotConnected();
BoxText pendingSaveSets();
// The question before the cycler starts (OK / Cancel).
BoxText startMessageCycler(const QString& setName);
BoxText noMessagesInSet();
// The interval box left with text that is not a number, or a number out of 1..10.
BoxText intervalNotNumeric();
BoxText intervalOutOfRange();

// The input box of "Send Message".
inline constexpr QStringView kOneOffTitle = u"Server Message";
inline constexpr QStringView kOneOffPrompt = u"Type message to send to server";
inline constexpr QStringView kOneOffProposed = u"Welcome to our server, enjoy your stay";
// "Message to server>> " + prefix + " " + message.
QString oneOffLogLine(const QString& prefix, const QString& message);

} // namespace MessageTexts
