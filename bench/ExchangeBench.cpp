// The program's own cost of one exchange with the card, against the simulator with no latency.
// The 25 ms pause before a block chunk is taken out by the virtual clock, so what is measured is
// the program (and the simulator's answer), not the bus. Goal: at most 20 us per exchange, 1% of
// the 2 ms one USB full-speed exchange takes at best.

#include <benchmark/benchmark.h>

#include <array>

#include "core/UserPorts.h"
#include "platform/LoopClock.h"
#include "program/Programmer.h"
#include "sim/Simulation.h"

using namespace servoprog;

namespace {

class QuietUser : public UserPorts {
public:
    std::optional<std::string> chooseOpenFile(int) override { return std::nullopt; }
    std::optional<std::string> chooseSaveFile(int) override { return std::nullopt; }
    bool shiftHeld() override { return false; }
    void showError(const std::string&, const std::string&) override {}
    void debugTrace(const std::string&) override {}
    void openDocument(const std::string&) override {}
    void repaintNow() override {}
    bool confirmFirmwareModel(const std::string&) override { return false; }
};

struct Bench {
    Bench() {
        sim::SimSetup setup;
        setup.family = ServoFamily::None;
        simulation = std::make_unique<sim::Simulation>(clock, setup);
        program = std::make_unique<Programmer>(clock, simulation->bus(), user);
        program->FormCreate();
        clock.runUntil([this] { return program->state.AdapterConnected; }, 1000);
        program->tmr1->setEnabled(false);
    }
    VirtualClock clock;
    QuietUser user;
    std::unique_ptr<sim::Simulation> simulation;
    std::unique_ptr<Programmer> program;
};

void BM_SendAndReadReport(benchmark::State& state) {
    Bench b;
    if (!b.program->state.AdapterConnected) state.SkipWithError("the simulated card did not connect");
    std::array<std::uint8_t, 22> payload{};
    std::uint8_t reply[6];
    for (auto _ : state) {
        b.program->channel.SendReport(0xAE, payload.data(), 15);
        benchmark::DoNotOptimize(b.program->channel.ReadReport(reply, 6));
        b.simulation->card().clearWritten();
    }
    state.counters["goal_us"] = 20;
}
BENCHMARK(BM_SendAndReadReport)->Unit(benchmark::kMicrosecond);

void BM_ReadBlockChunk(benchmark::State& state) {
    Bench b;
    std::array<std::uint8_t, 59> block{};
    if (!b.program->channel.ReadBlock(0x91, 0, block.data(), 59)) state.SkipWithError("ReadBlock failed");
    for (auto _ : state) {
        benchmark::DoNotOptimize(b.program->channel.ReadBlock(0x91, 0, block.data(), 59));
        b.simulation->card().clearWritten();
    }
    state.counters["goal_us"] = 20;
}
BENCHMARK(BM_ReadBlockChunk)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
