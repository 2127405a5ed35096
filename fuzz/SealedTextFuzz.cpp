// The reader of the text inside a sealed configuration (what LoadSealedConfig reads once the
// file is deciphered), on any bytes: as a buffer of exactly their size, and as the 512-byte
// plain buffer the loader hands over. Whatever it accepts, the maker must write again in its
// own layout, and the reader must read that back unchanged.

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "files/SealedText.h"

using namespace servoprog;

namespace {

constexpr std::string_view kServoName = "MG-90";

void check(bool holds) {
    if (!holds) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const SealedContent raw = parseSealedText(data, size, kServoName);
    check(raw.count <= kSealedConfigMaxBytes);

    std::array<std::uint8_t, kSealedConfigSize> plain{};
    if (size > 0) std::memcpy(plain.data(), data, std::min(size, plain.size()));
    const SealedContent got = parseSealedText(plain.data(), plain.size(), kServoName);
    if (got.status != SealedContent::Status::Ok) {
        check(got.status != SealedContent::Status::Damaged || !got.problem.empty());
        return 0;
    }
    std::array<std::uint8_t, kSealedConfigSize> again{};
    std::string error;
    check(buildSealedText(kServoName, got.bytes.data(), got.count, again, error));
    const SealedContent back = parseSealedText(again.data(), again.size(), kServoName);
    check(back.status == SealedContent::Status::Ok && back.count == got.count &&
          std::equal(got.bytes.begin(), got.bytes.begin() + got.count, back.bytes.begin()));
    return 0;
}
