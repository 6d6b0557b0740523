/*
 * Keeps the simulated clients in a list sorted by slot, prints them in the two status formats and
 * moves them along one step at a time. A player comes in through add() as Connecting, becomes
 * Active in step(), turns into a Zombie in drop() and leaves the list in purge(). drop() also puts
 * a copy in m_returning, from which step() may bring the same player back. A zombie stays in
 * m_players and so still counts as holding its slot.
 */
#include "practice-server/PlayerRoster.h"

#include "practice-server/ConsoleLine.h"

#include <QRandomGenerator>

#include <algorithm>

namespace {

// Fields without a parameter keep the defaults of the struct: an active player, neither stuck nor
// a bot, with no ticks left to wait.
PracticePlayer makePlayer(int slot, QByteArrayView name, int score, int ping, quint32 guid,
                          QByteArrayView address, int qport, int rate, int lastMsg)
{
    PracticePlayer player;
    player.slot = slot;
    player.name = name.toByteArray();
    player.score = score;
    player.ping = ping;
    player.guid = guid;
    player.address = address.toByteArray();
    player.qport = qport;
    player.rate = rate;
    player.lastMsg = lastMsg;
    return player;
}

// Names are Windows-1252 bytes. Where a letter such as d follows a \xe9, the literal is split in
// two, because the hex escape would otherwise take the letter in as another digit.
struct Newcomer
{
    const char* name;
    quint32 guid;
    const char* address;
};

// Who turns up when the simulation lets a new player join.
constexpr Newcomer Newcomers[] = {
    {"^2Sgt.^7Rock", 553201, "203.0.113.40:28960"},
    {"Private Ryan", 661042, "192.168.200.101:-28959"},
    {"^6Fr\xe9"
     "d\xe9ric",
     0, "203.0.113.77:28962"},
    {"xX^1Sniper^7Xx", 774300, "198.51.100.91:28960"},
    {"Medic!", 310558, "203.0.113.5:28960"},
    {"^3Desert ^1Fox", 902211, "198.51.100.150:28961"},
    {"Gunny", 144789, "203.0.113.212:28960"},
    {"^5S\xf8ren", 582930, "198.51.100.61:28960"},
};

// Each result is four characters wide, or the columns after it in the status table would shift;
// that is why the ping is capped at 9999.
QByteArray pingColumn(const PracticePlayer& player)
{
    if (player.state == PracticePlayer::State::Connecting)
        return "CNCT";
    if (player.state == PracticePlayer::State::Zombie)
        return "ZMBI";
    // The game's bots send no packets of their own: status shows them at 999 for good.
    const int ping = player.loadingTicks > 0 || player.bot ? 999 : qMin(player.ping, 9999);
    return QByteArray::number(ping).rightJustified(4, ' ');
}

} // namespace

void PlayerRoster::resetToStock()
{
    m_players.clear();
    m_returning.clear();
    m_nextNewcomer = 0;
    // These players are appended directly and not through add(), so they must stand here in rising
    // slot order. Slot 4 is left free, and the next player to be added without a slot gets it.
    m_players.append(
        makePlayer(0, "^1Ace^7Pilot", 12, 48, 815335, "81.12.34.56:28960", 20543, 25000, 0));
    m_players.append(
        makePlayer(1, "Big Bad ^1Wolf", 7, 63, 402117, "192.168.100.200:-28960", 33110, 25000, 0));
    m_players.append(makePlayer(2, "^4TheLongestNameOnServer", 3, 85, 227901, "203.0.113.9:28960",
                                40112, 20000, 50));
    m_players.append(makePlayer(3, "Joe", -2, 112, 123456, "10.0.0.7:28961", 4321, 5000, 50));
    m_players.append(
        makePlayer(5, "J\xf6rg Kr\xe4mer", 0, 37, 0, "198.51.100.230:28960", 17001, 25000, 0));
    PracticePlayer lagger =
        makePlayer(6, "^5Lagger", 0, 999, 998877, "203.0.113.66:28960", 9123, 3000, 2450);
    lagger.stuck = true;
    m_players.append(lagger);
    PracticePlayer newbie =
        makePlayer(7, "^3Newbie", 0, 999, 0, "198.51.100.77:28960", 61050, 25000, 3350);
    newbie.state = PracticePlayer::State::Connecting;
    // Two steps: the first leaves 1, the second reaches 0 and makes the player active.
    newbie.connectTicks = 2;
    m_players.append(newbie);
}

PracticePlayer PlayerRoster::makeBot(int number)
{
    // Slot -1 leaves the choice of a slot to add().
    PracticePlayer bot = makePlayer(-1, "bot" + QByteArray::number(number), 0, 0, 0,
                                    "00000000.000000000000:0", 0, 5000, 50);
    bot.bot = true;
    return bot;
}

