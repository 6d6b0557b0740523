#pragma once

#include "common/Cp1252.h"
#include "players/ColourCodes.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <algorithm>

// Builds "status" answers the way the game prints them (fixed-width columns,
// names padded to 16 drawn characters), cuts them into datagrams as the game
// does, and collects them as the arrival handler does with capture on: header
// removed and runs of spaces reduced per datagram, texts joined.
namespace StatusReplyBuilder {

using namespace Qt::StringLiterals;

struct Player
{
    int num = 0;
    int score = 0;
    QString ping = u"50"_s;
    int guid = 0;
    QString name;
    int lastmsg = 0;
    QString address;
    int qport = 0;
    int rate = 25000;
    // The name's padding counted as ioquake3 counts it, where "^" and a letter
    // are a colour code too; else by codes of digits only.
    bool lettersAreCodes = false;
};

// The address the game's printer gives a bot (its IPX branch), 23 characters.
inline const QString BotAddress = u"00000000.000000000000:0"_s;

// A bot as the game lists it: guid 0, ping 999, lastmsg 50, qport 0, rate 5000.
inline Player bot(int num)
{
    return Player{num, 0, u"999"_s, 0, u"bot"_s + QString::number(num), 50, BotAddress, 0, 5000};
}

// Drawn characters when "^" and a letter or digit are a colour code.
inline qsizetype drawnLettersAsCodes(const QString& name)
{
    qsizetype count = 0;
    for (qsizetype i = 0; i < name.size(); ++i) {
        const QChar next = i + 1 < name.size() ? name.at(i + 1) : QChar();
        if (name.at(i) == u'^' && next.isLetterOrNumber() && next.unicode() < 128) {
            ++i;
            continue;
        }
        ++count;
    }
    return count;
}

inline QString padLeft(const QString& s, int width)
{
    return s.size() >= width ? s : QString(width - s.size(), u' ') + s;
}

// The drawn length is passed in because colour codes take up characters but no width: "Ace^7" has
// five characters, draws three and gets 13 spaces to reach 16.
inline QString padRight(const QString& s, qsizetype drawn, int width)
{
    return drawn >= width ? s : s + QString(width - drawn, u' ');
}

inline QString line(const Player& p)
{
    const QString name = p.name + u"^7"_s;
    const qsizetype drawn =
        p.lettersAreCodes ? drawnLettersAsCodes(name) : StripColourCodes(name).size();
    return padLeft(QString::number(p.num), 3) + u' ' + padLeft(QString::number(p.score), 5) + u' ' +
           padLeft(p.ping, 4) + u' ' + padLeft(QString::number(p.guid), 6) + u' ' +
           padRight(name, drawn, 16) + padLeft(QString::number(p.lastmsg), 7) + u' ' +
           padRight(p.address, p.address.size(), 22) + padLeft(QString::number(p.qport), 5) + u' ' +
           padLeft(QString::number(p.rate), 5) + u'\n';
}

inline QString printed(const QList<Player>& players, const QString& map = u"mp_toujane"_s)
{
    QString text = u"map: "_s + map + u'\n';
    text += u"num score ping guid   name            lastmsg address               qport rate\n"_s;
    text += u"--- ----- ---- ------ --------------- ------- --------------------- ----- -----\n"_s;
    for (const Player& p : players) {
        text += line(p);
    }
    text += u'\n';
    return text;
}

// ioquake3's table (openarena-server prints it): slot %2i, score %5i, ping %4i,
// the name padded to 16 drawn characters (at least one blank), "^7" and the
// address padded to 39, a blank, the rate %5i. Guid, lastmsg and qport are not
// printed.
inline QString ioqLine(const Player& p)
{
    const qsizetype drawn = drawnLettersAsCodes(p.name);
    return padLeft(QString::number(p.num), 2) + u' ' + padLeft(QString::number(p.score), 5) + u' ' +
           padLeft(p.ping, 4) + u' ' + p.name + QString(std::max<qsizetype>(1, 16 - drawn), u' ') +
           u"^7"_s + p.address + QString(std::max<qsizetype>(0, 39 - p.address.size()) + 1, u' ') +
           padLeft(QString::number(p.rate), 5) + u'\n';
}

inline QString ioqPrinted(const QList<Player>& players, const QString& map = u"oa_dm1"_s)
{
    QString text = u"map: "_s + map + u'\n';
    text += u"cl score ping name            address                                 rate \n"_s;
    text += u"-- ----- ---- --------------- --------------------------------------- -----\n"_s;
    for (const Player& p : players) {
        text += ioqLine(p);
    }
    text += u'\n';
    return text;
}

// The public query's answer listing these players as the game does: its
// header, the information line, then `score ping "name"` a player in slot
// order, without the zombies (slots being freed), connecting players at 999.
inline QByteArray queryAnswer(const QList<Player>& players, const QString& map = u"mp_toujane"_s)
{
    QByteArray answer = QByteArray(4, '\xff') + "statusResponse\n\\g_gametype\\tdm\\mapname\\" +
                        Cp1252::encode(map) + "\\sv_hostname\\Practice\n";
    for (const Player& p : players) {
        if (p.ping == u"ZMBI"_s) {
            continue;
        }
        answer += QByteArray::number(p.score) + ' ' +
                  (p.ping == u"CNCT"_s ? QByteArray("999") : Cp1252::encode(p.ping)) + " \"" +
                  Cp1252::encode(p.name) + "\"\n";
    }
    return answer;
}

inline QByteArray header()
{
    return QByteArray(4, '\xff') + QByteArrayLiteral("print\n");
}

// The game cuts its output every `chunk` bytes of text, anywhere.
inline QList<QByteArray> datagrams(const QString& text, int chunk = 1294)
{
    // Encoding comes first so that the chunk size counts bytes, as on the wire.
    const QByteArray bytes = Cp1252::encode(text);
    QList<QByteArray> out;
    // 3000 bytes give chunks of 1294, 1294 and 412, each with its own header. The chunk size must
    // be above zero or the loop would not advance.
    for (qsizetype i = 0; i < bytes.size(); i += chunk) {
        out.append(header() + bytes.mid(i, chunk));
    }
    // Empty text still yields one datagram, holding just the header.
    if (out.isEmpty()) {
        out.append(header());
    }
    return out;
}

inline QString captured(const QList<QByteArray>& datagrams)
{
    const QString head = Cp1252::decode(header());
    QString buffer;
    for (const QByteArray& d : datagrams) {
        QString text = Cp1252::decode(d);
        text.remove(head);
        // One replacement is not enough for longer runs: five spaces become three, then two, then
        // one. A run cut between two datagrams keeps a space on each side, so the joined text can
        // still hold a pair.
        while (text.contains(u"  "_s)) {
            text.replace(u"  "_s, u" "_s);
        }
        buffer += text;
    }
    return buffer;
}

inline QString capturedStatus(const QList<Player>& players, int chunk = 1294)
{
    return captured(datagrams(printed(players), chunk));
}

inline QList<Player> fullServer(int count = 64)
{
    QList<Player> players;
    for (int i = 0; i < count; ++i) {
        Player p;
        p.num = i;
        p.score = (i * 7) % 40 - 5;
        p.ping = i % 13 == 0 ? u"999"_s : QString::number(20 + (i * 37) % 300);
        p.guid = 100000 + i * 4321;
        p.name = (i % 3 == 0 ? u"^1Big ^7Bad "_s : u"Player"_s) + QString::number(i);
        p.lastmsg = (i * 11) % 100;
        p.address = u"81.12.%1.%2:%3"_s.arg(i).arg(200 - i).arg(28960 + i);
        p.qport = 1000 + i * 300;
        p.rate = 25000;
        players.append(p);
    }
    return players;
}

} // namespace StatusReplyBuilder
