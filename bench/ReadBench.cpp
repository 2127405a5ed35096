// A Pavo read against the simulator with 1 ms latency per exchange, in real time. The floor is
// the read's fixed waits plus its three exchanges: 25 + 70 + 2 x 25 ms + 3 x 1 ms = 148 ms.
// Goal: the measured read at most 1.03 times the floor. Printed, never asserted.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include "BenchSupport.h"

using namespace servoprog;

int main() {
    SystemClock clock;
    // A plain card: no result signal, so the read is exactly three exchanges.
    bench::SimulatedProgram sim(clock, "pavo,adapter=plain,latency=1");
    Programmer& p = *sim.program;
    clock.runUntil([&] { return p.state.ServoPresent && p.state.ServoWasPresent && !p.state.PollBusy; },
                   3000);
    constexpr double kFloorMs = 25 + 70 + 2 * 25 + 3 * 1;
    std::vector<double> runs;
    for (int i = 0; i < 15; ++i) {
        clock.runUntil([&] { return !p.poll.transferPauseRunning() && !p.state.PollBusy; }, 2000);
        p.poll.pause();
        const auto t0 = std::chrono::steady_clock::now();
        p.parameters.ReadParameters();
        const auto t1 = std::chrono::steady_clock::now();
        if (p.log.visibleLines().back() != "Success read parameter!") {
            std::printf("read failed: %s\n", p.log.visibleLines().back().c_str());
            return 1;
        }
        runs.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
    }
    std::sort(runs.begin(), runs.end());
    const double median = runs[runs.size() / 2];
    std::printf(
        "pavo read: median %.2f ms over %zu runs (min %.2f, max %.2f), floor %.0f ms, ratio %.4f (goal <= "
        "1.03)\n",
        median, runs.size(), runs.front(), runs.back(), kFloorMs, median / kFloorMs);
    std::printf("RESULT|Pavo read vs its floor (1 ms exchanges)|<= 1.03|%.4f|%s\n", median / kFloorMs,
                median / kFloorMs <= 1.03 ? "yes" : "NO");
    return 0;
}
