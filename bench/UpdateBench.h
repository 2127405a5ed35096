#pragma once
// What the two update benchmarks share (the program alone, and the program in its windows):
// the 64 KiB images, the floor and the report. The floor is what the bus alone costs:
// exchanges x the simulated latency plus the fixed waits. Goal: measured / floor at most 1.05.

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "HostPauses.h"
#include "crypto/Aes.h"
#include "firmware/FirmwareFiles.h"
#include "platform/LoopClock.h"
#include "platform/PreciseSleep.h"

namespace servoprog::bench {

inline double latencyMs = 1.0;   // per simulated exchange
inline double sleepRatio = 1.0;  // what a 1 ms sleep really takes on this machine, in ms

// The machine's pauses, watched from the first call on, the program's late wake-ups with them.
inline HostPauses& hostPauses() {
    static HostPauses pauses;
    static const bool observed = [] {
        setLateWakeObserver([](auto asked, auto woken) { hostPauses().noteLateWake(asked, woken); });
        return true;
    }();
    (void)observed;
    return pauses;
}

// Firmware bytes that look like nothing in particular.
inline std::vector<std::uint8_t> firmwareBody(std::size_t n) {
    std::vector<std::uint8_t> b(n);
    std::uint32_t x = 12345;
    for (auto& v : b) v = static_cast<std::uint8_t>((x = x * 1103515245u + 12345u) >> 16);
    return b;
}

inline std::string hexRecord(unsigned address, const std::uint8_t* data, int n) {
    char buf[64];
    unsigned sum = static_cast<unsigned>(n) + (address >> 8) + (address & 0xFF);
    std::snprintf(buf, sizeof buf, ":%02X%04X00", n, address);
    std::string line = buf;
    for (int i = 0; i < n; ++i) {
        std::snprintf(buf, sizeof buf, "%02X", data[i]);
        line += buf;
        sum += data[i];
    }
    std::snprintf(buf, sizeof buf, "%02X", (0x100 - (sum & 0xFF)) & 0xFF);
    return line + buf;
}

// A servo image for the simulated Pavo (boot identity 01 02): one erase line and 16-byte
// records of `data`, sealed with the built-in keys, written to `path`.
inline bool writeServoImage(const std::string& path, const std::vector<std::uint8_t>& data) {
    Keys keys;
    TXAes aes;
    std::string text = "@0102PAVO-S1\r\n$0040\r\n";
    for (unsigned a = 0; a < data.size(); a += 16) text += hexRecord(a, &data[a], 16) + "\r\n";
    text += ":00000001FF\r\n";
    return writeWholeFile(path, sealServoImage(aes, keys, text));
}

// A card image erasing pages 0..62 with `data` as its body, written to `path`.
inline bool writeCardImage(const std::string& path, const std::vector<std::uint8_t>& data) {
    Keys keys;
    TXAes aes;
    std::vector<int> pages;
    for (int p = 0; p < 63; ++p) pages.push_back(p);
    std::vector<std::uint8_t> file;
    std::string error;
    return sealAdapterImage(aes, keys, pages, data, file, error) && writeWholeFile(path, file);
}

inline std::vector<std::uint8_t> cardBody() {
    return firmwareBody(kCardImageMax / 16 * 16 - kCardHeaderArea);
}

inline double msSince(std::chrono::steady_clock::time_point t0) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

// Measures what a bare sleep of the simulated latency takes here, less the machine's pauses.
inline void sleepBaseline(int n) {
    HostPauses& pauses = hostPauses();
    SystemClock clock;
    const auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < n; ++i) clock.sleepMs(latencyMs);
    const double ms = msSince(t0);
    const double paused = pauses.pausedMs(t0, std::chrono::steady_clock::now());
    sleepRatio = latencyMs > 0 ? (ms - paused) / (n * latencyMs) : 1.0;
    std::printf(
        "%-34s sleeps    %5d  measured %8.1f ms  floor %8.1f ms  ratio %.3f less %.1f ms of the "
        "machine's pauses (%.3f as measured)\n",
        "bare sleeps", n, ms, n * latencyMs, sleepRatio, paused, ms / (n * latencyMs));
}

// Prints the figure and its RESULT line for scripts/bench. `pausedMs`: how long the machine
// was paused during the `measured` ms (see HostPauses); the goal is judged without it.
inline void reportUpdate(const char* what, bool ok, double measured, double pausedMs, int exchanges,
                         double fixedMs) {
    const double floor = exchanges * latencyMs + fixedMs;
    const double ratio = (measured - pausedMs) / floor;
    const std::string figure = ok ? std::string(what) + " vs its floor" : std::string(what) + " FAILED";
    std::printf("RESULT|%s|<= 1.05|%.3f (%.3f as measured)|%s\n", figure.c_str(), ratio, measured / floor,
                ok && ratio <= 1.05 ? "yes" : "NO");
    std::printf(
        "%-34s exchanges %5d  measured %8.1f ms  less the machine's pauses %8.1f ms  floor %8.1f ms  "
        "ratio %.3f (%.3f as measured; goal <= 1.05)\n",
        what, exchanges, measured, measured - pausedMs, floor, ratio, measured / floor);
    // The simulated bus sleeps once per exchange; against what those sleeps really take here,
    // the rest is the program's own cost.
    std::printf("%-34s against this machine's sleeps: ratio %.3f\n", "", ratio / sleepRatio);
}

}  // namespace servoprog::bench
