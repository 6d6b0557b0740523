#pragma once

#include "settings/IniResult.h"
#include "tasks/Task.h"

#include <QList>

class IniFile;

// The scheduled tasks in the settings file, in a section of their own, [tasks],
// that no other reader looks at: for the k-th task name<k>, servers<k> (the
// addresses, comma-separated), action<k> (rcon, say, exec, restart, next, map),
// text<k>, when<k> (see TaskWhen::stored), enabled<k> and handled<k> (every due
// time up to it handled). No password is kept here: a task's servers take theirs
// from the Saved List when it runs.
namespace TaskStore {

inline constexpr QStringView kSection = u"tasks";

// Reads task1, task2, ... up to the first one without a name; a task whose
// action or time cannot be read is left out.
QList<ScheduledTask> read(const IniFile& ini);

// How many tasks the section names (name1, name2, ... up to the first absent),
// the unreadable ones among them.
int storedCount(const IniFile& ini);

// Writes the tasks in one replacement of the file, and blanks the keys of the
// tasks past them up to `previousCount`, so that the next read stops after them.
IniResult write(IniFile& ini, const QList<ScheduledTask>& tasks, int previousCount);

} // namespace TaskStore
