// tallowmere rcon as a script runs it, a process of its own, against practice
// servers with the game's throttle on: --all on 20 saved servers against one saved
// server. Target: within 1.2 times the one server's time past start-up, start-up
// being a run that only answers --help.
#include "practice-server/PracticeServer.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

constexpr int kServers = 20;
constexpr int kRounds = 5;
constexpr double kLimit = 1.2;

// The wall time of one run, the event loop turning meanwhile (the servers answer from it).
qint64 timed(const QString& folder, const QStringList& arguments, int* exitCode)
{
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(u"DISPLAY"_s);
    env.insert(u"XDG_CONFIG_HOME"_s, folder + u"/config"_s);
    process.setProcessEnvironment(env);
    process.setWorkingDirectory(folder);
    QElapsedTimer wall;
    wall.start();
    process.start(QStringLiteral(TALLOWMERE_PROGRAM), arguments);
    process.waitForStarted();
    while (process.state() != QProcess::NotRunning && wall.elapsed() < 60'000) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    }
    const qint64 ms = wall.elapsed();
    *exitCode = process.exitCode();
    return ms;
}

QString savedList(const QTemporaryDir& dir,
                  const std::vector<std::unique_ptr<PracticeServer>>& list, const QString& name)
{
    const QString folder = dir.filePath(name);
    QDir().mkpath(folder);
    QByteArray servers = "[servers]\n";
    QByteArray ports = "[ports]\n";
    QByteArray rcon = "[rcon]\n";
    for (size_t i = 0; i < list.size(); ++i) {
        const QByteArray k = QByteArray::number(static_cast<qulonglong>(i + 1));
        servers += "server" + k + "=127.0.0.1\n";
        ports += "port" + k + '=' + QByteArray::number(list[i]->port()) + '\n';
        rcon += "rcon" + k + "=practice\n";
    }
    QFile ini(folder + u"/tallowmere.ini"_s);
    ini.open(QIODevice::WriteOnly);
    ini.write(servers + ports + rcon);
    return folder;
}

// The game drops a datagram less than half a second after the last one, whoever sent
// it: each run leaves the servers that long before the next.
void pause(qint64 ms)
{
    QElapsedTimer wall;
    wall.start();
    while (wall.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    }
}

qint64 median(std::vector<qint64> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    std::vector<std::unique_ptr<PracticeServer>> all;
    for (int i = 0; i < kServers; ++i) {
        PracticeOptions options;
        options.simulate = false;
        all.push_back(std::make_unique<PracticeServer>(options));
        if (!all.back()->listen(QHostAddress(QHostAddress::LocalHost), 0)) {
            qFatal("practice server: %s", qPrintable(all.back()->errorString()));
        }
    }
    QTemporaryDir dir;
    const QString oneFolder = [&] {
        // The first server alone, written as a list of one.
        QByteArray text =
            "[servers]\nserver1=127.0.0.1\n[ports]\nport1=" + QByteArray::number(all[0]->port()) +
            "\n[rcon]\nrcon1=practice\n";
        const QString folder = dir.filePath(u"one"_s);
        QDir().mkpath(folder);
        QFile ini(folder + u"/tallowmere.ini"_s);
        ini.open(QIODevice::WriteOnly);
        ini.write(text);
        return folder;
    }();
    const QString allFolder = savedList(dir, all, u"all"_s);
    const QStringList say = {u"rcon"_s, u"--all"_s, u"--"_s, u"say"_s, u"Hello"_s, u"everyone"_s};

    std::vector<qint64> startup;
    std::vector<qint64> one;
    std::vector<qint64> many;
    int failures = 0;
    for (int round = 0; round < kRounds; ++round) {
        int code = 0;
        startup.push_back(timed(oneFolder, {u"rcon"_s, u"--help"_s}, &code));
        pause(700);
        one.push_back(timed(oneFolder, say, &code));
        failures += code != 0 ? 1 : 0;
        pause(700);
        many.push_back(timed(allFolder, say, &code));
        failures += code != 0 ? 1 : 0;
    }
    const qint64 start = median(startup);
    const qint64 oneMs = median(one);
    const qint64 manyMs = median(many);
    const double ratio = static_cast<double>(std::max<qint64>(manyMs - start, 0)) /
                         static_cast<double>(std::max<qint64>(oneMs - start, 1));
    const bool met = failures == 0 && ratio <= kLimit;
    std::printf("tallowmere rcon --all (median of %d): start-up %lld ms; one server %lld ms; "
                "%d servers %lld ms; past start-up %.2f times (target <= %.1f); %d runs not "
                "answered by every server: %s\n",
                kRounds, static_cast<long long>(start), static_cast<long long>(oneMs), kServers,
                static_cast<long long>(manyMs), ratio, kLimit, failures, met ? "MET" : "NOT MET");
    return met ? 0 : 1;
}
