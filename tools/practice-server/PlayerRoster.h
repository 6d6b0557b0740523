#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>

#include <functional>

class QRandomGenerator;

struct PracticePlayer
{
    enum class State
    {
        Connecting,
        Active,
        Zombie
    };

    int slot = 0;
    QByteArray name; // bytes as the game holds them: Windows-1252 with colour codes
    int score = 0;
    int ping = 0;
    State state = State::Active;
    bool stuck = false; // an interrupted download: shows ping 999 until kicked
    bool bot = false;   // a test client: never leaves; ping 999 in status, 0 in getstatus
    quint32 guid = 0;   // 0 = not authenticated
    QByteArray address;
    int qport = 0;
    int rate = 25000;
    int lastMsg = 0;
    int loadingTicks = 0;     // still loading the map: ping 999
    int connectTicks = 0;     // simulation steps until a connecting player is in
    qint64 zombieUntilMs = 0; // a dropped client keeps its slot for sv_zombietime
};

// The clients of the practice server, by slot.
class PlayerRoster
{
public:
    static constexpr int MaxSlots = 64;
    static constexpr int MaxReturning = 32;
    using BanCheck = std::function<bool(quint32 guid)>;

    // The stock crowd: a long name, names with blanks and colour codes, a name with bytes
    // above 127, one player connecting, one stuck at ping 999, one without a GUID, and one
    // whose address of 22 characters meets his five-digit qport with no blank between.
    void resetToStock();
    void clear() { m_players.clear(); }
    // A test client as the game lists it: named "bot<number>", guid 0, qport 0, rate 5000,
    // lastmsg 50, and the address printer's IPX form for a client without an internet
    // address, 23 characters: "00000000.000000000000:0".
    static PracticePlayer makeBot(int number);

    const QList<PracticePlayer>& players() const { return m_players; }
    PracticePlayer* find(int slot);
    const PracticePlayer* find(int slot) const;
    // Puts the player in its slot, or in the lowest free one when its slot is taken or
    // negative. False when all `maxSlots` slots are taken.
    bool add(PracticePlayer player, int maxSlots = MaxSlots);
    // The client is dropped: its slot shows ZMBI until `untilMs`, then frees up.
    void drop(int slot, qint64 untilMs);
    // Frees the slots of zombies whose time is up.
    void purge(qint64 nowMs);

    // The answer to "status": the game's table, including the empty line that ends it.
    QByteArray statusTable(QByteArrayView mapName) const;
    // The player lines of the getstatus answer: score, ping and the quoted name.
    QByteArray statusLines() const;

    // A map load: scores start again and, when `loading`, everybody shows ping 999 for one
    // simulation step.
    void mapLoaded(bool loading);
    // One step of the simulation: pings drift, scores move, connecting players come in,
    // now and then a player leaves or a new one joins.
    void step(QRandomGenerator& random, qint64 nowMs, int maxClients, const BanCheck& banned);

private:
    QList<PracticePlayer> m_players;   // sorted by slot
    QList<PracticePlayer> m_returning; // who left and may come back
    int m_nextNewcomer = 0;
};
