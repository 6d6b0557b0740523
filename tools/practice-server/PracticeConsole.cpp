/*
 * Runs console commands against the dvars, the player roster and the file list, and returns the
 * text the game would print. run() tokenizes a line and runTokens() picks the handler by the first
 * word; exec() feeds the commands of a config file back into runTokens(). The commands that change
 * the map all end in loadMap(), which reports through the mapLoaded flag. Bans are kept by guid,
 * in one list for good and one with end times, and m_banNames holds the name for each so that
 * unbanUser() can find them.
 */
#include "practice-server/PracticeConsole.h"

#include "common/Clock.h"
#include "practice-server/DvarTable.h"
#include "practice-server/GameFiles.h"
#include "practice-server/PlayerRoster.h"

namespace {

// A file that runs itself is carried out four times, at depths 0 to 3; the fifth exec is refused.
constexpr int MaxExecDepth = 4;

// The three kick commands share kick(), and this tells it what to do beyond dropping the client.
enum KickKind
{
    Kick,
    Ban,
    TempBan
};

// QByteArray::toLower() folds ASCII letters only, so accented Windows-1252 letters still compare
// by case.
QByteArray lower(QByteArrayView text)
{
    return text.toByteArray().toLower();
}

// The game's Info_Print: the key padded to 20 characters, then the value.
QByteArray infoLines(const QByteArray& info)
{
    // The leading backslash yields an empty first part, which is dropped so that keys fall on even
    // places: "\a\1" becomes "a", "1". An empty string leaves no parts and prints nothing.
    QList<QByteArray> parts = info.split('\\');
    if (!parts.isEmpty() && parts.first().isEmpty())
        parts.removeFirst();
    QByteArray text;
    for (qsizetype i = 0; i < parts.size(); i += 2) {
        QByteArray key = parts.at(i);
        // A longer key is not cut, and its value follows without a blank.
        if (key.size() < 20)
            key += QByteArray(20 - key.size(), ' ');
        text += key;
        if (i + 1 >= parts.size()) {
            text += "MISSING VALUE\n";
            break;
        }
        text += parts.at(i + 1) + '\n';
    }
    return text;
}

// From the first byte of token `from` to the end of the last token: the text a player
// reads, with the comment that the tokenizer cut off left out and one pair of quotes
// around it taken away.
QByteArray restOfLine(const QList<ConsoleLine::Token>& args, int from, QByteArrayView line)
{
    if (args.size() <= from)
        return {};
    // Token offsets count from the start of the line that was tokenized, so `line` must be that
    // very text. Cutting from it keeps the blanks between words as they were typed.
    const qsizetype start = args.at(from).start;
    QByteArray text = line.sliced(start, args.last().end - start).toByteArray();
    // The size check keeps a single quote mark from counting as both the opening and the closing
    // one.
    if (text.size() >= 2 && text.startsWith('"') && text.endsWith('"'))
        text = text.mid(1, text.size() - 2);
    return text;
}

} // namespace

// Holds references only, so the four objects must outlive the console.
PracticeConsole::PracticeConsole(DvarTable& dvars, PlayerRoster& players, const GameFiles& files,
                                 const Clock& clock)
    : m_dvars(dvars), m_players(players), m_files(files), m_clock(clock)
{}

QByteArray PracticeConsole::run(QByteArrayView line, bool* mapLoaded)
{
    // The flag is cleared once here; the handlers below only ever set it to true.
    if (mapLoaded)
        *mapLoaded = false;
    return runTokens(ConsoleLine::tokenize(line), line, 0, mapLoaded);
}

bool PracticeConsole::isBanned(quint32 guid) const
{
    // Guid 0 stands for every client that is not authenticated, so it cannot single anyone out.
    if (guid == 0)
        return false;
    if (m_bans.contains(guid))
        return true;
    const auto it = m_tempBans.constFind(guid);
    // An entry whose time has passed may still be in the map; it no longer counts from the
    // millisecond it ends.
    return it != m_tempBans.cend() && m_clock.nowMs() < it.value();
}

