#pragma once
// A blocking sleep that ends on time. A plain sleep of 1 ms commonly lasts 1.05 to 1.1 ms (the
// system's timer slack); over thousands of exchanges that adds up. This one sleeps until just
// before the deadline and yields for the last fraction of a millisecond.

#include <chrono>

namespace servoprog {

void preciseSleepMs(double ms);

// Told of every wake-up that came more than 2 ms after the time asked for: [asked, woken]. On a
// virtual machine the host may leave an idle core waiting that long; the benchmarks count such
// time as the machine's, not the program's. One observer for the process; null for none.
using LateWakeObserver = void (*)(std::chrono::steady_clock::time_point asked,
                                  std::chrono::steady_clock::time_point woken);
void setLateWakeObserver(LateWakeObserver observer);

}  // namespace servoprog
