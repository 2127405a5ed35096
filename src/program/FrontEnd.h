#pragma once
// What both front ends (the window and the command-line tool) set up in the same way: the
// options they share and the wire trace file.

#include <fstream>
#include <functional>
#include <optional>
#include <string>

#include "link/WireTrace.h"

namespace servoprog {

class Programmer;

// The options every front end takes.
struct CommonOptions {
    std::optional<std::string> simulate;   // --simulate SETUP, as given (parsed by sim::parseSimSetup)
    std::optional<std::string> traceFile;  // --trace FILE: the wire trace
    std::optional<std::string> keysFile;   // --keys FILE: the key settings
};

enum class OptionTaken { No, Yes, Error };

// Looks at argv[i]. When it is one of the shared options, stores it and its value, moves i to
// the value and returns Yes; a missing value is Error with a message in `error`. Any other
// argument is left alone (No).
OptionTaken takeCommonOption(int argc, char** argv, int& i, CommonOptions& out, std::string& error);

// Starts the log file of a front end, before the program's first line: the user's file
// (userLogFile), or for a run against the simulator its own beside it. `programName` heads every
// line; `notice` is told once, with the reason, when the file cannot be written.
void startLogFile(Programmer& program, bool simulated, const std::string& programName,
                  std::function<void(const std::string&)> notice);

// A file as the front ends name it in their lines about Open and Save: its full path and its
// size ("/home/ann/pavo.svo (95 bytes)"); the path alone when the file cannot be found.
std::string fileWhereAndSize(const std::string& path);

// Writes the wire trace of a program's report channel to a file for as long as it lives.
// Destroy it before the program.
class TraceFile {
  public:
    // Throws std::runtime_error when the file cannot be written.
    TraceFile(const std::string& path, Programmer& program);
    ~TraceFile();
    TraceFile(const TraceFile&) = delete;

    // Writes out what is buffered and stops tracing. False with a message when any of the
    // trace could not be written (a full disk): the trace is then incomplete.
    bool finish(std::string& error);
    TraceFile& operator=(const TraceFile&) = delete;

  private:
    Programmer& program_;
    std::string path_;
    std::ofstream out_;
    WireTrace trace_;
};

}  // namespace servoprog
