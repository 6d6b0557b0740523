/*
 * Maps message sets to numbered sections, "set0" upwards, each with a name and the keys "mess0"
 * upwards. The file holds no counts: reading stops at the first absent or empty entry, so
 * changes() numbers the sets without gaps and writes empty values to mark the ends.
 */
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

QString storedForm(QStringView text)
{
    const auto blank = [](QChar c) {
        return c == u' ' || c == u'\t' || c == u'\v' || c == u'\f' || c == u'\r';
    };
    const bool enclosed = text.size() >= 2 && text.front() == u'"' && text.back() == u'"';
    // Reading drops outer blanks and one pair of quotes, so text that would lose them gets an
    // extra pair: "hi" with its own quotes is stored as ""hi"" and reads back with one pair.
    if (text.isEmpty() || (!blank(text.front()) && !blank(text.back()) && !enclosed)) {
        return text.toString();
    }
    return u'"' + text.toString() + u'"';
}

QList<IniChange> changes(const QList<MessageSet>& slots, int* setsFilled)
{
    QList<IniChange> out;
    int n = 0;
    for (qsizetype slot = 0; slot < qMin<qsizetype>(slots.size(), kMaxSets); ++slot) {
        const MessageSet& set = slots.at(slot);
        // Slots without a name are skipped and later ones move down: with slots A, unnamed, C, the
        // sets become set0 and set1.
        if (set.name.isEmpty()) {
            continue;
        }
        const QString section = sectionName(n);
        out.append({section, kName.toString(), storedForm(set.name)});
        int i = 0;
        for (; i < set.messages.size(); ++i) {
            out.append({section, messageKey(i), storedForm(set.messages.at(i))});
        }
        // Ends the list: after two messages, an empty mess2 hides any left from a longer set.
        out.append({section, messageKey(i), QString()});
        ++n;
    }
    // Emptying the unused names keeps read() from picking up sets stored earlier; their message
    // lines stay in the file unread.
    for (int empty = n; empty < kMaxSets; ++empty) {
        out.append({sectionName(empty), kName.toString(), QString()});
    }
    if (setsFilled) {
        *setsFilled = n;
    }
    return out;
}

WriteOutcome write(IniFile& ini, const QList<MessageSet>& slots)
{
    WriteOutcome outcome;
    int filled = 0;
    outcome.result = ini.write(changes(slots, &filled));
    if (outcome.result) {
        outcome.setsWritten = filled;
    }
    return outcome;
}

} // namespace MessageSetStore
