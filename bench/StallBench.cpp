// How long the window stops answering while each long flow runs: the largest gap between the
// ticks of a 5 ms timer of the window's event loop, through the offscreen windows against the
// simulator with 2 ms per exchange. Goal: at most 20 ms for every flow. In the same run, the two
// firmware updates against their floor (exchanges x latency plus the fixed waits): at most 1.05.
// Printed, never asserted. An idle event loop's own largest gap over a few seconds is printed
// first: on a loaded or virtual machine it is not zero, and no flow can do better than it.

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <algorithm>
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
double lastP99 = 0;                    // the 99th percentile of the gaps of the last measurement
double lastSlice = 0;                  // the longest the program's work kept the loop during it
app::QtClock* sessionClock = nullptr;  // the clock of the session being measured

// Names the session's clock for the measurements while it lives.
struct MeasuredClock {
    explicit MeasuredClock(app::QtClock& clock) { sessionClock = &clock; }
    ~MeasuredClock() { sessionClock = nullptr; }
};

// Starts the flow from inside the event loop and runs the loop until `finished`; returns the
// longest time between two ticks of the timer (or from the last tick to the end).
double largestStall(const std::function<void()>& start, const std::function<bool()>& finished, int maxMs,
                    double* flowMs = nullptr) {
    QElapsedTimer clock;
    clock.start();
    double last = 0, worst = 0;
    std::vector<double> gaps;
    QTimer tick;
    tick.setInterval(kTickMs);
    QObject::connect(&tick, &QTimer::timeout, [&] {
        const double now = static_cast<double>(clock.nsecsElapsed()) / 1e6;
        worst = std::max(worst, now - last);
        gaps.push_back(now - last);
        last = now;
    });
    tick.start();
    if (sessionClock) sessionClock->strand().resetLongestSlice();
    double startedAt = 0;
    QTimer::singleShot(kTickMs, [&] {
        startedAt = static_cast<double>(clock.nsecsElapsed()) / 1e6;
        start();
    });
    tour::waitUntil(finished, maxMs);
    if (flowMs) *flowMs = static_cast<double>(clock.nsecsElapsed()) / 1e6 - startedAt;
    worst = std::max(worst, static_cast<double>(clock.nsecsElapsed()) / 1e6 - last);
    lastSlice = sessionClock ? sessionClock->strand().longestSliceMs() : 0;
    if (!gaps.empty()) {
        std::sort(gaps.begin(), gaps.end());
        lastP99 = gaps[gaps.size() * 99 / 100];
    }
    return worst;
}

void report(const char* flow, double ms, bool ok) {
    std::printf(
        "%-34s largest stall %8.1f ms  goal <= %.0f ms  (99%% of gaps <= %.1f ms; the program kept the "
        "loop at most %.1f ms in one go)\n",
        flow, ms, kGoalMs, lastP99, lastSlice);
    std::printf("RESULT|largest stall during %s|<= %.0f ms|%s|%s\n", flow, kGoalMs,
                ok ? (std::to_string(static_cast<int>(ms + 0.5)) + " ms").c_str() : "did not finish",
                ok && ms <= kGoalMs ? "yes" : "NO");
}

std::string setup(const std::string& family) {
    return family + ",latency=" + std::to_string(static_cast<int>(latencyMs));
}

// A flow started by a click on a toolbar button of a session whose servo is recognised.
// Returns how long the flow took (0 when it did not run).
double buttonFlow(const char* flow, tour::TourSession& s, Button& button) {
    if (!tour::waitUntil([&] { return s.servoSettled(); })) {
        report(flow, 0, false);
        return 0;
    }
    bool done = false;
    double flowMs = 0;
    const double ms = largestStall(
        [&] {
            button.click();
            done = true;
        },
        [&] { return done && !s.program().window.deviceWork.running(); }, 60000, &flowMs);
    report(flow, ms, done);
    return done ? flowMs : 0;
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
    const double ms = buttonFlow("a 64 KiB servo update", s, p.window.vgcrnrbtnCornerButton5);
    reportUpdate("servo update through the window", s.simulation().servoFlash() == data, ms,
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
    double flowMs = 0;
    const double ms = largestStall(
        [&] {
            s.program().window.imgNoConn.click();  // the forced path: the card is in its boot loader
            done = true;
        },
        [&] { return done && !s.program().window.deviceWork.running(); }, 120000, &flowMs);
    report("a 64 KiB card update", ms, done);
    const auto data = cardBody();
    const auto& flash = s.simulation().cardFlash();
    reportUpdate("card update through the window",
                 done && std::equal(data.begin(), data.end(), flash.begin()), flowMs,
                 s.simulation().cardBootLoader().exchangeCount(), 1000.0);
}

void sweep(const std::filesystem::path& dir) {
    tour::TourSession s(setup("none,adapter=vrq"), (dir / "backups").string());
    const MeasuredClock measured(s.clock());
    SignalGenerator& g = s.program().signalGenerator;
    if (!tour::waitUntil([&] { return s.program().state.AdapterConnected; })) {
        report("a signal generator sweep", 0, false);
        return;
    }
    g.vghdcmbtxtbxHudComboTextBox1.select(1);  // NORMAL
    g.vghdtxtbxSkip.setText("200us");
    tour::waitUntil([&] { return g.LRStart.enabled(); });  // the card has taken the mode
    bool started = false;
    const double ms = largestStall(
        [&] {
            g.LRStart.click();
            started = true;
        },
        [&] { return started && !g.sweepRunning(); }, 60000);
    report("a signal generator sweep", ms, started && !g.sweepRunning());
}

}  // namespace

int main(int argc, char** argv) {
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    latencyMs = argc > 1 ? std::atof(argv[1]) : 2.0;
    sleepBaseline(500);
    bool idleDone = false;
    QTimer::singleShot(5000, [&] { idleDone = true; });
    const double idle = largestStall([] {}, [&] { return idleDone; }, 6000);
    std::printf("%-34s largest gap   %8.1f ms  (99%% of gaps <= %.1f ms; this machine's noise)\n",
                "an idle event loop for 5 s", idle, lastP99);
    const auto dir = std::filesystem::temp_directory_path() / "servoprog-stall-bench";
    std::filesystem::create_directories(dir);
    servoFlows(dir);
    cardUpdate(dir);
    sweep(dir);
    std::filesystem::remove_all(dir);
    return 0;
}
