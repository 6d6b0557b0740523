#pragma once

#include "settings/IniFile.h"
#include "settings/IniResult.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

// One named set of broadcast messages as the settings file keeps it.
struct MessageSet
{
    QString name;
    QStringList messages;

    bool operator==(const MessageSet&) const = default;
};

// The message sets in the settings file: sections set0 ... set9, each with the
// key "name" and the messages as mess0, mess1, ... A set ends at its first
// absent (or empty) message, the sets end at the first section without a name.
namespace MessageSetStore {

inline constexpr int kMaxSets = 10;
inline constexpr qsizetype kReadLimit = 199;

// "set" followed by n.
QString sectionName(int n);

// The sets from set0 on, up to the first without a name; longer names and
// messages are cut to kReadLimit.
QList<MessageSet> read(const IniFile& ini);

// The form a name or message is stored in so that it reads back as typed: the
// reader drops blanks around a value and one pair of enclosing double quotes,
// so such a value is put between double quotes (a message of blanks alone
// would otherwise read as absent and end its set, and everything after it).
QString storedForm(QStringView text);

struct WriteOutcome
{
    IniResult result;    // the failure; success when everything went in
    int setsWritten = 0; // sections filled; 0 after a failure (the file is unchanged)
};

// The keys of a save of the sets, packed: each slot with a name, in slot order
// (at most kMaxSets are looked at), goes into the next section from set0 on as
// its name, its messages and one empty mess key after the last one; then each
// section after the last one filled gets an empty name. Other keys stay.
QList<IniChange> changes(const QList<MessageSet>& slots, int* setsFilled = nullptr);

// Writes changes(slots) in one replacement of the settings file: all of it goes
// in, or nothing and the file stays as it was.
WriteOutcome write(IniFile& ini, const QList<MessageSet>& slots);

} // namespace MessageSetStore
