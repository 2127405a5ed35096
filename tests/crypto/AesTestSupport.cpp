/*
 * Implements the helpers shared by the AES tests: hex text to bytes, a uniquely named temporary
 * folder that deletes itself, and whole-file byte reads and writes.
 */
#include "AesTestSupport.h"

#include <fstream>
#include <iterator>
#include <random>
#include <stdexcept>

namespace servoprog::testing {

std::vector<std::uint8_t> hexBytes(const std::string& hex) {
    std::vector<std::uint8_t> bytes;
    // Reads two digits at a time, and a trailing odd digit is dropped.
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
        bytes.push_back(static_cast<std::uint8_t>(std::stoul(hex.substr(i, 2), nullptr, 16)));
    return bytes;
}

TempDir::TempDir() {
    std::random_device rd;
    const auto base = std::filesystem::temp_directory_path();
    // create_directory returns false when the name already exists, so another random name is
    // tried, up to 100 times before throwing.
    for (int attempt = 0; attempt < 100; ++attempt) {
        path_ = base / ("servoprog-aes-" + std::to_string(rd()) + std::to_string(attempt));
        if (std::filesystem::create_directory(path_)) return;
    }
    throw std::runtime_error("cannot create a temporary folder");
}

TempDir::~TempDir() {
    // The error_code overload keeps the destructor from throwing.
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

std::vector<std::uint8_t> readFileBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeFileBytes(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
    // trunc drops any earlier content.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace servoprog::testing
