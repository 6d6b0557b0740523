#include "link/LogFiles.h"

#include "common/Cp1252.h"
#include "common/TimeText.h"

#include <QFile>

#include <cerrno>

using namespace Qt::StringLiterals;

namespace LogFiles {

QString baseName(Record record, const QDate& date)
{
    const QString prefix =
        record == Record::Rcon ? u"tallowmere_rcon_"_s : u"tallowmere_messages_"_s;
    return prefix + TimeText::ddmmyy(date);
}

QString responseLogText(const QString& paneText)
{
    // The pane keeps its lines apart with LF (and the server's CR LF lines turn
    // into LF there); the file gets CR LF throughout.
    QString text = paneText;
    text.replace(u"\r\n"_s, u"\n"_s);
    text.replace(u'\n', u"\r\n"_s);
    return text + u"\r\n"_s;
}

QString messageLogText(const QStringList& newestFirst)
{
    QString text;
    for (const QString& line : newestFirst) {
        text += line + u"\r\n"_s;
    }
    return text;
}

Result append(const QString& path, const QString& text)
{
    QFile file(path);
    errno = 0;
    const auto failed = [&file]() {
        const int err = errno != 0 ? errno : static_cast<int>(file.error());
        return Result{false, err, file.errorString()};
    };
    // A new log is its owner's alone: it holds what the server printed and
    // what was typed. An existing one keeps the mode it has.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append,
                   QFile::ReadOwner | QFile::WriteOwner)) {
        return failed();
    }
    const QByteArray bytes = Cp1252::encode(text);
    errno = 0;
    if (file.write(bytes) != bytes.size() || !file.flush()) {
        Result r = failed();
        file.close();
        return r;
    }
    file.close();
    if (file.error() != QFileDevice::NoError) {
        return failed();
    }
    return Result{};
}

} // namespace LogFiles
