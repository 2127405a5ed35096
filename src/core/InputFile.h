#pragma once
// Reading an input file whole, with a size limit. No input of the program is larger than a few
// tens of KiB, so a read never takes more memory than its limit, whatever the path names: a
// device that never ends (/dev/zero), a pipe, a file of gigabytes. Every layer reads its files
// through here. Paths are UTF-8 texts on every platform.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace servoprog {

// The largest input of the program: a card image (*.pcf) is at most 65535 bytes.
inline constexpr std::size_t kMaxInputFile = 64 * 1024;
// A servo image: the Intel HEX text of a full 64 KiB flash in 16-byte records is about 180 KiB,
// and so is its sealed file.
inline constexpr std::size_t kMaxServoImageFile = 256 * 1024;

// The path named by a UTF-8 text.
std::filesystem::path pathFromUtf8(const std::string& path);

enum class InputRead {
    Ok,        // out holds the whole file
    TooLarge,  // out holds the first `limit` bytes; error says the file is larger than the limit
    Failed,    // out is empty; error names the file and why (missing, a folder, unreadable)
};

// Reads the file at `path` into `out` when it holds at most `limit` bytes. Never reads more than
// limit + 1 bytes and never holds more than that in memory. A pipe is read once, as it comes.
InputRead readInputFile(const std::string& path, std::size_t limit, std::vector<std::uint8_t>& out,
                        std::string& error);

// readInputFile for callers that take nothing but a whole file within the limit: true for Ok,
// false with the message otherwise.
bool readWholeInput(const std::string& path, std::size_t limit, std::vector<std::uint8_t>& out,
                    std::string& error);

}  // namespace servoprog
