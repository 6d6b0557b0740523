#pragma once

#include <QDateTime>
#include <QList>
#include <QLocale>
#include <QString>
#include <QStringList>

#include <functional>

// Appends the player grid to "playerlist.csv", a running record of who played
// on which server. The file is only ever appended to; the heading goes in when
// the file cannot be opened for reading (it is new).
class PlayerListExport
{
public:
    struct Result
    {
        bool ok = true;
        // With !ok: the file error (QFileDevice::FileError) and the system's words for it.
        int errorCode = 0;
        QString errorText;
        bool headingWritten = false;
        int rowsWritten = 0;
    };

    using Now = std::function<QDateTime()>;

    static QString fileName();

    // `directory` holds the file (the working directory in the program). `now`
    // gives the time of a save (the local clock when empty); `locale` names the
    // months of the time stamp.
    explicit PlayerListExport(QString directory, Now now = {},
                              const QLocale& locale = QLocale::system());

    QString filePath() const;

    // Appends one line per grid row (player rows only, cells in column order):
    // time stamp, host:port, then Address, Guid and Player, or only Player when
    // `queryMode` (the Query Mode box at the moment of saving).
    Result append(const QString& host, const QString& port, const QList<QStringList>& rows,
                  bool queryMode) const;

    // "dd-mmm-yyyy hh:mm" with the digits 0-9: 05-Nov-2005 14:07.
    static QString timeStamp(const QDateTime& when, const QLocale& locale);
    // Three letters in the locale's language when its twelve short month names
    // give twelve different three-letter names that Windows-1252 can write
    // ("Sept." gives "Sep", "März" gives "Mär"), else in English for every month
    // (French, whose "juin" and "juil." would both be "jui", Russian, Polish,
    // Japanese...). `month` counts from 1.
    static QString monthAbbreviation(int month, const QLocale& locale);
    // One field in double quotes, a quote inside doubled. A field that starts
    // with "=", "+", "-", "@", a tab or a CR gets an apostrophe in front, inside
    // the quotes, so that a spreadsheet shows it as text, not as a formula.
    static QString csvField(const QString& text);
    // The fields comma separated, CR LF at the end, in Windows-1252.
    static QByteArray csvLine(const QStringList& fields);
    static QByteArray headingLine();

    // The boxes of "Save Names".
    static QString askTitle();
    static QString askText();
    static QString savedTitle();
    static QString savedText();
    static QString failedTitle();
    static QString failedText(const Result& result);

private:
    QString m_directory;
    Now m_now;
    QLocale m_locale;
};
