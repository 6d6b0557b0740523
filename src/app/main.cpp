#include "app/CommandLine.h"
#include "app/ScriptCommands.h"
#include "common/Clock.h"
#include "players/PlayerHistory.h"
#include "ui/main/MainWindow.h"
#include "ui/toolkit/DeferredIconStyle.h"
#include "ui/toolkit/MessageBoxService.h"

#include <QApplication>
#include <QStyleFactory>

int main(int argc, char* argv[])
{
    // "rcon" and "status" run without a window, with a core application only.
    if (const std::optional<int> exitCode = runScriptCommand(argc, argv)) {
        return *exitCode;
    }
    // Before QApplication: --help and --version must answer without a display.
    if (const std::optional<int> exitCode = answerCommandLine(argc, argv)) {
        return *exitCode;
    }
    if (const std::optional<int> exitCode = answerNoDisplay(argc, argv)) {
        return *exitCode;
    }

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tallowmere"));
    QApplication::setOrganizationName(QStringLiteral("Tallowmere"));
    QApplication::setApplicationVersion(QStringLiteral(TALLOWMERE_VERSION));
    // The style Qt chose, with the overflow arrows read when first drawn.
    if (QStyle* chosen = QStyleFactory::create(QApplication::style()->name())) {
        QApplication::setStyle(new DeferredIconStyle(chosen));
    }

    SteadyClock clock;
    MessageBoxService dialogs;
    MainWindow::Setup setup;
    setup.deferTabs = true;
    setup.windowStateFile = MainWindow::defaultWindowStateFile();
    setup.historyFile = PlayerHistory::defaultFile();
    MainWindow window(dialogs, clock, std::move(setup));
    window.show();
    // The rest of the window and the load come right after the first frame, so
    // the window is up at once and an automatic connect runs in front of the user.
    // The icon too: reading it loads the image plugins.
    window.afterFirstFrame(
        [] { QApplication::setWindowIcon(QIcon(QStringLiteral(":/tallowmere.svg"))); });
    window.loadAfterFirstFrame();
    return QApplication::exec();
}
