#pragma once
// Backups of the servo's parameter block: every write reads the servo's current block before it
// patches it, and that block is kept as a parameter file (*.svo) in the user's data folder, so
// that a write never loses what the servo held. Files are named by servo and local time,
// e.g. PAVO-S1_2026-12-12_16-54-28.svo, and the newest 50 of each servo are kept.
//
// A backup is a parameter file of the servo's family that Open accepts: the 22 bytes of an Orin,
// the 95 of a Pavo, Rune or Vexo, and for a Quill the 43 bytes read, zero-filled to 95 with the
// "V3" mark at 93..94.

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "core/Types.h"

namespace servoprog {

// One backup file found in the folder.
struct BackupEntry {
    std::string servo;  // the servo's name as it stands in the file name
    std::string time;   // "2026-12-12 16:54:28", local time of the write
    int sequence = 1;   // 2, 3, ... for further backups of the same servo within one second
    std::uintmax_t size = 0;
    std::filesystem::path path;
    std::filesystem::file_time_type written{};  // the file's modification time
};

class Backups {
  public:
    static constexpr std::size_t kKeepPerServo = 50;
    // The local calendar time now (injectable for tests).
    using WallClock = std::function<std::tm()>;

    explicit Backups(std::filesystem::path folder, WallClock now = {});

    const std::filesystem::path& folder() const { return folder_; }
    void setFolder(std::filesystem::path folder) { folder_ = std::move(folder); }
    void setWallClock(WallClock now) { now_ = std::move(now); }

    // Writes `block` (the `size` bytes read from the servo) as a new backup of `servoName` and
    // then removes all but the newest kKeepPerServo backups of that servo; the new one is never
    // among those removed, even when other backups carry later dates. False, with the
    // reason in `error`, when the backup could not be written; `written` is its path on success.
    bool keep(ServoFamily family, const std::string& servoName, const std::uint8_t* block, std::size_t size,
              std::filesystem::path& written, std::string& error);

    // Every backup in the folder, newest first (files of other names are left out).
    std::vector<BackupEntry> list() const;

  private:
    void prune(const std::string& servo, const std::filesystem::path& justWritten) const;

    std::filesystem::path folder_;
    WallClock now_;
};

// The file name part of a servo name: letters, digits, '-' and '_' stay, every other byte
// becomes '_' (so no name can form a path), blanks at the ends are dropped, at most 64
// characters; an empty name is "servo".
std::string backupServoName(const std::string& servoName);

// The parameter file of the family holding `block` (the bytes read before a write).
std::vector<std::uint8_t> backupFileContent(ServoFamily family, const std::uint8_t* block, std::size_t size);

// Parses a backup file name ("<servo>_<YYYY-MM-DD>_<HH-MM-SS>[_<n>].svo"); false for other names.
bool parseBackupFileName(const std::string& fileName, BackupEntry& out);

// The user's backup folder: $XDG_DATA_HOME/servoprog/backups, else
// $HOME/.local/share/servoprog/backups (on Windows %LOCALAPPDATA%\servoprog\backups); empty when
// none of these is set.
std::filesystem::path userBackupFolder();
// Where runs against the simulator keep theirs: "simulated" inside the user's backup folder,
// so that simulated servos never push a real servo's backups out.
std::filesystem::path simulatedBackupFolder();

// The local calendar time now.
std::tm localTimeNow();

namespace text {
// "Backup not written to <folder>: <reason>." — the one log line of a failed backup.
std::string backupNotWritten(const std::filesystem::path& folder, const std::string& reason);
}  // namespace text

}  // namespace servoprog
