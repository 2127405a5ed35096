// Commands about the backups a write keeps of the servo's block: listing them. Each backup is a
// parameter file, so `open` takes it back.

#include <iomanip>

#include "cli/Cli.h"
#include "cli/CliArgs.h"
#include "files/Backups.h"

namespace servoprog::cli {

namespace {

#ifdef _WIN32
constexpr const char* kNoDataFolder = "LOCALAPPDATA is not set";
#else
constexpr const char* kNoDataFolder = "neither XDG_DATA_HOME nor HOME is set";
#endif

std::string utf8Of(const std::filesystem::path& path) {
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

// backups: one line per backup, newest first: servo, time, size, path.
int backups(Context& ctx) {
    Args a;
    if (!parseArgs(ctx, {}, {}, a)) return kUsage;
    if (!a.positional.empty()) {
        ctx.err << "backups takes no arguments\n";
        return kUsage;
    }
    const Backups& store = ctx.programmer().backups;
    if (store.folder().empty()) {
        ctx.err << "No folder for backups: " << kNoDataFolder << ".\n";
        return kFailed;
    }
    const std::vector<BackupEntry> entries = store.list();
    if (entries.empty()) {
        ctx.err << "No backups in " << utf8Of(store.folder()) << ".\n";
        return kDone;
    }
    std::size_t width = 5;
    for (const BackupEntry& e : entries) width = std::max(width, e.servo.size());
    ctx.out << std::left << std::setw(static_cast<int>(width)) << "SERVO"
            << "  " << std::setw(19) << "TIME"
            << "  " << std::right << std::setw(4) << "SIZE"
            << "  PATH\n";
    for (const BackupEntry& e : entries)
        ctx.out << std::left << std::setw(static_cast<int>(width)) << e.servo << "  " << e.time << "  "
                << std::right << std::setw(4) << e.size << "  " << utf8Of(e.path) << "\n";
    return kDone;
}

}  // namespace

const std::vector<Command>& backupCommands() {
    static const std::vector<Command> commands = {
        {"backups", "", "lists the backups that writes kept of the servos' blocks, newest first", backups},
    };
    return commands;
}

}  // namespace servoprog::cli