// The pointer leads into m_players, so it must not be kept across add(), purge() or another change
// to the list. Zombies are found too.
PracticePlayer* PlayerRoster::find(int slot)
{
    for (PracticePlayer& player : m_players) {
        if (player.slot == slot)
            return &player;
    }
    return nullptr;
}

const PracticePlayer* PlayerRoster::find(int slot) const
{
    return const_cast<PlayerRoster*>(this)->find(slot);
}

bool PlayerRoster::add(PracticePlayer player, int maxSlots)
{
    maxSlots = qBound(1, maxSlots, MaxSlots);
    // A wanted slot is kept only if it is in range and free, and a zombie's slot is not free. With
    // slots 0, 1, 2, 3 and 5 taken, a player asking for 5 gets 4.
    if (player.slot < 0 || player.slot >= maxSlots || find(player.slot)) {
        player.slot = -1;
        for (int slot = 0; slot < maxSlots; ++slot) {
            if (!find(slot)) {
                player.slot = slot;
                break;
            }
        }
        if (player.slot < 0)
            return false;
    }
    // Inserting before the first higher slot keeps the list sorted, which this search itself
    // relies on.
    const auto at =
        std::lower_bound(m_players.begin(), m_players.end(), player.slot,
                         [](const PracticePlayer& p, int slot) { return p.slot < slot; });
    m_players.insert(at, player);
    return true;
}

void PlayerRoster::drop(int slot, qint64 untilMs)
{
    // An empty slot or a zombie is left alone, so a second drop neither extends the wait nor adds
    // the player to m_returning twice.
    PracticePlayer* player = find(slot);
    if (!player || player->state == PracticePlayer::State::Zombie)
        return;
    // The copy is taken before the entry becomes a zombie, and is cleared of what held the player
    // up, so that he can come back as an ordinary client.
    PracticePlayer gone = *player;
    player->state = PracticePlayer::State::Zombie;
    player->zombieUntilMs = untilMs;
    gone.state = PracticePlayer::State::Active;
    gone.stuck = false;
    gone.loadingTicks = 0;
    m_returning.append(gone);
    // The players who left longest ago are forgotten first.
    while (m_returning.size() > MaxReturning)
        m_returning.removeFirst();
}

void PlayerRoster::purge(qint64 nowMs)
{
    m_players.removeIf([nowMs](const PracticePlayer& player) {
        return player.state == PracticePlayer::State::Zombie && nowMs >= player.zombieUntilMs;
    });
}

QByteArray PlayerRoster::statusTable(QByteArrayView mapName) const
{
    QByteArray text = "map: " + mapName.toByteArray() + '\n';
    text += "num score ping guid   name            lastmsg address               qport rate\n";
    text += "--- ----- ---- ------ --------------- ------- --------------------- ----- -----\n";
    for (const PracticePlayer& player : m_players) {
        text += QByteArray::number(player.slot).rightJustified(3, ' ') + ' ';
        text += QByteArray::number(player.score).rightJustified(5, ' ') + ' ';
        text += pingColumn(player) + ' ';
        text += QByteArray::number(player.guid).rightJustified(6, ' ') + ' ';
        // The ^7 sets the colour back, so that a coloured name does not tint the columns behind
        // it.
        text += player.name + "^7";
        // Padding goes by the length as drawn, since colour codes take bytes but no room. A drawn
        // length of 3 gets 13 blanks; 16 or more gets none.
        text += QByteArray(qMax(0, 16 - ConsoleLine::drawLength(player.name)), ' ');
        text += QByteArray::number(player.lastMsg).rightJustified(7, ' ') + ' ';
        // Ports above 32767 print negative, so the longest internet address has 22
        // characters, and the padding to 22 then leaves no blank before a five-digit qport;
        // a bot's address of 23 characters gets no padding at all.
        text += player.address;
        text += QByteArray(qMax<qsizetype>(0, 22 - player.address.size()), ' ');
        text += QByteArray::number(player.qport).rightJustified(5, ' ');
        text += ' ' + QByteArray::number(player.rate).rightJustified(5, ' ');
        text += '\n';
    }
    text += '\n';
    return text;
}

QByteArray PlayerRoster::statusLines() const
{
    QByteArray text;
    for (const PracticePlayer& player : m_players) {
        if (player.state == PracticePlayer::State::Zombie)
            continue;
        // Bots are not singled out here, so they show their stored ping of 0 where pingColumn()
        // prints 999.
        const bool loading =
            player.state == PracticePlayer::State::Connecting || player.loadingTicks > 0;
        text += QByteArray::number(player.score) + ' ' +
                QByteArray::number(loading ? 999 : player.ping) + " \"" + player.name + "\"\n";
    }
    return text;
}