QByteArray PracticeConsole::runTokens(const Args& args, QByteArrayView line, int depth,
                                      bool* mapLoaded)
{
    if (args.isEmpty())
        return {};
    // Commands match without case. They are tried before the dvars, so a dvar named like a command
    // can only be reached through "set".
    const QByteArray command = lower(args.first().text);
    if (command == "status") {
        // Otherwise clients whose zombie time is over would still show as ZMBI.
        m_players.purge(m_clock.nowMs());
        return m_players.statusTable(m_dvars.value("mapname"));
    }
    if (command == "serverinfo")
        return serverInfo();
    if (command == "dvarlist")
        return dvarList(args);
    if (command == "fdir")
        return fdir(args);
    if (command == "dir")
        return dir(args);
    if (command == "set")
        return setCommand(args, 0);
    if (command == "seta")
        return setCommand(args, DvarTable::Archive);
    if (command == "sets")
        return setCommand(args, DvarTable::ServerInfo);
    if (command == "say")
        return say(args, line);
    if (command == "tell")
        return tell(args, line);
    if (command == "clientkick")
        return kick(args, "Usage: clientkick <clientnum>\n", Kick);
    if (command == "banclient")
        return kick(args, "Usage: banClient <clientnum>\n", Ban);
    if (command == "tempbanclient")
        return kick(args, "Usage: tempBanClient <clientnum>\n", TempBan);
    if (command == "unbanuser")
        return unbanUser(args, line);
    if (command == "map")
        return map(args, mapLoaded);
    if (command == "map_restart") {
        loadMap(m_dvars.value("mapname"), mapLoaded);
        return {};
    }
    if (command == "map_rotate")
        return mapRotate(mapLoaded);
    if (command == "exec")
        return exec(args, depth, mapLoaded);
    // bareDvar() relies on this check and uses the dvar it finds without testing for null.
    if (m_dvars.contains(args.first().text))
        return bareDvar(args);
    // The game prints nothing back for a command it does not know.
    return {};
}

QByteArray PracticeConsole::dvarList(const Args& args) const
{
    const QByteArray pattern = args.size() > 1 ? args.at(1).text : QByteArray();
    QByteArray text;
    const QList<const DvarTable::Dvar*> all = m_dvars.all();
    for (const DvarTable::Dvar* dvar : all) {
        if (!pattern.isEmpty() && !ConsoleLine::filterMatches(pattern, dvar->name))
            continue;
        text +=
            DvarTable::flagColumns(dvar->flags) + ' ' + dvar->name + " \"" + dvar->value + "\"\n";
    }
    // The total counts the whole table, even when a pattern has left dvars out of the listing.
    text += "\n" + QByteArray::number(all.size()) + " total dvars\n";
    return text;
}

QByteArray PracticeConsole::serverInfo() const
{
    return "Server info settings:\n" + infoLines(m_dvars.infoString());
}

QByteArray PracticeConsole::fdir(const Args& args) const
{
    if (args.size() < 2)
        return "usage: fdir <filter>\nexample: fdir *mp_*.d3dbsp\n";
    const QList<QByteArray> names = m_files.fdir(args.at(1).text);
    QByteArray text = "---------------\n";
    for (const QByteArray& name : names)
        text += name + '\n';
    text += QByteArray::number(names.size()) + " files listed\n";
    return text;
}

QByteArray PracticeConsole::dir(const Args& args) const
{
    if (args.size() < 2 || args.size() > 3)
        return "usage: dir <directory> [extension]\n";
    const QByteArray extension = args.size() > 2 ? args.at(2).text : QByteArray();
    // Without an extension the heading still ends in the blank after the path.
    QByteArray text = "Directory of " + args.at(1).text + ' ' + extension + '\n';
    text += "---------------\n";
    for (const QByteArray& name : m_files.dir(args.at(1).text, extension))
        text += name + '\n';
    return text;
}

