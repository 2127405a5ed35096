#include "program/FrontEnd.h"

#include <stdexcept>

#include "program/Programmer.h"

namespace servoprog {

OptionTaken takeCommonOption(int argc, char** argv, int& i, CommonOptions& out, std::string& error) {
    const std::string name = argv[i];
    std::optional<std::string>* slot = nullptr;
    if (name == "--simulate")
        slot = &out.simulate;
    else if (name == "--trace")
        slot = &out.traceFile;
    else if (name == "--keys")
        slot = &out.keysFile;
    else
        return OptionTaken::No;
    if (i + 1 >= argc) {
        error = name + " needs a value";
        return OptionTaken::Error;
    }
    *slot = argv[++i];
    return OptionTaken::Yes;
}

void startLogFile(Programmer& program, bool simulated, const std::string& programName,
                  std::function<void(const std::string&)> notice) {
    program.logFile.setProgram(programName);
    program.logFile.onFailure = std::move(notice);
    program.logFile.setPath(simulated ? simulatedLogFile() : userLogFile());
}

TraceFile::TraceFile(const std::string& path, Programmer& program)
    : program_(program),
      path_(path),
      out_(path, std::ios::out | std::ios::trunc),
      trace_(out_, program.clock) {
    if (!out_) throw std::runtime_error("cannot write the trace file " + path);
    program_.channel.setTrace(&trace_);
}

TraceFile::~TraceFile() {
    program_.channel.setTrace(nullptr);
    out_.flush();
}

bool TraceFile::finish(std::string& error) {
    program_.channel.setTrace(nullptr);
    out_.flush();
    if (out_.is_open()) out_.close();
    if (!out_.fail()) return true;
    error = "cannot write the trace file " + path_ + ": the trace is incomplete";
    return false;
}

}  // namespace servoprog
