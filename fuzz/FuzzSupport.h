#pragma once
// What the fuzz targets share: a check that aborts (libFuzzer reports it as a crash), a user
// who answers nothing, and the seed mode: with SERVOPROG_FUZZ_WRITE_SEEDS=DIR in the
// environment a target writes its seed inputs (real cases: images made by the sealing tools,
// the simulator's answers) into DIR and exits instead of fuzzing. scripts/fuzz uses it, so no
// binary seed file is kept in the repository.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "firmware/FirmwareImage.h"
#include "sim/SimUser.h"

namespace servoprog::fuzz {

inline void check(bool holds) {
    if (!holds) std::abort();
}

// An Intel HEX data record of `count` bytes at `address` that look like nothing in particular
// (the same for the same seed), with its checksum: ":LLAAAA00DD..CC".
inline std::string hexRecordLine(unsigned address, int count, unsigned seed) {
    std::vector<std::uint8_t> data(static_cast<std::size_t>(count));
    for (auto& b : data) b = static_cast<std::uint8_t>((seed = seed * 1103515245u + 12345u) >> 16);
    char buf[16];
    std::snprintf(buf, sizeof buf, ":%02X%04X00", count, address & 0xFFFF);
    std::string line = buf;
    for (auto b : data) {
        std::snprintf(buf, sizeof buf, "%02X", b);
        line += buf;
    }
    std::snprintf(
        buf, sizeof buf, "%02X",
        hexChecksum(static_cast<std::uint8_t>(count), static_cast<std::uint16_t>(address), 0, data.data()));
    return line + buf;
}

// A user who cancels every dialog and says No.
using NoUser = sim::SimUser;

// One seed input, named by its case.
struct Seed {
    std::string name;
    std::vector<std::uint8_t> bytes;
};

inline std::vector<std::uint8_t> bytesOf(const std::string& text) {
    return std::vector<std::uint8_t>(text.begin(), text.end());
}

// In seed mode writes the seeds that make() returns and ends the process; otherwise returns.
template <class Make>
void seedModeIfAsked(Make make) {
    const char* dir = std::getenv("SERVOPROG_FUZZ_WRITE_SEEDS");
    if (dir == nullptr || *dir == '\0') return;
    std::filesystem::create_directories(dir);
    for (const Seed& seed : make()) {
        std::ofstream out(std::filesystem::path(dir) / seed.name, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(seed.bytes.data()),
                  static_cast<std::streamsize>(seed.bytes.size()));
        if (!out) std::exit(1);
    }
    std::exit(0);
}

}  // namespace servoprog::fuzz
