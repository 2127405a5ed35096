// Both firmware updates of a 64 KiB image against the simulator in real time, with 1 ms per
// exchange: the servo's (4096 records of 16 bytes) and the program card's (the largest image, on
// the forced path). The floor is what the bus alone costs: exchanges × 1 ms plus the fixed
// waits. Goal: measured / floor at most 1.05. The figures are printed, never asserted.
//
// A bare 1 ms sleep of this machine is measured too: each simulated exchange sleeps once, so
// the sleep's own overshoot is the part of the ratio that the program does not cause.

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "BenchSupport.h"
#include "UpdateBench.h"

using namespace servoprog;

namespace {

using namespace bench;

void servoUpdate(const std::filesystem::path& dir) {
    const auto data = firmwareBody(65536);
    QuietUser user;
    user.openFile = (dir / "bench.sfw").string();
    writeServoImage(*user.openFile, data);

    SystemClock clock;
    sim::SimSetup setup;
    setup.latencyMs = latencyMs;
    sim::Simulation simulation(clock, setup);
    Programmer program(clock, simulation.bus(), user);
    program.FormCreate();
    clock.runUntil([&] { return program.state.ServoPresent && !program.state.PollBusy; }, 5000);
    const int before = simulation.card().exchangeCount();
    const auto t0 = std::chrono::steady_clock::now();
    program.servoUpdate.imgUPFClick();
    const double ms = msSince(t0);
    const double paused = hostPauses().pausedMs(t0, std::chrono::steady_clock::now());
    const bool ok = simulation.servoFlash() == data;
    reportUpdate("servo update 64 KiB", ok, ms, paused, simulation.card().exchangeCount() - before, 5.0);
}

void cardUpdate(const std::filesystem::path& dir) {
    const auto data = cardBody();
    QuietUser user;
    user.openFile = (dir / "bench.pcf").string();
    writeCardImage(*user.openFile, data);

    SystemClock clock;
    sim::SimSetup setup;
    setup.family = ServoFamily::None;
    setup.latencyMs = latencyMs;
    setup.cardPlugged = false;
    setup.cardInBootLoader = true;
    sim::Simulation simulation(clock, setup);
    Programmer program(clock, simulation.bus(), user);
    program.FormCreate();
    clock.runFor(50);
    program.log.setVisibleText("gomwelt");
    const auto t0 = std::chrono::steady_clock::now();
    program.window.imgNoConn.click();
    const double ms = msSince(t0);
    const double paused = hostPauses().pausedMs(t0, std::chrono::steady_clock::now());
    const bool ok = std::equal(data.begin(), data.end(), simulation.cardFlash().begin());
    reportUpdate("card update 64 KiB", ok, ms, paused, simulation.cardBootLoader().exchangeCount(), 1000.0);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc > 1) latencyMs = std::atof(argv[1]);  // 0: the program's own cost alone
    const auto dir = std::filesystem::temp_directory_path() / "servoprog-firmware-bench";
    std::filesystem::create_directories(dir);
    hostPauses();  // watched from here on
    sleepBaseline(2000);
    servoUpdate(dir);
    cardUpdate(dir);
    std::filesystem::remove_all(dir);
    return 0;
}