QByteArray PracticeConsole::setCommand(const Args& args, quint8 flags)
{
    if (args.size() < 3)
        return "usage: " + lower(args.first().text) + " <variable> <value>\n";
    QByteArray value;
    // The words are joined by single blanks, however many stood between them: set sv_hostname My
    // Server stores "My Server".
    for (int i = 2; i < args.size(); ++i) {
        if (i > 2)
            value += ' ';
        value += args.at(i).text;
    }
    const QByteArray name = args.at(1).text;
    const DvarTable::SetResult result = m_dvars.set(name, value, flags);
    // Looked up after the set, so that messages use the spelling in the table, even for a dvar
    // just created. When the table was full there may be none, and the typed name stands in.
    const DvarTable::Dvar* dvar = m_dvars.find(name);
    const QByteArray shown = dvar ? dvar->name : name;
    switch (result) {
    case DvarTable::SetResult::Changed:
    case DvarTable::SetResult::Full:
        return {};
    case DvarTable::SetResult::Latched:
        return shown + " will be changed upon restarting.\n";
    case DvarTable::SetResult::ReadOnly:
        return shown + " is read only.\n";
    case DvarTable::SetResult::WriteProtected:
        return shown + " is write protected.\n";
    case DvarTable::SetResult::CheatProtected:
        return shown + " is cheat protected.\n";
    }
    return {};
}

QByteArray PracticeConsole::bareDvar(const Args& args)
{
    const DvarTable::Dvar* dvar = m_dvars.find(args.first().text);
    // The name alone asks for the value. The ^7 behind each value ends any colour it contains.
    if (args.size() == 1) {
        return '"' + dvar->name + "\" is:\"" + dvar->value + "^7\" default:\"" +
               dvar->defaultValue + "^7\"\n";
    }
    // The bare form takes the first word only; "set" joins all of them.
    Args asSet;
    // setCommand() reads this word only for its usage text, which three tokens never reach.
    asSet.append(ConsoleLine::Token{"set", 0, 0});
    asSet.append(args.at(0));
    asSet.append(args.at(1));
    return setCommand(asSet, 0);
}

// Needs at least two args. Returns the slot of a listed client, zombies included, or -1 with the
// reason in `complaint`.
int PracticeConsole::slotFor(const Args& args, QByteArray* complaint) const
{
    const QByteArray& text = args.at(1).text;
    // A minus sign is no digit, so "-1" is a bad slot number and negative slots get no further.
    for (const char c : text) {
        if (c < '0' || c > '9') {
            *complaint = "Bad slot number: " + text + '\n';
            return -1;
        }
    }
    // Ten or more digits are not converted, since toLongLong() gives 0 on overflow and that would
    // name a real slot. The number used instead lies beyond the largest limit of 64.
    const qint64 slot = text.size() > 9 ? Q_INT64_C(999999999) : text.toLongLong();
    // An empty or unreadable sv_maxclients converts to 0 and is raised to 1.
    const qint64 maxClients = qBound(qint64(1), m_dvars.value("sv_maxclients").toLongLong(),
                                     qint64(PlayerRoster::MaxSlots));
    if (slot >= maxClients) {
        *complaint = "Bad client slot: " + QByteArray::number(slot) + '\n';
        return -1;
    }
    if (!m_players.find(static_cast<int>(slot))) {
        *complaint = "Client " + QByteArray::number(slot) + " is not active\n";
        return -1;
    }
    return static_cast<int>(slot);
}

