#include "players/PlayerListExport.h"

#include "common/Cp1252.h"
#include "common/PrivateFiles.h"
#include "players/PlayerGrid.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <cstring>
#include <unistd.h>

#include <algorithm>

using namespace Qt::StringLiterals;

QString PlayerListExport::fileName()
{
    return u"playerlist.csv"_s;
}

PlayerListExport::PlayerListExport(QString directory, Now now, const QLocale& locale)
    : m_directory(std::move(directory)), m_now(std::move(now)), m_locale(locale)
{
    if (!m_now) {
        m_now = [] { return QDateTime::currentDateTime(); };
    }
}

QString PlayerListExport::filePath() const
{
    return QDir(m_directory).filePath(fileName());
}

QString PlayerListExport::monthAbbreviation(int month, const QLocale& locale)
{
    static const QString english[12] = {u"Jan"_s, u"Feb"_s, u"Mar"_s, u"Apr"_s, u"May"_s, u"Jun"_s,
                                        u"Jul"_s, u"Aug"_s, u"Sep"_s, u"Oct"_s, u"Nov"_s, u"Dec"_s};
    if (month < 1 || month > 12) {
        return QString();
    }
    // The locale's short names run from "Sept." and "juil." to Cyrillic and
    // "1月": cut to three letters they must still be letters, written in
    // Windows-1252 and twelve different months (French "juin" and "juil." both
    // give "jui"), else every month is named in English.
    QStringList names;
    for (int m = 1; m <= 12; ++m) {
        QString name = locale.monthName(m, QLocale::ShortFormat);
        name.remove(u'.');
        name.truncate(3);
        const bool letters = name.size() == 3 && std::all_of(name.cbegin(), name.cend(),
                                                             [](QChar c) { return c.isLetter(); });
        if (!letters || Cp1252::decode(Cp1252::encode(name)) != name ||
            names.contains(name, Qt::CaseInsensitive)) {
            return english[month - 1];
        }
        names.append(name);
    }
    return names.at(month - 1);
}

QString PlayerListExport::timeStamp(const QDateTime& when, const QLocale& locale)
{
    // Digits are written as digits 0-9 whatever the locale's own digits are.
    const QDate date = when.date();
    const QTime time = when.time();
    const auto two = [](int n) { return QString::number(n).rightJustified(2, u'0'); };
    return two(date.day()) + u'-' + monthAbbreviation(date.month(), locale) + u'-' +
           QString::number(date.year()).rightJustified(4, u'0') + u' ' + two(time.hour()) + u':' +
           two(time.minute());
}

QString PlayerListExport::csvField(const QString& text)
{
    QString field = text;
    field.replace(u"\""_s, u"\"\""_s);
    // A spreadsheet runs a cell that starts with one of these as a formula
    // (a player can name himself =HYPERLINK(...)); the apostrophe makes it text.
    static const QString formulaStarts = u"=+-@\t\r"_s;
    if (!text.isEmpty() && formulaStarts.contains(text.front())) {
        field.prepend(u'\'');
    }
    return u'"' + field + u'"';
}

QByteArray PlayerListExport::csvLine(const QStringList& fields)
{
    QString line;
    for (qsizetype i = 0; i < fields.size(); ++i) {
        if (i > 0) {
            line.append(u',');
        }
        line.append(csvField(fields.at(i)));
    }
    line.append(u"\r\n"_s);
    return Cp1252::encode(line);
}

QByteArray PlayerListExport::headingLine()
{
    return csvLine(
        {u"Date/Time"_s, u"Server IP:Port"_s, u"Player IP"_s, u"Player GUID"_s, u"Player Name"_s});
}

PlayerListExport::Result PlayerListExport::append(const QString& host, const QString& port,
                                                  const QList<QStringList>& rows,
                                                  bool queryMode) const
{
    Result result;
    const QString path = filePath();

    QByteArray out;
    {
        QFile probe(path);
        if (!probe.open(QIODevice::ReadOnly)) {
            out += headingLine();
            result.headingWritten = true;
        }
    }

    const QString stamp = timeStamp(m_now(), m_locale);
    const QString server = host + u':' + port;
    const auto cell = [](const QStringList& cells, int column) {
        return column < cells.size() ? cells.at(column) : QString();
    };
    for (const QStringList& cells : rows) {
        if (queryMode) {
            out += csvLine({stamp, server, cell(cells, PlayerGrid::Player)});
        } else {
            out += csvLine({stamp, server, cell(cells, PlayerGrid::Address),
                            cell(cells, PlayerGrid::Guid), cell(cells, PlayerGrid::Player)});
        }
    }

    // One unbuffered write of the whole save: whatever the file held before
    // stays, and a failure is seen at the write, not later at close.
    // The file holds addresses and GUIDs: it is made 0600, and an older one of
    // the user's is made so. A link at its name (planted in a shared working
    // folder) is never written through.
    QFile file;
    const auto fail = [&](const QFile& f) {
        result.ok = false;
        result.errorCode = static_cast<int>(f.error());
        result.errorText = f.errorString();
        result.headingWritten = false;
        return result;
    };
    const int fd = PrivateFiles::openForAppend(path);
    if (fd < 0) {
        const int reason = errno;
        result.ok = false;
        result.errorCode = static_cast<int>(QFileDevice::OpenError);
        result.errorText = reason == ELOOP && PrivateFiles::isLink(path)
                               ? PrivateFiles::linkRefusal(path)
                               : QString::fromLocal8Bit(std::strerror(reason));
        result.headingWritten = false;
        return result;
    }
    PrivateFiles::restrict(fd);
    if (!file.open(fd, QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered,
                   QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return fail(file);
    }
    if (!out.isEmpty() && file.write(out) != out.size()) {
        return fail(file);
    }
    file.close();
    result.rowsWritten = static_cast<int>(rows.size());
    return result;
}

QString PlayerListExport::askTitle()
{
    return u"Save list"_s;
}

QString PlayerListExport::askText()
{
    return u"Append current list of players and GUIDs to playerlist.csv"_s;
}

QString PlayerListExport::savedTitle()
{
    return u"Players saved"_s;
}

QString PlayerListExport::savedText()
{
    return u"Players appended"_s;
}

QString PlayerListExport::failedTitle()
{
    return u"Players not saved"_s;
}

QString PlayerListExport::failedText(const Result& result)
{
    return u"Could not append to playerlist.csv\rError code "_s +
           QString::number(result.errorCode) + u" Descr: "_s + result.errorText;
}
