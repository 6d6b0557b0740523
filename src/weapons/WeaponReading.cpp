#include "weapons/WeaponReading.h"

#include "common/SettingValues.h"
#include "link/Outputs.h"
#include "link/ReplyText.h"
#include "weapons/WeaponBoxes.h"
#include "weapons/WeaponTable.h"

namespace WeaponReading {

namespace {

bool isBlank(QChar c)
{
    return c == u' ' || c == u'\t';
}

bool isLineEnd(QChar c)
{
    return c == u'\n' || c == u'\r';
}

} // namespace

std::optional<QString> listedValue(QStringView reply, QStringView dvar)
{
    if (dvar.isEmpty()) {
        return QString();
    }
    qsizetype from = 0;
    while (true) {
        const qsizetype at = reply.indexOf(dvar, from, Qt::CaseInsensitive);
        if (at < 0) {
            return QString();
        }
        from = at + 1;
        // The flag columns (letters or blanks) and one blank come before the
        // name on its line.
        if (at > 0 && !isBlank(reply[at - 1]) && !isLineEnd(reply[at - 1])) {
            continue;
        }
        qsizetype lineEnd = at + dvar.size();
        while (lineEnd < reply.size() && !isLineEnd(reply[lineEnd])) {
            ++lineEnd;
        }
        const QStringView line = reply.sliced(at, lineEnd - at);
        qsizetype after = dvar.size();
        if (after < line.size() && !isBlank(line[after]) && line[after] != u'"') {
            // A longer name that begins with this one.
            continue;
        }
        while (after < line.size() && isBlank(line[after])) {
            ++after;
        }
        if (after < line.size() && line[after] != u'"') {
            // The name in some other text, not a listing line.
            continue;
        }
        return ReplyText::dvarValue(line, dvar);
    }
}

std::optional<int> boxValue(QStringView reply, QStringView dvar)
{
    const std::optional<QString> text = listedValue(reply, dvar);
    if (!text) {
        return std::nullopt;
    }
    return SettingValues::checkBoxValue(*text);
}

QList<int> readReply(QStringView reply)
{
    QList<int> values;
    for (const WeaponTable::Weapon& weapon : WeaponTable::rows()) {
        const std::optional<int> value = boxValue(reply, weapon.dvar);
        if (!value) {
            break;
        }
        values.append(*value);
    }
    return values;
}

bool fill(WeaponBoxes& boxes, const QList<int>& values, Outputs& outputs)
{
    for (int row = 0; row < WeaponTable::kCount; ++row) {
        if (row > 0) {
            if (const auto line = WeaponTable::progressBefore(row)) {
                outputs.ShowProgress(line->text, line->mode);
            }
        }
        if (row >= values.size()) {
            return false;
        }
        boxes.setValue(row, values[row]);
        boxes.setChanged(row, false);
    }
    return true;
}

} // namespace WeaponReading
