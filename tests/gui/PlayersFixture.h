#pragma once

// The Players tab on its own, connected to a scripted game server: answers to
// "status" and to the public query can be queued one refresh at a time.
#include "common/ClockTimer.h"
#include "common/Cp1252.h"
#include "gui/TabFixture.h"
#include "support/GameScript.h"
#include "support/StatusReplyBuilder.h"
#include "ui/players/PlayersTab.h"
#include "ui/toolkit/FlexGrid.h"
#include "ui/toolkit/TaggedCheckBox.h"

#include <QHash>
#include <QPushButton>
#include <QQueue>

#include <optional>
#include <utility>

// A player line of the status table with the usual fields filled in.
inline StatusReplyBuilder::Player statusPlayer(int num, const QString& name,
                                               const QString& ping = QStringLiteral("50"),
                                               int score = 0)
{
    StatusReplyBuilder::Player p;
    p.num = num;
    p.name = name;
    p.ping = ping;
    p.score = score;
    p.guid = 100000 + num;
    p.lastmsg = num * 50;
    p.address = QStringLiteral("10.0.0.%1:28960").arg(num + 1);
    p.qport = 1000 + num;
    p.rate = 25000;
    return p;
}

// One "status" answer of the script and the public query's answer that
// follows it, the query the list read asks right after the table to check it.
// An empty query goes unanswered, as on a server that does not answer the
// query: the table is then read by its layout alone.
struct StatusAnswer
{
    StatusAnswer(QList<QByteArray> pieces, QByteArray queryAfter = {})
        : datagrams(std::move(pieces)), query(std::move(queryAfter))
    {}
    QList<QByteArray> datagrams;
    QByteArray query;
};

struct PlayersFixture
{
    std::unique_ptr<TabFixture<PlayersTab>> f;
    GameScript game;
    // Each refresh takes the next answer; the datagrams of one answer are sent
    // one after another. With the queue empty the script's own answer is used.
    QQueue<StatusAnswer> statusAnswers;
    // Answers to the public query in Query Mode (and to any query while queued).
    QQueue<QByteArray> queryAnswers;
    bool queryAnswersSilent = false;
    // The query answer that goes with the queued status answer served last,
    // until a query takes it.
    std::optional<QByteArray> queryAfterStatus;

    PlayersFixture()
    {
        f = std::make_unique<TabFixture<PlayersTab>>();
        f->server.setHandler([this](const QByteArray& request) { return answer(request); });
        QObject::connect(&f->link.exchange(), &Exchange::operationEnded, &f->link.exchange(),
                         [this](const QString&, const QString& label, Exchange::Ended) {
                             commandsAtEnd.insert(label, game.commands);
                         });
    }

    // The commands the game had received when the last operation of each label
    // ended: what it sent, before anything that waited its turn ran.
    QHash<QString, QList<QByteArray>> commandsAtEnd;

    QList<QByteArray> answer(const QByteArray& request)
    {
        if (GameScript::isQuery(request)) {
            game.queries.append(GameScript::wordOf(request));
            const QByteArray word = GameScript::wordOf(request);
            if (queryAnswersSilent) {
                return {};
            }
            if (!queryAnswers.isEmpty()) {
                return {GameScript::echoing(queryAnswers.dequeue(), word)};
            }
            if (queryAfterStatus) {
                const QByteArray answer = *std::exchange(queryAfterStatus, std::nullopt);
                if (answer.isEmpty()) {
                    return {};
                }
                return {GameScript::echoing(answer, word)};
            }
            return game.queryAnswerTo(request);
        }
        queryAfterStatus.reset();
        if (UdpResponder::command(request) == "status" &&
            UdpResponder::password(request) == game.password && !statusAnswers.isEmpty()) {
            game.commands.append("status");
            QList<QByteArray> datagrams;
            game.lastStatus.clear();
            const StatusAnswer next = statusAnswers.dequeue();
            for (const QByteArray& text : next.datagrams) {
                datagrams.append(UdpResponder::print(text));
                game.lastStatus += text;
            }
            queryAfterStatus = next.query;
            return datagrams;
        }
        return game(request);
    }

    PlayersTab& tab() const { return *f->tab; }
    FlexGrid* grid() const { return tab().msfplayers(); }
    const Options& options() const { return f->state.options(); }
    template <typename Change> void changeOptions(Change&& change) const
    {
        f->state.changeOptions(std::forward<Change>(change));
    }
    QPushButton* button(const QString& name) const { return f->find<QPushButton>(name); }
    // The newest message-log line.
    QString lastLogLine() const
    {
        return f->outputs.log.isEmpty() ? QString() : f->outputs.log.last();
    }

    void connectToGame()
    {
        f->connectToServer();
        game.commands.clear();
    }
    void disconnect()
    {
        f->disconnect();
        QVERIFY(!f->state.connected());
    }

    // The game's "status" answer for these players, in one datagram, and the
    // public query's list of them after it.
    void queueStatus(const QList<StatusReplyBuilder::Player>& players)
    {
        statusAnswers.enqueue(StatusAnswer({Cp1252::encode(StatusReplyBuilder::printed(players))},
                                           StatusReplyBuilder::queryAnswer(players)));
    }
    // A text as the answer to "status"; the query after it goes unanswered.
    void queueStatusText(const QByteArray& text) { statusAnswers.enqueue(StatusAnswer({text})); }

    // Connected, with these players listed (colour codes kept) and nothing
    // selected; the server goes on listing them.
    void listPlayers(const QList<StatusReplyBuilder::Player>& players)
    {
        connectToGame();
        game.answers["status"] = Cp1252::encode(StatusReplyBuilder::printed(players));
        queueStatus(players);
        tab().cmdplypop_Click();
        f->settle();
        QCOMPARE(grid()->gridRows(), players.size() + 1);
        game.commands.clear();
    }
    // The Populate button's list read, the server now listing these players.
    void relist(const QList<StatusReplyBuilder::Player>& players)
    {
        queueStatus(players);
        tab().cmdplypop_Click();
        f->settle();
    }
    void listThree()
    {
        listPlayers({statusPlayer(0, QStringLiteral("^1Ace")),
                     statusPlayer(4, QStringLiteral("Joe")),
                     statusPlayer(7, QStringLiteral("Big Bad ^2Wolf"))});
    }

    QStringList column(int col) const
    {
        QStringList cells;
        for (int r = 1; r < grid()->gridRows(); ++r) {
            cells.append(grid()->gridText(r, col));
        }
        return cells;
    }
    // Every player row as its cells joined by tabs.
    QStringList rows() const
    {
        QStringList out;
        for (int r = 1; r < grid()->gridRows(); ++r) {
            out.append(grid()->rowCells(r).join(u'\t'));
        }
        return out;
    }
    int count(const QByteArray& command) const
    {
        return static_cast<int>(game.commands.count(command));
    }
};
