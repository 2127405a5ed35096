#pragma once
// Helpers shared by the AES tests: hex literals and a per-test temporary folder.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace servoprog::testing {

// "00112233" -> {0x00, 0x11, 0x22, 0x33}; written apart from TXAes so that it checks TXAes.
std::vector<std::uint8_t> hexBytes(const std::string& hex);

// A fresh folder under the system's temporary folder, removed with everything in it at the end.
class TempDir {
  public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    std::filesystem::path file(const std::string& name) const { return path_ / name; }

  private:
    std::filesystem::path path_;
};

std::vector<std::uint8_t> readFileBytes(const std::filesystem::path& path);
void writeFileBytes(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes);

}  // namespace servoprog::testing
