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

IniResult writeName(IniFile& ini, int n, QStringView name);
IniResult writeMessage(IniFile& ini, int n, int index, QStringView text);

struct WriteOutcome
{
    IniResult result;    // the failed write's error; success when all went in
    int setsWritten = 0; // sections filled (all of them on success)
};

// The save of the sets, packed: each slot with a name, in slot order (at most
// kMaxSets are looked at), goes into the next section from set0 on as its name,
// its messages and one empty mess key after the last one; then each section
// after the last one written gets an empty name. Other keys stay. Stops at the
// first failed write. A message that is empty ends its set for the reader.
WriteOutcome write(IniFile& ini, const QList<MessageSet>& slots);

} // namespace MessageSetStore
