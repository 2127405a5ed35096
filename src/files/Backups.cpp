/*
 * Keeps parameter-block backups as .svo files in one folder. keep builds a name from the cleaned
 * servo name, the clock's time and, for clashes within one second, a sequence number; it writes
 * the file through writeFileReplacing and then prunes that servo's older files. list reads the
 * folder back through parseBackupFileName, newest first, and prune relies on that order. An empty
 * folder path, which userBackupFolder returns when the environment names none, makes keep fail and
 * list return nothing; the clock is supplied by the caller and defaults to localTimeNow.
 */
#include "files/Backups.h"
#include "core/LocalTime.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <system_error>

#include "files/ParameterFile.h"
#include "files/SafeFile.h"
#include "params/Families.h"

namespace servoprog {

namespace fs = std::filesystem;

namespace {

// Longest servo part of a file name; longer names are cut.
constexpr std::size_t kMaxNameLength = 64;
// The most files one servo can get within a single second.
constexpr int kMaxSequence = 1000;
constexpr const char* kExtension = ".svo";

std::string utf8Of(const fs::path& path) {
    const std::u8string text = path.u8string();
    // u8string holds char8_t in C++20; copying the bytes gives an ordinary std::string with the
    // same UTF-8 content.
    return std::string(text.begin(), text.end());
}

bool isNameChar(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// "2026-12-12_16-54-28": the file name's form of the time.
std::string fileStamp(const std::tm& t) {
    char text[40];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d_%02d-%02d-%02d", t.tm_year + 1900, t.tm_mon + 1,
                  t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec);
    return text;
}

// Does `s` have the form of fileStamp ("dddd-dd-dd_dd-dd-dd")?
bool isFileStamp(const std::string& s) {
    static constexpr const char* kForm = "dddd-dd-dd_dd-dd-dd";
    if (s.size() != std::char_traits<char>::length(kForm)) return false;
    for (std::size_t i = 0; i < s.size(); ++i)
        if (kForm[i] == 'd' ? !isDigit(s[i]) : s[i] != kForm[i]) return false;
    return true;
}

// Newest first by the time in the name; within one second by the files' own times, then by
// the sequence number, then by name for a stable listing.
bool newerFirst(const BackupEntry& a, const BackupEntry& b) {
    // The fixed-width "dddd-dd-dd dd:dd:dd" form sorts chronologically as a plain string, so
    // comparing strings is enough.
    if (a.time != b.time) return a.time > b.time;
    if (a.written != b.written) return a.written > b.written;
    if (a.sequence != b.sequence) return a.sequence > b.sequence;
    return a.path < b.path;
}

}  // namespace

std::string backupServoName(const std::string& servoName) {
    std::size_t first = servoName.find_first_not_of(' ');
    std::size_t last = servoName.find_last_not_of(' ');
    // An empty or all-blank name becomes "servo", so a file name never starts with the stamp.
    if (first == std::string::npos) return "servo";
    std::string out;
    // Blanks are trimmed at both ends, other characters outside A-Z, a-z, 0-9, '-' and '_' become
    // '_', and the result is cut at 64: " my servo! " gives "my_servo_".
    for (std::size_t i = first; i <= last && out.size() < kMaxNameLength; ++i)
        out += isNameChar(servoName[i]) ? servoName[i] : '_';
    return out;
}

std::vector<std::uint8_t> backupFileContent(ServoFamily family, const std::uint8_t* block, std::size_t size) {
    // The file always has the family's full size: a short block leaves zeros at the end and a long
    // block is cut.
    std::vector<std::uint8_t> file(parameterFileSize(family), 0);
    // A Quill's file keeps its mark at the end whatever was read.
    const FamilyFacts* facts = familyFacts(family);
    const bool marked = facts && facts->fileMark == FamilyFacts::FileMark::Mark;
    // For a marked family the copy stops before kQuillMarkAt, so the two mark bytes are written
    // last and always survive; a family without facts counts as unmarked.
    const std::size_t room = marked ? kQuillMarkAt : file.size();
    std::copy_n(block, std::min(size, room), file.begin());
    if (marked) {
        file[kQuillMarkAt] = kQuillMark[0];
        file[kQuillMarkAt + 1] = kQuillMark[1];
    }
    return file;
}

bool parseBackupFileName(const std::string& fileName, BackupEntry& out) {
    const std::size_t extension = std::char_traits<char>::length(kExtension);
    if (fileName.size() <= extension ||
        fileName.compare(fileName.size() - extension, extension, kExtension) != 0)
        return false;
    std::string stem = fileName.substr(0, fileName.size() - extension);
    int sequence = 1;
    // A trailing "_<n>" of digits alone is the sequence: a time has dashes in its last part.
    const std::size_t lastBreak = stem.rfind('_');
    // At most four digits after the last '_' are read as a sequence: "arm_<stamp>_3.svo" gives 3,
    // and a stem ending in the stamp keeps sequence 1.
    if (lastBreak != std::string::npos && lastBreak + 1 < stem.size() && stem.size() - lastBreak - 1 <= 4 &&
        std::all_of(stem.begin() + static_cast<std::ptrdiff_t>(lastBreak) + 1, stem.end(), isDigit)) {
        sequence = std::atoi(stem.c_str() + lastBreak + 1);
        // keep never writes "_1" for a first file, so "_0", "_1" or "_0001" does not match the
        // naming scheme.
        if (sequence < 2) return false;
        stem.resize(lastBreak);
    }
    const std::size_t stampLength = std::char_traits<char>::length("_dddd-dd-dd_dd-dd-dd");
    // The stem must be longer than '_' plus the stamp, so the servo part cannot be empty.
    if (stem.size() <= stampLength || stem[stem.size() - stampLength] != '_') return false;
    const std::string stamp = stem.substr(stem.size() - stampLength + 1);
    const std::string servo = stem.substr(0, stem.size() - stampLength);
    if (!isFileStamp(stamp) || !std::all_of(servo.begin(), servo.end(), isNameChar)) return false;
    out.servo = servo;
    out.time = stamp;
    // Turns the name's stamp into the "dddd-dd-dd dd:dd:dd" form that newerFirst compares.
    out.time[10] = ' ';
    out.time[13] = ':';
    out.time[16] = ':';
    out.sequence = sequence;
    return true;
}

Backups::Backups(fs::path folder, WallClock now) : folder_(std::move(folder)), now_(std::move(now)) {
    // An empty WallClock would throw when called, so the default clock takes its place.
    if (!now_) now_ = localTimeNow;
}

bool Backups::keep(ServoFamily family, const std::string& servoName, const std::uint8_t* block,
                   std::size_t size, fs::path& written, std::string& error) {
    if (folder_.empty()) {
#ifdef _WIN32
        error = "no folder for user data (LOCALAPPDATA is not set)";
#else
        error = "no folder for user data (neither XDG_DATA_HOME nor HOME is set)";
#endif
        return false;
    }
    std::error_code ec;
    // Succeeds if the folder already exists.
    fs::create_directories(folder_, ec);
    if (ec) {
        error = ec.message();
        return false;
    }
    const std::string stem = backupServoName(servoName) + "_" + fileStamp(now_());
    fs::path target;
    // Takes the first free name; symlink_status makes even a dangling link count as taken.
    for (int sequence = 1; sequence <= kMaxSequence && target.empty(); ++sequence) {
        std::string name = stem;
        if (sequence > 1) name += '_' + std::to_string(sequence);
        name += kExtension;
        if (!fs::exists(fs::symlink_status(folder_ / name, ec))) target = folder_ / name;
    }
    if (target.empty()) {
        error = "too many backups of ";
        error += backupServoName(servoName);
        error += " in one second";
        return false;
    }
    const std::vector<std::uint8_t> content = backupFileContent(family, block, size);
    std::string writeError;
    if (!writeFileReplacing(utf8Of(target), content.data(), content.size(), writeError)) {
        // The writer's text ends with a full stop; the log line adds its own.
        if (!writeError.empty() && writeError.back() == '.') writeError.pop_back();
        error = writeError;
        return false;
    }
    // written is set only on success.
    written = target;
    // Pruning runs after the write so the new file appears in the listing and is recognised by
    // path.
    prune(backupServoName(servoName), target);
    return true;
}

std::vector<BackupEntry> Backups::list() const {
    std::vector<BackupEntry> out;
    std::error_code ec;
    if (folder_.empty()) return out;
    // An error while iterating ends the loop and returns what was gathered so far, still sorted.
    for (fs::directory_iterator it(folder_, ec), end; !ec && it != end; it.increment(ec)) {
        BackupEntry entry;
        // Subfolders and names that do not follow the backup scheme are skipped.
        if (!it->is_regular_file(ec) || !parseBackupFileName(utf8Of(it->path().filename()), entry)) continue;
        entry.path = it->path();
        entry.size = it->file_size(ec);
        // An entry whose size cannot be read is left out.
        if (ec) continue;
        entry.written = it->last_write_time(ec);
        out.push_back(std::move(entry));
    }
    std::sort(out.begin(), out.end(), newerFirst);
    return out;
}

void Backups::prune(const std::string& servo, const fs::path& justWritten) const {
    // The backup just written always stays, whatever times the other names or files carry (a
    // clock that was once ahead leaves backups dated in the future): it counts as the newest.
    std::size_t kept = 1;
    // list is newest first, so after the file just written, the first kKeepPerServo - 1 matches of
    // this servo stay and every older one is removed.
    for (const BackupEntry& entry : list()) {
        // servo is compared exactly, so it must be backupServoName's cleaned form, as keep passes
        // it.
        if (entry.servo != servo || entry.path == justWritten) continue;
        if (++kept <= kKeepPerServo) continue;
        std::error_code ignored;  // a file that cannot be removed stays: the next backup tries again
        fs::remove(entry.path, ignored);
    }
}

fs::path userBackupFolder() {
#ifdef _WIN32
    const wchar_t* local = _wgetenv(L"LOCALAPPDATA");
    // An unset or empty variable gives an empty path, which keep reports as an error.
    if (local && *local) return fs::path(local) / "servoprog" / "backups";
    return {};
#else
    // The XDG rules ignore a relative XDG_DATA_HOME.
    const char* data = std::getenv("XDG_DATA_HOME");
    if (data && data[0] == '/') return fs::path(data) / "servoprog" / "backups";
    const char* home = std::getenv("HOME");
    // The usual default data folder under HOME, used when XDG_DATA_HOME is missing or relative.
    if (home && *home) return fs::path(home) / ".local" / "share" / "servoprog" / "backups";
    return {};
#endif
}

fs::path simulatedBackupFolder() {
    const fs::path user = userBackupFolder();
    // An empty user folder stays empty, so simulated backups fail the same way real ones do.
    return user.empty() ? user : user / "simulated";
}

std::tm localTimeNow() {
    return localCalendarTime(std::time(nullptr));
}

namespace text {
std::string backupNotWritten(const fs::path& folder, const std::string& reason) {
    // The reason carries no full stop of its own: keep strips the writer's, and this line adds
    // one.
    return "Backup not written to " + utf8Of(folder) + ": " + reason + ".";
}
}  // namespace text

}  // namespace servoprog
