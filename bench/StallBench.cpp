// How long the window stops answering while each long flow runs: the largest gap between the
// ticks of a 5 ms timer of the window's event loop, through the offscreen windows against the
// simulator with 2 ms per exchange. Goal: at most 20 ms for every flow. In the same run, the two
// firmware updates against their floor (exchanges x latency plus the fixed waits): at most 1.05.
// Printed, never asserted.
//
// On a virtual machine the host pauses the whole machine now and then, on some for tens of
// milliseconds several times a second: an idle event loop then shows gaps that long, and a timed
// run is longer by their sum. Each figure is therefore given as measured and less the time in
// which the machine was paused (see HostPauses: the pauses of the core the loop's thread was on
// between two ticks, else the time every core was paused), and every flow runs kRuns times:
// the goals are judged on the median run, less the pauses. An
// idle loop is measured first, and a handler that holds the loop for a known time shows that the
// pauses taken off do not hide a stall of the program's.

#include <sched.h>
#include <QApplication>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <vector>

#include "TourSession.h"
#include "UpdateBench.h"
#include "files/SealedConfig.h"

using namespace servoprog;
using namespace servoprog::bench;

namespace {

constexpr double kGoalMs = 20;
constexpr int kTickMs = 5;
constexpr int kRuns = 3;
using Steady = std::chrono::steady_clock;

double msBetween(Steady::time_point a, Steady::time_point b) {
    return std::chrono::duration<double, std::milli>(b - a).count();
}

// One measurement: the largest gap as measured and less the machine's pauses within it, the 99th
// percentile of the gaps (as measured), the longest the program's work kept the loop in one go,
// and the flow's length with the machine's pauses during it.
struct Stall {
    double largest = 0, largestOwn = 0, p99 = 0, slice = 0, flowMs = 0, flowPausedMs = 0;
};
app::QtClock* sessionClock = nullptr;  // the clock of the session being measured

// Names the session's clock for the measurements while it lives.
struct MeasuredClock {
    explicit MeasuredClock(app::QtClock& clock) { sessionClock = &clock; }
    ~MeasuredClock() { sessionClock = nullptr; }
};

// A tick of the measuring timer: when, and on which core the loop's thread ran.
struct Tick {
    Steady::time_point at;
    int core;
};

Tick tickNow() {
    return {Steady::now(), sched_getcpu()};
}

// How long the machine was paused between two ticks, from `from` on: that core's own pauses
// when the loop's thread was on the same core at both, else the time every core was paused.
double pausedBetween(const Tick& a, const Tick& b, Steady::time_point from) {
    const auto start = std::max(a.at, from);
    if (b.at <= start) return 0;
    const HostPauses& pauses = hostPauses();
    return a.core >= 0 && a.core == b.core ? pauses.pausedMs(start, b.at, a.core)
                                           : pauses.pausedMs(start, b.at);
}

// Starts the flow from inside the event loop and runs the loop until `finished`; measures the
// gaps between the timer's ticks (and from the last tick to the end).
Stall largestStall(const std::function<void()>& start, const std::function<bool()>& finished, int maxMs) {
    std::vector<Tick> ticks{tickNow()};
    QTimer tick;
    tick.setInterval(kTickMs);
    QObject::connect(&tick, &QTimer::timeout, [&] { ticks.push_back(tickNow()); });
    tick.start();
    if (sessionClock) sessionClock->strand().resetLongestSlice();
    Steady::time_point startedAt;
    QTimer::singleShot(kTickMs, [&] {
        startedAt = Steady::now();
        start();
    });
    tour::waitUntil(finished, maxMs);
    ticks.push_back(tickNow());

    Stall m;
    m.slice = sessionClock ? sessionClock->strand().longestSliceMs() : 0;
    m.flowMs = msBetween(startedAt, ticks.back().at);
    std::vector<double> gaps;
    for (std::size_t i = 1; i < ticks.size(); ++i) {
        const double gap = msBetween(ticks[i - 1].at, ticks[i].at);
        gaps.push_back(gap);
        m.largest = std::max(m.largest, gap);
        m.largestOwn = std::max(m.largestOwn, gap - pausedBetween(ticks[i - 1], ticks[i], ticks[i - 1].at));
        m.flowPausedMs += pausedBetween(ticks[i - 1], ticks[i], startedAt);
    }
    std::sort(gaps.begin(), gaps.end());
    m.p99 = gaps[gaps.size() * 99 / 100];
    return m;
}

// What every run of one flow measured, in the order the flows first ran.
struct Runs {
    std::string flow;
    std::vector<Stall> stalls;                   // the runs that finished
    std::vector<double> ratios, measuredRatios;  // updates: against the floor, less the pauses
    int failed = 0;                              // runs that did not finish (or wrote wrongly)
};
std::vector<Runs> allRuns;

Runs& runsOf(const std::string& flow) {
    for (Runs& r : allRuns)
        if (r.flow == flow) return r;
    allRuns.push_back({flow, {}, {}, {}, 0});
    return allRuns.back();
}

void report(const char* flow, const Stall& m, bool ok) {
    if (!ok) {
        std::printf("%-34s did not finish\n", flow);
        ++runsOf(flow).failed;
        return;
    }
    std::printf(
        "%-34s largest stall %6.1f ms less the machine's pauses, %6.1f ms as measured  (99%% of gaps <= %.1f "
        "ms; "
        "the program kept the loop at most %.1f ms in one go)\n",
        flow, m.largestOwn, m.largest, m.p99, m.slice);
    runsOf(flow).stalls.push_back(m);
}

// An update's length against its floor (exchanges x latency plus the fixed waits).
void reportRatio(const char* flow, bool ok, const Stall& m, int exchanges, double fixedMs) {
    Runs& runs = runsOf(flow);
    if (!ok || m.flowMs <= 0) {
        std::printf("%-34s FAILED\n", flow);
        ++runs.failed;
        return;
    }
    const double floor = exchanges * latencyMs + fixedMs;
    const double ratio = (m.flowMs - m.flowPausedMs) / floor;
    std::printf(
        "%-34s exchanges %5d  measured %8.1f ms  less the machine's pauses %8.1f ms  floor %8.1f ms  "
        "ratio %.3f (%.3f as measured)\n",
        flow, exchanges, m.flowMs, m.flowMs - m.flowPausedMs, floor, ratio, m.flowMs / floor);
    runs.ratios.push_back(ratio);
    runs.measuredRatios.push_back(m.flowMs / floor);
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

std::string listed(const std::vector<double>& v, const char* format) {
    std::string out;
    char buf[32];
    for (double x : v) {
        std::snprintf(buf, sizeof buf, format, x);
        out += (out.empty() ? "" : ", ") + std::string(buf);
    }
    return out;
}

// The table's lines: each flow's median run, less the machine's pauses, against the goal.
void summary() {
    std::printf("\nmedian of %d runs, less the machine's pauses (every run as measured in brackets):\n",
                kRuns);
    for (const Runs& r : allRuns) {
        if (!r.stalls.empty() || r.failed) {
            std::vector<double> own, measured;
            for (const Stall& m : r.stalls) {
                own.push_back(m.largestOwn);
                measured.push_back(m.largest);
            }
            const bool ok = r.failed == 0 && !own.empty();
            const double mid = median(own);
            std::printf("%-34s largest stall %6.1f ms  goal <= %.0f ms  (runs %s ms; as measured %s ms)\n",
                        r.flow.c_str(), mid, kGoalMs, listed(own, "%.1f").c_str(),
                        listed(measured, "%.0f").c_str());
            char figure[96];
            std::snprintf(figure, sizeof figure, "%.0f ms (as measured %s)", mid,
                          listed(measured, "%.0f").c_str());
            std::printf("RESULT|largest stall during %s|<= %.0f ms|%s|%s\n", r.flow.c_str(), kGoalMs,
                        ok ? figure : "did not finish", ok && mid <= kGoalMs ? "yes" : "NO");
        }
        if (!r.ratios.empty() || (r.failed && r.stalls.empty())) {
            const bool ok = r.failed == 0 && !r.ratios.empty();
            const double mid = median(r.ratios);
            std::printf("%-34s ratio to its floor %.3f  goal <= 1.05  (runs %s; as measured %s)\n",
                        r.flow.c_str(), mid, listed(r.ratios, "%.3f").c_str(),
                        listed(r.measuredRatios, "%.3f").c_str());
            char figure[96];
            std::snprintf(figure, sizeof figure, "%.3f (as measured %s)", mid,
                          listed(r.measuredRatios, "%.2f").c_str());
            std::printf("RESULT|%s vs its floor|<= 1.05|%s|%s\n", r.flow.c_str(), ok ? figure : "FAILED",
                        ok && mid <= 1.05 ? "yes" : "NO");
        }
    }
}

std::string setup(const std::string& family) {
    return family + ",latency=" + std::to_string(static_cast<int>(latencyMs));
}

// A flow started by a click on a toolbar button of a session whose servo is recognised.
// Returns the measurement (flowMs 0 when the flow did not run).
Stall buttonFlow(const char* flow, tour::TourSession& s, Button& button) {
    if (!tour::waitUntil([&] { return s.servoSettled(); })) {
        report(flow, {}, false);
        return {};
    }
    bool done = false;
    Stall m = largestStall(
        [&] {
            button.click();
            done = true;
        },
        [&] { return done && !s.program().window.deviceWork.running(); }, 60000);
    report(flow, m, done);
    if (!done) m.flowMs = 0;
    return m;
}

void servoFlows(const std::filesystem::path& dir) {
    tour::TourSession s(setup("pavo,adapter=stm32"), (dir / "backups").string());
    const MeasuredClock measured(s.clock());
    Programmer& p = s.program();
    buttonFlow("a Pavo read", s, p.window.vgcrnrbtnCornerButton1);
    tour::settle(400);
    buttonFlow("a write", s, p.window.vgcrnrbtnCornerButton2);
    tour::settle(400);

    // The high-level write of a sealed configuration made for this servo.
    std::vector<std::uint8_t> block(95, 0);
    SealedConfigBuffer sealed{};
    std::string error;
    const std::string config = (dir / "bench.svc").string();
    if (sealConfig(p.aes, p.keys.sealedConfigKey, "PAVO-S1", block.data(), block.size(), sealed, error) &&
        writeWholeFile(config, std::vector<std::uint8_t>(sealed.begin(), sealed.end()))) {
        s.ports().openFile = config;
        s.ports().shift = true;
        buttonFlow("a high-level write", s, p.window.vgcrnrbtnCornerButton2);
        s.ports().shift = false;
    }
    tour::settle(400);

    const auto data = firmwareBody(65536);
    const std::string image = (dir / "bench.sfw").string();
    writeServoImage(image, data);
    s.ports().openFile = image;
    const int before = s.simulation().card().exchangeCount();
    const Stall m = buttonFlow("a 64 KiB servo update", s, p.window.vgcrnrbtnCornerButton5);
    reportRatio("servo update through the window", s.simulation().servoFlash() == data, m,
                s.simulation().card().exchangeCount() - before, 5.0);
}

void cardUpdate(const std::filesystem::path& dir) {
    const std::string image = (dir / "bench.pcf").string();
    writeCardImage(image, cardBody());
    tour::TourSession s(setup("none,card=boot"), (dir / "backups").string());
    const MeasuredClock measured(s.clock());
    tour::settle(50);
    s.ports().openFile = image;
    s.program().log.setVisibleText("gomwelt");
    bool done = false;
    const Stall m = largestStall(
        [&] {
            s.program().window.imgNoConn.click();  // the forced path: the card is in its boot loader
            done = true;
        },
        [&] { return done && !s.program().window.deviceWork.running(); }, 120000);
    report("a 64 KiB card update", m, done);
    const auto data = cardBody();
    const auto& flash = s.simulation().cardFlash();
    reportRatio("card update through the window", done && std::equal(data.begin(), data.end(), flash.begin()),
                m, s.simulation().cardBootLoader().exchangeCount(), 1000.0);
}

void sweep(const std::filesystem::path& dir) {
    tour::TourSession s(setup("none,adapter=vrq"), (dir / "backups").string());
    const MeasuredClock measured(s.clock());
    SignalGenerator& g = s.program().signalGenerator;
    if (!tour::waitUntil([&] { return s.program().state.AdapterConnected; })) {
        report("a signal generator sweep", {}, false);
        return;
    }
    g.vghdcmbtxtbxHudComboTextBox1.select(1);  // NORMAL
    g.vghdtxtbxSkip.setText("200us");
    tour::waitUntil([&] { return g.LRStart.enabled(); });  // the card has taken the mode
    bool started = false, ran = false;  // the click starts the sweep on the program's line of work
    const Stall m = largestStall(
        [&] {
            g.LRStart.click();
            started = true;
        },
        [&] {
            ran = ran || g.sweepRunning();
            return started && ran && !g.sweepRunning();
        },
        60000);
    report("a signal generator sweep", m, ran && !g.sweepRunning());
}

}  // namespace

int main(int argc, char** argv) {
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    latencyMs = argc > 1 ? std::atof(argv[1]) : 2.0;
    const HostPauses& pauses = hostPauses();  // watched from here on
    std::printf("the machine's pauses are watched on %zu cores\n", pauses.cores());
    sleepBaseline(500);
    bool idleDone = false;
    QTimer::singleShot(5000, [&] { idleDone = true; });
    const Stall idle = largestStall([] {}, [&] { return idleDone; }, 6000);
    std::printf(
        "%-34s largest gap %6.1f ms less the machine's pauses, %6.1f ms as measured  (99%% of gaps <= "
        "%.1f ms)\n",
        "an idle event loop for 5 s", idle.largestOwn, idle.largest, idle.p99);
    // The check of the method: a handler that holds the loop for a known time every 50 ms. Less
    // the machine's pauses, its stall must still show in full.
    constexpr double kHeldMs = 15;
    QTimer holder;
    holder.setInterval(50);
    QObject::connect(&holder, &QTimer::timeout, [&] {
        const auto from = Steady::now();
        while (msBetween(from, Steady::now()) < kHeldMs) {
        }
    });
    bool heldDone = false;
    const Stall held = largestStall(
        [&] {
            holder.start();
            QTimer::singleShot(3000, [&] { heldDone = true; });
        },
        [&] { return heldDone; }, 4000);
    holder.stop();
    std::printf(
        "%-34s largest gap %6.1f ms less the machine's pauses, %6.1f ms as measured  (check: at least "
        "%.0f ms: %s)\n",
        "a handler holding the loop 15 ms", held.largestOwn, held.largest, kHeldMs,
        held.largestOwn >= kHeldMs ? "yes" : "NO, the pauses are overcounted");
    const auto dir = std::filesystem::temp_directory_path() / "servoprog-stall-bench";
    std::filesystem::create_directories(dir);
    for (int run = 1; run <= kRuns; ++run) {
        std::printf("\nrun %d of %d\n", run, kRuns);
        servoFlows(dir);
        cardUpdate(dir);
        sweep(dir);
    }
    std::filesystem::remove_all(dir);
    summary();
    return 0;
}
