#pragma once
// What the benchmarks share: a user who never answers anything, and the program on a simulator.

#include <memory>
#include <optional>
#include <string>

#include "core/UserPorts.h"
#include "platform/LoopClock.h"
#include "program/Programmer.h"
#include "sim/Simulation.h"

namespace servoprog::bench {

class QuietUser : public UserPorts {
public:
    std::optional<std::string> chooseOpenFile(int) override { return openFile; }
    std::optional<std::string> chooseSaveFile(int) override { return std::nullopt; }
    bool shiftHeld() override { return false; }
    void showError(const std::string&, const std::string&) override {}
    void debugTrace(const std::string&) override {}
    void openDocument(const std::string&) override {}
    void repaintNow() override {}
    bool confirmFirmwareModel(const std::string&) override { return true; }
    std::optional<std::string> openFile;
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
