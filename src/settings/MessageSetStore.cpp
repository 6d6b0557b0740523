#include "settings/MessageSetStore.h"

namespace {

QString messageKey(int index)
{
    return QStringLiteral("mess") + QString::number(index);
}

constexpr QStringView kName = u"name";

} // namespace

namespace MessageSetStore {

QString sectionName(int n)
{
    return QStringLiteral("set") + QString::number(n);
}

QList<MessageSet> read(const IniFile& ini)
{
    QList<MessageSet> sets;
    for (int n = 0; n < kMaxSets; ++n) {
        const QString section = sectionName(n);
        const std::optional<QString> name = ini.read(section, kName, kReadLimit);
        if (!name) {
            break;
        }
        MessageSet set{*name, {}};
        for (int i = 0;; ++i) {
            const std::optional<QString> text = ini.read(section, messageKey(i), kReadLimit);
            if (!text) {
                break;
            }
            set.messages.append(*text);
        }
        sets.append(std::move(set));
    }
    return sets;
}

IniResult writeName(IniFile& ini, int n, QStringView name)
{
    return ini.write(sectionName(n), kName, name);
}

IniResult writeMessage(IniFile& ini, int n, int index, QStringView text)
{
    return ini.write(sectionName(n), messageKey(index), text);
}

WriteOutcome write(IniFile& ini, const QList<MessageSet>& slots)
{
    WriteOutcome outcome;
    int& n = outcome.setsWritten;
    for (qsizetype slot = 0; slot < qMin<qsizetype>(slots.size(), kMaxSets); ++slot) {
        const MessageSet& set = slots.at(slot);
        if (set.name.isEmpty()) {
            continue;
        }
        if (IniResult r = writeName(ini, n, set.name); !r) {
            outcome.result = std::move(r);
            return outcome;
        }
        int i = 0;
        for (; i < set.messages.size(); ++i) {
            if (IniResult r = writeMessage(ini, n, i, set.messages.at(i)); !r) {
                outcome.result = std::move(r);
                return outcome;
            }
        }
        if (IniResult r = writeMessage(ini, n, i, {}); !r) {
            outcome.result = std::move(r);
            return outcome;
        }
        ++n;
    }
    for (int empty = n; empty < kMaxSets; ++empty) {
        if (IniResult r = writeName(ini, empty, {}); !r) {
            outcome.result = std::move(r);
            return outcome;
        }
    }
    return outcome;
}

} // namespace MessageSetStore
