// StrToHex on any text and byte count: the first input byte is the count (0..40), the rest the
// text. Accepted text must convert as right-aligned hex digits would (checked against a plain
// reading of the digits), refused text must leave the output untouched, and HexToStr of the
// result must read back to the same bytes.

#include <cstdint>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "crypto/Aes.h"

using namespace servoprog;
using fuzz::check;

namespace {

int digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::vector<fuzz::Seed> seeds() {
    auto seed = [](const char* name, std::uint8_t count, const std::string& text) {
        std::vector<std::uint8_t> b = {count};
        b.insert(b.end(), text.begin(), text.end());
        return fuzz::Seed{name, b};
    };
    return {seed("abc-2", 2, "ABC"),
            seed("0abc-2", 2, "0ABC"),
            seed("too-long", 2, "12345"),
            seed("zz", 1, "zz"),
            seed("key", 16, "9AB63E5AE51DEA4DD55FB1C0C7182DAD"),
            seed("empty", 3, "")};
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::seedModeIfAsked(seeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const int count = data[0] % 41;
    const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    const int textLen = static_cast<int>(text.size());
    // Canary bytes around the output: nothing may be written outside count bytes.
    std::vector<std::uint8_t> out(static_cast<std::size_t>(count) + 2, 0xA5);
    const bool ok = TXAes::StrToHex(text.data(), textLen, out.data() + 1, count);
    check(out.front() == 0xA5 && out.back() == 0xA5);

    bool valid = textLen <= 2 * count;
    for (char c : text) valid = valid && digit(c) >= 0;
    check(ok == valid);
    if (!ok) {
        for (std::uint8_t b : out) check(b == 0xA5);
        return 0;
    }
    const std::string digits = std::string(static_cast<std::size_t>(2 * count - textLen), '0') + text;
    for (int i = 0; i < count; ++i)
        check(out[static_cast<std::size_t>(i) + 1] == digit(digits[2 * i]) * 16 + digit(digits[2 * i + 1]));

    std::string again(static_cast<std::size_t>(2 * count) + 1, '\0');
    TXAes::HexToStr(out.data() + 1, again.data(), count);
    std::vector<std::uint8_t> back(static_cast<std::size_t>(count), 0);
    check(TXAes::StrToHex(again.data(), 2 * count, back.data(), count));
    check(std::equal(back.begin(), back.end(), out.begin() + 1));
    return 0;
}
