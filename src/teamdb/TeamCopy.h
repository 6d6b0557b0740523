#pragma once

#include <QObject>
#include <QString>

#include <functional>

class TeamDatabase;

// Copies a local SQLite history (its players seen, notes and penalties) into
// the team's database, in one transaction. A line already there keeps the
// larger of the two counts and the wider of the two spans, a note already
// there stays, a penalty is its uuid: into an empty database every count
// comes out equal, and a second copy changes nothing.
namespace TeamCopy {

struct Counts
{
    qint64 sightings = 0;
    qint64 seen = 0; // the sum of every line's list reads
    qint64 notes = 0;
    qint64 penalties = 0;
    QString error;
};

// What the file holds.
Counts countsOfFile(const QString& sqliteFile);
// Copies, then gives what the team database holds.
void copy(TeamDatabase& db, QObject* context, const QString& sqliteFile,
          const std::function<void(Counts)>& done);

} // namespace TeamCopy
