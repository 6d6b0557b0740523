#pragma once

#include "common/ProgressMode.h"

#include <QList>
#include <QString>
#include <QStringView>

#include <optional>

// The game's 21 weapon switches as the Weapons tab shows them. The rows are in
// processing order: every operation of the tab goes through the boxes in this
// order, and a row's index in rows() is what the other weapon routines call a
// row.
namespace WeaponTable {

inline constexpr int kCount = 21;
inline constexpr int kFrameCount = 5;

struct Weapon
{
    int order = 0;    // 1 to 21
    int frame = 0;    // index in the frame group frmwep
    QString checkBox; // objectName of the box
    int label = 0;    // index in the label group lblgrace
    QString caption;  // the label's caption: the weapon's name
    QString dvar;     // the box's Tag, the label's tool-tip
    QString logLine;  // message-log line once the box is sent
};

const QList<Weapon>& rows();

// The row of a box by its objectName, a weapon by its dvar (any case).
std::optional<int> rowOfCheckBox(QStringView objectName);
std::optional<int> rowOfDvar(QStringView dvar);

// The nation frames inside frmweapons: their captions by index.
QString frameCaption(int frame);
// "frmwep_0" .. "frmwep_4", "lblgrace_45" ...
QString frameObjectName(int frame);
QString labelObjectName(int label);

// What the progress window shows just before a populate fills `row`: the first
// line replaces the window's text, the first box of each later frame adds its
// nation. nullopt for the other rows.
struct ProgressLine
{
    QString text;
    ProgressMode mode = ProgressMode::Replace;
};
std::optional<ProgressLine> progressBefore(int row);

// Populate's one command: the game lists the 21 switches (and the grenade and
// vote switches that share the prefix) in one answer.
inline constexpr QStringView kListCommand = u"dvarlist scr_allow_*";

// The tab's fixed texts.
namespace Texts {
inline constexpr QStringView kTab = u"Weapons";
inline constexpr QStringView kWeaponsFrame = u"frmweapons";
inline constexpr QStringView kWeaponsFrameCaption = u"Weapon enable or disable";
inline constexpr QStringView kFrameGroup = u"frmwep";
inline constexpr QStringView kLabelGroup = u"lblgrace";
} // namespace Texts

// The six buttons: two above frmweapons, four in a row under the nation frames.
struct Button
{
    QString objectName;
    QString caption;
    QString toolTip; // empty: none
};
const QList<Button>& buttons();
// The button by objectName; nullopt for a name that is not one of the six.
std::optional<Button> button(QStringView objectName);

} // namespace WeaponTable
