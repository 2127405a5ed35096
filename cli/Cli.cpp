/*
 * Runs one command-line invocation: runCli parses the global options and the command with
 * parseOptions, turns help requests into the general or per-command help, finds the command in the
 * command groups and runs it against a freshly built Context. The Context owns the clock, either
 * the simulation's bus or a real HID controller, the Programmer with CliUserPorts answering its
 * questions, and an optional trace file; each later part takes references to earlier ones, so the
 * construction order matters. After the command, finish writes the simulated flash dump and closes
 * the trace, and the exit code combines the command's result with those outputs and the state of
 * the standard output. Exceptions, including a key file that cannot be loaded, become exit code 1.
 */
#include "cli/Cli.h"

#include "program/FrontEnd.h"

#include "cli/TerminalText.h"

#include <iostream>

#include "link/HidapiController.h"

namespace servoprog::cli {

// Each call takes the next queued name from the front, so a flow that opens twice gets the
// arguments in their given order; with the queue empty it returns no name. The filter entry is
// ignored.
std::optional<std::string> CliUserPorts::chooseOpenFile(int) {
    if (openFiles.empty()) return std::nullopt;
    std::string f = openFiles.front();
    openFiles.erase(openFiles.begin());
    return f;
}

std::optional<std::string> CliUserPorts::chooseSaveFile(int) {
    if (saveFiles.empty()) return std::nullopt;
    std::string f = saveFiles.front();
    saveFiles.erase(saveFiles.begin());
    return f;
}

// Counts every error shown, so a command can check afterwards whether any was raised; the text
// goes to the error stream instead of a box.
void CliUserPorts::showError(const std::string& caption, const std::string& text) {
    ++errorBoxes;
    err_ << caption << ": " << text << "\n";
}

void CliUserPorts::debugTrace(const std::string& line) {
    // verbose is copied from --verbose by the Context constructor, so debug lines appear only with
    // that option.
    if (verbose) err_ << "debug: " << line << "\n";
}

void CliUserPorts::openDocument(const std::string& address) {
    err_ << "see " << address << "\n";
}

// Prints both the question and the answer given, so a run without --yes shows why the update did
// not go ahead.
bool CliUserPorts::confirmFirmwareModel(const std::string& text) {
    err_ << text << "\n"
         << (answerYes ? "Answered Yes (--yes)." : "Answered No (give --yes to update).") << "\n";
    return answerYes;
}

// Empty unless set; runCli calls it only when set, after the Context is built and before the
// command runs.
std::function<void(Context&)> onContextMade;

int exitCodeFor(const Outcome& outcome) {
    return outcome.ok() ? kDone : kFailed;
}

// parseOptions already rejects --virtual-time without --simulate, so a real card always runs on
// the system clock.
Context::Context(const Options& opts, std::ostream& o, std::ostream& e)
    : options(opts), out(o), err(e), ports_(e) {
    ports_.verbose = opts.verbose;
    if (opts.simulate && opts.virtualTime)
        clock_ = std::make_unique<VirtualClock>();
    else
        clock_ = std::make_unique<SystemClock>();
    // hid_ points either into the simulation or to realHid_, and this Context owns both, so it
    // stays valid for as long as the Context lives.
    if (opts.simulate) {
        simulation_ = std::make_unique<sim::Simulation>(*clock_, *opts.simulate);
        hid_ = &simulation_->bus();
    } else {
        realHid_ = std::make_unique<HidapiController>(*clock_);
        hid_ = realHid_.get();
    }
    programmer_ = std::make_unique<Programmer>(*clock_, *hid_, ports_);
    // Simulated servos keep their backups apart from the real ones.
    if (simulation_) programmer_->backups.setFolder(simulatedBackupFolder());
    std::string keysError, keysWarning;
    // A key file that cannot be loaded aborts construction; runCli catches the exception and exits
    // with 1. A warning only gets printed.
    if (!loadKeySettings(opts.keysFile, programmer_->keys, keysError, &keysWarning))
        throw std::runtime_error(keysError);
    if (!keysWarning.empty()) err << "servoprog-cli: warning: " << keysWarning << "\n";
    if (opts.traceFile) traceFile_ = std::make_unique<TraceFile>(*opts.traceFile, *programmer_);
    // A log file that cannot be started only produces a warning; the command still runs.
    startLogFile(*programmer_, simulation_ != nullptr, "servoprog-cli", [this](const std::string& reason) {
        err << "servoprog-cli: warning: " << reason << "; the run goes on without it\n";
    });
    // Runs last, once keys, the backup folder, the trace and the log are in place.
    programmer_->FormCreate();
}

Context::~Context() {
    // Covers the case where the command threw before runCli called finish: the outputs are still
    // written, although the code is then lost.
    if (!finished_) finish();
    traceFile_.reset();  // before the program it traces
    programmer_.reset();
}

// Both outputs are attempted even when the first fails, and they share one error string; the dump
// is written only with --sim-dump on a simulated run.
int Context::finish() {
    finished_ = true;
    int code = kDone;
    std::string error;
    if (options.simDump && simulation_ && !dumpSimulatedFlash(*simulation_, *options.simDump, error)) {
        err << "servoprog-cli: " << error << "\n";
        code = kFailed;
    }
    if (traceFile_ && !traceFile_->finish(error)) {
        err << "servoprog-cli: " << error << "\n";
        code = kFailed;
    }
    return code;
}

void Context::echoLog() {
    MessageLog& log = programmer_->log;
    log.onLogMessage = [this, &log](std::string_view line) {
        if (log.loggingProgress()) return;  // told as a percentage below
        out << terminalText(line) << "\n";  // lines can carry the card's and the servo's strings
        out.flush();
    };
    // A terminal gets a line per ten percent of a long flow.
    programmer_->context.onProgress = [this](int percent) {
        // lastTenPercent_ starts at -1, so the first report always prints. Reports of 31, 37 and
        // 39 all give 3, so only "31%" is printed until 40 arrives.
        if (percent / 10 == lastTenPercent_) return;
        lastTenPercent_ = percent / 10;
        out << percent << "%\n";
        out.flush();
    };
}

bool Context::waitForCard(double ms) {
    // True once the card has passed its handshake; waitForFamily reads false as no card having
    // been found.
    return clock_->runUntil([this] { return programmer_->state.AdapterConnected; }, ms);
}

bool Context::waitForServo(double ms) {
    const ProgramState& s = programmer_->state;
    // Requires the servo to be present in both the current and the remembered poll state, with no
    // poll running.
    return clock_->runUntil([&s] { return s.ServoPresent && s.ServoWasPresent && !s.PollBusy; }, ms);
}

void Context::waitUntilReady() {
    Programmer& p = *programmer_;
    // The result is ignored: after 2000 ms the caller goes on anyway.
    clock_->runUntil([&p] { return !p.poll.transferPauseRunning() && !p.state.PollBusy; }, 2000);
}

bool Context::waitForFamily() {
    Programmer& p = *programmer_;
    if (!waitForCard()) {
        err << "No program card found.\n";
        return false;
    }
    // The result is ignored because a servo that the poll does not recognise can still get its
    // family from the parameter read below.
    waitForServo();
    if (p.state.CurrentFamily == ServoFamily::None) {
        // The poll has to be idle before ReadParameters starts its own exchange with the servo.
        waitUntilReady();
        p.parameters.ReadParameters();
    }
    if (p.state.CurrentFamily == ServoFamily::None) {
        err << "No servo found.\n";
        return false;
    }
    return true;
}

// This order sets both the help listing and lookup precedence: findCommand returns the first
// match, so a name repeated in two groups resolves to the earlier group.
std::vector<const std::vector<Command>*> commandGroups() {
    return {&linkCommands(),   &paramCommands(),  &fileCommands(),  &firmwareCommands(),
            &testerCommands(), &backupCommands(), &batchCommands(), &logCommands()};
}

namespace {

void printHelp(std::ostream& out) {
    out << "usage: servoprog-cli [--simulate SETUP [--virtual-time] [--sim-dump DIR]] [--trace FILE]\n"
           "                     [--keys FILE] [--verbose] COMMAND [ARGS]\n\ncommands:\n";
    for (const auto* group : commandGroups())
        for (const auto& c : *group)
            out << "  " << c.name << " " << c.usage << "\n      " << c.summary << "\n";
    out << "\n--simulate " << sim::simSetupHelp() << "\n"
        << "'servoprog-cli COMMAND --help' shows one command.\n"
        << "exit codes: 0 done, 1 the operation failed, 2 wrong usage\n";
}

// One command's help: its usage and what it does (--help or -h after the command).
void printCommandHelp(std::ostream& out, const Command& c) {
    out << "usage: servoprog-cli [GLOBAL OPTIONS] " << c.name;
    // Commands without arguments have an empty usage string, and then no trailing space is
    // printed.
    if (*c.usage) out << " " << c.usage;
    out << "\n  " << c.summary << "\n\n"
        << "The global options (--simulate SETUP, --virtual-time, --sim-dump DIR, --trace FILE,\n"
           "--keys FILE, --verbose) go before the command; 'servoprog-cli --help' lists every command.\n"
           "exit codes: 0 done, 1 the operation failed, 2 wrong usage\n";
}

bool asksForHelp(const std::vector<std::string>& args) {
    // Matches anywhere in the arguments, including where the text would otherwise be the value of
    // another option.
    for (const std::string& a : args)
        if (a == "--help" || a == "-h") return true;
    return false;
}

const Command* findCommand(const std::string& name) {
    for (const auto* group : commandGroups())
        for (const auto& c : *group)
            if (name == c.name) return &c;
    return nullptr;
}

}  // namespace

// Global options count only before the command; after it, every argument, even --verbose, goes to
// args verbatim for the command's own parser.
int parseOptions(int argc, char** argv, Options& o, std::string& error) {
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        // Captures i by reference and advances it past the value, so the loop does not read that
        // value again as an option.
        auto value = [&](std::string& v) {
            if (i + 1 >= argc) {
                error = a + " needs a value";
                return false;
            }
            v = argv[++i];
            return true;
        };
        // Reset for each argument, so only what this argument supplied is copied into the options.
        CommonOptions common;
        if (!o.command.empty()) {
            o.args.push_back(a);
            continue;
        }
        switch (takeCommonOption(argc, argv, i, common, error)) {
            case OptionTaken::Error:
                return kUsage;
            case OptionTaken::Yes:
                // The --simulate text is parsed here, and a bad setup is a usage error (exit 2),
                // not a failure.
                if (common.simulate) {
                    sim::SimSetup s;
                    if (!sim::parseSimSetup(*common.simulate, s, error)) return kUsage;
                    o.simulate = s;
                }
                if (common.traceFile) o.traceFile = common.traceFile;
                if (common.keysFile) o.keysFile = common.keysFile;
                continue;
            case OptionTaken::No:
                break;
        }
        if (a == "--sim-dump") {
            std::string v;
            if (!value(v)) return kUsage;
            o.simDump = v;
        } else if (a == "--virtual-time") {
            o.virtualTime = true;
        } else if (a == "--verbose") {
            o.verbose = true;
        } else if (a == "--help" || a == "-h") {
            // "--help write" sets the command to help, and "write" then lands in args, which
            // runCli turns into that command's help.
            o.command = "help";
        } else if (!a.empty() && a[0] == '-') {
            error = "unknown option " + a;
            return kUsage;
        } else {
            o.command = a;
        }
    }
    // These checks run after the loop, so --sim-dump and --simulate may appear in either order.
    if (o.command.empty()) {
        error = "no command given";
        return kUsage;
    }
    if (o.simDump && !o.simulate) {
        error = "--sim-dump needs --simulate";
        return kUsage;
    }
    if (o.virtualTime && !o.simulate) {
        error = "--virtual-time needs --simulate";
        return kUsage;
    }
    return kDone;
}

