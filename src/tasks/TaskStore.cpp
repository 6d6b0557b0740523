/*
 * Keeps the scheduled tasks as numbered keys in one section: name1, servers1 and so on, then
 * name2. The numbers start at 1 without gaps, since reading and counting both stop at the first
 * number with no name. write() numbers the tasks afresh in list order and needs the earlier count
 * to reach the keys of tasks that are gone.
 */
#include "tasks/TaskStore.h"

#include "settings/IniFile.h"

using namespace Qt::StringLiterals;

namespace {

constexpr qsizetype kLimit = 1000;
// Whole seconds are enough: due times fall on whole minutes, so dropping the milliseconds brings
// no handled one back.
const QString kHandledFormat = u"yyyy-MM-ddTHH:mm:ss"_s;

QString key(QStringView name, int k)
{
    return name.toString() + QString::number(k);
}

} // namespace

QList<ScheduledTask> TaskStore::read(const IniFile& ini)
{
    QList<ScheduledTask> tasks;
    for (int k = 1;; ++k) {
        const std::optional<QString> name = ini.read(kSection, key(u"name", k), kLimit);
        if (!name) {
            break;
        }
        ScheduledTask task;
        task.name = *name;
        task.servers = ini.read(kSection, key(u"servers", k), kLimit, QString())
                           .split(u',', Qt::SkipEmptyParts);
        for (QString& s : task.servers) {
            s = s.trimmed();
        }
        const std::optional<FleetAction::Kind> kind =
            FleetAction::kindOfWord(ini.read(kSection, key(u"action", k), kLimit, QString()));
        const std::optional<TaskWhen> when =
            TaskWhen::fromStored(ini.read(kSection, key(u"when", k), kLimit, QString()));
        if (!kind || !when) {
            // A task whose action or schedule cannot be read is left out, and reading goes on with
            // the next number.
            continue;
        }
        task.action.kind = *kind;
        task.action.argument = ini.read(kSection, key(u"text", k), kLimit, QString());
        task.when = *when;
        // Anything other than "0" means enabled, a missing key included.
        task.enabled = ini.read(kSection, key(u"enabled", k), kLimit, u"1"_s) != u"0";
        // Missing or malformed text gives an invalid time, which TaskScheduler::start() treats as
        // a task never looked at.
        task.handledUpTo = QDateTime::fromString(
            ini.read(kSection, key(u"handled", k), kLimit, QString()), kHandledFormat);
        tasks.append(task);
    }
    return tasks;
}

// Counts names, including those of tasks that read() leaves out, so it can exceed the size of the
// list read.
int TaskStore::storedCount(const IniFile& ini)
{
    int k = 0;
    while (ini.read(kSection, key(u"name", k + 1), kLimit)) {
        ++k;
    }
    return k;
}

IniResult TaskStore::write(IniFile& ini, const QList<ScheduledTask>& tasks, int previousCount)
{
    QList<IniChange> changes;
    const QString section = kSection.toString();
    int k = 1;
    for (const ScheduledTask& task : tasks) {
        changes.append({section, key(u"name", k), task.name});
        changes.append({section, key(u"servers", k), task.servers.join(u',')});
        changes.append({section, key(u"action", k), FleetAction::word(task.action.kind)});
        changes.append({section, key(u"text", k), task.action.argument});
        changes.append({section, key(u"when", k), task.when.stored()});
        changes.append({section, key(u"enabled", k), task.enabled ? u"1"_s : u"0"_s});
        changes.append({section, key(u"handled", k), task.handledUpTo.toString(kHandledFormat)});
        ++k;
    }
    // Carries on from the first unused number: with 2 tasks now and 4 before, the keys numbered 3
    // and 4 get a null value.
    for (; k <= previousCount; ++k) {
        for (const QStringView name :
             {u"name", u"servers", u"action", u"text", u"when", u"enabled", u"handled"}) {
            changes.append({section, key(name, k), QString()});
        }
    }
    if (changes.isEmpty()) {
        return {};
    }
    return ini.write(changes);
}
