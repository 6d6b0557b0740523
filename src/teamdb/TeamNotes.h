#pragma once

#include <QDateTime>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

class TeamDatabase;

// The admins' notes on a player in the team's PostgreSQL database. Each save
// names the version of the note it was typed over: when another admin saved
// in between, nothing is written and the other's text comes back, so the
// second admin sees it before saving again and no text is lost.
namespace TeamNotes {

struct Note
{
    QString player; // PlayerHistory::noteKey
    QString text;
    qint64 version = 0; // 0: no note yet
    QString admin;
    QDateTime changed;
};

struct SaveResult
{
    bool saved = false;
    bool reachable = true; // false: the database could not be asked
    Note current;          // the note as it is now
};

void read(TeamDatabase& db, QObject* context, const QString& player,
          std::function<void(std::optional<Note>)> done);
void save(TeamDatabase& db, QObject* context, const QString& player, const QString& text,
          qint64 openedVersion, const QString& admin, const std::function<void(SaveResult)>& done);

} // namespace TeamNotes
