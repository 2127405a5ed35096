// Commands about the program card itself: list the cards, connect to one.

#include <cstdio>

#include "cli/Cli.h"
#include "cli/TerminalText.h"

namespace servoprog::cli {

namespace {

int adapters(Context& ctx) {
    if (!ctx.options.args.empty()) {
        ctx.err << "adapters takes no arguments\n";
        return kUsage;
    }
    ctx.run(50);  // one pass of discovery
    const auto list = ctx.hid().devices();
    for (const auto& d : list) {
        char ids[16];
        std::snprintf(ids, sizeof ids, "%04x:%04x", d.vendorId, d.productId);
        ctx.out << ids << "  " << (d.vendorId == kBootVendorId ? "boot loader" : "card") << "  \""
                << terminalText(d.vendorString) << "\"  \"" << terminalText(d.productString) << "\"  "
                << terminalText(d.path) << "\n";
    }
    if (list.empty()) {
        ctx.err << "No program card found.\n";
        return kFailed;
    }
    return kDone;
}

int connect(Context& ctx) {
    if (!ctx.options.args.empty()) {
        ctx.err << "connect takes no arguments\n";
        return kUsage;
    }
    ctx.echoLog();
    if (!ctx.waitForCard()) {
        ctx.err << (ctx.hid().devices().empty() ? "No program card found.\n"
                                                : "The program card did not pass its handshake.\n");
        return kFailed;
    }
    return kDone;
}

}  // namespace

const std::vector<Command>& linkCommands() {
    static const std::vector<Command> commands = {
        {"adapters", "", "lists the program cards (and cards in their boot loader) found on USB", adapters},
        {"connect", "", "finds the card, runs its handshake and prints the message log lines", connect},
    };
    return commands;
}

}  // namespace servoprog::cli
