#pragma once

#include "support/UdpResponder.h"

#include <QByteArray>
#include <QList>
#include <QMap>

// A scripted game server for the window tests: fixed answers per console
// command, the public query, and a password check with the game's refusal.
struct GameScript
{
    QByteArray password = "secret";
    QByteArray refusal = "Invalid password.\n";
    bool answerQuery = true;
    QByteArray queryAnswer = QByteArray(4, '\xff') +
                             "statusResponse\n\\g_gametype\\tdm\\gamename\\Call of Duty 2"
                             "\\mapname\\mp_toujane\\protocol\\118\\sv_hostname\\Practice\n"
                             "5 48 \"Ace\"\n";
    QMap<QByteArray, QByteArray> answers{
        {"status",
         "map: mp_toujane\nnum score ping guid   name            lastmsg address               "
         "qport rate\n"
         "--- ----- ---- ------ --------------- ------- --------------------- ----- -----\n"
         "  0     5   48 815335 Ace^7                   0 81.12.34.56:28960     20543 25000\n\n"},
        {"dvarlist sv_maprotation",
         "S     A sv_maprotation \"gametype tdm map mp_toujane gametype dm map mp_decoy\"\n\n"
         "1375 total dvars\n"},
        {"fdir *.cfg",
         "---------------\n/match.CFG\n/server.cfg\ndefault_mp.cfg\n3 files listed\n"},
    };
    QList<QByteArray> commands;

    QList<QByteArray> operator()(const QByteArray& request)
    {
        if (request == QByteArray(4, '\xff') + "getstatus") {
            commands.append("getstatus");
            return answerQuery ? QList<QByteArray>{queryAnswer} : QList<QByteArray>{};
        }
        const QByteArray command = UdpResponder::command(request);
        commands.append(command);
        if (UdpResponder::password(request) != password) {
            return {UdpResponder::print(refusal)};
        }
        const auto it = answers.constFind(command);
        if (it == answers.constEnd()) {
            return {UdpResponder::print(QByteArray())};
        }
        if (it->isNull()) {
            return {}; // stays silent
        }
        return {UdpResponder::print(*it)};
    }
};
