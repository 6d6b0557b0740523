#include "players/PlayerListExport.h"

#include "common/Cp1252.h"
#include "players/PlayerGrid.h"

#include <QDir>
#include <QFile>

using namespace Qt::StringLiterals;

QString PlayerListExport::fileName()
{
    return u"playerlist.csv"_s;
}

PlayerListExport::PlayerListExport(QString directory, Now now, QLocale locale)
    : m_directory(std::move(directory)), m_now(std::move(now)), m_locale(std::move(locale))
{
    if (!m_now) {
        m_now = [] { return QDateTime::currentDateTime(); };
    }
}

QString PlayerListExport::filePath() const
{
    return QDir(m_directory).filePath(fileName());
}

QString PlayerListExport::timeStamp(const QDateTime& when, const QLocale& locale)
{
    return locale.toString(when, u"dd-MMM-yyyy hh:mm"_s);
}

QByteArray PlayerListExport::csvLine(const QStringList& fields)
{
    QString line;
    for (qsizetype i = 0; i < fields.size(); ++i) {
        if (i > 0) {
            line.append(u',');
        }
        QString field = fields.at(i);
        line.append(u'"').append(field.replace(u"\""_s, u"\"\""_s)).append(u'"');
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
    QFile file(path);
    const auto fail = [&](const QFile& f) {
        result.ok = false;
        result.errorCode = static_cast<int>(f.error());
        result.errorText = f.errorString();
        result.headingWritten = false;
        return result;
    };
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered)) {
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
