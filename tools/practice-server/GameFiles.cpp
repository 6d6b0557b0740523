/*
 * Holds a fixed in-memory list of files and answers directory and map queries from it, without
 * touching the disk. The constructor fills the list once, and its order is the search order that
 * dir reports and in which find takes the first match. fdir sorts its own result instead, and
 * mapName builds a full path and relies on find. Comparisons ignore case, but results keep the
 * stored spelling.
 */
#include "practice-server/GameFiles.h"

#include "practice-server/ConsoleLine.h"

#include <algorithm>

namespace {

// mapName both builds a path from these two and cuts them off again by length, so they must fit
// the paths the constructor stores.
constexpr QByteArrayView MapDir = "maps/mp/";
constexpr QByteArrayView MapExtension = ".d3dbsp";

// Loose files first, as the search path holds the game folder before the archives;
// inside the archives the files stand in archive order, not sorted.
const char* const MapFiles[] = {
    "mp_pavlov.d3dbsp",       "mp_bridge.D3DBSP",    "mp_rhine.d3dbsp",     "mp_harbor.d3dbsp",
    "mp_toujane.d3dbsp",      "mp_burgundy.d3dbsp",  "mp_carentan.d3dbsp",  "mp_dawnville.d3dbsp",
    "mp_matmata.d3dbsp",      "mp_breakout.d3dbsp",  "mp_brecourt.d3dbsp",  "mp_decoy.d3dbsp",
    "mp_downtown.d3dbsp",     "mp_farmhouse.d3dbsp", "mp_leningrad.d3dbsp", "mp_railyard.d3dbsp",
    "mp_trainstation.d3dbsp",
};

} // namespace

GameFiles::GameFiles()
{
    // Each setting ends in \n because the adjacent literals join into one text; without it two
    // commands would run together.
    m_files.append({"server.cfg", true,
                    "// practice server settings\n"
                    "set sv_hostname \"^2Practice ^7Server\"\n"
                    "set scr_motd \"Welcome to the practice server\"\n"
                    "set sv_maxclients 20\n"
                    "set sv_kickBanTime 300\n"});
    m_files.append({"match.cfg", true,
                    "// league match: search and destroy, friendly fire on, no kill cam\n"
                    "set g_gametype sd\n"
                    "set scr_sd_scorelimit 10\n"
                    "set scr_sd_roundlimit 0\n"
                    "set scr_sd_timelimit 0\n"
                    "set scr_friendlyfire 1\n"
                    "set scr_killcam 0\n"
                    "set g_password \"match\"\n"});
    m_files.append({"public.cfg", true,
                    "// public play: team deathmatch, reflective friendly fire\n"
                    "set g_gametype tdm\n"
                    "set scr_tdm_scorelimit 100\n"
                    "set scr_tdm_timelimit 30\n"
                    "set scr_friendlyfire 2\n"
                    "set scr_killcam 1\n"
                    "set g_password \"\"\n"});
    // From here on the files count as archive files, so fdir prints them without the leading
    // slash.
    m_files.append({"default_mp.cfg", false, "// stock multiplayer bindings\n"});
    m_files.append({"language.cfg", false, "set loc_language 0\n"});
    m_files.append({"default.cfg", false, "// stock settings\n"});
    // Map files have a path but no content; only their existence and spelling are used here.
    for (const char* map : MapFiles)
        m_files.append({MapDir.toByteArray() + map, false, {}});
}

QList<QByteArray> GameFiles::fdir(QByteArrayView filter) const
{
    QList<QByteArray> names;
    for (const File& file : m_files) {
        // The filter sees the stored path, without the slash that is added afterwards. "server"
        // finds server.cfg, since a used-up pattern accepts the rest, and it is listed as
        // /server.cfg.
        if (!ConsoleLine::filterMatches(filter, file.path))
            continue;
        names.append(file.loose ? '/' + file.path : file.path);
    }
    // The added slash takes part in the sort. It comes before letters, so the loose files stand
    // ahead of the archive files.
    std::sort(names.begin(), names.end(),
              [](const QByteArray& a, const QByteArray& b) { return a.toLower() < b.toLower(); });
    return names;
}

QList<QByteArray> GameFiles::dir(QByteArrayView path, QByteArrayView extension) const
{
    QByteArray folder = path.toByteArray().toLower();
    // Exactly one slash is left at the end, so "maps/mp" and "maps/mp/" ask for the same folder
    // and "maps/m" does not match inside maps/mp.
    while (folder.endsWith('/'))
        folder.chop(1);
    folder += '/';
    QByteArray suffix = extension.toByteArray().toLower();
    // "cfg" and ".cfg" mean the same; an empty extension lets every file through.
    if (!suffix.isEmpty() && !suffix.startsWith('.'))
        suffix.prepend('.');
    QList<QByteArray> names;
    for (const File& file : m_files) {
        const QByteArray lower = file.path.toLower();
        if (!lower.startsWith(folder))
            continue;
        const QByteArray rest = file.path.mid(folder.size());
        // A slash in the rest means the file lies in a deeper folder. Asking for "maps" leaves
        // "mp/mp_rhine.d3dbsp", which is skipped.
        if (rest.contains('/') || (!suffix.isEmpty() && !rest.toLower().endsWith(suffix)))
            continue;
        names.append(rest);
    }
    return names;
}

// Needs the whole path, not a prefix or a wildcard, and gives null when nothing matches. The
// pointer leads into the list, which no method changes after construction.
const GameFiles::File* GameFiles::find(QByteArrayView path) const
{
    const QByteArray wanted = path.toByteArray().toLower();
    for (const File& file : m_files) {
        if (file.path.toLower() == wanted)
            return &file;
    }
    return nullptr;
}

std::optional<QByteArray> GameFiles::mapName(QByteArrayView name) const
{
    // A map name is a single file name; a slash would point to a path below the map folder.
    if (name.isEmpty() || name.contains('/'))
        return std::nullopt;
    const File* file = find(MapDir.toByteArray() + name.toByteArray() + MapExtension.toByteArray());
    if (!file)
        return std::nullopt;
    // Cutting by length works whatever the case of the extension. "MP_Bridge" finds
    // maps/mp/mp_bridge.D3DBSP; 8 bytes go from the front and 7 from the end, leaving mp_bridge.
    QByteArray spelled = file->path.mid(MapDir.size());
    spelled.chop(MapExtension.size());
    return spelled;
}
