/*
 * Turns a table row and a box value into a quoted dvar command, bare or wrapped in a step with
 * that row's log line, and words the confirmation question.
 */
#include "weapons/WeaponSend.h"

#include "common/GameCommand.h"
#include "weapons/WeaponTable.h"

using namespace Qt::StringLiterals;

namespace WeaponSend {

QString command(int row, int value)
{
    // `row` must be 0 to 20; QList::at checks its range only by assertion.
    return GameCommand::quoted(WeaponTable::rows().at(row).dvar, QString::number(value));
}

CommandStep step(int row, int value)
{
    CommandStep s;
    s.command = command(row, value);
    s.quiet = false;
    s.logLine = WeaponTable::rows().at(row).logLine;
    return s;
}

BoxText question()
{
    return {u"Send to Server?"_s,
            u"Send weapon settings to server?\rOnly changed values will be sent."_s,
            DialogService::Icon::Information};
}

} // namespace WeaponSend
