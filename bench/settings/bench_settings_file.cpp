// What a big settings file costs at start-up and at close: the reads of the
// main window's load (saved servers, message sets, prefix, options) and the
// write of the server list at close, in time, in file replacements and in peak
// memory above what the program held before. Goals: a settings file of 4 MB
// loads and closes in well under a second, and a close is one replacement of
// the file however many servers are saved.
//
// Shapes (all by default, or those named on the command line):
//   foreign  20 saved servers and 4 MB of another tool's lines; one removed
//   servers  4 MB of nothing but saved servers; one removed (every entry moves)
//   hundred  100 saved servers, one more saved
#include "settings/IniFile.h"
#include "settings/MessageSetStore.h"
#include "settings/Options.h"
#include "settings/PasswordProtector.h"
#include "settings/SavedServers.h"
#include "settings/UserPrefix.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

#include <cstdio>

namespace {

// A figure of /proc/self/status in kB (Linux).
long statusKb(QByteArrayView field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) {
        return -1;
    }
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(field)) {
            return line.mid(field.size()).trimmed().split(' ').value(0).toLong();
        }
    }
    return -1;
}

// Starts the peak resident memory (VmHWM) again from the memory held now.
void resetPeak()
{
    QFile refs(QStringLiteral("/proc/self/clear_refs"));
    if (refs.open(QIODevice::WriteOnly)) {
        refs.write("5");
    }
}

QByteArray serverLines(PasswordProtector& protector, int from, int to)
{
    QByteArray servers = "[servers]\r\n";
    QByteArray ports = "[ports]\r\n";
    QByteArray rcon = "[rcon]\r\n";
    for (int k = from; k <= to; ++k) {
        const QByteArray n = QByteArray::number(k);
        servers += "server" + n + "=10." + QByteArray::number(k / 65536 % 256) + '.' +
                   QByteArray::number(k / 256 % 256) + '.' + QByteArray::number(k % 256) + "\r\n";
        ports += "port" + n + "=28960\r\n";
        rcon += "rcon" + n + '=' +
                protector.protect(QStringLiteral("pw-%1").arg(k)).stored.toLatin1() + "\r\n";
    }
    return servers + ports + rcon;
}

QByteArray options()
{
    return "[Remoteuser]\r\nuser=Admin\r\n[set0]\r\nname=Welcome\r\nmess0=Hello\r\n"
           "[options]\r\nsavercon=0\r\nautoqplayer=1\r\n";
}

// Saved servers until the file is about `bytes` long.
QByteArray serversOnly(PasswordProtector& protector, qsizetype bytes, int* count)
{
    // One server takes about 120 bytes; measured on a hundred of five-digit numbers.
    const qsizetype each = serverLines(protector, 10000, 10099).size() / 100;
    *count = static_cast<int>((bytes - options().size()) / each);
    return serverLines(protector, 1, *count) + options();
}

QByteArray foreignLines(PasswordProtector& protector, qsizetype bytes)
{
    QByteArray file = serverLines(protector, 1, 20) + options() + "[another tool]\r\n";
    file.reserve(bytes + 64);
    for (int i = 0; file.size() < bytes; ++i) {
        file += "entry" + QByteArray::number(i) + "=a value of another tool\r\n";
    }
    return file;
}

struct Figures
{
    double loadMs = 0;
    double closeMs = 0;
    long peakKb = 0;
    int replacements = 0;
    qsizetype servers = 0;
    bool ok = false;
};

// The load and the close of the main window, on the settings layer alone.
enum class Edit
{
    RemoveFirst,
    AddOne
};

Figures loadAndClose(const QString& iniPath, const QString& keyFolder, Edit edit)
{
    Figures f;
    resetPeak();
    const long before = statusKb("VmHWM:");
    QElapsedTimer timer;
    timer.start();
    {
        PasswordProtector protector(keyFolder);
        IniFile ini(iniPath);
        SavedServers servers;
        servers.load(ini, protector);
        const QList<MessageSet> sets = MessageSetStore::read(ini);
        const QString prefix = UserPrefix::read(ini);
        const Options options = OptionsIni::read(ini, protector);
        f.loadMs = static_cast<double>(timer.nsecsElapsed()) / 1e6;
        f.servers = servers.size();
        if (edit == Edit::RemoveFirst && servers.size() > 1) {
            const SavedServers::Pick first = *servers.pick(0);
            servers.remove(first.server, first.port);
        } else if (edit == Edit::AddOne) {
            servers.save(QStringLiteral("new.example"), QStringLiteral("28960"),
                         QStringLiteral("typed"));
        }
        timer.restart();
        f.ok = servers.write(ini, protector).ok() && !sets.isEmpty() && !prefix.isEmpty() &&
               !options.savercon && !protector.unreadableSeen();
        f.closeMs = static_cast<double>(timer.nsecsElapsed()) / 1e6;
        f.replacements = ini.replacements();
        f.peakKb = qMax(0L, statusKb("VmHWM:") - before);
    }
    return f;
}

bool report(const char* shape, qsizetype bytes, const Figures& f, double goalMs)
{
    const double total = f.loadMs + f.closeMs;
    const bool met = f.ok && f.replacements == 1 && total < goalMs;
    std::printf("%-8s %6lld servers, %5.2f MB: load %7.1f ms, close %7.1f ms, %d replacement%s, "
                "peak +%5.1f MB: %s (goal: one replacement, load and close < %.0f ms)\n",
                shape, static_cast<long long>(f.servers),
                static_cast<double>(bytes) / (1024.0 * 1024.0), f.loadMs, f.closeMs, f.replacements,
                f.replacements == 1 ? "" : "s", static_cast<double>(f.peakKb) / 1024.0,
                met ? "met" : "NOT MET", goalMs);
    return met;
}

bool putFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           file.write(bytes) == bytes.size();
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    const QString keys = dir.filePath(QStringLiteral("keys"));
    PasswordProtector maker(keys);
    // Just under the largest file the program takes.
    const qsizetype size = IniFile::kMaxFileSize - qsizetype{16} * 1024;
    const QStringList wanted = app.arguments().mid(1);
    const auto runs = [&wanted](const char* shape) {
        return wanted.isEmpty() || wanted.contains(QLatin1StringView(shape));
    };
    bool allMet = true;

    if (runs("foreign")) {
        const QString path = dir.filePath(QStringLiteral("foreign.ini"));
        const QByteArray bytes = foreignLines(maker, size);
        allMet =
            putFile(path, bytes) &&
            report("foreign", bytes.size(), loadAndClose(path, keys, Edit::RemoveFirst), 250) &&
            allMet;
    }
    if (runs("servers")) {
        const QString path = dir.filePath(QStringLiteral("servers.ini"));
        int count = 0;
        const QByteArray bytes = serversOnly(maker, size, &count);
        allMet =
            putFile(path, bytes) &&
            report("servers", bytes.size(), loadAndClose(path, keys, Edit::RemoveFirst), 1000) &&
            allMet;
    }
    if (runs("hundred")) {
        const QString path = dir.filePath(QStringLiteral("hundred.ini"));
        const QByteArray bytes = serverLines(maker, 1, 100) + options();
        allMet = putFile(path, bytes) &&
                 report("hundred", bytes.size(), loadAndClose(path, keys, Edit::AddOne), 50) &&
                 allMet;
    }
    return allMet ? 0 : 1;
}
