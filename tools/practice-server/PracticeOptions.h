#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

class Clock;

// Misbehaviour on demand, to see how a client copes with a bad link or a bad server.
struct PracticeFaults
{
    bool silent = false;              // answers nothing at all
    bool statusOnly = false;          // answers the public getstatus query, ignores rcon
    double dropFraction = 0.0;        // share of answer datagrams lost on the way (0 to 1)
    int delayMs = 0;                  // every answer leaves this much later
    bool randomDelay = false;         // ... or anything from 0 to delayMs later, at random
    double requestDropFraction = 0.0; // share of arriving datagrams lost on the way
    bool firstOnly = false;           // of a long answer only the first datagram leaves
    bool garbage = false;             // the text after each header is replaced by random bytes
    // A datagram every this many ms to the last rcon client, without end (0: off): a
    // server that never lets an answer go quiet.
    int dripMs = 0;
    // Of an answer to "status" in several datagrams, this one (counted from 1) is lost on
    // the way (0: none) ...
    int lostStatusPiece = 0;
    // ... in this many answers, the next ones after the fault is set (-1: in every one).
    int lostStatusAnswers = -1;
};

struct PracticeOptions
{
    // The rcon password; empty runs the server without one, as a fresh install does.
    QByteArray password = QByteArrayLiteral("practice");
    // The game cuts printed text every 1294 bytes.
    int chunkSize = 1294;
    // The game drops an rcon datagram that comes less than 500 ms after the last one.
    bool throttle = true;
    // How long the server stays silent after map, map_restart and map_rotate; their answer
    // leaves when the time is up.
    double loadSeconds = 3.0;
    // What arrives during a load is kept and run after it, in order, each answered then
    // (the ioquake3 engine does so); otherwise it is ignored, as a server may also do.
    bool keepDuringLoad = false;
    // Seeds the player simulation and the random faults.
    quint32 seed = 1;
    // Players join, leave and change ping over time.
    bool simulate = true;
    int simulateIntervalMs = 5000;
    // Stand-ins for the long tail of engine dvars, so a bare dvarlist is as long as the game's.
    int fillerDvars = 1000;
    // Refusals in the words of the older engine ("Bad rconpassword.") instead of the game's.
    bool oldEngineTexts = false;
    // sv_hostname in place of the stock "^2Practice ^7Server" (colour codes welcome).
    QByteArray hostName;
    // Bots on the server besides the stock crowd: they show ping 0 in getstatus, as the
    // game's test clients do.
    int bots = 0;
    PracticeFaults faults;
    // Where the game log is written, standing in for fs_homepath (empty: no log).
    QString gameLogFolder;
    // Time source for the throttle, the load silence, bans and the simulation; null means
    // the steady clock. Must outlive the server.
    const Clock* clock = nullptr;
};
