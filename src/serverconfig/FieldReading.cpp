/*
 * Turns the text of a dvarlist answer into the values that a list of wanted fields would take, and
 * words the log line for dvars the answer lacks. read stops at the first value it cannot take and
 * returns what it has gathered, with complete still false.
 */
#include "serverconfig/FieldReading.h"

#include "common/SettingValues.h"
#include "protocol/ReplyText.h"

#include <optional>

namespace FieldReading {

Read read(const QList<Wanted>& wanted, QStringView reply, EmptyValue empty)
{
    Read result;
    for (int i = 0; i < wanted.size(); ++i) {
        const Wanted& w = wanted.at(i);
        const std::optional<QString> value = ReplyText::listedValue(reply, w.dvar);
        if (!value) {
            return result;
        }
        // listedValue gives an empty string both for an empty value and for an unlisted dvar, so
        // listsDvar has to decide.
        if (value->isEmpty() && !ReplyText::listsDvar(reply, w.dvar)) {
            // No line of the answer lists it: nothing was read for it, so the
            // field keeps its value and flag, and the caller says so.
            result.notSent.append(w.dvar);
            if (empty == EmptyValue::Fail) {
                return result;
            }
            continue;
        }
        if (value->isEmpty() && w.checkBox) {
            if (empty == EmptyValue::Fail) {
                return result;
            }
            if (empty == EmptyValue::Keep) {
                continue;
            }
            result.values.append({i, QStringLiteral("0")});
            continue;
        }
        if (w.checkBox && !SettingValues::checkBoxValue(*value)) {
            return result;
        }
        // The index is stored with the value because skipped fields leave gaps. An empty text
        // field arrives here too and is taken as empty.
        result.values.append({i, *value});
    }
    result.complete = true;
    return result;
}

QString notSentLine(const QString& populate, const QStringList& dvars)
{
    if (dvars.isEmpty()) {
        return QString();
    }
    return populate + QStringLiteral(": the server sent no value for ") +
           dvars.join(QStringLiteral(", ")) + QStringLiteral("; left as shown");
}

} // namespace FieldReading
