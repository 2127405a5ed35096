/*
 * Runs the fixture's steps against the simulator. start tears down the old program before
 * replacing the simulation, because the program still holds its devices. It then builds the
 * simulation and the program on the shared virtual clock, captures every log line, and calls
 * FormCreate. connect waits up to 2000 virtual ms for the handshake, and startWithServoShown gives
 * the poll 400 ms before pausing it.
 */
#include "support/ProgramFixture.h"

#include <cstdio>

namespace servoprog::testing {

void ProgramFixture::start(const std::string& setup) {
    program.reset();  // the program holds devices of the previous simulation
    sim::SimSetup s;
    std::string error;
    ASSERT_TRUE(sim::parseSimSetup(setup, s, error)) << error;
    simulation = std::make_unique<sim::Simulation>(clock, s);
    program = std::make_unique<Programmer>(clock, simulation->bus(), user);
    program->backups.setFolder(simulatedBackupFolder());  // never among the user's real backups
    logged.clear();
    // Lines collected here include any that the visible log later clears.
    program->log.onLogMessage = [this](std::string_view line) { logged.emplace_back(line); };
    program->FormCreate();
}

void ProgramFixture::connect() {
    ASSERT_TRUE(clock.runUntil([this] { return program->state.AdapterConnected; }, 2000));
}

std::string hexPrefix(const Report& report, int n) {
    std::string s;
    char b[4];
    for (int i = 0; i < n; ++i) {
        // Every byte after the first gets a leading space. " %02X" needs three characters plus the
        // terminator, which fills b exactly.
        std::snprintf(b, sizeof b, i ? " %02X" : "%02X", report[static_cast<std::size_t>(i)]);
        s += b;
    }
    return s;
}

void ProgramFixture::startWithServoShown(const std::string& setup) {
    start(setup);
    connect();
    run(400);
    // The poll is paused after the block is shown, so later exchanges on the wire come only from
    // the test itself.
    program->poll.pause();
}

}  // namespace servoprog::testing
