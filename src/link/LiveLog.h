#pragma once

#include "link/LogFiles.h"

#include <QString>

// A record (the response pane, the message log) appended to its dated log file
// line by line as it is shown, so that a crash or a power cut loses nothing
// that was on the screen. The file is the one a save of the record at exit
// would write to: LogFiles::baseName of the day of each line, in the folder
// given, in Windows-1252 with CR LF line ends.
class LiveLog
{
public:
    explicit LiveLog(LogFiles::Record record) : m_record(record) {}

    // Appends from now on into `folder`; an empty folder stops it.
    void start(const QString& folder);
    bool isOn() const { return !m_folder.isEmpty(); }
    const QString& folder() const { return m_folder; }
    // The file a line written now goes to.
    QString path() const;

    // Text shown in the response pane, as it came: its LF or CR LF line ends
    // become CR LF in the file, also when a CR LF is cut between two texts.
    LogFiles::Result appendPaneText(const QString& text);
    // One line of the message log.
    LogFiles::Result appendLine(const QString& line);

    // The record ends (the program closes, the record is emptied for a new
    // server): the file is left as a save of the record would leave it, the
    // pane's text closed with a line end.
    LogFiles::Result endRecord();

    // Whether everything shown since the record was last emptied is in the
    // file: no append has failed since.
    bool complete() const { return !m_failed; }
    void recordCleared() { m_failed = false; }

private:
    LogFiles::Result write(const QString& text);

    LogFiles::Record m_record;
    QString m_folder;
    // A CR that ended the last text: the LF that may open the next is its pair.
    bool m_heldReturn = false;
    bool m_failed = false;
};
