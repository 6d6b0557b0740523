// The commands, message-log lines and CSV lines built from what the server says
// of a player (his name and slot number) and from what the administrator types.
// Checked: no line break or NUL reaches a command or a log line (the game would
// end the command there and run the rest as another); each command starts with
// its own word; a private message carries the name where the text asks for it;
// a CSV line reads back as its fields, one line, ending in CR LF.
//
// Input: name, NUL, slot number, NUL, typed text, NUL, flags (Windows-1252).
#include "common/Cp1252.h"
#include "players/PlayerActions.h"
#include "players/PlayerListExport.h"

#include <QStringList>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

void check(bool ok, const char* what)
{
    if (!ok) {
        std::fprintf(stderr, "fuzz_player_commands: %s\n", what);
        std::abort();
    }
}

bool oneLine(const QString& text)
{
    return !text.contains(u'\n') && !text.contains(u'\r') && !text.contains(QChar(0));
}

QString withoutBreaks(QString text)
{
    text.remove(u'\n');
    text.remove(u'\r');
    text.remove(QChar(0));
    return text;
}

// A CSV line read back: fields in double quotes, a doubled quote inside.
std::optional<QStringList> readCsv(const QByteArray& line)
{
    if (!line.endsWith("\r\n")) {
        return std::nullopt;
    }
    const QString text = Cp1252::decode(line.chopped(2));
    QStringList fields;
    qsizetype i = 0;
    while (true) {
        if (i >= text.size() || text[i] != u'"') {
            return std::nullopt;
        }
        ++i;
        QString field;
        while (true) {
            if (i >= text.size()) {
                return std::nullopt;
            }
            if (text[i] == u'"') {
                if (i + 1 < text.size() && text[i + 1] == u'"') {
                    field += u'"';
                    i += 2;
                    continue;
                }
                ++i;
                break;
            }
            field += text[i++];
        }
        fields.append(field);
        if (i == text.size()) {
            return fields;
        }
        if (text[i] != u',') {
            return std::nullopt;
        }
        ++i;
    }
}

bool startsAsFormula(const QString& field)
{
    return !field.isEmpty() && QStringView(u"=+-@\t\r").contains(field.front());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QList<QByteArray> parts =
        QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)).split('\0');
    const QString name = Cp1252::decode(parts.value(0));
    const QString num = Cp1252::decode(parts.value(1));
    const QString typed = Cp1252::decode(parts.value(2));
    const bool removeColour = !parts.value(3).isEmpty() && (parts.value(3).at(0) & 1);

    using PlayerActions::Action;
    const struct
    {
        Action action;
        QString word;
    } actions[] = {{Action::Kick, u"clientkick "_s},
                   {Action::Ban, u"banclient "_s},
                   {Action::TempBan, u"tempbanclient "_s},
                   {Action::Message, u"tell "_s}};
    for (const auto& a : actions) {
        const QString command = PlayerActions::command(a.action, num);
        check(oneLine(command), "a line break in a command");
        check(command == a.word + withoutBreaks(num), "a command of other words");
        check(oneLine(PlayerActions::logLine(a.action, name)), "a line break in a log line");
    }

    if (!typed.isEmpty()) {
        const PlayerActions::PrivateMessage m =
            PlayerActions::privateMessage(name, num, typed, removeColour);
        check(oneLine(m.command) && oneLine(m.logLine) && oneLine(m.text),
              "a line break in a private message");
        check(m.command.startsWith(u"tell "_s + withoutBreaks(num) + u' '),
              "a private message to another slot");
        if (typed.contains(u"%P%"_s, Qt::CaseInsensitive)) {
            check(m.text.contains(withoutBreaks(m.name)), "the name missing where %P% stood");
        }
    }

    const QStringList fields{name, num, typed};
    const QByteArray line = PlayerListExport::csvLine(fields);
    qsizetype breaks = 1;
    for (const QString& field : fields) {
        breaks += field.count(u"\r\n"_s);
    }
    check(line.count("\r\n") == breaks, "a CSV line broken where no field breaks it");
    const std::optional<QStringList> read = readCsv(line);
    check(read.has_value() && read->size() == fields.size(), "a CSV line that does not read back");
    for (qsizetype i = 0; i < fields.size(); ++i) {
        const QString& field = fields.at(i);
        if (startsAsFormula(field)) {
            // Written so that a spreadsheet shows it as text: it may carry a mark.
            check(read->at(i).endsWith(field.mid(1)), "a formula-like field lost its text");
        } else {
            check(read->at(i) == field, "a CSV field that reads back otherwise");
        }
    }
    return 0;
}
