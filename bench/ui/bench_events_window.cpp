// Ten servers' game logs tailed at once into ten Events tabs on show (offscreen),
// each log read every second from Debian's vsftpd on 127.0.0.1 while 200 lines a
// second are written to each: the window's event loop is never blocked for more
// than 50 ms (a 5 ms timer's longest gap, less its 5 ms).
#include "common/Clock.h"
#include "gamelog/LogSourceStore.h"
#include "gamelog/LogTail.h"
#include "link/RconLink.h"
#include "players/ActionEffects.h"
#include "settings/PasswordProtector.h"
#include "state/SharedState.h"
#include "support/FileServers.h"
#include "support/QuietDialogs.h"
#include "support/RecordingOutputs.h"
#include "ui/events/EventsTab.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>
#include <memory>

namespace {

QByteArray line(int n)
{
    return QStringLiteral("%1:%2 say;%3;%4;^%5Player%4;\x15line %3\n")
        .arg(n / 60 % 10000, 3)
        .arg(n % 60, 2, 10, QLatin1Char('0'))
        .arg(n)
        .arg(n % 64)
        .arg(n % 10)
        .toLatin1();
}

} // namespace

int main(int argc, char** argv)
{
    // Qt picks its platform plugin while QApplication is constructed, so this has to be set before
    // that.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    FtpServer ftp;
    if (FtpServer::binaryPath().isEmpty() || !ftp.start()) {
        std::printf("vsftpd is not there or did not start: nothing measured\n");
        return 1;
    }
    QuietDialogs dialogs;
    SteadyClock clock;
    RconLink link(dialogs, clock);
    SharedState state;
    RecordingOutputs outputs;
    QTemporaryDir keys;
    QTemporaryDir work;
    PasswordProtector protector(keys.path());
    LogSourceStore sources(work.filePath(QStringLiteral("logsources.ini")), protector);
    ActionEffects effects;
    QTabWidget window;
    QList<std::shared_ptr<LogTail>> tails;
    QStringList files;
    QList<EventsTab*> tabs;
    for (int i = 0; i < 10; ++i) {
        auto* tab = new EventsTab({link, state, outputs, dialogs, sources, effects});
        window.addTab(tab, QStringLiteral("Server %1").arg(i));
        tabs.append(tab);
        const QString name = QStringLiteral("server%1.log").arg(i);
        files.append(ftp.filePath(name));
        // Creates the log empty before its tail starts; the temporary QFile closes it again at the
        // end of the statement.
        QFile(files.last()).open(QIODevice::WriteOnly);
        LogSource source;
        source.host = QStringLiteral("127.0.0.1");
        source.port = ftp.port();
        source.user = FtpServer::user();
        source.password = FtpServer::password();
        source.path = name;
        LogTail::Options options;
        options.startOffset = 0;
        auto tail = std::make_shared<LogTail>(source, options);
        QObject::connect(tail.get(), &LogTail::eventsRead, tab, &EventsTab::addEvents);
        tail->start();
        tails.append(tail);
    }
    window.resize(1000, 700);
    window.show();

    qint64 worst = 0;
    QElapsedTimer beat;
    beat.start();
    QTimer ticker;
    ticker.setTimerType(Qt::PreciseTimer);
    // restart() returns the time since the last tick and starts the next measurement in one step,
    // so worst holds the longest distance between two ticks, the timer's own 5 ms included.
    QObject::connect(&ticker, &QTimer::timeout, [&] { worst = qMax(worst, beat.restart()); });
    QTimer writer;
    int n = 0;
    QObject::connect(&writer, &QTimer::timeout, [&] {
        // Each run adds 20 lines to every file, and ten runs a second make the 200 lines a second
        // per log. The counter n is shared by all files, so one log gets 0 to 19, the next 20 to
        // 39, and the first goes on at 200.
        for (const QString& f : files) {
            QFile file(f);
            file.open(QIODevice::Append);
            QByteArray text;
            for (int i = 0; i < 20; ++i) {
                text += line(n++);
            }
            file.write(text);
        }
    });
    // The tab on show changes every second, as an admin looks from one to another.
    QTimer flip;
    QObject::connect(&flip, &QTimer::timeout,
                     [&] { window.setCurrentIndex((window.currentIndex() + 1) % window.count()); });
    // The first second, in which the window is shown and the tails start, is left out: the gap is
    // reset and the three timers start only now. The quit at 21 s therefore leaves 20 s of
    // measurement.
    QTimer::singleShot(1000, [&] {
        beat.restart();
        worst = 0;
        ticker.start(5);
        writer.start(100);
        flip.start(1000);
    });
    QTimer::singleShot(21000, &app, &QCoreApplication::quit);
    app.exec();
    qint64 rows = 0;
    for (EventsTab* tab : tabs) {
        rows += tab->events().size();
    }
    // A longest gap of 55 ms counts as 50 ms blocked and still meets the goal; 56 ms does not.
    const qint64 blocked = worst - 5;
    std::printf("%-60s %s  (%lld events kept in 10 tabs over 20 s, longest gap between 5 ms ticks "
                "%lld ms)\n",
                "ten servers' logs in the window: loop never blocked > 50 ms",
                blocked <= 50 ? "MET" : "NOT MET", rows, worst);
    // Drops the tails held here while the tabs they are connected to, and the FTP server, still
    // exist.
    tails.clear();
    return 0;
}
