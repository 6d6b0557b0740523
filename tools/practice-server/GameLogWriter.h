#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

class Clock;
class DvarTable;
struct PracticePlayer;

// The practice server's games_mp.log, in the game's formats: each line behind
// the server's uptime ("  3:12 "), the dashes around InitGame and
// ShutdownGame. It honours the dvars as the game does: an empty g_log writes
// nothing; g_logsync 0 holds lines back and writes them in lumps. The file is
// <folder>/<fs_game or main>/<g_log>, the folder standing in for fs_homepath.
class GameLogWriter
{
public:
    // Lines held back under g_logsync 0 are written once this many bytes wait.
    static constexpr qsizetype BufferBytes = 4096;

    GameLogWriter(const DvarTable& dvars, const Clock& clock);
    ~GameLogWriter();

    // Empty: no log is written.
    void setFolder(const QString& folder);
    QString folder() const { return m_folder; }
    // The file the log goes to now; empty when none.
    QString filePath() const;

    // One line: the uptime is put in front, the line feed after.
    void write(QByteArrayView body);
    // Writes what g_logsync 0 held back.
    void flush();
    // The file moves to "<name>.1" (an older ".1" is replaced) and a new one
    // begins, as a host's rotation does.
    void rotate();
    // Empties the file in place, as a host's truncation does.
    void truncate();

    void join(const PracticePlayer& player);
    void quit(const PracticePlayer& player);
    void say(const PracticePlayer& player, QByteArrayView text, bool team = false);
    void kill(const PracticePlayer& victim, QByteArrayView victimTeam,
              const PracticePlayer& attacker, QByteArrayView attackerTeam, QByteArrayView weapon,
              int damage, QByteArrayView means, QByteArrayView hitLocation);
    void initGame();
    void shutdownGame();
    void exitLevel();

private:
    void append(const QByteArray& bytes);
    QByteArray uptime() const;

    const DvarTable& m_dvars;
    const Clock& m_clock;
    qint64 m_startMs = 0;
    QString m_folder;
    QByteArray m_held;
};