void PlayerRoster::mapLoaded(bool loading)
{
    for (PracticePlayer& player : m_players) {
        player.score = 0;
        // Connecting players need no tick, as they show CNCT or 999 anyway, and a stuck player
        // keeps the state he is in.
        if (loading && player.state == PracticePlayer::State::Active && !player.stuck)
            player.loadingTicks = 1;
    }
}

void PlayerRoster::step(QRandomGenerator& random, qint64 nowMs, int maxClients,
                        const BanCheck& banned)
{
    // Zombies whose time is up go first, so that their slots are free for a joiner in this same
    // step.
    purge(nowMs);
    // bounded(100) gives 0 to 99, so chance(15) holds for 15 values in 100.
    auto chance = [&random](int percent) { return random.bounded(100) < percent; };
    for (PracticePlayer& player : m_players) {
        switch (player.state) {
        case PracticePlayer::State::Zombie:
            break;
        case PracticePlayer::State::Connecting:
            player.lastMsg = 50 * random.bounded(1, 80);
            if (--player.connectTicks <= 0) {
                player.state = PracticePlayer::State::Active;
                player.ping = random.bounded(30, 160);
                player.lastMsg = 0;
            }
            break;
        case PracticePlayer::State::Active:
            // This comes before the checks for bots and stuck players, so that a bot's map load
            // ends as well.
            if (player.loadingTicks > 0)
                --player.loadingTicks;
            if (player.bot)
                break;
            if (player.stuck) {
                // A stuck player's silence grows by 1000 to 4950 ms a step; the cap keeps it
                // within the seven columns of lastmsg.
                player.lastMsg += 50 * random.bounded(20, 100);
                player.lastMsg = qMin(player.lastMsg, 999999);
                break;
            }
            // The upper bound of bounded() is exclusive, so the ping moves by -12 to 12, and the
            // score below by -1 to 3.
            player.ping = qBound(15, player.ping + random.bounded(-12, 13), 400);
            if (chance(40))
                player.score = qBound(-999, player.score + random.bounded(-1, 4), 9999);
            player.lastMsg = 50 * random.bounded(0, 3);
            break;
        }
    }

    if (chance(15)) {
        QList<int> leavers;
        for (const PracticePlayer& player : m_players) {
            if (player.state == PracticePlayer::State::Active && !player.stuck && !player.bot)
                leavers.append(player.slot);
        }
        // The simulation gives its own leavers a fixed two seconds as zombies, while a kick brings
        // its own time.
        if (!leavers.isEmpty())
            drop(leavers.at(random.bounded(static_cast<int>(leavers.size()))), nowMs + 2000);
    }

    // Zombies count as well, since they still hold their slots.
    const int online = static_cast<int>(m_players.size());
    if (online < maxClients && chance(25)) {
        PracticePlayer joiner;
        bool found = false;
        auto nameTaken = [this](const QByteArray& name) {
            return std::any_of(m_players.cbegin(), m_players.cend(),
                               [&name](const PracticePlayer& p) { return p.name == name; });
        };
        if (!m_returning.isEmpty() && chance(50)) {
            const int pick = random.bounded(static_cast<int>(m_returning.size()));
            // The player leaves m_returning even if the next check turns him away; then nobody
            // joins in this step. The name can be taken by his own zombie, when he left only
            // moments ago.
            joiner = m_returning.takeAt(pick);
            found = !nameTaken(joiner.name) && !(joiner.guid != 0 && banned && banned(joiner.guid));
        } else {
            // One round through the list at most. The index carries on from the last step and
            // wraps, so from 6 the order is 6, 7, 0. A guid of 0 cannot be checked against the
            // bans.
            for (int tries = 0; tries < static_cast<int>(std::size(Newcomers)) && !found; ++tries) {
                const Newcomer& n = Newcomers[m_nextNewcomer];
                m_nextNewcomer = (m_nextNewcomer + 1) % static_cast<int>(std::size(Newcomers));
                if (nameTaken(n.name) || (n.guid != 0 && banned && banned(n.guid)))
                    continue;
                joiner = makePlayer(-1, n.name, 0, 999, n.guid, n.address,
                                    random.bounded(1000, 65535), 25000, 0);
                found = true;
            }
        }
        if (found) {
            // Both kinds of joiner start alike: no score, the lowest free slot, and one or two
            // steps of connecting. The loop above has already run, so the countdown begins in the
            // next step.
            joiner.state = PracticePlayer::State::Connecting;
            joiner.connectTicks = random.bounded(1, 3);
            joiner.score = 0;
            joiner.slot = -1;
            add(joiner, maxClients);
        }
    }
}