QByteArray PracticeConsole::kick(const Args& args, QByteArrayView usage, int kind)
{
    if (args.size() < 2)
        return usage.toByteArray();
    // A slot whose zombie time is over is thereby reported as not active.
    m_players.purge(m_clock.nowMs());
    QByteArray complaint;
    const int slot = slotFor(args, &complaint);
    if (slot < 0)
        return complaint;
    // A copy, because drop() changes the entry in the roster.
    const PracticePlayer player = *m_players.find(slot);
    if (player.state == PracticePlayer::State::Zombie)
        return {};
    // Checked before the drop, so a refused ban leaves the client in the game. A temporary ban
    // without a guid still kicks, but stores nothing.
    if (kind == Ban && player.guid == 0)
        return "Can't ban user, GUID is 0\n";
    const qint64 now = m_clock.nowMs();
    // Seconds from the dvar, held between 0 and 60: "2" gives 2000 ms.
    const qint64 zombieMs =
        qBound(qint64(0), m_dvars.value("sv_zombietime").toLongLong(), qint64(60)) * 1000;
    m_players.drop(slot, now + zombieMs);
    QByteArray text = QByteArray::number(slot) + ':' + player.name + " EXE_PLAYERKICKED\n";
    if (kind == Ban)
        addBan(player.guid, player.name);
    if (kind == TempBan) {
        // The limit of a year also keeps the multiplication by 1000 far from overflow.
        const qint64 seconds =
            qBound(qint64(0), m_dvars.value("sv_kickBanTime").toLongLong(), qint64(365) * 86400);
        // Ended bans are cleared out only when the table is full. If that frees no place, a new
        // guid is kicked without being stored, while one already in the table gets a new end time.
        if (m_tempBans.size() >= MaxBans)
            m_tempBans.removeIf([now](const auto& ban) { return ban.value() <= now; });
        if (player.guid != 0 && (m_tempBans.contains(player.guid) || m_tempBans.size() < MaxBans)) {
            m_tempBans.insert(player.guid, now + seconds * 1000);
            // unbanUser() searches by name, so a temporary ban needs its entry here too.
            m_banNames.insert(player.guid, player.name);
        }
        text += player.name + " (guid " + QByteArray::number(player.guid) +
                ") was kicked for cheating\n";
    }
    return text;
}

QByteArray PracticeConsole::tell(const Args& args, QByteArrayView line)
{
    if (args.size() < 3)
        return "Usage: tell <client number> <text>\n";
    m_players.purge(m_clock.nowMs());
    QByteArray complaint;
    const int slot = slotFor(args, &complaint);
    if (slot < 0)
        return complaint;
    // The text starts at the third token, behind the command and the slot. Nothing is printed
    // back; the line goes to the chat only.
    addChat("(to " + QByteArray::number(slot) + ") console: " + restOfLine(args, 2, line));
    return {};
}

QByteArray PracticeConsole::say(const Args& args, QByteArrayView line)
{
    if (args.size() < 2)
        return {};
    addChat("console: " + restOfLine(args, 1, line));
    return {};
}

QByteArray PracticeConsole::map(const Args& args, bool* mapLoaded)
{
    if (args.size() < 2)
        return {};
    // mapName() returns the spelling of the stored file, so the mapname dvar does not take over
    // the case the admin typed. For an unknown map nothing changes and latched values keep
    // waiting.
    const std::optional<QByteArray> name = m_files.mapName(args.at(1).text);
    if (!name)
        return "Can't find map maps/mp/" + args.at(1).text + ".d3dbsp\n";
    loadMap(*name, mapLoaded);
    return {};
}

QByteArray PracticeConsole::mapRotate(bool* mapLoaded)
{
    // The current rotation is used up from the front, and the full one is read again once it is
    // empty. From "gametype tdm map mp_a map mp_b" the first call sets tdm, loads mp_a and leaves
    // "map mp_b"; the second loads mp_b and leaves nothing.
    QByteArray rotation = m_dvars.value("sv_maprotationcurrent");
    if (rotation.trimmed().isEmpty())
        rotation = m_dvars.value("sv_maprotation");
    const Args words = ConsoleLine::tokenize(rotation);
    QByteArray next;
    // Stays at the full length when no map is named, so the remainder is then empty.
    qsizetype consumed = rotation.size();
    // A keyword needs a word after it, so one at the very end is ignored. Words that are not
    // keywords are passed over one at a time.
    for (int i = 0; i + 1 < words.size(); ++i) {
        const QByteArray word = lower(words.at(i).text);
        if (word == "gametype") {
            // Goes through set(), so the value may be latched; loadMap() then brings it into
            // effect.
            m_dvars.set("g_gametype", words.at(i + 1).text);
            ++i;
        } else if (word == "map") {
            next = words.at(i + 1).text;
            consumed = words.at(i + 1).end;
            break;
        }
    }
    // Stored before the map is looked up, so a map that does not exist is passed by and the next
    // call goes on behind it.
    m_dvars.force("sv_maprotationcurrent", rotation.mid(consumed).trimmed());
    if (next.isEmpty()) {
        loadMap(m_dvars.value("mapname"), mapLoaded);
        return {};
    }
    const std::optional<QByteArray> name = m_files.mapName(next);
    if (!name)
        return "Can't find map maps/mp/" + next + ".d3dbsp\n";
    loadMap(*name, mapLoaded);
    return {};
}

