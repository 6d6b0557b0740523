#pragma once

#include "bans/Penalty.h"

#include <QString>
#include <QStringList>

#include <optional>

// What the ban dialog (and the Warn action) asks before a penalty is given.
struct PenaltyQuestion
{
    Penalty::Kind kind = Penalty::Kind::Ban;
    QString name; // as the grid shows it
    QString guid;
    QString ip;
    QString server;
    // sv_kickBanTime as last read from this server, in seconds; -1 unknown.
    qint64 kickBanTime = -1;
    QStringList reasons; // the team's usual ones, most used first
};

struct PenaltyAnswer
{
    QString reason;
};

// Asks the admin for a penalty's reason. The desktop shows the ban dialog;
// tests answer from a script.
class PenaltyAsker
{
public:
    virtual ~PenaltyAsker() = default;
    // nullopt when cancelled.
    virtual std::optional<PenaltyAnswer> ask(const PenaltyQuestion& question) = 0;
};

namespace PenaltyTexts {

// The dialog's title: "Ban player", "Temporary ban", "Warn player".
QString title(Penalty::Kind kind);
// What the server will do, and what the team keeps: "The server bans GUID
// 815335 for good" / "only kicks him: his GUID is 0 ..." / the length of a
// temporary ban (the server's sv_kickBanTime).
QString serverAction(const PenaltyQuestion& q);
// "5 min", "1 h 30 min", "2 days".
QString duration(qint64 seconds);
// The private message of a warning.
QString warningMessage(const QString& reason);
// The message-log line of a penalty row written.
QString keptLogLine(const Penalty& p);

} // namespace PenaltyTexts
