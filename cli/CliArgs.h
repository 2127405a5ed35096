#pragma once
// The arguments after a command: flags, options with a value (they may repeat), --set KEY=VALUE
// edits and positionals.

#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace servoprog::cli {

class Context;

struct Args {
    std::vector<std::string> positional;
    std::set<std::string> flags;
    std::map<std::string, std::string> values;                 // each option's last value
    std::vector<std::pair<std::string, std::string>> inOrder;  // every option given, in order
    std::vector<std::pair<std::string, std::string>> sets;     // --set KEY=VALUE, in order

    // The option's last value, or nullptr when it was not given.
    const std::string* value(const std::string& name) const;
    bool has(const std::string& name) const { return flags.count(name) || values.count(name); }
};

// Parses ctx.options.args. `flagNames` take no value, `valueNames` one (a value name "--set"
// collects KEY=VALUE edits into `sets`). An unknown option or a missing value is reported on
// the error stream; returns false then.
bool parseArgs(Context& ctx, const std::set<std::string>& flagNames, const std::set<std::string>& valueNames,
               Args& out);

}  // namespace servoprog::cli
