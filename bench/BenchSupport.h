#pragma once
// What the benchmarks share: a user who never answers anything, and the program on a simulator.

#include <memory>
#include <optional>
#include <string>

#include "platform/LoopClock.h"
#include "program/Programmer.h"
#include "sim/SimUser.h"
#include "sim/Simulation.h"

namespace servoprog::bench {

// A user who answers Yes to the firmware-model question and cancels nothing it was not told.
struct QuietUser : sim::SimUser {
    QuietUser() { modelAnswer = true; }
};

// The program against a simulated setup (a --simulate text) on the given clock, connected.
struct SimulatedProgram {
    SimulatedProgram(LoopClock& clock, const std::string& setupText) {
        sim::SimSetup setup;
        std::string error;
        if (!sim::parseSimSetup(setupText, setup, error)) throw std::runtime_error(error);
        simulation = std::make_unique<sim::Simulation>(clock, setup);
        program = std::make_unique<Programmer>(clock, simulation->bus(), user);
        program->FormCreate();
        if (!clock.runUntil([this] { return program->state.AdapterConnected; }, 5000))
            throw std::runtime_error("the simulated card did not connect");
    }
    QuietUser user;
    std::unique_ptr<sim::Simulation> simulation;
    std::unique_ptr<Programmer> program;
};

}  // namespace servoprog::bench
