// Both firmware updates of a 64 KiB image against the simulator in real time, with 1 ms per
// exchange: the servo's (4096 records of 16 bytes) and the program card's (the largest image, on
// the forced path). The floor is what the bus alone costs: exchanges × 1 ms plus the fixed
// waits. Goal: measured / floor at most 1.05. The figures are printed, never asserted.
//
// A bare 1 ms sleep of this machine is measured too: each simulated exchange sleeps once, so
// the sleep's own overshoot is the part of the ratio that the program does not cause.

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "core/UserPorts.h"
#include "firmware/Aes.h"
#include "firmware/FirmwareFiles.h"
#include "platform/LoopClock.h"
#include "program/Programmer.h"
#include "sim/Simulation.h"

using namespace servoprog;

namespace {

double kLatencyMs = 1.0;

class BenchUser : public UserPorts {
  public:
    std::string file;
    std::optional<std::string> chooseOpenFile(int) override { return file; }
    std::optional<std::string> chooseSaveFile(int) override { return std::nullopt; }
    bool shiftHeld() override { return false; }
    void showError(const std::string&, const std::string&) override {}
    void debugTrace(const std::string&) override {}
    void openDocument(const std::string&) override {}
    void repaintNow() override {}
    bool confirmFirmwareModel(const std::string&) override { return true; }
};

std::vector<std::uint8_t> body(std::size_t n) {
    std::vector<std::uint8_t> b(n);
    std::uint32_t x = 12345;
    for (auto& v : b) v = static_cast<std::uint8_t>((x = x * 1103515245u + 12345u) >> 16);
    return b;
}

std::string hexLine(unsigned address, const std::uint8_t* data, int n) {
    char buf[64];
    unsigned sum = n + (address >> 8) + (address & 0xFF);
    std::string line;
    std::snprintf(buf, sizeof buf, ":%02X%04X00", n, address);
    line = buf;
    for (int i = 0; i < n; ++i) {
        std::snprintf(buf, sizeof buf, "%02X", data[i]);
        line += buf;
        sum += data[i];
    }
    std::snprintf(buf, sizeof buf, "%02X", (0x100 - (sum & 0xFF)) & 0xFF);
    return line + buf;
}

double msSince(std::chrono::steady_clock::time_point t0) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

double sleepRatio = 1.0;  // what a 1 ms sleep really takes here, in ms

void report(const char* what, double measured, int exchanges, double fixedMs, const char* figure) {
    const double floor = exchanges * kLatencyMs + fixedMs;
    std::printf("RESULT|%s|<= 1.05|%.3f|%s\n", figure, measured / floor,
                measured / floor <= 1.05 ? "yes" : "NO");
    std::printf("%-28s exchanges %5d  measured %8.1f ms  floor %8.1f ms  ratio %.3f (goal <= 1.05)\n", what,
                exchanges, measured, floor, measured / floor);
    // The simulated bus sleeps once per exchange; against what those sleeps really take here,
    // the rest is the program's own cost.
    std::printf("%-28s against this machine's sleeps: ratio %.3f\n", "", measured / (floor * sleepRatio));
}

void sleepBaseline(int n) {
    SystemClock clock;
    const auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < n; ++i) clock.sleepMs(kLatencyMs);
    const double ms = msSince(t0);
    sleepRatio = ms / (n * kLatencyMs);
    std::printf("%-28s sleeps    %5d  measured %8.1f ms  floor %8.1f ms  ratio %.3f (this machine)\n",
                "bare 1 ms sleeps", n, ms, n * kLatencyMs, sleepRatio);
}

void servoUpdate(const std::filesystem::path& dir) {
    Keys keys;
    TXAes aes;
    const auto data = body(65536);
    std::string text = "@0102PAVO-S1\r\n$0040\r\n";
    for (unsigned a = 0; a < data.size(); a += 16) text += hexLine(a, &data[a], 16) + "\r\n";
    text += ":00000001FF\r\n";
    BenchUser user;
    user.file = (dir / "bench.sfw").string();
    writeWholeFile(user.file, sealServoImage(aes, keys, text));

    SystemClock clock;
    sim::SimSetup setup;
    setup.latencyMs = kLatencyMs;
    sim::Simulation simulation(clock, setup);
    Programmer program(clock, simulation.bus(), user);
    program.FormCreate();
    clock.runUntil([&] { return program.state.ServoPresent && !program.state.PollBusy; }, 5000);
    const int before = simulation.card().exchangeCount();
    const auto t0 = std::chrono::steady_clock::now();
    program.servoUpdate.imgUPFClick();
    const double ms = msSince(t0);
    const bool ok = simulation.servoFlash() == data;
    report(ok ? "servo, 64 KiB (4096 records)" : "servo update FAILED", ms,
           simulation.card().exchangeCount() - before, 5.0,
           ok ? "servo update 64 KiB vs its floor" : "servo update FAILED");
}

void cardUpdate(const std::filesystem::path& dir) {
    Keys keys;
    TXAes aes;
    const auto data = body(kCardImageMax / 16 * 16 - kCardHeaderArea);
    std::vector<int> pages;
    for (int p = 0; p < 63; ++p) pages.push_back(p);
    std::vector<std::uint8_t> file;
    std::string error;
    sealAdapterImage(aes, keys, pages, data, file, error);
    BenchUser user;
    user.file = (dir / "bench.pcf").string();
    writeWholeFile(user.file, file);

    SystemClock clock;
    sim::SimSetup setup;
    setup.family = ServoFamily::None;
    setup.latencyMs = kLatencyMs;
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
    const bool ok = std::equal(data.begin(), data.end(), simulation.cardFlash().begin());
    report(ok ? "card, 64496-byte body" : "card update FAILED", ms,
           simulation.cardBootLoader().exchangeCount(), 1000.0,
           ok ? "card update 64 KiB vs its floor" : "card update FAILED");
}

}  // namespace

int main(int argc, char** argv) {
    if (argc > 1) kLatencyMs = std::atof(argv[1]);  // 0: the program's own cost alone
    const auto dir = std::filesystem::temp_directory_path() / "servoprog-firmware-bench";
    std::filesystem::create_directories(dir);
    sleepBaseline(2000);
    servoUpdate(dir);
    cardUpdate(dir);
    std::filesystem::remove_all(dir);
    return 0;
}
