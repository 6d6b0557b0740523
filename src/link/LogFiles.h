#pragma once

#include <QDate>
#include <QString>
#include <QStringList>

// The two running records saved to dated log files, appended to and never
// rewritten. Text is written in Windows-1252 with CR LF line ends.
namespace LogFiles {

struct Result
{
    bool ok = true;
    int errorNumber = 0;
    QString errorText;
    // Set on the first failed write into a folder in this run, empty on every
    // later one: the line that tells the user the folder's logs are not being
    // written, said once rather than at every save.
    QString notice;
};

enum class Record
{
    Rcon,
    Messages
};

// "tallowmere_rcon_" or "tallowmere_messages_" + ddmmyy, without an extension.
QString baseName(Record record, const QDate& date = QDate::currentDate());

// The response pane: its whole text followed by CR LF.
QString responseLogText(const QString& paneText);
// The message log: each line, newest first, followed by CR LF.
QString messageLogText(const QStringList& newestFirst);
// The line that ends a saved message log (its oldest end) once the log has
// dropped older lines, so that the record says it does not begin where the
// session began.
QString messageCutNote(int keptLines, qint64 droppedLines);

// Appends `text` to the file at `path`, creating it when missing, readable and
// writable by its owner alone (0600). A symbolic link at the name is never
// written through (anyone who can write to a shared working folder could
// point one at a file of the user's): the append fails with ELOOP. Pass text
// through SecretMask first.
Result append(const QString& path, const QString& text);

} // namespace LogFiles
