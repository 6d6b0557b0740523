#pragma once

#include "common/BoxText.h"

#include <QCoroTask>
#include <QObject>
#include <QString>
#include <QStringList>

#include <optional>

class Outputs;
class RconLink;
class SharedState;

// Being connected is a state of the program, not of the game's protocol: the
// socket is open towards one server, and the server has been asked for its
// game mode, map, rotation and configuration files. This is the sequence that
// gets there and the one that ends it; the window's connection row runs them
// and the tabs learn the outcome from SharedState's signals and from the
// signals below.
class ServerConnection : public QObject
{
    Q_OBJECT

public:
    enum class Result
    {
        Connected,
        NoSocket,        // the address could not be looked up or the socket opened
        NoRoute,         // the network has no route to the server
        NoAnswer,        // nothing answered "status"
        PasswordRefused, // the server refused the rcon password
    };

    // Its boxes open through the link's line, once its operation has ended.
    ServerConnection(RconLink& link, SharedState& state, Outputs& outputs,
                     QObject* parent = nullptr);

    // The boxes the connection row refuses before anything is sent: an empty
    // field, a port that is not a whole number from 1 to 65535. Texts already
    // trimmed.
    static std::optional<BoxText> refusal(const QString& server, const QString& port,
                                          const QString& password);

    // Opens the socket towards the server and runs the questions of a new
    // connection, inside an operation of the line. The fields passed
    // refusal(). A quiet connect (the one at start-up) shows no progress.
    [[nodiscard]] QCoro::Task<Result> connectTo(QString server, QString port, bool quiet = false);
    // Ends the running operation at once and quietly, drops the waiting ones
    // (each with its "Not run" line), closes the socket; the state's
    // connectionEnded() tells the tabs.
    void disconnect();

    // Whether an answer says that the rcon password will not do: the game's and
    // the older engine's words for a wrong password and for a server without one.
    static bool passwordRefused(const QString& reply);

Q_SIGNALS:
    // The server answered the connect's "status": its player table, as sent.
    // Emitted once the connection is made, so the players list can show it.
    void statusRead(const QString& text);
    // The server told its map rotation (the value of sv_maprotation).
    void rotationRead(const QString& rotation);
    // The server listed its configuration files (answered "fdir *.cfg").
    void cfgFilesRead(const QStringList& names);
    // The questions of a new connection ran to their end (the server answered
    // the status query); the automatic player refresh may start now.
    void startupQueriesDone();

private:
    void abandon();

    RconLink& m_link;
    SharedState& m_state;
    Outputs& m_outputs;
};
