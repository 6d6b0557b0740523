/*
 * Turns server events into log lines and appends them to a file chosen by dvars. The event
 * methods, such as join() and kill(), build a body and hand it to write(), which adds the uptime
 * and line feed and puts the line in m_held. From there flush() passes the bytes to append(). The
 * path is worked out from the dvars on every call, so held lines go to the file the dvars name
 * when they are flushed.
 */
#include "practice-server/GameLogWriter.h"

#include "common/Clock.h"
#include "practice-server/DvarTable.h"
#include "practice-server/PlayerRoster.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace {

const QByteArray Dashes(60, '-');

QByteArray guidText(const PracticePlayer& p)
{
    return QByteArray::number(p.guid);
}

} // namespace

// Keeps references to both arguments, so they must outlive the writer: even the destructor reads
// the dvars through flush(). The uptime counts from the clock reading taken here.
GameLogWriter::GameLogWriter(const DvarTable& dvars, const Clock& clock)
    : m_dvars(dvars), m_clock(clock), m_startMs(clock.nowMs())
{}

GameLogWriter::~GameLogWriter()
{
    flush();
}

void GameLogWriter::setFolder(const QString& folder)
{
    // Lines held so far belong to the old folder and are written there before it changes.
    flush();
    m_folder = folder;
}

QString GameLogWriter::filePath() const
{
    const QByteArray name = m_dvars.value("g_log");
    if (m_folder.isEmpty() || name.isEmpty()) {
        return {};
    }
    QByteArray game = m_dvars.value("fs_game");
    if (game.isEmpty()) {
        game = "main";
    }
    // Names from dvars stay inside the folder.
    const QString file = QFileInfo(QString::fromLatin1(name)).fileName();
    const QString sub = QString::fromLatin1(game)
                            .split(u'/', Qt::SkipEmptyParts)
                            .filter(QRegularExpression(QStringLiteral("^[^.]")))
                            .join(u'/');
    return QDir(m_folder).filePath(sub + u'/' + file);
}

QByteArray GameLogWriter::uptime() const
{
    // Minutes run on past 59, with no hours, and a clock that reads earlier than the start gives
    // 0. After 192500 ms, the 192 whole seconds print as "  3:12 ".
    const qint64 seconds = qMax<qint64>(0, (m_clock.nowMs() - m_startMs) / 1000);
    return QByteArray::number(seconds / 60).rightJustified(3, ' ') + ':' +
           QByteArray::number(seconds % 60).rightJustified(2, '0') + ' ';
}

void GameLogWriter::write(QByteArrayView body)
{
    // With no file to go to, a line is dropped at once, not held for later.
    if (filePath().isEmpty()) {
        return;
    }
    QByteArray line = uptime();
    line += body;
    line += '\n';
    m_held += line;
    // The size is checked after the whole line is added, so a lump may exceed BufferBytes but does
    // not end inside a line.
    if (m_dvars.value("g_logsync").toInt() != 0 || m_held.size() >= BufferBytes) {
        flush();
    }
}

void GameLogWriter::flush()
{
    if (m_held.isEmpty()) {
        return;
    }
    append(m_held);
    m_held.clear();
}

void GameLogWriter::append(const QByteArray& bytes)
{
    const QString path = filePath();
    if (path.isEmpty()) {
        return;
    }
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    if (f.open(QIODevice::Append)) {
        f.write(bytes);
    }
}

void GameLogWriter::rotate()
{
    // Held lines are older than the rotation, so they go into the file that moves.
    flush();
    const QString path = filePath();
    if (path.isEmpty()) {
        return;
    }
    // QFile::rename() does not overwrite, so an older ".1" has to go first. The next append()
    // creates the new file.
    QFile::remove(path + QStringLiteral(".1"));
    QFile::rename(path, path + QStringLiteral(".1"));
}

void GameLogWriter::truncate()
{
    // Without this, lines from before the truncation would turn up later in the emptied file.
    flush();
    const QString path = filePath();
    if (!path.isEmpty()) {
        QFile f(path);
        f.open(QIODevice::WriteOnly | QIODevice::Truncate);
    }
}

void GameLogWriter::join(const PracticePlayer& p)
{
    write("J;" + guidText(p) + ';' + QByteArray::number(p.slot) + ';' + p.name);
}

void GameLogWriter::quit(const PracticePlayer& p)
{
    write("Q;" + guidText(p) + ';' + QByteArray::number(p.slot) + ';' + p.name);
}

void GameLogWriter::say(const PracticePlayer& p, QByteArrayView text, bool team)
{
    QByteArray line = team ? "sayteam;" : "say;";
    line += guidText(p) + ';' + QByteArray::number(p.slot) + ';' + p.name + ";\x15";
    line += text;
    write(line);
}

void GameLogWriter::kill(const PracticePlayer& victim, QByteArrayView victimTeam,
                         const PracticePlayer& attacker, QByteArrayView attackerTeam,
                         QByteArrayView weapon, int damage, QByteArrayView means,
                         QByteArrayView hitLocation)
{
    // The victim comes before the attacker, both as guid, slot, team and name:
    // "K;123456;3;axis;Joe;815335;0;allies;Ace;" and then weapon, damage, means and hit location.
    QByteArray line = "K;" + guidText(victim) + ';' + QByteArray::number(victim.slot) + ';';
    line += victimTeam;
    line += ';' + victim.name + ';' + guidText(attacker) + ';' + QByteArray::number(attacker.slot) +
            ';';
    line += attackerTeam;
    line += ';' + attacker.name + ';';
    line += weapon;
    line += ';' + QByteArray::number(damage) + ';';
    line += means;
    line += ';';
    line += hitLocation;
    write(line);
}

void GameLogWriter::initGame()
{
    write(Dashes);
    QByteArray settings = "InitGame: ";
    for (const char* key : {"fs_game", "g_antilag", "g_gametype", "gamename", "mapname", "protocol",
                            "shortversion", "sv_hostname", "sv_maxclients"}) {
        settings += '\\';
        settings += key;
        settings += '\\';
        settings += m_dvars.value(key);
    }
    write(settings);
}

void GameLogWriter::shutdownGame()
{
    write("ShutdownGame:");
    write(Dashes);
    // Under g_logsync 0 the last lines of a game would otherwise wait in m_held.
    flush();
}

void GameLogWriter::exitLevel()
{
    write("ExitLevel: executed");
}
