#pragma once

#include "support/UdpResponder.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QRegularExpression>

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
    // The public query's answer lists the players of the status table the
    // script serves (answers["status"]) after the information line of
    // queryAnswer, as the game lists the same players in both.
    bool queryListsStatus = true;
    // The rcon commands received, in order.
    QList<QByteArray> commands;
    // The public queries received, each as the word it carried (empty for a
    // query without one): no rcon command, so kept apart from `commands`.
    QList<QByteArray> queries;
    // The status table served last: the kick and ban commands answer as the
    // game does, naming the player of the slot they drop.
    QByteArray lastStatus;

    // The game always prints something for a kick or a ban: the kick line with
    // the name of whoever held the slot (and for a temporary ban of a player
    // with a guid the line that says so), or that the slot is empty.
    static QByteArray kickAnswer(const QByteArray& command, const QByteArray& table)
    {
        const QList<QByteArray> words = command.split(' ');
        const QByteArray verb = words.value(0).toLower();
        const QByteArray slot = words.value(1);
        static const QRegularExpression row(
            QStringLiteral(R"(^\s*(\d+)\s+-?\d+\s+\S+\s+(\d+) (.*)\^7\s+\d+ \S+:)"),
            QRegularExpression::MultilineOption);
        for (auto it = row.globalMatch(QString::fromLatin1(table)); it.hasNext();) {
            const QRegularExpressionMatch m = it.next();
            if (m.captured(1).toLatin1() != slot) {
                continue;
            }
            const QByteArray guid = m.captured(2).toLatin1();
            const QByteArray name = m.captured(3).toLatin1();
            if (verb == "banclient" && guid == "0") {
                return "Can't ban user, GUID is 0\n";
            }
            QByteArray answer = slot + ':' + name + " EXE_PLAYERKICKED\n";
            if (verb == "tempbanclient" && guid != "0") {
                answer += name + " (guid " + guid + ") was kicked for cheating\n";
            }
            return answer;
        }
        return "Client " + slot + " is not active\n";
    }

    // A public status query, with or without its word.
    static bool isQuery(const QByteArray& request)
    {
        const QByteArray head = QByteArray(4, '\xff') + "getstatus";
        return request.startsWith(head) &&
               (request.size() == head.size() || request.at(head.size()) == ' ');
    }
    // The word a query carried; empty without one.
    static QByteArray wordOf(const QByteArray& request)
    {
        const qsizetype blank = request.indexOf(' ');
        return blank < 0 ? QByteArray() : request.mid(blank + 1).trimmed();
    }
    // The answer with the query's word at the head of its information line,
    // as the engine echoes it.
    static QByteArray echoing(const QByteArray& answer, const QByteArray& word)
    {
        const qsizetype lf = answer.indexOf('\n');
        if (word.isEmpty() || lf < 0) {
            return answer;
        }
        return answer.left(lf + 1) + "\\challenge\\" + word + answer.mid(lf + 1);
    }
    // The player lines of the public query for the rows of a status table in
    // the game's layout: `score ping "name"`, zombies left out, connecting
    // players at 999.
    static QByteArray queryLines(const QByteArray& table)
    {
        static const QRegularExpression row(
            QStringLiteral(R"(^ *(\d+) +(-?\d+) +(\S+) +(\d+) (.*)\^7 +\d+ \S+ *\d+ +\d+$)"),
            QRegularExpression::MultilineOption);
        QByteArray lines;
        for (auto it = row.globalMatch(QString::fromLatin1(table)); it.hasNext();) {
            const QRegularExpressionMatch m = it.next();
            const QString ping = m.captured(3);
            if (ping == QStringLiteral("ZMBI")) {
                continue;
            }
            lines += m.captured(2).toLatin1() + ' ' +
                     (ping == QStringLiteral("CNCT") ? QByteArray("999") : ping.toLatin1()) +
                     " \"" + m.captured(5).toLatin1() + "\"\n";
        }
        return lines;
    }
    // What the script answers a public query, recorded or not.
    QList<QByteArray> queryAnswerTo(const QByteArray& request) const
    {
        if (!answerQuery) {
            return {};
        }
        QByteArray answer = queryAnswer;
        if (queryListsStatus) {
            const qsizetype info = answer.indexOf('\n', answer.indexOf('\n') + 1);
            answer = (info < 0 ? answer + '\n' : answer.left(info + 1)) +
                     queryLines(answers.value("status"));
        }
        return {echoing(answer, wordOf(request))};
    }

    QList<QByteArray> operator()(const QByteArray& request)
    {
        if (isQuery(request)) {
            queries.append(wordOf(request));
            return queryAnswerTo(request);
        }
        const QByteArray command = UdpResponder::command(request);
        commands.append(command);
        if (UdpResponder::password(request) != password) {
            return {UdpResponder::print(refusal)};
        }
        const auto it = answers.constFind(command);
        if (it == answers.constEnd()) {
            const QByteArray verb = command.split(' ').value(0).toLower();
            if (verb == "exec") {
                // The game names the file it runs.
                return {UdpResponder::print("execing " + command.mid(5).trimmed() + '\n')};
            }
            if (verb == "clientkick" || verb == "banclient" || verb == "tempbanclient") {
                return {UdpResponder::print(kickAnswer(
                    command, lastStatus.isNull() ? answers.value("status") : lastStatus))};
            }
            return {UdpResponder::print(QByteArray())};
        }
        if (command == "status") {
            lastStatus = *it;
        }
        if (it->isNull()) {
            return {}; // stays silent
        }
        return {UdpResponder::print(*it)};
    }
};
