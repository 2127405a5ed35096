#pragma once
// The command line of the window program:
//   servoprog [--simulate SETUP] [--trace FILE] [--keys FILE] [--screenshot FILE
//             [--screenshot-delay MS]] [--help]

#include <optional>
#include <string>

#include "program/FrontEnd.h"
#include "sim/SimSetup.h"

namespace servoprog::app {

struct AppOptions {
    CommonOptions common;                   // --simulate, --trace, --keys
    std::optional<sim::SimSetup> simulate;  // the simulator's setting, parsed
    std::optional<std::string> screenshot;  // --screenshot FILE: save a picture, then end
    int screenshotDelayMs = 1500;           // --screenshot-delay MS
    bool help = false;                      // --help
};

// Returns 0, or 2 (wrong usage) with a message in `error`.
int parseAppOptions(int argc, char** argv, AppOptions& out, std::string& error);

std::string appHelp();

}  // namespace servoprog::app
