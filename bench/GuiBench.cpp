// The window program's start-up, memory and idle load, each in a child process of its own so
// that nothing of an earlier run is warm in the process:
//   start-up: from the moment the child is spawned to the end of the first paint of a shown
//             window (QT_QPA_PLATFORM=offscreen, against the simulator); goal 300 ms, median of 5
//   memory:   VmRSS and VmHWM of that child at that moment; goal 80 MB
//   idle:     CPU time (user + system, getrusage) over wall time for 30 s of the Qt event loop
//             with the card and a Pavo connected and the poll at 150 ms; goal below 1% of a core
// Prints the figures and RESULT lines for scripts/bench; asserts nothing.

#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "app/AppOptions.h"
#include "app/Application.h"
#include "app/Session.h"

extern char** environ;

using namespace servoprog;

namespace {

constexpr const char* kSetup = "pavo,adapter=stm32";
constexpr int kIdleSeconds = 30;

long long steadyNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// A field of /proc/self/status in kB ("VmRSS", "VmHWM").
long statusKb(const char* field) {
    std::ifstream in("/proc/self/status");
    std::string line;
    const std::string key = std::string(field) + ":";
    while (std::getline(in, line))
        if (line.rfind(key, 0) == 0) return std::atol(line.c_str() + key.size());
    return -1;
}

double cpuSeconds() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_utime.tv_sec + u.ru_stime.tv_sec + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// Ends the event loop once the first shown window has been painted.
class FirstPaint : public QObject {
  public:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (!seen_ && event->type() == QEvent::Paint) {
            auto* w = qobject_cast<QWidget*>(watched);
            if (w && w->window()->isVisible()) {
                seen_ = true;
                // The paint pass runs to its end before this posted call.
                QTimer::singleShot(0, [] {
                    std::printf("%lld %ld %ld\n", steadyNs(), statusKb("VmRSS"), statusKb("VmHWM"));
                    std::fflush(stdout);
                    QCoreApplication::exit(0);
                });
            }
        }
        return false;
    }

  private:
    bool seen_ = false;
};

int runWindowProgram(int argc, char** argv, bool idle) {
    app::Application application(argc, argv);
    char arg0[] = "servoprog", arg1[] = "--simulate", arg2[64];
    std::snprintf(arg2, sizeof arg2, "%s", kSetup);
    char* args[] = {arg0, arg1, arg2, nullptr};
    app::AppOptions options;
    std::string error;
    if (app::parseAppOptions(3, args, options, error) != 0) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    FirstPaint firstPaint;
    if (!idle) application.installEventFilter(&firstPaint);
    app::Session session(options);
    if (!idle) return application.exec();

    // Idle: let the card connect and the servo be identified, then measure.
    QTimer::singleShot(2000, [&] {
        if (!session.program().state.ServoPresent) std::fprintf(stderr, "the servo was not identified\n");
        const double cpu0 = cpuSeconds();
        const long long t0 = steadyNs();
        const std::uint64_t probes0 = session.program().channel.exchanges();
        const int seconds = std::getenv("SERVOPROG_BENCH_IDLE_QUICK") ? 3 : kIdleSeconds;
        QTimer::singleShot(seconds * 1000, [=, &session] {
            const double wall = (steadyNs() - t0) / 1e9;
            const double cpu = cpuSeconds() - cpu0;
            std::printf("%.6f %.3f %llu\n", cpu, wall,
                        static_cast<unsigned long long>(session.program().channel.exchanges() - probes0));
            QCoreApplication::exit(0);
        });
    });
    return application.exec();
}

// Runs this program again as a child with `mode`; returns its first output line.
std::string runChild(const char* self, const char* mode, long long& spawnedNs) {
    int fds[2];
    if (pipe(fds) != 0) return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    char* args[] = {const_cast<char*>(self), const_cast<char*>(mode), nullptr};
    pid_t pid = 0;
    spawnedNs = steadyNs();
    const int rc = posix_spawn(&pid, self, &actions, nullptr, args, environ);
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    std::string out;
    char buf[256];
    ssize_t n;
    while (rc == 0 && (n = read(fds[0], buf, sizeof buf)) > 0) out.append(buf, static_cast<std::size_t>(n));
    close(fds[0]);
    int status = 0;
    if (rc == 0) waitpid(pid, &status, 0);
    return out.substr(0, out.find('\n'));
}

void result(const char* figure, const char* goal, double measured, const char* unit, bool met) {
    std::printf("RESULT|%s|%s|%.2f %s|%s\n", figure, goal, measured, unit, met ? "yes" : "NO");
}

}  // namespace

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    if (argc > 1 && std::strcmp(argv[1], "--child-startup") == 0) return runWindowProgram(argc, argv, false);
    if (argc > 1 && std::strcmp(argv[1], "--child-idle") == 0) return runWindowProgram(argc, argv, true);
    const bool quick = argc > 1 && std::strcmp(argv[1], "--quick") == 0;  // a 3 s idle run

    std::vector<double> startup;
    long rss = 0, hwm = 0;
    for (int i = 0; i < 5; ++i) {
        long long spawned = 0;
        const std::string line = runChild("/proc/self/exe", "--child-startup", spawned);
        long long paintedNs = 0;
        if (std::sscanf(line.c_str(), "%lld %ld %ld", &paintedNs, &rss, &hwm) != 3) {
            std::printf("start-up run failed: '%s'\n", line.c_str());
            return 1;
        }
        startup.push_back((paintedNs - spawned) / 1e6);
    }
    std::sort(startup.begin(), startup.end());
    const double median = startup[startup.size() / 2];
    std::printf("start-up to the first painted window: median %.1f ms (min %.1f, max %.1f) over %zu runs\n",
                median, startup.front(), startup.back(), startup.size());
    std::printf("memory at that moment: VmRSS %.1f MB, VmHWM %.1f MB\n", rss / 1024.0, hwm / 1024.0);

    if (quick) setenv("SERVOPROG_BENCH_IDLE_QUICK", "1", 1);
    long long spawned = 0;
    const std::string line = runChild("/proc/self/exe", "--child-idle", spawned);
    double cpu = 0, wall = 0;
    unsigned long long exchanges = 0;
    if (std::sscanf(line.c_str(), "%lf %lf %llu", &cpu, &wall, &exchanges) != 3) {
        std::printf("idle run failed: '%s'\n", line.c_str());
        return 1;
    }
    const double percent = 100.0 * cpu / wall;
    std::printf(
        "idle with a card and a Pavo (poll at 150 ms), Qt event loop: %.3f s CPU over %.1f s = %.3f%% of a "
        "core "
        "(%llu exchanges)\n",
        cpu, wall, percent, exchanges);

    result("start-up to first window (offscreen)", "<= 300 ms", median, "ms", median <= 300);
    result("resident memory (VmHWM at first window)", "<= 80 MB", hwm / 1024.0, "MB", hwm / 1024.0 <= 80);
    result("CPU while idle, card + Pavo, Qt loop", "< 1% of a core", percent, "%", percent < 1.0);
    return 0;
}
