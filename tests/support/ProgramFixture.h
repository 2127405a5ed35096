#pragma once
// The program against the simulator in virtual time: the usual fixture of flow tests.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/LoopClock.h"
#include "program/Programmer.h"
#include "sim/Simulation.h"
#include "support/FakeUserPorts.h"

namespace servoprog::testing {

class ProgramFixture : public ::testing::Test {
  protected:
    // Builds the simulated setup from a --simulate text and starts the program (FormCreate).
    // The card's arrival is delivered by the next run().
    void start(const std::string& setup = "none,adapter=stm32");

    void run(double ms) { clock.runFor(ms); }
    // Runs until the card has passed its handshake (fails the test otherwise).
    void connect();
    // Starts, connects and lets the poll show the servo's block; the poll then stays out of the
    // way of what the test does next.
    void startWithServoShown(const std::string& setup);

    sim::SimCard& card() { return simulation->card(); }
    const std::vector<std::string>& logLines() { return program->log.visibleLines(); }
    // Reports written to the card since the last clearWire().
    const std::vector<Report>& wire() { return card().written(); }
    void clearWire() { card().clearWritten(); }
    // The toolbar buttons the decoders decide on: "UPF" and "Default".
    bool upfEnabled() const { return program->window.vgcrnrbtnCornerButton5.enabled(); }
    bool defaultEnabled() const { return program->window.vgcrnrbtnCornerButton9.enabled(); }

    VirtualClock clock;
    FakeUserPorts user;
    std::vector<std::string> logged;  // every line given to LogMessage, cleared or not
    std::unique_ptr<sim::Simulation> simulation;
    std::unique_ptr<Programmer> program;
};

// The first `n` bytes of a report as "04 91 00 00 20" text (readable failure messages).
std::string hexPrefix(const Report& report, int n);

}  // namespace servoprog::testing
