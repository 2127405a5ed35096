// The program's own cost of one exchange with the card, against the simulator with no latency.
// The 25 ms pause before a block chunk is taken out by the virtual clock, so what is measured is
// the program (and the simulator's answer), not the bus. Goal: at most 20 us per exchange, 1% of
// the 2 ms one USB full-speed exchange takes at best.

#include <benchmark/benchmark.h>

#include <array>

#include "BenchSupport.h"

using namespace servoprog;

namespace {

struct Bench {
    Bench() : sim(clock, "none,adapter=stm32") { sim.program->poll.pause(); }
    VirtualClock clock;
    bench::SimulatedProgram sim;
    Programmer* program = sim.program.get();
    sim::Simulation* simulation = sim.simulation.get();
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
