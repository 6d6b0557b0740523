#include "app/CommandLine.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QStringList>

#include <cstdio>
#include <cstdlib>
#include <cstring>

using namespace Qt::StringLiterals;

namespace {

// The options QGuiApplication, QApplication and the X11 platform plugin take out of the
// command line themselves. They are accepted here, unlisted, so that "-style Fusion" or
// "-platform offscreen" still reach the toolkit instead of being refused as unknown.
const char* const toolkitValueOptions[] = {
    "platform",    "platformpluginpath", "platformtheme", "plugin", "qwindowgeometry",
    "qwindowicon", "qwindowtitle",       "session",       "style",  "stylesheet",
    "display",     "geometry",           "title",         "icon",   "name",
    "visual"};
const char* const toolkitFlagOptions[] = {"reverse", "widgetcount", "testability", "nograb",
                                          "dograb"};

void addToolkitOptions(QCommandLineParser& parser)
{
    for (const char* name : toolkitValueOptions) {
        QCommandLineOption option(QString::fromLatin1(name), QString(), u"value"_s);
        option.setFlags(QCommandLineOption::HiddenFromHelp);
        parser.addOption(option);
    }
    for (const char* name : toolkitFlagOptions) {
        QCommandLineOption option(QString::fromLatin1(name));
        option.setFlags(QCommandLineOption::HiddenFromHelp);
        parser.addOption(option);
    }
}

// The usage of --help-all: the parser itself could list only the options of a core
// application, and this one is not the window's.
QString toolkitHelp()
{
    QStringList names;
    for (const char* name : toolkitValueOptions) {
        names.append(u"-%1 <value>"_s.arg(QLatin1StringView(name)));
    }
    for (const char* name : toolkitFlagOptions) {
        names.append(u"-%1"_s.arg(QLatin1StringView(name)));
    }
    QString text = u"\nQt options, passed on to the window toolkit:\n"_s;
    QString line = u" "_s;
    for (const QString& name : names) {
        if (line.size() + name.size() + 2 > 79) {
            text += line + u'\n';
            line = u" "_s;
        }
        line += u' ' + name + u',';
    }
    line.chop(1);
    return text + line + u'\n';
}

void print(std::FILE* stream, const QString& text)
{
    std::fputs(text.toLocal8Bit().constData(), stream);
    std::fflush(stream);
}

} // namespace

std::optional<int> answerCommandLine(int& argc, char** argv)
{
    // Started from the menu: nothing to read, and no second application object to build.
    if (argc <= 1) {
        return std::nullopt;
    }
    // QCommandLineParser needs an application object for the program's name in its usage
    // line; a core one needs no display. It is gone again before the window's is built.
    const QCoreApplication probe(argc, argv);

    QCommandLineParser parser;
    // Qt's window options are single-dash words ("-style"), as are -h and -v.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    parser.setApplicationDescription(
        u"Administers Call of Duty 2 dedicated servers from another machine over the game's UDP\n"
        "rcon protocol. Tallowmere keeps its settings file (tallowmere.ini), its logs and the\n"
        "exported player lists in the working directory it is started from.\n\n"
        "Without a window, for scripts (see '%1 rcon --help' and '%1 status --help'):\n"
        "  %1 rcon [--server LABEL|HOST:PORT]... [--all] [--json] [--timeout S] -- COMMAND...\n"
        "  %1 status [--server LABEL|HOST:PORT]... [--all] [--json]"_s.arg(u"tallowmere"_s));
    const QCommandLineOption help = parser.addHelpOption();
    const QCommandLineOption version = parser.addVersionOption();
    addToolkitOptions(parser);

    const QString program = u"tallowmere"_s;
    if (!parser.parse(QCoreApplication::arguments())) {
        print(stderr, u"%1: %2\nTry '%1 --help' for more information.\n"_s.arg(program,
                                                                               parser.errorText()));
        return 2;
    }
    if (parser.isSet(help)) {
        print(stdout, parser.helpText());
        return 0;
    }
    if (parser.isSet(u"help-all"_s)) {
        print(stdout, parser.helpText() + toolkitHelp());
        return 0;
    }
    if (parser.isSet(version)) {
        print(stdout, u"%1 %2\n"_s.arg(program, QStringLiteral(TALLOWMERE_VERSION)));
        return 0;
    }
    if (!parser.positionalArguments().isEmpty()) {
        print(stderr,
              u"%1: Unexpected argument '%2'.\nTry '%1 --help' for more information.\n"_s.arg(
                  program, parser.positionalArguments().constFirst()));
        return 2;
    }
    return std::nullopt;
}

std::optional<int> answerNoDisplay(int argc, char** argv)
{
    const auto set = [](const char* name) {
        const char* value = std::getenv(name);
        return value && *value;
    };
    if (set("DISPLAY") || set("WAYLAND_DISPLAY") || set("QT_QPA_PLATFORM")) {
        return std::nullopt;
    }
    for (int i = 1; i < argc; ++i) {
        const char* word = argv[i];
        while (*word == '-') {
            ++word;
        }
        if (std::strcmp(word, "platform") == 0) {
            return std::nullopt;
        }
    }
    print(stderr, u"tallowmere: no display was found; start it from a desktop session, or "
                  u"under a virtual display: xvfb-run -s \"-screen 0 1280x800x24\" tallowmere\n"_s);
    return 1;
}
