#pragma once

#include <QDateTime>
#include <QList>
#include <QMetaType>
#include <QPair>
#include <QString>

// One player as a log line names him. Every field is as written; a field the
// line leaves out stays empty (slot -1).
struct LogPlayer
{
    QString guid;
    int slot = -1;
    QString team;
    // With the game's colour codes.
    QString name;

    bool operator==(const LogPlayer&) const = default;
};

// What one line of the game log says. Text is read byte for byte in
// Windows-1252, as every other text of the game is.
struct LogEvent
{
    enum class Kind
    {
        InitGame,     // a map (or, in some mods, a round) begins: settings
        ShutdownGame, // the map ends
        ExitLevel,    // the server leaves the map for the next one
        Join,         // player
        Quit,         // player
        Kill,         // player killed by other
        Damage,       // player hurt by other
        Say,          // player says text to all
        SayTeam,      // player says text to his team
        Tell,         // player tells text to other
        Winners,      // team and players
        Losers,       // team and players
        Action,       // player does text (bomb_plant, radio_capture, a mod's words)
        Weapon,       // player takes weapon
        RoundStart,   // a match mod's round begins
        RoundEnd,     // a match mod's round ends
        Raw,          // a tag this reader does not know, or a line it could not read
    };

    Kind kind = Kind::Raw;
    // The server's uptime as the line gives it, in seconds (-1 when it has none).
    qint64 uptime = -1;
    // When the line was read; the log itself holds no time of day.
    QDateTime readAt;
    // The tag as written ("K", "say", "InitGame", a mod's own).
    QString tag;
    LogPlayer player;
    LogPlayer other;
    QString weapon;
    int damage = 0;
    QString means;
    QString hitLocation;
    // Chat text (its leading 0x15 dropped), an action, or what a raw line holds
    // after its uptime.
    QString text;
    // Winners' and losers' team.
    QString team;
    QList<LogPlayer> players;
    // InitGame's \key\value pairs, in order.
    QList<QPair<QString, QString>> settings;

    QString setting(const QString& key) const
    {
        for (const auto& [k, v] : settings) {
            if (k.compare(key, Qt::CaseInsensitive) == 0) {
                return v;
            }
        }
        return {};
    }
    bool isChat() const { return kind == Kind::Say || kind == Kind::SayTeam || kind == Kind::Tell; }
};

Q_DECLARE_METATYPE(LogEvent)