QByteArray PracticeConsole::exec(const Args& args, int depth, bool* mapLoaded)
{
    if (args.size() < 2)
        return "exec <filename> : execute a script file\n";
    QByteArray name = args.at(1).text;
    // Only the part behind the last slash is searched for a dot: "a.b/war" becomes "a.b/war.cfg".
    const qsizetype lastSlash = name.lastIndexOf('/');
    if (!name.mid(lastSlash + 1).contains('.'))
        name += ".cfg";
    // Files are stored without a leading slash, while fdir prints loose ones with it. The messages
    // keep the name as it was given.
    QByteArray path = name;
    while (path.startsWith('/'))
        path.remove(0, 1);
    // Too deep a nesting gives the same answer as a file that does not exist.
    const GameFiles::File* file = depth < MaxExecDepth ? m_files.find(path) : nullptr;
    if (!file)
        return "couldn't exec " + name + '\n';
    // The game queues the file's commands behind the rcon command, so what they print goes
    // to the server's own console and not back to the admin.
    for (const QByteArray& command : ConsoleLine::splitCommands(file->content)) {
        bool loaded = false;
        runTokens(ConsoleLine::tokenize(command), command, depth + 1, &loaded);
        // One map load anywhere in the file, or in a file it runs, is enough to set the caller's
        // flag.
        if (loaded && mapLoaded)
            *mapLoaded = true;
    }
    return "execing " + name + '\n';
}

void PracticeConsole::loadMap(const QByteArray& name, bool* mapLoaded)
{
    m_dvars.applyLatched();
    // Set after the latched values are in, so the name passed here is the one that stands.
    m_dvars.force("mapname", name);
    m_players.purge(m_clock.nowMs());
    m_players.mapLoaded(m_showLoading);
    if (mapLoaded)
        *mapLoaded = true;
}

void PracticeConsole::addChat(const QByteArray& line)
{
    // Cut to 1024 bytes before it is kept; together with the limit on lines this bounds what the
    // chat can hold.
    m_chat.append(line.left(1024));
    while (m_chat.size() > MaxChatLines)
        m_chat.removeFirst();
}

void PracticeConsole::addBan(quint32 guid, const QByteArray& name)
{
    // A guid stands in the list once, so the limit counts different clients. Banning it again
    // keeps the place and the name it had.
    if (guid == 0 || m_bans.contains(guid))
        return;
    m_bans.append(guid);
    m_banNames.insert(guid, name);
    // The oldest ban goes first and takes its name along.
    while (m_bans.size() > MaxBans)
        m_banNames.remove(m_bans.takeFirst());
}

// The game's ban list keeps each guid with the name it had; unbanUser takes a
// name, compared without case, and lifts every ban kept under it. It prints
// nothing either way.
QByteArray PracticeConsole::unbanUser(const Args& args, QByteArrayView line)
{
    if (args.size() < 2)
        return "Usage: unbanUser <name>\n";
    // Takes the rest of the line, so a name with blanks needs no quotes. Colour codes are part of
    // the name and must be given.
    const QByteArray name = lower(restOfLine(args, 1, line));
    // Guids are collected first, because removing entries from m_banNames inside the loop would
    // invalidate its iterator.
    QList<quint32> lifted;
    for (auto it = m_banNames.cbegin(); it != m_banNames.cend(); ++it) {
        if (lower(it.value()) == name)
            lifted.append(it.key());
    }
    for (const quint32 guid : lifted) {
        // The name does not tell which kind of ban it belongs to, so the guid is removed from
        // both.
        m_bans.removeAll(guid);
        m_tempBans.remove(guid);
        m_banNames.remove(guid);
    }
    return {};
}
