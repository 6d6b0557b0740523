/*
 * Holds the fixed data of the weapon switches and of the buttons, and answers lookups on it. Both
 * tables are built on first use and handed out by const reference, so a reference stays good until
 * program exit. The position of an entry in the weapon table is its row, and the searches return
 * that position for use with the other routines. The progress lines are keyed to the same
 * positions and have to move together with the table.
 */
#include "weapons/WeaponTable.h"

using namespace Qt::StringLiterals;

namespace WeaponTable {

const QList<Weapon>& rows()
{
    // A row is one less than `order`: chknagant has order 8 and is row 7. The number of entries
    // has to equal kCount, because loops elsewhere run to kCount and index this list. The frame
    // numbers run 0, 2, 1, 3, 4 down the table, and the entries of one frame stand together, which
    // lets a single progress line introduce each frame. Label numbers follow no such order, so
    // they can't be worked out from the row.
    static const QList<Weapon> table = {
        {1, 0, u"chkm1a1carbine"_s, 45, u"M1A1 Carbine"_s, u"scr_allow_m1carbine"_s,
         u"M1a1 Carbine updated."_s},
        {2, 0, u"chkm1garand"_s, 46, u"M1 Garand"_s, u"scr_allow_m1garand"_s,
         u"M1 Garand updated."_s},
        {3, 0, u"chkthompson"_s, 47, u"Thompson"_s, u"scr_allow_thompson"_s,
         u"Thompson updated."_s},
        {4, 0, u"chkbar"_s, 48, u"Browning Auto Rifle"_s, u"scr_allow_bar"_s,
         u"Browning Auto Rifle updated."_s},
        {5, 0, u"chkspringfield"_s, 49, u"Springfield"_s, u"scr_allow_springfield"_s,
         u"Springfield updated."_s},
        {6, 0, u"chkgreasegun"_s, 63, u"Grease gun"_s, u"scr_allow_greasegun"_s,
         u"Grease gun updated."_s},
        {7, 2, u"chkppsh"_s, 53, u"PPSh"_s, u"scr_allow_ppsh"_s, u"PPSh updated."_s},
        {8, 2, u"chknagant"_s, 54, u"Mosin Nagant"_s, u"scr_allow_nagant"_s,
         u"Mosin Nagant updated."_s},
        {9, 2, u"chknagantsniper"_s, 55, u"Scoped Mosin Nagant"_s, u"scr_allow_nagantsniper"_s,
         u"Scoped Nagant updated."_s},
        {10, 1, u"chkenfield"_s, 50, u"Lee Enfield"_s, u"scr_allow_enfield"_s,
         u"Lee Enfield updated."_s},
        {11, 1, u"chkenfieldsniper"_s, 65, u"Lee Enfield Sniper"_s, u"scr_allow_enfieldsniper"_s,
         u"Lee Enfield sniper updated."_s},
        {12, 1, u"chksten"_s, 51, u"Sten"_s, u"scr_allow_sten"_s, u"Sten updated."_s},
        {13, 1, u"chkbren"_s, 52, u"Bren LMG"_s, u"scr_allow_bren"_s, u"Bren LMG updated."_s},
        {14, 3, u"chkmp40"_s, 56, u"MP40"_s, u"scr_allow_mp40"_s, u"MP40 updated."_s},
        {15, 3, u"chkmp44"_s, 57, u"MP44"_s, u"scr_allow_mp44"_s, u"MP44 updated."_s},
        {16, 3, u"chkkar98k"_s, 58, u"Kar98k"_s, u"scr_allow_kar98k"_s, u"Kar98k updated."_s},
        {17, 3, u"chkkar98ksniper"_s, 59, u"Scoped Kar98k"_s, u"scr_allow_kar98ksniper"_s,
         u"Scoped Kar98k updated."_s},
        {18, 4, u"chkg43"_s, 60, u"G43"_s, u"scr_allow_g43"_s, u"G43 updated."_s},
        {19, 4, u"chkpps42"_s, 61, u"PPS 42"_s, u"scr_allow_pps42"_s, u"PPS42 updated."_s},
        {20, 4, u"chkshotgun"_s, 64, u"Shotgun"_s, u"scr_allow_shotgun"_s, u"Shotgun updated."_s},
        {21, 4, u"chksvt40"_s, 66, u"SVT 40"_s, u"scr_allow_svt40"_s, u"SVT40 updated."_s},
    };
    return table;
}

std::optional<int> rowOfCheckBox(QStringView objectName)
{
    const QList<Weapon>& table = rows();
    for (int row = 0; row < table.size(); ++row) {
        // An exact, case-sensitive match, unlike the dvar search: "chkBar" finds nothing, while
        // "chkbar" gives row 3.
        if (table[row].checkBox == objectName) {
            return row;
        }
    }
    return std::nullopt;
}

std::optional<int> rowOfDvar(QStringView dvar)
{
    const QList<Weapon>& table = rows();
    for (int row = 0; row < table.size(); ++row) {
        // Comparing without regard to case lets "SCR_ALLOW_BAR" find row 3 as well.
        if (QStringView(table[row].dvar).compare(dvar, Qt::CaseInsensitive) == 0) {
            return row;
        }
    }
    return std::nullopt;
}

QString frameCaption(int frame)
{
    // Takes the frame index, not the position in processing order: 2 gives "Russian", although
    // those weapons are the second group in the table.
    switch (frame) {
    case 0:
        return u"Allies"_s;
    case 1:
        return u"British"_s;
    case 2:
        return u"Russian"_s;
    case 3:
        return u"German"_s;
    case 4:
        return u"Others"_s;
    default:
        // An index outside 0 to 4 gives a null string rather than an error.
        return QString();
    }
}

QString frameObjectName(int frame)
{
    // The index is not checked against kFrameCount, so 7 would give "frmwep_7".
    return Texts::kFrameGroup.toString() + u'_' + QString::number(frame);
}

QString labelObjectName(int label)
{
    return Texts::kLabelGroup.toString() + u'_' + QString::number(label);
}

std::optional<ProgressLine> progressBefore(int row)
{
    // The frames follow each other in processing order, but not in index order
    // (Russian, index 2, comes before British, index 1), so the words go by row.
    switch (row) {
    // Each case is the first row of a frame: rows 0 to 5 are frame 0, 6 to 8 frame 2, 9 to 12
    // frame 1, 13 to 16 frame 3 and 17 to 20 frame 4. Adding or removing a weapon shifts the later
    // case numbers.
    case 0:
        return ProgressLine{u"Reading variables from the server...\r\nAllies..."_s,
                            ProgressMode::Replace};
    case 6:
        return ProgressLine{u"Russians..."_s, ProgressMode::Add};
    case 9:
        return ProgressLine{u"British..."_s, ProgressMode::Add};
    case 13:
        return ProgressLine{u"German..."_s, ProgressMode::Add};
    case 17:
        return ProgressLine{u"Others..."_s, ProgressMode::Add};
    default:
        return std::nullopt;
    }
}

const QList<Button>& buttons()
{
    static const QList<Button> all = {
        {u"cmdpopwep"_s, u"Populate from server"_s,
         u"Check existing settings on server and sets below fields up"_s},
        {u"cmdwepsetserv"_s, u"Send current to server"_s,
         u"Send setting to server, blanks will be ignored."_s},
        {u"cmdnosnipers"_s, u"No Snipers"_s, QString()},
        {u"cmdriflesonly"_s, u"Rifles Only"_s, QString()},
        {u"cmdwepselall"_s, u"Select all"_s, QString()},
        {u"cmdwepunselall"_s, u"De-select all"_s, QString()},
    };
    return all;
}

std::optional<Button> button(QStringView objectName)
{
    for (const Button& b : buttons()) {
        if (b.objectName == objectName) {
            // Returns a copy, so the caller's button does not depend on the table.
            return b;
        }
    }
    return std::nullopt;
}

} // namespace WeaponTable
