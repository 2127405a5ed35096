#pragma once
// servoprog-cli: the program's flows from a terminal. Global options, the environment a command
// runs in (clock, card or simulator, the program's core, the answers to its questions) and the
// table of commands.

#include <fstream>
#include <functional>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "link/WireTrace.h"
#include "platform/LoopClock.h"
#include "program/Programmer.h"
#include "sim/Simulation.h"

namespace servoprog {
class TraceFile;
}

namespace servoprog::cli {

enum ExitCode { kDone = 0, kFailed = 1, kUsage = 2 };

// Answers the program's questions from the command line: file names given as arguments, the
// Shift key as a command implies it, the firmware-model question from --yes.
class CliUserPorts : public UserPorts {
  public:
    explicit CliUserPorts(std::ostream& err) : err_(err) {}
    std::vector<std::string> openFiles;  // taken in order by the open dialog
    std::vector<std::string> saveFiles;  // taken in order by the save dialog
    bool shift = false;
    bool answerYes = false;
    bool verbose = false;
    int errorBoxes = 0;

    std::optional<std::string> chooseOpenFile(int filterEntry) override;
    std::optional<std::string> chooseSaveFile(int filterEntry) override;
    bool shiftHeld() override { return shift; }
    void showError(const std::string& caption, const std::string& text) override;
    void debugTrace(const std::string& line) override;
    void openDocument(const std::string& address) override;
    void repaintNow() override {}
    bool confirmFirmwareModel(const std::string& text) override;

  private:
    std::ostream& err_;
};

struct Options {
    std::optional<sim::SimSetup> simulate;
    std::optional<std::string> traceFile;
    std::optional<std::string> keysFile;
    std::optional<std::string> simDump;  // --sim-dump DIR: the simulated flash images, written at exit
    bool virtualTime = false;            // simulated runs without waiting (tests)
    bool verbose = false;
    std::string command;
    std::vector<std::string> args;  // after the command
};

// Everything a command runs against.
class Context {
  public:
    Context(const Options& options, std::ostream& out, std::ostream& err);
    ~Context();

    const Options& options;
    std::ostream& out;
    std::ostream& err;
    LoopClock& clock() { return *clock_; }
    HidController& hid() { return *hid_; }
    Programmer& programmer() { return *programmer_; }
    CliUserPorts& ports() { return ports_; }
    sim::Simulation* simulation() { return simulation_.get(); }

    // Runs the event loop until the card has passed its handshake (or ms passed).
    bool waitForCard(double ms = 3000);
    // Runs until the detection poll has identified a servo and finished its plug-in steps.
    bool waitForServo(double ms = 3000);
    // Runs until the poll is idle and a read or write may start (the 300 ms guard has passed).
    void waitUntilReady();
    // Runs until the servo's family is known: the poll's, or for a servo the poll does not
    // recognise (a Vexo) the Read button's identity query. Reports what is missing on err.
    bool waitForFamily();
    // Runs the event loop for ms milliseconds.
    void run(double ms) { clock_->runFor(ms); }
    // Prints every message log line from now on (the CLI's view of the log), progress lines
    // ("37%") as one line per ten percent.
    void echoLog();
    // After the command: writes the simulated flash (--sim-dump) and closes the trace file.
    // kDone, or kFailed with a message on err when one of these outputs could not be written.
    int finish();

  private:
    std::unique_ptr<LoopClock> clock_;
    std::unique_ptr<sim::Simulation> simulation_;
    std::unique_ptr<HidController> realHid_;
    HidController* hid_ = nullptr;
    CliUserPorts ports_;
    std::unique_ptr<Programmer> programmer_;
    std::unique_ptr<TraceFile> traceFile_;  // after the program: it goes first
    int lastTenPercent_ = -1;
    bool finished_ = false;
};

struct Command {
    const char* name;
    const char* usage;    // arguments, for the help text
    const char* summary;  // one line
    int (*run)(Context& ctx);
};

// The commands, by group (each group's file defines its list).
const std::vector<Command>& linkCommands();
const std::vector<Command>& paramCommands();
const std::vector<Command>& fileCommands();
const std::vector<Command>&
firmwareCommands();  // update-servo, update-adapter, seal-servo-fw, seal-adapter-fw  // open, save, write
                     // --from, apply, unseal, seal-config
const std::vector<Command>& testerCommands();  // tester (the signal generator)
const std::vector<Command>& backupCommands();  // backups
const std::vector<Command>& batchCommands();   // diff, program-each
const std::vector<Command>& logCommands();     // log (the log file)
// Every command, in the order the help lists them.
std::vector<const std::vector<Command>*> commandGroups();

// Writes servo-flash.bin and card-flash.bin (64 KiB each) of the simulation into dir.
bool dumpSimulatedFlash(sim::Simulation& simulation, const std::string& dir, std::string& error);

// The exit code for how a flow ended: 0 when it did what it was asked, 1 otherwise.
int exitCodeFor(const Outcome& outcome);

// Tests: run with every Context as soon as it is made (scripting the simulated servos).
extern std::function<void(Context&)> onContextMade;

// Parses the command line; returns kDone, or kUsage with a message in `error`.
int parseOptions(int argc, char** argv, Options& out, std::string& error);
int runCli(int argc, char** argv, std::ostream& out, std::ostream& err);

}  // namespace servoprog::cli