int runCli(int argc, char** argv, std::ostream& out, std::ostream& err) {
    Options options;
    std::string error;
    if (parseOptions(argc, argv, options, error) != kDone) {
        err << "servoprog-cli: " << error << "\nTry 'servoprog-cli --help'.\n";
        return kUsage;
    }
    // "servoprog-cli --help", or "help COMMAND" for one command.
    if (options.command == "help") {
        if (options.args.empty()) {
            printHelp(out);
            return kDone;
        }
        // "help write" becomes "write --help"; any further arguments after the command name are
        // dropped.
        options.command = options.args.front();
        options.args = {"--help"};
    }
    const Command* command = findCommand(options.command);
    if (!command) {
        err << "servoprog-cli: unknown command " << options.command << "\nTry 'servoprog-cli --help'.\n";
        return kUsage;
    }
    if (asksForHelp(options.args)) {
        printCommandHelp(out, *command);
        return kDone;
    }
    try {
        Context ctx(options, out, err);
        if (onContextMade) onContextMade(ctx);
        const int code = command->run(ctx);
        // An output that could not be written fails a command that did its work.
        int outputs = ctx.finish();
        out.flush();
        // A failed flush leaves the stream in a failed state, for example when the output is a
        // closed pipe.
        if (!out) {
            err << "servoprog-cli: cannot write the standard output\n";
            outputs = kFailed;
        }
        // The command's own failure takes precedence; a command that returned 0 gets 1 when the
        // dump, the trace or the standard output failed.
        return code == kDone ? outputs : code;
    } catch (const std::exception& e) {
        err << "servoprog-cli: " << e.what() << "\n";
        return kFailed;
    }
}

}  // namespace servoprog::cli
