#pragma once
// Whole-file reading and safe replacing for the command-line tool.

#include <cstdint>
#include <string>
#include <vector>

namespace servoprog::cli {

// Reads the whole file. False with a message naming the file when it cannot be read.
bool readWholeFile(const std::string& path, std::vector<std::uint8_t>& out, std::string& error);

// Writes the bytes beside the file and then replaces it, so that a failure never leaves a
// half-written or emptied file behind.
bool writeFileReplacing(const std::string& path, const std::vector<std::uint8_t>& bytes, std::string& error);

}  // namespace servoprog::cli
