/*
 * Fills a DvarTable with the settings a new server starts from. A constant table supplies names,
 * starting values and flags, and install() copies it row by row into the caller's table. It then
 * gives the weapon switches listing keys of their own, adds the rcon password from the options and
 * ends with numbered filler entries. Nothing is kept between calls: the constants are read-only
 * and all results land in the table passed in.
 */
#include "practice-server/StockDvars.h"

#include "practice-server/DvarTable.h"
#include "practice-server/PracticeOptions.h"

namespace StockDvars {

namespace {

// One-letter forms of the DvarTable flags keep each row on one line. They combine with |, so
// sv_maxclients with S | A | L carries three flags at once, and a plain 0 means no flag. In the
// table below, S appears only in the first block, the keys of the public query.
constexpr quint8 S = DvarTable::ServerInfo;
constexpr quint8 R = DvarTable::ReadOnly;
constexpr quint8 I = DvarTable::Init;
constexpr quint8 A = DvarTable::Archive;
constexpr quint8 L = DvarTable::Latched;
constexpr quint8 C = DvarTable::Cheat;

// One row of the table. Both pointers refer to string literals, which live as long as the program,
// so a row owns nothing and the whole table can be constexpr.
struct Stock
{
    const char* name;
    const char* value;
    // An expression such as S | A has type int. It may initialise this narrower field inside
    // braces only because it is a constant that fits in eight bits.
    quint8 flags;
};

// A new weapon switch needs a row here and a place in WeaponSwitchesAsListed; the row alone would
// leave it without a listing key.
constexpr Stock Table[] = {
    // What the public query shows.
    {"fs_game", "", S | I},
    {"g_antilag", "1", S | A},
    {"g_gametype", "tdm", S | L},
    {"gamename", "Call of Duty 2", S | R},
    {"mapname", "mp_toujane", S | R},
    {"protocol", "118", S | R},
    {"shortversion", "1.3", S | R},
    {"sv_allowAnonymous", "0", S},
    {"sv_disableClientConsole", "0", S},
    {"sv_floodprotect", "4", S | A},
    {"sv_hostname", "^2Practice ^7Server", S | A},
    {"sv_maxclients", "20", S | A | L},
    {"sv_maxPing", "0", S | A},
    {"sv_maxRate", "25000", S | A},
    {"sv_minPing", "0", S | A},
    {"sv_privateClients", "0", S | A},
    {"sv_punkbuster", "0", S | A},
    {"sv_pure", "1", S},
    {"sv_voice", "0", S | A},
    {"ui_maxclients", "32", S | A},

    // The server tab.
    {"scr_motd", "Welcome to the practice server", A},
    {"sv_kickBanTime", "300", A},
    {"scr_killcam", "1", A},
    {"scr_drawfriend", "1", A},
    {"scr_allow_vote", "1", A},
    {"g_allowvote", "1", A},
    {"cl_freelook", "1", A},
    {"scr_teambalance", "0", A},
    {"scr_spectateenemy", "0", A},
    {"scr_friendlyfire", "0", A},
    {"g_password", "", 0},

    // The five game modes.
    {"scr_sd_graceperiod", "15", A},
    {"scr_sd_roundlength", "4", A},
    {"scr_sd_roundlimit", "0", A},
    {"scr_sd_scorelimit", "10", A},
    {"scr_sd_timelimit", "0", A},
    {"scr_sd_bombtimer", "60", A},
    {"scr_sd_planttime", "5", A},
    {"scr_sd_defusetime", "10", A},
    {"scr_ctf_scorelimit", "5", A},
    {"scr_ctf_timelimit", "30", A},
    {"scr_dm_scorelimit", "50", A},
    {"scr_dm_timelimit", "30", A},
    {"scr_tdm_scorelimit", "100", A},
    {"scr_tdm_timelimit", "30", A},
    {"scr_hq_scorelimit", "450", A},
    {"scr_hq_timelimit", "30", A},

    // The 21 weapons and the two grenades.
    {"scr_allow_m1carbine", "1", A},
    {"scr_allow_m1garand", "1", A},
    {"scr_allow_thompson", "1", A},
    {"scr_allow_bar", "1", A},
    {"scr_allow_springfield", "1", A},
    {"scr_allow_greasegun", "1", A},
    {"scr_allow_ppsh", "1", A},
    {"scr_allow_nagant", "1", A},
    {"scr_allow_nagantsniper", "1", A},
    {"scr_allow_enfield", "1", A},
    {"scr_allow_enfieldsniper", "1", A},
    {"scr_allow_sten", "1", A},
    {"scr_allow_bren", "1", A},
    {"scr_allow_mp40", "1", A},
    {"scr_allow_mp44", "1", A},
    {"scr_allow_kar98k", "1", A},
    {"scr_allow_kar98ksniper", "1", A},
    {"scr_allow_g43", "1", A},
    {"scr_allow_pps42", "1", A},
    {"scr_allow_shotgun", "1", A},
    {"scr_allow_svt40", "1", A},
    {"scr_allow_smokegrenades", "1", A},
    {"scr_allow_fraggrenades", "1", A},

    // Maps.
    {"sv_maprotation",
     "gametype tdm map mp_toujane gametype tdm map mp_burgundy gametype ctf map mp_carentan "
     "gametype sd map mp_dawnville gametype hq map mp_matmata gametype dm map mp_harbor",
     A},
    {"sv_maprotationcurrent", "", 0},

    // The rest of a dedicated server's own settings.
    {"dedicated", "2", R},
    {"developer", "0", 0},
    {"com_hunkmegs", "160", L | A},
    {"fs_basepath", "/home/cod2", I},
    {"fs_homepath", "/home/cod2", I},
    {"g_banIPs", "", A},
    {"g_deadChat", "0", A},
    {"g_debugDamage", "0", C},
    {"g_gravity", "800", 0},
    {"g_inactivity", "0", 0},
    {"g_knockback", "1000", 0},
    {"g_log", "games_mp.log", A},
    {"g_logSync", "0", A},
    {"g_oldVoting", "1", A},
    {"g_smoothClients", "1", 0},
    {"g_speed", "190", 0},
    {"g_synchronousClients", "0", 0},
    {"g_voiceChatsAllowed", "4", A},
    {"logfile", "1", 0},
    {"net_ip", "localhost", L},
    {"net_port", "28960", L},
    {"scr_forcerespawn", "0", A},
    {"scr_layoutimage", "", 0},
    {"sv_allowDownload", "1", A},
    {"sv_cheats", "0", R},
    {"sv_fps", "20", 0},
    {"sv_master1", "cod2master.activision.com", 0},
    {"sv_master2", "", A},
    {"sv_master3", "", A},
    {"sv_padPackets", "0", 0},
    {"sv_reconnectlimit", "3", A},
    {"sv_running", "1", R},
    {"sv_serverid", "4871622", R},
    {"sv_showAverageBPS", "0", 0},
    {"sv_timeout", "240", 0},
    {"sv_wwwBaseURL", "", A},
    {"sv_wwwDlDisconnected", "0", A},
    {"sv_wwwDownload", "0", A},
    {"sv_zombietime", "2", 0},
    {"timescale", "1", C},
    {"version", "CoD2 MP 1.3 build pc_1.3_1_1 Mon May 01 2006 05:05:43PM linux-i386", R},
};

// The weapon switches as the game lists them. Its scripts register them at the first map
// load (greasegun, m1carbine, m1garand, springfield, thompson, bar, sten, enfield,
// enfieldsniper, bren, pps42, nagant, svt40, nagantsniper, ppsh, mp40, kar98k, g43,
// kar98ksniper, mp44, shotgun) and the game lists the newest dvar first, so each scoped
// rifle comes before the rifle whose name begins its own.
constexpr const char* WeaponSwitchesAsListed[] = {
    "scr_allow_shotgun",       "scr_allow_mp44",         "scr_allow_kar98ksniper",
    "scr_allow_g43",           "scr_allow_kar98k",       "scr_allow_mp40",
    "scr_allow_ppsh",          "scr_allow_nagantsniper", "scr_allow_svt40",
    "scr_allow_nagant",        "scr_allow_pps42",        "scr_allow_bren",
    "scr_allow_enfieldsniper", "scr_allow_enfield",      "scr_allow_sten",
    "scr_allow_bar",           "scr_allow_thompson",     "scr_allow_springfield",
    "scr_allow_m1garand",      "scr_allow_m1carbine",    "scr_allow_greasegun",
};

// Keeps the switches together where "scr_allow_" sorts, in the game's order among
// themselves: a blank sorts before every character of a name.
void listWeaponSwitches(DvarTable& table)
{
    // Counts from 0 for scr_allow_shotgun to 20 for scr_allow_greasegun.
    int place = 0;
    for (const char* name : WeaponSwitchesAsListed) {
        // Only the key changes, not the dvar's name. The shotgun switch gets "scr_allow_ 00" and
        // scr_allow_mp44 gets "scr_allow_ 01". The zero padding matters because keys compare as
        // text: unpadded, "10" would come before "2". Two digits are enough for 100 switches.
        table.setListingKey(name,
                            "scr_allow_ " + QByteArray::number(place++).rightJustified(2, '0'));
    }
}

} // namespace

// Options used here are the password and fillerDvars only; sv_hostname, for one, starts with the
// table's text whatever options.hostName holds.
void install(DvarTable& table, const PracticeOptions& options)
{
    for (const Stock& stock : Table)
        table.define(stock.name, stock.value, stock.flags);
    // Runs after the loop, so each switch is already defined when its listing key is set.
    listWeaponSwitches(table);
    // Kept out of the table because its value comes from the options. PracticeServer::password()
    // reads this dvar back, so an empty option here means an empty rcon password.
    table.define("rcon_password", options.password, 0);
    // A negative count becomes 0 and adds nothing, and a large one stops at half of MaxDvars,
    // leaving the other half for the stock dvars and later ones. Callers can fill PracticeOptions
    // themselves, so the range check in main does not replace this one.
    const int filler = qBound(0, options.fillerDvars, DvarTable::MaxDvars / 2);
    for (int i = 0; i < filler; ++i) {
        // Padding gives names of equal length, practice_fill_0000, practice_fill_0001 and so on,
        // so they sort in numeric order up to 9999.
        table.define("practice_fill_" + QByteArray::number(i).rightJustified(4, '0'), "0", 0);
    }
}

} // namespace StockDvars
