/*
 * Holds the setup that both front ends share. It parses the --simulate, --trace and --keys
 * options, starts the log file, and names files with their size. TraceFile attaches a WireTrace
 * over its own stream to the program's report channel for as long as it lives.
 */
#include "program/FrontEnd.h"

#include <filesystem>
#include <stdexcept>
#include <system_error>

#include "program/Programmer.h"

namespace servoprog {

std::string fileWhereAndSize(const std::string& path) {
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::path full = fs::absolute(fs::u8path(path), ec);
    // If the absolute path cannot be formed, the path is used as given.
    if (ec) full = fs::u8path(path);
    const std::u8string text = full.lexically_normal().u8string();
    // The UTF-8 path is copied byte for byte into a std::string.
    std::string out(text.begin(), text.end());
    const std::uintmax_t size = fs::file_size(full, ec);
    // When the size cannot be read, only the path is returned; otherwise the result reads, for
    // example, "(1 byte)" or "(95 bytes)".
    if (!ec) out += " (" + std::to_string(size) + (size == 1 ? " byte)" : " bytes)");
    return out;
}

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
    // When the option is the last argument, i is left unchanged and an error is reported.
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
    // Tracing is detached before the stream is flushed, so no trace is written into a stream that
    // is being torn down.
    program_.channel.setTrace(nullptr);
    out_.flush();
}

bool TraceFile::finish(std::string& error) {
    program_.channel.setTrace(nullptr);
    out_.flush();
    if (out_.is_open()) out_.close();
    // The failure flags are sticky, so one check covers the earlier writes as well as the flush
    // and the close.
    if (!out_.fail()) return true;
    error = "cannot write the trace file " + path_ + ": the trace is incomplete";
    return false;
}

}  // namespace servoprog
