/*
 * Appends stamped, program-tagged lines to a log file, moves it to numbered siblings once a write
 * would pass the size limit, and reads back the last lines across the current file and its first
 * predecessor. append formats every line of a text under one stamp, then either holds the result
 * or writes it behind any held text. write creates the folder, checks the target, rotates when
 * needed and appends. The first failure sets failed_ and reports through onFailure; append then
 * writes nothing until setPath clears it.
 */
#include "files/LogFile.h"
#include "core/LocalTime.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <system_error>

namespace servoprog {

namespace fs = std::filesystem;

namespace {

constexpr const char* kFileName = "servoprog.log";
constexpr const char* kSimulatedFileName = "simulated.log";
constexpr std::size_t kTailChunk = 64 * 1024;

// u8string yields char8_t text, so its bytes are copied into a std::string for use in the failure
// message.
std::string utf8Of(const fs::path& path) {
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

// The number is added to the whole name, so servoprog.log with 2 gives servoprog.log.2 rather than
// a replaced extension.
fs::path rotated(const fs::path& file, int n) {
    fs::path p = file;
    p += "." + std::to_string(n);
    return p;
}

// Appends the lines of the last `count` lines of `file` to the front of `lines`. Reads the
// file from its end, a chunk at a time, until enough line ends have been seen.
void prependTail(const fs::path& file, std::size_t count, std::vector<std::string>& lines) {
    std::ifstream in(file, std::ios::binary);
    if (!in || count == 0) return;
    in.seekg(0, std::ios::end);
    const std::streamoff size = in.tellg();
    if (size <= 0) return;
    std::string tail;
    std::streamoff start = size;
    // One line end more than the lines wanted: the line before the first one ends there.
    while (start > 0 && static_cast<std::size_t>(std::count(tail.begin(), tail.end(), '\n')) <= count) {
        const std::streamoff step = std::min<std::streamoff>(start, kTailChunk);
        start -= step;
        std::string chunk(static_cast<std::size_t>(step), '\0');
        in.seekg(start);
        // A failed read returns with `lines` left as it was.
        if (!in.read(chunk.data(), step)) return;
        tail.insert(0, chunk);
    }
    std::vector<std::string> found;
    std::size_t from = 0;
    // A final '\n' produces no empty piece: "a\nb\nc\n" splits into "a", "b", "c" and stops when
    // `from` reaches the size.
    while (from < tail.size()) {
        std::size_t end = tail.find('\n', from);
        if (end == std::string::npos) end = tail.size();
        found.push_back(tail.substr(from, end - from));
        from = end + 1;
    }
    // The first piece may be the end of a line that started before what was read.
    if (start > 0 && !found.empty()) found.erase(found.begin());
    // Only the newest `count` pieces are kept: "a", "b", "c" with count 2 leave "b", "c".
    if (found.size() > count) found.erase(found.begin(), found.end() - static_cast<std::ptrdiff_t>(count));
    // Inserting at the front puts lines of the rotated file, read second by lastLogLines, before
    // the newer ones.
    lines.insert(lines.begin(), found.begin(), found.end());
}

}  // namespace

LogFile::LogFile(fs::path file, std::string program, Stamp stamp)
    : path_(std::move(file)), program_(std::move(program)), stamp_(std::move(stamp)) {
    if (!stamp_) stamp_ = logStampNow;
}

void LogFile::setPath(fs::path file) {
    path_ = std::move(file);
    failed_ = false;
}

void LogFile::setStamp(Stamp stamp) {
    // An empty Stamp falls back to logStampNow, so append can always call stamp_.
    stamp_ = stamp ? std::move(stamp) : Stamp(logStampNow);
}

void LogFile::append(std::string_view text) {
    if (path_.empty() || failed_) return;
    std::string lead = stamp_();
    lead += ' ';
    if (!program_.empty()) lead += program_ + ": ";
    std::string lines;
    std::size_t from = 0;
    // A do-while makes an empty text still give one stamped empty line; "x\n" gives "x" and then
    // an empty line, since `from` then equals the size.
    do {
        std::size_t end = text.find('\n', from);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(from, end - from);
        // A CR before the LF is dropped so CRLF text is not written with stray CRs.
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        lines += lead;
        lines += line;
        lines += '\n';
        from = end + 1;
    } while (from <= text.size());
    // The held text keeps the stamp of its own append and is written in front of the next append's
    // lines in a single write.
    if (holdNext_) {
        holdNext_ = false;
        held_ = std::move(lines);
        return;
    }
    write(held_ + lines);
    // held_ is cleared even when the write failed, so the held text is not written twice.
    held_.clear();
}

bool LogFile::write(const std::string& lines) {
    std::error_code ec;
    if (path_.has_parent_path()) fs::create_directories(path_.parent_path(), ec);
    if (ec) {
        fail("cannot be written: " + ec.message());
        return false;
    }
    // Only a regular file is appended to: a FIFO would block the program, a folder cannot be.
    const fs::file_status status = fs::status(path_, ec);
    if (fs::exists(status) && !fs::is_regular_file(status)) {
        fail("is not a regular file");
        return false;
    }
    // Only a non-empty file is rotated: with the 1 MiB limit, a 1,048,000-byte file and 600 bytes
    // of new lines move to .1 first, while a write larger than the limit into an empty file just
    // goes in.
    if (fs::exists(status)) {
        const std::uintmax_t size = fs::file_size(path_, ec);
        if (!ec && size > 0 && size + lines.size() > rotateAt_) rotate();
    }
    std::ofstream out(path_, std::ios::binary | std::ios::app);
    if (!out) {
        fail("cannot be opened for appending");
        return false;
    }
    out.write(lines.data(), static_cast<std::streamsize>(lines.size()));
    out.close();
    // The check after close also catches an error that only shows when the buffer is flushed.
    if (!out) {
        fail("cannot be written (is the disk full?)");
        return false;
    }
    return true;
}

void LogFile::rotate() {
    std::error_code ignored;  // a file that cannot be moved is overwritten or appended to instead
    fs::remove(rotated(path_, kKeep), ignored);
    // Renaming from the highest number down keeps each move from landing on a file not yet moved:
    // .2 becomes .3 before .1 becomes .2.
    for (int n = kKeep - 1; n >= 1; --n) fs::rename(rotated(path_, n), rotated(path_, n + 1), ignored);
    fs::rename(path_, rotated(path_, 1), ignored);
}

void LogFile::fail(const std::string& reason) {
    // failed_ is set before onFailure runs, so nothing the callback logs tries the same file
    // again.
    failed_ = true;
    if (onFailure) onFailure("the log file " + utf8Of(path_) + " " + reason);
}

fs::path userLogFolder() {
#ifdef _WIN32
    const wchar_t* local = _wgetenv(L"LOCALAPPDATA");
    if (local && *local) return fs::path(local) / "servoprog";
    return {};
#else
    // The XDG rules ignore a relative XDG_STATE_HOME.
    const char* state = std::getenv("XDG_STATE_HOME");
    if (state && state[0] == '/') return fs::path(state) / "servoprog";
    const char* home = std::getenv("HOME");
    if (home && *home) return fs::path(home) / ".local" / "state" / "servoprog";
    return {};
#endif
}

fs::path userLogFile() {
    const fs::path folder = userLogFolder();
    // An empty folder gives an empty path, and a LogFile with an empty path writes nothing.
    return folder.empty() ? folder : folder / kFileName;
}

fs::path simulatedLogFile() {
    const fs::path folder = userLogFolder();
    return folder.empty() ? folder : folder / kSimulatedFileName;
}

std::vector<std::string> lastLogLines(const fs::path& file, std::size_t count) {
    std::vector<std::string> lines;
    prependTail(file, count, lines);
    // Only the newest rotated file, .1, is consulted, and only for the lines still missing.
    if (lines.size() < count) prependTail(rotated(file, 1), count - lines.size(), lines);
    return lines;
}

std::string logStampNow() {
    using namespace std::chrono;
    const auto now = system_clock::now();
    const std::time_t seconds = system_clock::to_time_t(now);
    // The milliseconds come from the same time point as the seconds, so the two parts of the stamp
    // agree.
    const auto ms = duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000;
    const std::tm t = localCalendarTime(seconds);
    char text[48];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d.%03d", t.tm_year + 1900, t.tm_mon + 1,
                  t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec, static_cast<int>(ms));
    return text;
}

}  // namespace servoprog
