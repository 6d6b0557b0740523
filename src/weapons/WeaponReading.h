#pragma once

#include <QList>
#include <QString>
#include <QStringView>

#include <optional>

class Outputs;
class WeaponBoxes;

// Populate from server: one "dvarlist scr_allow_*", sent quiet with capture on,
// and the boxes read out of its answer as soon as sendinfo returns. The tab:
//   check the connection (the "Not Connected" box and nothing else when not),
//   raise CaptureMode and ExchangeBusy, show progressBefore(0), send kCommand,
//   fill(boxes, readReply(ReplyBuffer), outputs); when that returns false show
//   CommonBoxes::slowServerResponseOrMod(); then in every case lower the flags
//   and hide the progress window (ShowProgress with empty text).
namespace WeaponReading {

inline constexpr QStringView kCommand = u"dvarlist scr_allow_*";

// The box value of one weapon read from the answer: 0, 1 or 2, the listed
// number taken to the nearest whole number (halves to even). nullopt when it
// cannot be taken: not listed, not a number, or another whole number.
std::optional<int> boxValue(QStringView reply, QStringView dvar);

// The values of the boxes in processing order, up to the first that cannot be
// taken: all 21 for a complete answer, none for an empty one.
QList<int> readReply(QStringView reply);

// Sets the boxes of the rows `values` covers and lowers their flags, in
// processing order, with the progress line of each later frame just before its
// first box (the first line, progressBefore(0), goes up before the command is
// sent). The boxes after them keep their values and flags. True when all 21
// were filled; false: the populate failed at row values.size().
bool fill(WeaponBoxes& boxes, const QList<int>& values, Outputs& outputs);

} // namespace WeaponReading
