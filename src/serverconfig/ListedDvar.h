#pragma once

#include <QString>
#include <QStringView>

#include <optional>

// The quoted value on the line of a dvarlist answer that lists the dvar named
// exactly `name` (any case). A mod's dvar whose name begins with this one
// (scr_killcam_time before scr_killcam) or holds it is not taken for it: the
// name counts only as a whole word at the start of the name column, followed
// by blanks and the quoted value. Empty when no line lists the dvar; nullopt
// when its line holds no pair of double quotes.
std::optional<QString> listedDvar(QStringView reply, QStringView name);
