// The servo tester from a terminal: the signal generator window's model driven against the
// tester card (a card whose vendor string holds "VRQ").

#include <cctype>
#include <set>

#include "cli/Cli.h"
#include "cli/CliArgs.h"
#include "core/Text.h"
#include "tester/SignalGenerator.h"

namespace servoprog::cli {

namespace {

// The bound on virtual time that runUntil is given; a timeout is reported in seconds, here 120.
constexpr double kSweepLimitMs = 120000;  // the longest slow return waited for

std::string upper(std::string_view s) {
    return upperAscii(s);
}

// Joins the table's names with ", " in table order for the usage message.
std::string modeNames() {
    std::string names;
    for (const auto& m : SignalModeTable) names += std::string(names.empty() ? "" : ", ") + m.Name;
    return names;
}

// The argument is uppercased before the comparison, so any letter case matches; the result is the
// table index, or -1 when nothing matches.
int modeIndex(const std::string& name) {
    for (std::size_t i = 0; i < SignalModeTable.size(); ++i)
        if (upper(name) == SignalModeTable[i].Name) return static_cast<int>(i);
    return -1;
}

// mode stays -1 until parsed. width and step are set only when their options are given, and step
// is kept as text because it goes into the step text box unchanged.
struct TesterRequest {
    int mode = -1;
    std::optional<std::int32_t> width;
    std::optional<std::string> step;
    bool sweep = false;
};

// Checks the arguments before anything goes to the card.
bool parseTesterRequest(Context& ctx, TesterRequest& r) {
    Args a;
    // --sweep takes no value; the other three options take one.
    if (!parseArgs(ctx, {"--sweep"}, {"--mode", "--width", "--step"}, a)) return false;
    if (!a.positional.empty()) {
        ctx.err << "tester takes only --mode, --width, --step and --sweep\n";
        return false;
    }
    const std::string* mode = a.value("--mode");
    // The assignment inside the test stores the index, and a negative result gives the same error
    // as a missing --mode.
    if (mode == nullptr || (r.mode = modeIndex(*mode)) < 0) {
        ctx.err << "tester needs --mode NAME, one of " << modeNames() << "\n";
        return false;
    }
    const SignalMode& row = SignalModeTable[static_cast<std::size_t>(r.mode)];
    if (const std::string* w = a.value("--width")) {
        const auto width = stepFromText(*w);
        // The width goes through the same whole-number parser as the step, and it is refused for
        // the DISABLE mode.
        if (!width || r.mode == kDisableMode) {
            ctx.err << "--width needs a whole number of microseconds and a mode other than DISABLE\n";
            return false;
        }
        r.width = *width;
    }
    r.sweep = a.flags.count("--sweep") > 0;
    if (const std::string* s = a.value("--step")) {
        // The step is checked as a number but stored as the original text.
        if (!r.sweep || !stepFromText(*s)) {
            ctx.err << "--step N (whole microseconds) goes with --sweep\n";
            return false;
        }
        r.step = *s;
    }
    // A sweep needs a row whose CentreWidth equals kSlowReturnCentre.
    if (r.sweep && (r.mode == kDisableMode || row.CentreWidth != kSlowReturnCentre)) {
        ctx.err << "the slow return needs a mode centred on 1500 us (NORMAL or SANWA_SHR)\n";
        return false;
    }
    return true;
}

// Starts the card's slow return and prints its progress until it ends.
bool runSweep(Context& ctx, SignalGenerator& g, const std::string& step) {
    // The change handler runs after setText because it takes the new step from the text box.
    g.vghdtxtbxSkip.setText(step);
    g.vghdtxtbxSkipChange();
    ctx.out << "slow return around " << g.CurrentWidth << " us, step " << g.vghdtxtbxSkip.text() << "\n";
    std::string shown = g.LRStart.caption();
    // Prints each new caption except the start caption, which shows up again once the run is over.
    // The flush makes progress visible while the clock is still running.
    const int id = g.LRStart.watch([&] {
        if (g.LRStart.caption() == shown) return;
        shown = g.LRStart.caption();
        if (shown != text::kStart) ctx.out << shown << "\n";
        ctx.out.flush();
    });
    // The watcher is registered before the click, so the first caption change is not missed.
    g.LRStart.click();
    const bool ended = ctx.clock().runUntil([&g] { return !g.sweepRunning(); }, kSweepLimitMs);
    // Unwatched before returning because the lambda holds references to locals of this function.
    g.LRStart.unwatch(id);
    if (!ended) {
        ctx.err << "The slow return did not end within " << kSweepLimitMs / 1000 << " s.\n";
        return false;
    }
    ctx.out << "slow return ended\n";
    return true;
}

// Bad arguments return kUsage before the card is contacted. No card, a card that is not a tester,
// a sweep timeout or a vanished card return kFailed.
int tester(Context& ctx) {
    TesterRequest r;
    if (!parseTesterRequest(ctx, r)) return kUsage;
    ctx.echoLog();
    if (!ctx.waitForCard()) {
        ctx.err << "No program card found.\n";
        return kFailed;
    }
    Programmer& p = ctx.programmer();
    if (p.state.CurrentAdapterKind != AdapterKind::Vrq) {
        ctx.err << "This program card is no servo tester (its vendor string \"" << p.state.AdapterVendor
                << "\" has no VRQ): the signal generator needs the tester card.\n";
        return kFailed;
    }
    SignalGenerator& g = p.signalGenerator;
    const SignalMode& row = SignalModeTable[static_cast<std::size_t>(r.mode)];
    // The combo box index and the table index are the same, so selecting r.mode picks that row.
    g.vghdcmbtxtbxHudComboTextBox1.select(r.mode);
    ctx.out << "mode " << row.Name << ": " << g.vghdlblHudLabel2.text() << "\n";
    if (r.mode != kDisableMode) ctx.out << "width " << row.StartWidth << " us\n";
    if (r.width) {
        const std::int32_t before = g.CurrentWidth;
        // setValue may leave or adjust the width. A second width line appears only when
        // CurrentWidth actually changed, so asking for the start width prints nothing more.
        g.vgtrckbrTrackBar1.setValue(*r.width);
        if (g.CurrentWidth != before) ctx.out << "width " << g.CurrentWidth << " us\n";
    }
    // Without --step the sweep uses text::kInitialStep.
    if (r.sweep && !runSweep(ctx, g, r.step.value_or(text::kInitialStep))) return kFailed;
    // Checked after all the work, so a card pulled during the run still fails the command.
    if (!p.state.AdapterConnected) {
        ctx.err << "The program card went away.\n";
        return kFailed;
    }
    return kDone;
}

}  // namespace

// Built once on first call; the returned reference stays valid for the whole run.
const std::vector<Command>& testerCommands() {
    static const std::vector<Command> commands = {
        {"tester", "--mode NAME [--width N] [--step N --sweep]",
         "drives the tester card: signal mode, pulse width (us), and a slow return printed as it runs",
         tester},
    };
    return commands;
}

}  // namespace servoprog::cli
