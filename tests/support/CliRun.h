#pragma once
// servoprog-cli run in-process, with its output captured. Link the test with servoprog_cli_lib.

#include <sstream>
#include <string>
#include <vector>

#include "cli/Cli.h"

namespace servoprog::testing {

struct CliRun {
    int code;
    std::string out, err;
};

inline CliRun runCommand(std::vector<std::string> args) {
    std::vector<char*> argv;
    static char name[] = "servoprog-cli";
    argv.push_back(name);
    for (auto& a : args) argv.push_back(a.data());
    std::ostringstream out, err;
    const int code = cli::runCli(static_cast<int>(argv.size()), argv.data(), out, err);
    return {code, out.str(), err.str()};
}

// A command against a simulated setup, in virtual time.
inline CliRun runSimulated(const std::string& setup, std::vector<std::string> command) {
    command.insert(command.begin(), {"--simulate", setup, "--virtual-time"});
    return runCommand(command);
}

inline bool has(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

}  // namespace servoprog::testing
