#pragma once
// The log file: every line of the message log, with its local time, appended to a file in the
// user's state folder, so that what the program said survives a cleared log and the end of the
// run and can be sent with a report. Both programs append to the same file; each line names the
// program that wrote it:
//
//   2026-12-12 16:54:28.125 servoprog-cli: Success read parameter!
//
// The file grows to about 1 MiB (kRotateAt); then it becomes servoprog.log.1 (the older ones move on to
// .2 and .3, and the oldest is dropped). A file that cannot be written never disturbs the
// program: the first failure of a run is reported once through onFailure, later lines are
// dropped without a word.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace servoprog {

class LogFile {
  public:
    static constexpr std::uintmax_t kRotateAt = 1024 * 1024;  // the size at which a file is moved on
    static constexpr int kKeep = 3;  // older files kept beside the current one: .1 .. .3
    // The local time of a line, "2026-12-12 16:54:28.125" (injectable for tests).
    using Stamp = std::function<std::string()>;

    explicit LogFile(std::filesystem::path file = {}, std::string program = {}, Stamp stamp = {});

    // The file, empty when there is none (nothing is written then).
    const std::filesystem::path& path() const { return path_; }
    void setPath(std::filesystem::path file);
    void setProgram(std::string program) { program_ = std::move(program); }
    void setStamp(Stamp stamp);
    void setRotateAt(std::uintmax_t bytes) { rotateAt_ = bytes; }

    // Appends one line (a text with line breaks becomes one line each, under one time).
    void append(std::string_view text);
    // The next line is kept back and written only in front of a later one: a run that logs
    // nothing but its version line leaves the file alone.
    void holdNextLine() { holdNext_ = true; }

    // Told once, with the reason, when the file cannot be written.
    std::function<void(const std::string&)> onFailure;
    bool failed() const { return failed_; }

  private:
    bool write(const std::string& lines);
    void rotate();
    void fail(const std::string& reason);

    std::filesystem::path path_;
    std::string program_;
    Stamp stamp_;
    std::uintmax_t rotateAt_ = kRotateAt;
    bool holdNext_ = false;
    std::string held_;  // a held line, formatted with its own time
    bool failed_ = false;
};

// The user's log folder: $XDG_STATE_HOME/servoprog, else $HOME/.local/state/servoprog (on
// Windows %LOCALAPPDATA%\servoprog); empty when none of these is set.
std::filesystem::path userLogFolder();
// The log file of runs with real cards: servoprog.log in the user's log folder.
std::filesystem::path userLogFile();
// Runs against the simulator keep theirs beside it, in simulated.log, apart from the real ones.
std::filesystem::path simulatedLogFile();

// The last `count` lines of the log file `file` (with its rotated predecessor when the file
// itself holds fewer), oldest first. Empty when there is no file.
std::vector<std::string> lastLogLines(const std::filesystem::path& file, std::size_t count);

// "2026-12-12 16:54:28.125": the local time now, to the millisecond.
std::string logStampNow();

}  // namespace servoprog
