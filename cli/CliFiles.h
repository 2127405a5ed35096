#pragma once
// Whole-file reading, safe replacing and private copies for the command-line tool.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/InputFile.h"

namespace servoprog::cli {

// Reads the whole file, which may hold at most `limit` bytes. False with a message naming the
// file when it cannot be read, is a folder or is larger.
bool readWholeFile(const std::string& path, std::size_t limit, std::vector<std::uint8_t>& out,
                   std::string& error);

// Writes the bytes beside the file and then replaces it, so that a failure never leaves a
// half-written or emptied file behind. Only a regular file (or a new one) is written: a device,
// a FIFO, a socket, a folder or a link to nothing is refused.
bool writeFileReplacing(const std::string& path, const std::vector<std::uint8_t>& bytes, std::string& error);

// Creates the folder (and its parents) unless it exists. False with a message when it cannot.
bool makeFolder(const std::string& path, std::string& error);

// A copy of some bytes in a new file of the temporary folder that only this user may read,
// removed again when the copy goes. A file that was read once (a pipe cannot be read twice)
// reaches a flow that opens files by name through it.
class PrivateCopy {
  public:
    PrivateCopy() = default;
    ~PrivateCopy();
    PrivateCopy(const PrivateCopy&) = delete;
    PrivateCopy& operator=(const PrivateCopy&) = delete;

    // False with a message when the file cannot be made.
    bool make(const std::vector<std::uint8_t>& bytes, std::string& error);
    const std::string& path() const { return path_; }

  private:
    std::string path_;
};

}  // namespace servoprog::cli
