/*
 * Parses the window program's arguments into AppOptions. Each argument is offered to the shared
 * option parser first, and only the ones it declines are matched against this program's own
 * options. The --simulate text is parsed into a SimSetup only after the whole loop, so its errors
 * come after all other checks. Any error returns 2 with a message in `error`, and success returns
 * 0.
 */
#include "app/AppOptions.h"

#include <charconv>

namespace servoprog::app {

namespace {
constexpr int kUsage = 2;
}

int parseAppOptions(int argc, char** argv, AppOptions& out, std::string& error) {
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // takeCommonOption may consume a value and advance i. Its Error result is assumed to have
        // filled `error` already.
        switch (takeCommonOption(argc, argv, i, out.common, error)) {
            case OptionTaken::Yes:
                continue;
            case OptionTaken::Error:
                return kUsage;
            case OptionTaken::No:
                break;
        }
        // --help only sets a flag, so a later unknown option still fails the run.
        if (a == "--help" || a == "-h") {
            out.help = true;
        } else if (a == "--screenshot" || a == "--screenshot-delay") {
            // A value option given as the last argument, for example a bare trailing --screenshot,
            // is a usage error.
            if (i + 1 >= argc) {
                error = a + " needs a value";
                return kUsage;
            }
            const std::string v = argv[++i];
            if (a == "--screenshot") {
                out.screenshot = v;
                continue;
            }
            int ms = -1;
            // The number must be the whole string and not negative. "1500" passes, but "15ms"
            // stops early, "" and "+5" fail to convert, and "-5" converts but is refused.
            const auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), ms);
            if (ec != std::errc() || end != v.data() + v.size() || ms < 0) {
                error = "--screenshot-delay needs a number of milliseconds, not " + v;
                return kUsage;
            }
            out.screenshotDelayMs = ms;
        } else {
            error = "unknown option " + a;
            return kUsage;
        }
    }
    // Any message in `error` here comes from parseSimSetup.
    if (out.common.simulate) {
        sim::SimSetup setup;
        if (!sim::parseSimSetup(*out.common.simulate, setup, error)) return kUsage;
        out.simulate = setup;
    }
    return 0;
}

std::string appHelp() {
    return "usage: servoprog [--simulate SETUP] [--trace FILE] [--keys FILE]\n"
           "                 [--screenshot FILE [--screenshot-delay MS]] [--help]\n\n"
           "  --simulate SETUP   run against the simulated program card instead of USB\n"
           "  --trace FILE       write every report to and from the card to FILE\n"
           "  --keys FILE        read the cipher keys from FILE\n"
           "  --screenshot FILE  save a picture of the shown windows (PNG), then end\n"
           "  --screenshot-delay MS  take it MS milliseconds after start (1500)\n"
           "  --help             show this text\n\n"
           "--simulate " +
           sim::simSetupHelp() + "\n";
}

}  // namespace servoprog::app
