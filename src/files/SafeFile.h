#pragma once
// File access shared by the file flows and the command-line tool: reading the start of a file
// with a size limit, and replacing a file so that a failure never leaves it half written.
// Paths are UTF-8 texts on every platform.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "core/InputFile.h"

namespace servoprog {

// Reads at most `limit` bytes from the start of the file into `out` (fewer when the file is
// shorter), through readInputFile. A caller that must know whether a file is larger than n bytes
// asks for n + 1. False, with `error` naming the file and the reason, when it cannot be opened
// or read.
bool readFileHead(const std::string& path, std::size_t limit, std::vector<std::uint8_t>& out,
                  std::string& error);

// Writes the bytes to a new file beside `path` (same folder) and then renames it over `path`,
// so that the old file stays whole until the new one is complete. A symbolic link is followed:
// its target is replaced, the link stays. Only a regular file is replaced: a device, a FIFO, a
// socket, a folder or a link to nothing is refused. False, with `error` naming the file, when the
// file cannot be written; `path` is then exactly as it was and no temporary file is left behind.
bool writeFileReplacing(const std::string& path, const std::uint8_t* bytes, std::size_t size,
                        std::string& error);

}  // namespace servoprog
