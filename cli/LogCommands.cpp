// The log file's command: where the file is and what it says last.

#include <filesystem>

#include "cli/Cli.h"
#include "cli/CliArgs.h"
#include "files/LogFile.h"

namespace servoprog::cli {

namespace {

constexpr std::size_t kDefaultLines = 20;
constexpr std::size_t kMostLines = 100000;

#ifdef _WIN32
constexpr const char* kNoStateFolder = "LOCALAPPDATA is not set";
#else
constexpr const char* kNoStateFolder = "neither XDG_STATE_HOME nor HOME is set";
#endif

bool parseLineCount(const std::string& text, std::size_t& out) {
    if (text.empty() || text.size() > 6 || text.find_first_not_of("0123456789") != std::string::npos)
        return false;
    out = std::stoul(text);
    return out <= kMostLines;
}

// log [-n N]: the file's path, then its last N lines.
int log(Context& ctx) {
    Args a;
    if (!parseArgs(ctx, {}, {"-n"}, a)) return kUsage;
    if (!a.positional.empty()) {
        ctx.err << "log takes -n N only\n";
        return kUsage;
    }
    std::size_t count = kDefaultLines;
    if (const std::string* n = a.value("-n"); n && !parseLineCount(*n, count)) {
        ctx.err << "-n needs a whole number from 0 to " << kMostLines << ", not '" << *n << "'\n";
        return kUsage;
    }
    const std::filesystem::path& file = ctx.programmer().logFile.path();
    if (file.empty()) {
        ctx.err << "No log file: " << kNoStateFolder << ".\n";
        return kFailed;
    }
    const std::u8string path = file.u8string();
    ctx.out << std::string(path.begin(), path.end()) << "\n";
    const std::vector<std::string> lines = lastLogLines(file, count);
    if (lines.empty() && count > 0) {
        ctx.err << "The log file holds no lines yet.\n";
        return kDone;
    }
    for (const std::string& line : lines) ctx.out << line << "\n";
    return kDone;
}

}  // namespace

const std::vector<Command>& logCommands() {
    static const std::vector<Command> commands = {
        {"log", "[-n N]", "prints where the log file is and its last N lines (20 by default); needs no card",
         log},
    };
    return commands;
}

}  // namespace servoprog::cli
