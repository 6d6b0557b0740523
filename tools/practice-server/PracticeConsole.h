#pragma once

#include "practice-server/ConsoleLine.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QHash>
#include <QList>

class Clock;
class DvarTable;
class GameFiles;
class PlayerRoster;

// The console of the practice server: runs one command line and returns what the game
// would print for it. Knows nothing of the network.
class PracticeConsole
{
public:
    static constexpr int MaxBans = 1024;
    static constexpr int MaxChatLines = 100;

    PracticeConsole(DvarTable& dvars, PlayerRoster& players, const GameFiles& files,
                    const Clock& clock);

    // Runs `line` as one command (a ';' does not start another one). Sets `mapLoaded` when
    // the command loaded or restarted a map.
    QByteArray run(QByteArrayView line, bool* mapLoaded = nullptr);

    // Whether a map load makes the players show ping 999 for a while.
    void setShowLoading(bool show) { m_showLoading = show; }

    const QList<quint32>& bans() const { return m_bans; }
    // The name each banned guid had when it was banned, as the game's ban list
    // keeps it: unbanUser finds a ban by it.
    QByteArray bannedName(quint32 guid) const { return m_banNames.value(guid); }
    bool isBanned(quint32 guid) const;
    // The server's admin lifts every ban and temporary ban.
    void clearBans()
    {
        m_bans.clear();
        m_tempBans.clear();
    }
    // What the players read: "console: text", a private one with "(to n) " in front.
    const QList<QByteArray>& chat() const { return m_chat; }

private:
    using Args = QList<ConsoleLine::Token>;

    QByteArray runTokens(const Args& args, QByteArrayView line, int depth, bool* mapLoaded);
    QByteArray dvarList(const Args& args) const;
    QByteArray serverInfo() const;
    QByteArray fdir(const Args& args) const;
    QByteArray dir(const Args& args) const;
    QByteArray setCommand(const Args& args, quint8 flags);
    QByteArray bareDvar(const Args& args);
    QByteArray kick(const Args& args, QByteArrayView usage, int kind);
    QByteArray unbanUser(const Args& args, QByteArrayView line);
    QByteArray tell(const Args& args, QByteArrayView line);
    QByteArray say(const Args& args, QByteArrayView line);
    QByteArray map(const Args& args, bool* mapLoaded);
    QByteArray mapRotate(bool* mapLoaded);
    QByteArray exec(const Args& args, int depth, bool* mapLoaded);

    // The slot a kick, ban or tell names, or the game's complaint about it.
    int slotFor(const Args& args, QByteArray* complaint) const;
    void loadMap(const QByteArray& name, bool* mapLoaded);
    void addChat(const QByteArray& line);
    void addBan(quint32 guid, const QByteArray& name);

    DvarTable& m_dvars;
    PlayerRoster& m_players;
    const GameFiles& m_files;
    const Clock& m_clock;
    bool m_showLoading = false;
    QList<quint32> m_bans;
    QHash<quint32, qint64> m_tempBans; // guid -> end of the ban on the clock
    QHash<quint32, QByteArray> m_banNames;
    QList<QByteArray> m_chat;
};
