#include "app/CommandLine.h"
#include "common/Clock.h"
#include "ui/main/MainWindow.h"
#include "ui/toolkit/MessageBoxService.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    // Before QApplication: --help and --version must answer without a display.
    if (const std::optional<int> exitCode = answerCommandLine(argc, argv)) {
        return *exitCode;
    }

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tallowmere"));
    QApplication::setOrganizationName(QStringLiteral("Tallowmere"));
    QApplication::setApplicationVersion(QStringLiteral(TALLOWMERE_VERSION));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/tallowmere.svg")));

    SteadyClock clock;
    MessageBoxService dialogs;
    MainWindow window(dialogs, clock);
    window.show();
    // Shown first, so that an automatic connect runs in front of the user.
    window.load();
    // Closed while the automatic connect was still waiting: nothing left to run.
    if (!window.isVisible()) {
        return 0;
    }
    return QApplication::exec();
}
