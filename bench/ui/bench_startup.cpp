// Start-up of Tallowmere against a bare Qt main window with nine empty tabs
// (bench_bare_window), each measured from outside as a whole process: started
// in a scratch folder of its own, it is ended by the first-frame probe
// (bench_first_frame_probe, preloaded) once its main window has drawn its first
// frame. Figures, as medians of interleaved pairs:
// - to the first frame: from the start of the process to the probe's line;
// - the whole process to that frame and its ordinary end (event loop quit and
//   teardown);
// - peak memory (maximum resident set) of the process, from the kernel.
// Targets: the first frame at most 1.3 times the bare window's, peak memory at
// most 1.2 times. Usage: bench_startup [program], the build's own by default.
#include <QByteArray>
#include <QTemporaryDir>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

constexpr int kPairs = 21;
constexpr double kTimeTarget = 1.3;
constexpr double kMemoryTarget = 1.2;

double nowMs()
{
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

struct Sample
{
    double frameMs = 0; // to the probe's line
    double wholeMs = 0; // to the end of the process
    long peakKb = 0;    // from wait4
    bool shown = false;
};

// One run of the program in a fresh scratch folder (its working folder and its
// configuration folder), ended by the probe: at once or, with quit, the
// ordinary way.
Sample runOnce(const char* program, bool quit)
{
    Sample sample;
    const QTemporaryDir scratch;
    const QByteArray dir = scratch.path().toLocal8Bit();
    std::vector<std::string> env;
    bool display = false;
    for (char** e = environ; *e; ++e) {
        const std::string entry(*e);
        if (entry.rfind("DISPLAY=", 0) == 0 || entry.rfind("WAYLAND_DISPLAY=", 0) == 0) {
            display = true;
        }
        if (entry.rfind("LD_PRELOAD=", 0) != 0 && entry.rfind("XDG_CONFIG_HOME=", 0) != 0 &&
            entry.rfind("XDG_DATA_HOME=", 0) != 0 && entry.rfind("TM_PROBE_END=", 0) != 0) {
            env.push_back(entry);
        }
    }
    if (!display) {
        env.emplace_back("QT_QPA_PLATFORM=offscreen");
    }
    env.push_back(std::string("LD_PRELOAD=") + TALLOWMERE_PROBE);
    // The window state and the player history go to the scratch folder too.
    env.push_back("XDG_CONFIG_HOME=" + dir.toStdString());
    env.push_back("XDG_DATA_HOME=" + dir.toStdString());
    env.push_back(quit ? "TM_PROBE_END=quit" : "TM_PROBE_END=exit");
    std::vector<char*> envp;
    for (std::string& entry : env) {
        envp.push_back(entry.data());
    }
    envp.push_back(nullptr);

    int out[2];
    if (pipe(out) != 0) {
        return sample;
    }
    const double start = nowMs();
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(out[1], STDOUT_FILENO);
        // The platform's notices (offscreen: no raise()) are not figures.
        const int quiet = open("/dev/null", O_WRONLY);
        dup2(quiet, STDERR_FILENO);
        close(out[0]);
        close(out[1]);
        if (chdir(dir.constData()) != 0) {
            _exit(127);
        }
        char* argv[] = {const_cast<char*>(program), nullptr};
        execve(program, argv, envp.data());
        _exit(127);
    }
    close(out[1]);
    std::string text;
    char buffer[256];
    for (;;) {
        const ssize_t n = read(out[0], buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            break;
        }
        text.append(buffer, static_cast<size_t>(n));
        if (!sample.shown && text.find("shown ") != std::string::npos &&
            text.find('\n', text.find("shown ")) != std::string::npos) {
            sample.frameMs = nowMs() - start;
            sample.shown = true;
        }
    }
    close(out[0]);
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    sample.wholeMs = nowMs() - start;
    sample.peakKb = usage.ru_maxrss;
    return sample;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

struct Series
{
    std::vector<double> frameMs, wholeMs, peakKb;
};

bool add(Series& s, const Sample& frame, const Sample& whole)
{
    if (!frame.shown || !whole.shown) {
        return false;
    }
    s.frameMs.push_back(frame.frameMs);
    s.wholeMs.push_back(whole.wholeMs);
    s.peakKb.push_back(static_cast<double>(frame.peakKb));
    return true;
}

} // namespace

int main(int argc, char* argv[])
{
    const char* const bare = TALLOWMERE_BARE_WINDOW;
    // Another build of the program may be named, to compare it on the same
    // machine.
    const char* const program = argc > 1 ? argv[1] : TALLOWMERE_PROGRAM;
    // Once each first, for the page cache.
    runOnce(bare, false);
    runOnce(program, false);
    Series b, m;
    for (int pair = 0; pair < kPairs; ++pair) {
        // Interleaved, each first in turn, so that a drift of the machine
        // weighs on both alike.
        bool ok = true;
        if (pair % 2 == 0) {
            const Sample bf = runOnce(bare, false), mf = runOnce(program, false);
            const Sample bq = runOnce(bare, true), mq = runOnce(program, true);
            ok = add(b, bf, bq) && add(m, mf, mq);
        } else {
            const Sample mf = runOnce(program, false), bf = runOnce(bare, false);
            const Sample mq = runOnce(program, true), bq = runOnce(bare, true);
            ok = add(b, bf, bq) && add(m, mf, mq);
        }
        if (!ok) {
            std::fprintf(stderr, "a program did not show its window\n");
            return 1;
        }
    }
    const double frameRatio = median(m.frameMs) / median(b.frameMs);
    const double wholeRatio = median(m.wholeMs) / median(b.wholeMs);
    const double peakRatio = median(m.peakKb) / median(b.peakKb);
    std::printf("%d interleaved pairs, medians, each a whole process measured from outside\n",
                kPairs);
    std::printf("first frame: Tallowmere %.1f ms, bare window %.1f ms, ratio %.2f "
                "(target <= %.1f): %s\n",
                median(m.frameMs), median(b.frameMs), frameRatio, kTimeTarget,
                frameRatio <= kTimeTarget ? "met" : "NOT MET");
    std::printf("first frame and ordinary end: Tallowmere %.1f ms, bare window %.1f ms, "
                "ratio %.2f\n",
                median(m.wholeMs), median(b.wholeMs), wholeRatio);
    std::printf("peak memory: Tallowmere %.1f MiB, bare window %.1f MiB, ratio %.2f "
                "(target <= %.1f): %s\n",
                median(m.peakKb) / 1024, median(b.peakKb) / 1024, peakRatio, kMemoryTarget,
                peakRatio <= kMemoryTarget ? "met" : "NOT MET");
    return frameRatio <= kTimeTarget && peakRatio <= kMemoryTarget ? 0 : 1;
}
